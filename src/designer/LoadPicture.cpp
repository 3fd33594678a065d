/*
 * Picks a decoder from a file's extension and reads the picture with it. LoadPicture first makes
 * sure an embedded file exists on disk. It then converts a decoded picture to 24-bit RGB and, for
 * a JPEG that fails, tries the builder's data/1.jpg. Its work runs inside guarded, where a failing
 * non-JPEG throws. decodePicture shares the extension rule but skips the conversion, the fallback
 * and the error.
 */
#include "designer/LoadPicture.h"

#include "model/EmbeddedFiles.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <stdexcept>

namespace kivo {

namespace {

constexpr int kLoadPictureCallSite = 3201;

class PictureDecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QImage decodeWith(const QString& file, const char* format)
{
    // The format from the extension is only a hint; the reader may go by the file's content
    // instead.
    QImageReader reader(file, format);
    // Pictures saved under the wrong extension still show when their bytes say what they are.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// The designer keeps its pictures as 24-bit bitmaps.
QImage decode(const QString& file, const char* format)
{
    QImage image = decodeWith(file, format);
    // A null image is passed on unchanged so callers can test isNull after the call.
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGB888);
    return image;
}

} // namespace

const char* pictureFormatForFile(const QString& file)
{
    // The suffix is lowercased, so "PHOTO.JPG" picks JPEG. "jpeg" is not listed and gives nullptr.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("jpg"))
        return "JPEG";
    if (suffix == QLatin1String("png"))
        return "PNG";
    if (suffix == QLatin1String("gif"))
        return "GIF";
    return nullptr;
}

QImage decodePicture(const QString& file)
{
    // Unlike LoadPicture, this path neither converts to RGB888, nor falls back, nor throws.
    EmbeddedFiles::ensure(file);
    const char* format = pictureFormatForFile(file);
    return format ? decodeWith(file, format) : QImage();
}

bool LoadPicture(const QString& file, QImage& bitmap)
{
    bool replaced = false;
    guarded(kLoadPictureCallSite, [&] {
        // A picture read from a project document is written out when first shown.
        EmbeddedFiles::ensure(file);
        const char* format = pictureFormatForFile(file);
        if (!format)
            return;
        if (qstrcmp(format, "JPEG") == 0) {
            QImage image = decode(file, "JPEG");
            if (image.isNull()) {
                const QString fallback = Folders::dataFile(QStringLiteral("1.jpg"));
                // Two comparisons catch the same file spelled differently. Returning here keeps a
                // failing data/1.jpg from being decoded a second time as its own fallback.
                if (QFileInfo(fallback) == QFileInfo(file) ||
                    QDir::cleanPath(fallback) == QDir::cleanPath(QDir::fromNativeSeparators(file)))
                    return;
                image = decode(fallback, "JPEG");
            }
            // When the fallback fails too, the bitmap is left as it was and LoadPicture returns
            // false.
            if (!image.isNull()) {
                bitmap = image;
                replaced = true;
            }
            return;
        }
        const QImage image = decode(file, format);
        if (image.isNull())
            throw PictureDecodeError("Cannot read the picture " + file.toStdString());
        bitmap = image;
        replaced = true;
    });
    return replaced;
}

QString pictureFileFilters()
{
    return QStringLiteral(
        "All (*.gif *.png *.jpg *.jpeg *.bmp);;GIF Image (*.gif);;Portable Network Graphics "
        "(*.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
}

} // namespace kivo
