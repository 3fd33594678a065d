/*
 * Answers where the builder's own files and the user's standard folders are. Every builder path is
 * built on builderFolder, which takes a process-wide override if one is set, otherwise the
 * executable's folder, otherwise the working directory.
 */
#include "platform/Folders.h"

#include "platform/PrivateTemp.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace kivo {

namespace {

QString withSeparator(QString folder)
{
    // An empty folder stays empty rather than becoming "/", which would make appended names point
    // at the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString& builderFolderOverride()
{
    // One override for the whole process; empty means none is set.
    static QString folder;
    return folder;
}

} // namespace

QString Folders::tempFolder()
{
    return PrivateTemp::userFolder();
}

QString Folders::builderFolder()
{
    if (!builderFolderOverride().isEmpty())
        return builderFolderOverride();
    // applicationDirPath needs a QCoreApplication, so code running before one exists falls back to
    // the working directory.
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath());
    return withSeparator(QDir::currentPath());
}

void Folders::setBuilderFolderOverride(const QString& folder)
{
    // Passing an empty folder clears the override, because withSeparator leaves it empty.
    builderFolderOverride() = withSeparator(folder);
}

QString Folders::dataFile(const QString& name)
{
    // With a builder folder of "/opt/kivo/", dataFile("a.txt") gives "/opt/kivo/data/a.txt".
    return builderFolder() + QStringLiteral("data/") + name;
}

QString Folders::binFile(const QString& name)
{
    return builderFolder() + QStringLiteral("bin/") + name;
}

QString Folders::stubPath()
{
    return builderFolder() + QStringLiteral("exe/PlainProgram.exe");
}

// There is no "program files" on this platform; /opt is where self-contained programs go.
QString Folders::programFilesFolder()
{
    return QStringLiteral("/opt");
}

QString Folders::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Documents shared by every user of the machine.
QString Folders::allUsersDocumentsFolder()
{
    return QStringLiteral("/usr/local/share");
}

QString Folders::desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace kivo
