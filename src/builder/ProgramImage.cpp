/*
 * Builds a runnable program image from the runtime stub parts, the project's icon and its
 * document. `buildProgramImage` works on a stub copy already at the target. `buildProgramAt` first
 * picks and checks the parts with `programParts` and confirms the target is writable. It then has
 * `writeProgram` concatenate the parts, set the icon and append the document into a scratch file
 * beside the target, and renames that file over the target only when all of it succeeded.
 * `copyStubAndBuild` only normalises the target's suffix first. Thrown errors are reported under
 * one call site and turned into a failed `ProgramImageResult`.
 */
#include "builder/ProgramImage.h"

#include "builder/Deploy.h"
#include "builder/IconChanger.h"
#include "model/KivoProjectU.h"
#include "platform/FileProblems.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include "bundle/BundleFormat.h"
#include "bundle/TravellingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kivo {

namespace {

constexpr int kBuildCallSite = 25;

// A failed result keeps the defaults `ok` false, `size` 0 and `reported` false; callers set
// `reported` themselves.
ProgramImageResult failed(const QString& path, const QString& error)
{
    ProgramImageResult result;
    result.programPath = path;
    result.error = error;
    return result;
}

} // namespace

QString programImagePath(const QString& target)
{
    if (target.endsWith(QLatin1String(".exe"), Qt::CaseSensitive))
        return target;
    return target + QStringLiteral(".exe");
}

ProgramImageResult buildProgramImage(TProject& project, const QString& target,
                                     const std::function<void(int)>& onProgress)
{
    const QString path = programImagePath(target);
    try {
        // Set before `writeProject` runs, so the document is written with the program's own path
        // already in the project.
        project.ProgramLocation = path;
        IconChanger::changeIcon(path, project.DefaultIcon, QString::fromLatin1(kIconGroupName));
        WriterHooks hooks;
        hooks.OnProgress = onProgress;
        KivoProject::writeProject(project, path, hooks);
    } catch (const std::exception& error) {
        ReportException(error, kBuildCallSite);
        return failed(path, QString::fromLocal8Bit(error.what()));
    }
    ProgramImageResult result;
    result.ok = true;
    result.programPath = path;
    return result;
}

QString portableStartPath()
{
    // All portable parts are looked up in the folder that holds the runtime stub.
    return QFileInfo(Folders::stubPath()).dir().filePath(QStringLiteral("PortableStart"));
}

QString portableBundlePath()
{
    return QFileInfo(Folders::stubPath()).dir().filePath(QStringLiteral("PlainProgram.bundle"));
}

QString portablePartPath(const QString& name)
{
    return QFileInfo(Folders::stubPath())
        .dir()
        .filePath(QStringLiteral("PlainProgram-%1.part").arg(name));
}

namespace {

// The parts a program of the form starts with, in order; why not when one cannot be used. A
// portable program carries the big engines only when its items need them.
QString programParts(const TProject& project, ProgramForm form, QStringList& parts)
{
    const QString stub = Folders::stubPath();
    if (form == ProgramForm::Small) {
        const QFileInfo stubInfo(stub);
        // For example, a stub whose size equals `kPayloadOffset` is refused, because the
        // comparison is `>=`.
        if (!stubInfo.exists())
            return QStringLiteral("The runtime program %1 is missing.").arg(stub);
        // A runtime reaching into the document's place would be cut off and could not start.
        if (stubInfo.size() >= kPayloadOffset)
            return QStringLiteral("The runtime program %1 is too large.").arg(stub);
        parts = {stub};
        return {};
    }
    // The order is fixed: start part, bundle, then media before web when both are needed, because
    // `writeProgram` concatenates them in this order.
    parts = {portableStartPath(), portableBundlePath()};
    if (usesMediaPlayer(project))
        parts << portablePartPath(QStringLiteral("media"));
    if (usesWebItems(project))
        parts << portablePartPath(QStringLiteral("web"));
    // Each listed part must be a regular file, so a directory of the same name counts as missing.
    for (const QString& part : std::as_const(parts)) {
        if (!QFileInfo(part).isFile())
            return QStringLiteral("The part %1 of portable programs is missing.").arg(part);
    }
    return {};
}

// Reads the whole part into memory; an empty part counts as a failure, just like an unreadable one
// or a short write.
bool appendFile(QFile& out, const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    return !bytes.isEmpty() && out.write(bytes) == bytes.size();
}

// Reads only the bundle's fixed-size header and returns an empty string when the file is
// unreadable, too short or not a valid header.
QString bundleGlibc()
{
    QFile bundleFile(portableBundlePath());
    if (!bundleFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = bundleFile.read(bundle::kHeaderSize);
    bundle::Header header;
    if (bytes.size() != qsizetype(bundle::kHeaderSize) ||
        !bundle::readHeader(reinterpret_cast<const std::uint8_t*>(bytes.constData()), header))
        return {};
    return QString::fromLatin1(header.glibc);
}

// Writes the whole program into the scratch file; the document names the final path.
void writeProgram(TProject& project, const QString& scratch, const QString& finalPath,
                  const TravellingFiles::Choice& travelling, ProgramForm form,
                  const QStringList& parts, const std::function<void(int)>& onProgress)
{
    {
        // Scoped so the file is flushed and closed before `IconChanger` and the document writer
        // reopen it by name.
        QFile out(scratch);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(
                QStringLiteral("Cannot write %1.").arg(finalPath).toStdString());
        for (const QString& part : parts) {
            if (!appendFile(out, part))
                throw std::runtime_error(
                    QStringLiteral("Cannot write %1.").arg(finalPath).toStdString());
        }
        // The program must be runnable by everyone who may read it, as any other program.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                           QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    // The final path, not the scratch name, goes into the project, since the scratch file becomes
    // that path after the rename.
    project.ProgramLocation = finalPath;
    // The icon comes first: the runtime and the desktop read it from the start of the file.
    IconChanger::changeIcon(scratch, project.DefaultIcon, QString::fromLatin1(kIconGroupName));
    if (form == ProgramForm::Small) {
        WriterHooks hooks;
        hooks.OnProgress = onProgress;
        KivoProject::writeProject(project, scratch, hooks);
        return;
    }
    // A portable program's document follows its bundle and the databases it carries.
    QFile out(scratch);
    // Reopened in append mode so the travelling files and the document follow the parts and the
    // icon change already in the file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("Cannot write %1.").arg(finalPath).toStdString());
    const QByteArray data = TravellingFiles::section(travelling.travelling);
    if (out.write(data) != data.size())
        throw std::runtime_error(QStringLiteral("Cannot write %1.").arg(finalPath).toStdString());
    KivoProject::writeDocument(project, out, onProgress);
    // Closing flushes the buffered writes, and `error()` is checked afterwards so a failed flush
    // also ends the build.
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Cannot write %1.").arg(finalPath).toStdString());
    // The small form reports its progress through the writer hooks instead.
    if (onProgress)
        onProgress(99);
}

} // namespace

ProgramImageResult copyStubAndBuild(TProject& project, const QString& target,
                                    const std::function<void(int)>& onProgress, ProgramForm form,
                                    CarriedFiles files)
{
    return buildProgramAt(project, programImagePath(target), onProgress, form, files);
}

ProgramImageResult buildProgramAt(TProject& project, const QString& path,
                                  const std::function<void(int)>& onProgress, ProgramForm form,
                                  CarriedFiles files)
{
    // Parts are checked before writability, and both before any file is created, so an early
    // failure leaves the disk untouched.
    QStringList parts;
    if (const QString missing = programParts(project, form, parts); !missing.isEmpty())
        return failed(path, missing);
    // Said before anything is written, in words the user can act on ("the folder … does not
    // exist"), rather than the temporary file's own error.
    if (const QString why = whyNotWritable(path); !why.isEmpty())
        return failed(path, withReason(QStringLiteral("Cannot write %1").arg(path), why));
    const QFileInfo targetInfo(path);
    // Beside the target, so that the rename replaces it in one step on the same disk; the
    // name ends in ".exe" as every program image does.
    QTemporaryFile scratchFile(targetInfo.absolutePath() + QStringLiteral("/.") +
                               targetInfo.fileName() + QStringLiteral(".XXXXXX.exe"));
    if (!scratchFile.open())
        return failed(path,
                      QStringLiteral("Cannot write %1: %2").arg(path, scratchFile.errorString()));
    // Closed so `writeProgram` can reopen the file by name; `scratchFile` still owns it and
    // deletes it on every early return below.
    const QString scratch = scratchFile.fileName();
    scratchFile.close();
    // Only a portable program built with `CarriedFiles::Carried` gathers files; otherwise the
    // empty choice leaves `travelling` and `leftBehind` empty in the result.
    const TravellingFiles::Choice travelling =
        form == ProgramForm::Portable && files == CarriedFiles::Carried
            ? TravellingFiles::filesOf(project)
            : TravellingFiles::Choice{};
    try {
        writeProgram(project, scratch, path, travelling, form, parts, onProgress);
    } catch (const std::exception& error) {
        ReportException(error, kBuildCallSite);
        ProgramImageResult result = failed(path, QString::fromLocal8Bit(error.what()));
        // Marks the failure as already shown to the user, which the run worker counts as the image
        // having been copied.
        result.reported = true;
        return result;
    }
    // On the same disk `std::rename` swaps the finished file in one step; if it fails, the old
    // target stays and the scratch file is removed when `scratchFile` goes out of scope.
    if (std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) !=
        0)
        return failed(path, withReason(QStringLiteral("Cannot replace %1").arg(path),
                                       QString::fromLocal8Bit(std::strerror(errno))));
    // The scratch name no longer exists after the rename, so auto-removal is turned off.
    scratchFile.setAutoRemove(false);
    ProgramImageResult result;
    result.ok = true;
    result.programPath = path;
    // The size is read back from the renamed file on disk.
    result.size = QFileInfo(path).size();
    if (form == ProgramForm::Portable)
        result.glibc = bundleGlibc();
    result.travelling = travelling.travelling;
    result.leftBehind = travelling.tooLarge;
    return result;
}

} // namespace kivo
