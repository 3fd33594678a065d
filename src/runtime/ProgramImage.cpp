#include "runtime/ProgramImage.h"

#include "model/EmbeddedFiles.h"
#include "model/GlobalFunctionsU.h"
#include "model/KivoProjectU.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>

namespace kivo {

namespace {

constexpr QByteArrayView kDocumentStart = "<KivoProject>";
constexpr QByteArrayView kDocumentEnd = "</KivoProject>";

bool endsWithDocumentEnd(const QByteArray& document)
{
    qsizetype end = document.size();
    while (end > 0 && static_cast<unsigned char>(document[end - 1]) <= ' ')
        --end;
    return QByteArrayView(document.constData(), end).endsWith(kDocumentEnd);
}

qint64 documentAt(QIODevice& image, qint64 offset)
{
    if (image.size() < offset + kDocumentStart.size() || !image.seek(offset))
        return -1;
    return image.read(kDocumentStart.size()) == kDocumentStart ? offset : -1;
}

} // namespace

qint64 ProgramImage::findDocument(QIODevice& image)
{
    for (const qint64 offset : std::array{kPayloadOffset, kLargePayloadOffset}) {
        if (documentAt(image, offset) >= 0)
            return offset;
    }
    return -1;
}

ProgramLoad ProgramImage::load(const QString& programPath, TProject& project, qint64 documentOffset)
{
    ProgramLoad result;
    // The pictures are written out of the document only when a window shows them, so the
    // mapping of the document stays for as long as one of them waits.
    const auto imageFile = std::make_shared<QFile>(programPath);
    QFile& image = *imageFile;
    if (!image.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot open %1: %2").arg(programPath, image.errorString());
        return result;
    }
    result.offset = documentOffset < 0 ? findDocument(image) : documentAt(image, documentOffset);
    if (result.offset < 0) {
        result.error = QStringLiteral("%1 holds no program document.").arg(programPath);
        return result;
    }
    // The document is read straight from the mapped file: a program carrying many pictures is
    // not copied into memory first.
    const qint64 length = image.size() - result.offset;
    uchar* mapped = length > 0 ? image.map(result.offset, length) : nullptr;
    QByteArray document;
    if (mapped) {
        document = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), length);
        EmbeddedFiles::keepAlive(imageFile);
    } else {
        image.seek(result.offset);
        document = image.readAll();
    }
    if (!endsWithDocumentEnd(document)) {
        result.error = QStringLiteral("The program document in %1 is cut short.").arg(programPath);
        return result;
    }

    QString iconPath;
    ReaderHooks hooks;
    hooks.OnIconExtracted = [&iconPath](const QString& path) { iconPath = path; };
    // The reader goes on past format errors, but a program whose document has any is damaged.
    const int errorsBefore = TagFormatErrorsMet();
    const EmbeddedFiles::Deferral writtenWhenNeeded;
    const ReadResult read = KivoProject::readDocument(project, document, hooks);
    const int formatErrors = TagFormatErrorsMet() - errorsBefore;
    // Whatever the read got to extract must go again, whether the program runs or not.
    result.extractedFiles = extractedFiles(project, iconPath);
    if (!read.complete) {
        result.error = QStringLiteral("The program document cannot be read: %1").arg(read.error);
        return result;
    }
    if (formatErrors > 0) {
        result.error = QStringLiteral("The program document is damaged (%1 malformed elements).")
                           .arg(formatErrors);
        return result;
    }
    result.ok = true;
    return result;
}

QStringList ProgramImage::extractedFiles(const TProject& project, const QString& iconPath)
{
    QStringList candidates{iconPath, project.SplashPath};
    for (const TWindow& window : project.ArrWindows) {
        candidates.append(window.BGImage);
        for (const TItem& item : window.ArrItems) {
            if (item.ItemType == kItemImage || item.ItemType == kItemFlashPlayer)
                candidates.append(item.Location);
            if (item.ItemType == kItemImageButton || item.ItemType == kItemTrackBar)
                candidates << item.MouseOffLocation << item.MouseOnLocation
                           << item.MouseDownLocation;
        }
    }
    // The reader names every extracted file afresh in the temporary folder and writes only the
    // ones the document carries, so the existing ones there are exactly what it made.
    const QString tempFolder = TempFolder();
    QStringList files;
    for (const QString& path : candidates) {
        if (!path.isEmpty() && path.startsWith(tempFolder) && QFileInfo(path).isFile() &&
            !files.contains(path))
            files.append(path);
    }
    return files;
}

ExtractedFiles::~ExtractedFiles()
{
    for (const QString& file : m_files + EmbeddedFiles::written())
        QFile::remove(file);
}

} // namespace kivo
