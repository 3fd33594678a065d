#include "designer/LoadPicture.h"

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

QImage decode(const QString& file, const char* format)
{
    QImageReader reader(file, format);
    // Pictures saved under the wrong extension still show when their bytes say what they are.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGB888);
    return image;
}

} // namespace

bool LoadPicture(const QString& file, QImage& bitmap)
{
    bool replaced = false;
    guarded(kLoadPictureCallSite, [&] {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QLatin1String("jpg")) {
            QImage image = decode(file, "JPEG");
            if (image.isNull()) {
                const QString fallback = Folders::dataFile(QStringLiteral("1.jpg"));
                if (QFileInfo(fallback) == QFileInfo(file) ||
                    QDir::cleanPath(fallback) == QDir::cleanPath(QDir::fromNativeSeparators(file)))
                    return;
                image = decode(fallback, "JPEG");
            }
            if (!image.isNull()) {
                bitmap = image;
                replaced = true;
            }
            return;
        }
        const char* format = suffix == QLatin1String("bmp")   ? "BMP"
                             : suffix == QLatin1String("png") ? "PNG"
                             : suffix == QLatin1String("gif") ? "GIF"
                                                              : nullptr;
        if (!format)
            return;
        const QImage image = decode(file, format);
        if (image.isNull())
            throw PictureDecodeError("Cannot read the picture " + file.toStdString());
        bitmap = image;
        replaced = true;
    });
    return replaced;
}

} // namespace kivo
