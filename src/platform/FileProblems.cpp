/*
 * Turns failures to write or copy a file into short reasons that callers join to their messages
 * with withReason. whyNotWritable tries its checks in a fixed order and returns the first one that
 * fails. copyReplacingFile runs whyNotWritable on the target, removes any old file, checks free
 * space and only then copies.
 */
#include "platform/FileProblems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace kivo {

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString whyNotWritable(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(shown(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(shown(folder.filePath()));
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(shown(file.absoluteFilePath()));
    // A target that does not exist yet is fine here; only the folder then decides.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file %1 is read-only").arg(shown(file.absoluteFilePath()));
    if (!folder.isWritable())
        return QStringLiteral("you may not write in the folder %1").arg(shown(folder.filePath()));
    return {};
}

QString copyReplacingFile(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return QStringLiteral("the file %1 does not exist").arg(shown(source));
    if (const QString why = whyNotWritable(target); !why.isEmpty())
        return why;
    // QFile::copy refuses to overwrite an existing file, so the old one has to be removed first.
    if (QFileInfo::exists(target)) {
        QFile old(target);
        if (!old.remove())
            return QStringLiteral("the file %1 could not be replaced (%2)")
                .arg(shown(target), old.errorString());
    }
    const QStorageInfo disk(QFileInfo(target).absolutePath());
    // bytesAvailable is -1 when the size is unknown; the >= 0 test keeps an unknown size from
    // being reported as a full disk.
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < from.size())
        return QStringLiteral("the disk holding %1 is full").arg(shown(disk.rootPath()));
    QFile copy(source);
    if (!copy.copy(target))
        return copy.errorString().isEmpty() ? QStringLiteral("the copy failed")
                                            : copy.errorString();
    return {};
}

QString withReason(const QString& message, const QString& reason)
{
    // An empty reason only closes the sentence: "Saved" becomes "Saved."; with "disk full" it
    // becomes "Saved: disk full."
    if (reason.isEmpty())
        return message + QLatin1Char('.');
    return message + QStringLiteral(": ") + reason + QLatin1Char('.');
}

} // namespace kivo
