#include "builder/DesktopEntry.h"

#include "model/GlobalValuesU.h"
#include "platform/FileProblems.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace kivo {

namespace {

// Values of a desktop entry are single lines; a name with line breaks would start new keys.
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// The value escapes of the desktop entry format, applied to every string value.
QString escapedValue(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return singleLine(text);
}

// The largest picture of an icon file: a menu scales down better than up.
QImage largestImage(const QString& iconFile)
{
    QImageReader reader(iconFile);
    QImage best;
    const int count = qMax(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() * image.height() > best.width() * best.height())
            best = image;
    }
    return best;
}

bool writeText(const QString& path, const QString& text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

DesktopEntryResult failed(const QString& error)
{
    DesktopEntryResult result;
    result.error = error;
    return result;
}

// One menu entry per program file: the same program saved again replaces its entry, another
// program with the same title gets its own.
QString menuEntryName(const QString& programPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(programPath).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(12);
    return QStringLiteral("kivo-program-%1.desktop").arg(QString::fromLatin1(hash));
}

} // namespace

QString desktopExecArgument(const QString& path)
{
    // Inside double quotes the Exec line reserves ", `, $ and \; a literal % is written %%.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString desktopEntryText(const QString& name, const QString& programPath, const QString& iconPath)
{
    const QFileInfo program(programPath);
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + escapedValue(name) + QLatin1Char('\n');
    text += QStringLiteral("Comment=Made with Kivo Software Builder\n");
    text += QStringLiteral("Exec=") +
            escapedValue(desktopExecArgument(program.absoluteFilePath())) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + escapedValue(program.absolutePath()) + QLatin1Char('\n');
    if (!iconPath.isEmpty())
        text += QStringLiteral("Icon=") + escapedValue(iconPath) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nCategories=Utility;\n");
    return text;
}

QString userApplicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications");
}

DesktopEntryResult writeDesktopEntry(const TProject& project, const QString& programPath,
                                     const QString& applicationsFolder)
{
    const QFileInfo program(programPath);
    if (!program.isFile())
        return failed(QStringLiteral("There is no program at %1 to add to the menu.")
                          .arg(QDir::toNativeSeparators(programPath)));
    const QString base = program.absolutePath() + QLatin1Char('/') + program.completeBaseName();

    DesktopEntryResult result;
    // A program without a readable icon still gets its entry; the menu shows a generic icon.
    const QImage icon = largestImage(project.DefaultIcon);
    if (!icon.isNull() && icon.save(base + QStringLiteral(".png"), "png"))
        result.iconPath = base + QStringLiteral(".png");

    const QString name =
        singleLine(project.Title).isEmpty() ? program.completeBaseName() : project.Title;
    const QString text = desktopEntryText(name, program.absoluteFilePath(), result.iconPath);
    result.entryPath = base + QStringLiteral(".desktop");
    if (!writeText(result.entryPath, text))
        return failed(withReason(QStringLiteral("The menu entry could not be written to %1")
                                     .arg(QDir::toNativeSeparators(result.entryPath)),
                                 whyNotWritable(result.entryPath)));
    // File managers start an entry from a folder only when it may be executed.
    QFile::setPermissions(result.entryPath, QFile::permissions(result.entryPath) |
                                                QFileDevice::ExeOwner | QFileDevice::ExeUser);

    const QString folder =
        applicationsFolder.isEmpty() ? userApplicationsFolder() : applicationsFolder;
    result.menuEntryPath = QDir(folder).filePath(menuEntryName(programPath));
    if (!QDir().mkpath(folder) || !writeText(result.menuEntryPath, text))
        return failed(withReason(QStringLiteral("The program was saved, but it could not be "
                                                "added to the applications menu in %1")
                                     .arg(QDir::toNativeSeparators(folder)),
                                 whyNotWritable(result.menuEntryPath)));
    result.ok = true;
    return result;
}

} // namespace kivo
