#include "builder/ProgramImage.h"

#include "builder/IconChanger.h"
#include "model/KivoProjectU.h"
#include "platform/FileProblems.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QFile>
#include <QFileInfo>

namespace kivo {

namespace {

constexpr int kBuildCallSite = 25;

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

ProgramImageResult copyStubAndBuild(TProject& project, const QString& target,
                                    const std::function<void(int)>& onProgress)
{
    const QString path = programImagePath(target);
    const QString stub = Folders::stubPath();
    const QFileInfo stubInfo(stub);
    if (!stubInfo.exists())
        return failed(path, QStringLiteral("The runtime program %1 is missing.").arg(stub));
    // A runtime reaching into the document's place would be cut off and could not start.
    if (stubInfo.size() >= kPayloadOffset)
        return failed(path, QStringLiteral("The runtime program %1 is too large.").arg(stub));
    if (const QString why = copyReplacingFile(stub, path); !why.isEmpty())
        return failed(path, withReason(QStringLiteral("Cannot write %1").arg(path), why));
    // The copy must stay writable for the document and runnable as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    return buildProgramImage(project, path, onProgress);
}

} // namespace kivo
