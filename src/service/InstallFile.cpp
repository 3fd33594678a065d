/*
 * Writes and reads the "install" file that describes an exported custom function, and turns an
 * install folder back into a function record. installFileText builds the one-line text in memory
 * through the tag writer, and writeInstallFile commits it to disk. readInstallFile accepts a file
 * only when it holds the root's opening tag, then reads the three elements in order.
 * exportCustomFunction makes the folder named by the GUID, writes the file there and copies the
 * downloaded package beside it; importCustomFunction reads the file back and gives every other
 * field its fresh-record value.
 */
#include "service/InstallFile.h"

#include "model/GlobalFunctionsU.h"
#include "service/ServiceClient.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace kivo {

namespace {

QString root()
{
    return QString::fromLatin1(kInstallRoot);
}

} // namespace

QByteArray installFileText(const TInstallDescription& description)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        TagWriter out(buffer);
        WriteRaw(out, "<" + toAnsi(root()) + ">");
        WriteTag(out, QStringLiteral("GUID"), description.GUID);
        WriteTag(out, QStringLiteral("Name"), description.Name);
        WriteTag(out, QStringLiteral("Description"), description.Description);
        WriteRaw(out, "</" + toAnsi(root()) + ">");
        // Pushes anything the writer still holds into the buffer before the scope ends and `bytes`
        // is returned.
        out.flush();
    }
    return bytes;
}

void writeInstallFile(const QString& path, const TInstallDescription& description)
{
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError("Cannot create file " + path.toStdString());
    const QByteArray text = installFileText(description);
    // A short write and a failed commit both raise; an uncommitted QSaveFile discards its
    // temporary file when it is destroyed.
    if (file.write(text) != text.size() || !file.commit())
        throw WriteError("Cannot write file " + path.toStdString());
}

std::optional<TInstallDescription> readInstallFile(const QString& path)
{
    QByteArray text;
    try {
        // Any exception while reading becomes nullopt, so a missing or unreadable file counts the
        // same as a file that is not an install file.
        text = ReadTextFile(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const QByteArray opening = "<" + toAnsi(root()) + ">";
    // Only the opening tag is checked here.
    if (!text.contains(opening))
        return std::nullopt;
    // The elements are read straight from the file's text: taking the root's content first
    // would unescape it, and a "<" in a name would then read as a tag.
    TagSource source(text);
    TInstallDescription description;
    description.GUID = ReadTag(source, QStringLiteral("GUID"));
    description.Name = ReadTag(source, QStringLiteral("Name"));
    description.Description = ReadTag(source, QStringLiteral("Description"));
    return description;
}

QString exportCustomFunction(const TCustomFunction& function, const QString& parentFolder)
{
    if (!isSafeGuid(function.GUID))
        throw std::runtime_error("The function has no identifier that can name a folder.");
    QDir parent(parentFolder);
    // mkpath also succeeds when the folder already exists, so exporting again reuses it.
    if (!parent.mkpath(function.GUID))
        throw WriteError("Cannot create folder " + parent.filePath(function.GUID).toStdString());
    // cleanPath drops a trailing separator, so one is added back: parent "C:/out" and GUID "ab-1"
    // give "C:/out/ab-1" plus the separator.
    const QString folder =
        QDir::cleanPath(parent.absoluteFilePath(function.GUID)) + QDir::separator();
    writeInstallFile(folder + QLatin1String(kInstallFileName),
                     TInstallDescription{function.GUID, function.Name, function.Description});
    // The package is there only once a synchronisation has fetched it; the folder is useful
    // without it all the same.
    const QString package = packagePath(function.GUID);
    if (QFileInfo::exists(package)) {
        const QString target =
            folder + function.GUID + QLatin1String(CustomFunctionClient::kPackageSuffix);
        // QFile::copy does not overwrite, so an earlier copy is removed first; if the copy fails,
        // the folder is still returned without the package.
        QFile::remove(target);
        QFile::copy(package, target);
    }
    return folder;
}

std::optional<TCustomFunction> importCustomFunction(const QString& folder)
{
    const auto description =
        readInstallFile(QDir(folder).filePath(QLatin1String(kInstallFileName)));
    if (!description)
        return std::nullopt;
    TCustomFunction function;
    function.GUID = description->GUID;
    function.Name = description->Name;
    function.Description = description->Description;
    // Empties ArrMessages and sets Messages to -1, which keeps the two in step.
    function.setMessagesLast(-1);
    function.MaxTime = 0;
    function.Time = QTime(0, 0, 0);
    // Today at midnight.
    function.LastUpdate = QDateTime(QDate::currentDate(), QTime(0, 0));
    function.Working = false;
    function.AlertMe = false;
    function.Status = kStatusDetails;
    return function;
}

} // namespace kivo
