#include "builder/Deploy.h"

#include "builder/DesktopEntry.h"
#include "builder/ProgramImage.h"
#include "bundle/TravellingFiles.h"
#include "model/GlobalFunctionsU.h"
#include "platform/FileProblems.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"
#include "runtime/web/WebModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo {

namespace {

// Copies a file over whatever is at the target. QFile::copy refuses to overwrite, so an old
// file is removed first; a target that cannot be removed makes the copy fail.
// Empty on success, otherwise why the copy failed.
QString copyReplacing(const QString& source, const QString& target)
{
    return copyReplacingFile(source, target);
}

// The same size and time mean the same file: a program run again from the temporary folder
// does not copy the Flash player's megabytes each time.
QString copyUnlessSame(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.isFile() && to.size() == from.size() && to.lastModified() == from.lastModified())
        return {};
    if (const QString why = copyReplacing(source, target); !why.isEmpty())
        return why;
    QFile copy(target);
    if (!copy.open(QIODevice::ReadWrite) ||
        !copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime))
        return copy.errorString();
    return {};
}

bool holdsKind(const TProject& project, int itemType)
{
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems) {
            if (item.ItemType == itemType)
                return true;
        }
    }
    return false;
}

DeployResult failed(const QString& error)
{
    DeployResult result;
    result.error = error;
    return result;
}

// A file too large to travel must be put on the receiving computer by hand: the user hears
// which, where it must go, before handing the program on.
QString leftBehindWarning(const QStringList& files)
{
    if (files.isEmpty())
        return {};
    QStringList shown;
    for (const QString& file : files)
        shown << QDir::toNativeSeparators(file);
    return QStringLiteral("The program was saved, but these files are larger than %1 MB and do "
                          "not travel inside it; a computer that runs the program needs them "
                          "at the same place:\n%2")
        .arg(TravellingFiles::kLargestTravellingFile / (1024 * 1024))
        .arg(shown.join(QLatin1Char('\n')));
}

QString joinedWarnings(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first + QStringLiteral("\n\n") + second;
}

} // namespace

bool usesMediaPlayer(const TProject& project)
{
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems) {
            if (item.ItemType == kItemMediaPlayer)
                return true;
        }
    }
    return false;
}

QString copyMediaPlayerTo(const QString& folder)
{
    return copyReplacing(Folders::dataFile(QString::fromLatin1(kMediaPlayerProgram)),
                         QDir(folder).filePath(QString::fromLatin1(kMediaPlayerProgram)));
}

bool usesWebItems(const TProject& project)
{
    return holdsKind(project, kItemWebBrowser) || holdsKind(project, kItemFlashPlayer);
}

QString copyWebRuntimeTo(const TProject& project, const QString& folder)
{
    if (!usesWebItems(project))
        return {};
    const QDir target(folder);
    const QString module =
        QFileInfo(Folders::stubPath()).dir().filePath(QString::fromLatin1(kWebModuleFile));
    if (const QString why =
            copyUnlessSame(module, target.filePath(QString::fromLatin1(kWebModuleFile)));
        !why.isEmpty())
        return withReason(
            QStringLiteral("The web module %1 could not be copied to %2")
                .arg(QDir::toNativeSeparators(module), QDir::toNativeSeparators(folder)),
            why);
    if (!holdsKind(project, kItemFlashPlayer))
        return {};
    const QDir player(Folders::dataFile(QString::fromLatin1(kFlashPlayerFolder)));
    const QString copy = target.filePath(QString::fromLatin1(kFlashPlayerFolder));
    const QStringList files = player.entryList(QDir::Files | QDir::Hidden);
    const QString flashCaption =
        QStringLiteral("The Flash player %1 could not be copied to %2")
            .arg(QDir::toNativeSeparators(player.path()), QDir::toNativeSeparators(folder));
    if (files.isEmpty())
        return withReason(flashCaption, QStringLiteral("its files are missing"));
    if (!QDir().mkpath(copy))
        return withReason(flashCaption, whyNotWritable(QDir(copy).filePath(files.front())));
    for (const QString& file : files) {
        if (const QString why = copyUnlessSame(player.filePath(file), QDir(copy).filePath(file));
            !why.isEmpty())
            return withReason(flashCaption, why);
    }
    return {};
}

QString replaceQuestionCaption(const QString& path)
{
    return QLatin1Char('"') + QFileInfo(path).fileName() + QStringLiteral("\" Exists.");
}

std::optional<QString>
browseForLocation(const std::function<QString()>& chooseFile,
                  const std::function<ReplaceChoice(const QString& path)>& askReplace)
{
    for (;;) {
        const QString picked = chooseFile();
        if (picked.isEmpty())
            return std::nullopt;
        const QString path = programImagePath(picked);
        if (!QFileInfo::exists(path))
            return path;
        switch (askReplace(path)) {
        case ReplaceChoice::Yes:
            return path;
        case ReplaceChoice::No:
            continue;
        case ReplaceChoice::Cancel:
            return std::nullopt;
        }
    }
}

void Deployer::useProject(const QString& projectPath, bool deployedBefore)
{
    if (!m_projectPath.isEmpty())
        m_locations.insert(m_projectPath, m_location);
    if (!deployedBefore)
        m_location = m_locations.value(projectPath);
    m_projectPath = projectPath;
}

DeployResult Deployer::deploy(TProject& project, const QString& location)
{
    DeployResult result = failed(QStringLiteral("The program could not be saved."));
    guarded(kDeployCallSite, [&] { result = deployUnguarded(project, location); });
    return result;
}

DeployResult Deployer::deployUnguarded(TProject& project, const QString& location)
{
    if (m_beforeDeploy)
        m_beforeDeploy();
    if (location.trimmed().isEmpty())
        return failed(QStringLiteral("Please choose a location for the program first."));

    // The program is written beside the location and replaces what is there only when it is
    // whole, so that a failed build never destroys the program saved before.
    const ProgramImageResult built = buildProgramAt(project, location, {}, m_form);
    if (!built.ok)
        return failed(QStringLiteral("The program could not be built: %1").arg(built.error));
    // Nothing at the location means nothing was saved, and the user must hear so: a silent
    // "done" here would leave them looking for a program that does not exist.
    if (!QFileInfo(location).isFile())
        return failed(QStringLiteral("The program could not be saved to %1.")
                          .arg(QDir::toNativeSeparators(location)));

    DeployResult result;
    result.programPath = location;
    result.size = built.size;
    if (usesMediaPlayer(project)) {
        const QString folder = QFileInfo(location).absolutePath();
        if (const QString why = copyMediaPlayerTo(folder); !why.isEmpty()) {
            result.error = withReason(QStringLiteral("The program was saved, but the media "
                                                     "player could not be copied to %1")
                                          .arg(QDir::toNativeSeparators(folder)),
                                      why);
            return result;
        }
        result.mediaPlayerPath = QDir(folder).filePath(QString::fromLatin1(kMediaPlayerProgram));
    }
    // A portable program carries its web module and Flash player; a small one finds them
    // beside it.
    if (m_form == ProgramForm::Small) {
        if (const QString web = copyWebRuntimeTo(project, QFileInfo(location).absolutePath());
            !web.isEmpty()) {
            result.error = QStringLiteral("The program was saved, but %1").arg(web);
            return result;
        }
    }
    result.ok = true;
    m_location = location;
    m_programSaved = true;
    result.warning = leftBehindWarning(built.leftBehind);
    if (m_addToMenu) {
        const DesktopEntryResult entry = writeDesktopEntry(project, location, m_applicationsFolder);
        if (entry.ok)
            result.menuEntryPath = entry.entryPath;
        else
            result.warning = joinedWarnings(result.warning, entry.error);
    }
    return result;
}

std::optional<DeployResult> Deployer::deployAgain(TProject& project)
{
    const auto now = std::chrono::steady_clock::now();
    if (m_busy || (m_lastDeploy && now - *m_lastDeploy < kRepeatGuard))
        return std::nullopt;
    m_busy = true;
    DeployResult result = deploy(project, m_location);
    m_lastDeploy = std::chrono::steady_clock::now();
    m_busy = false;
    return result;
}

} // namespace kivo
