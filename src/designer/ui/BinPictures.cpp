/*
 * Loads a numbered picture from the bin folder, taking the double-size file first on dense
 * screens.
 */
#include "designer/ui/BinPictures.h"

#include "platform/Folders.h"

namespace kivo {

QImage binPicture(int number, qreal ratio)
{
    const QString name = QString::number(number);
    // A missing @2x file gives a null image, so the code falls back to the plain file.
    if (ratio > 1.0) {
        QImage sharp(Folders::binFile(name + QStringLiteral("@2x.png")));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QImage(Folders::binFile(name + QStringLiteral(".png")));
}

} // namespace kivo
