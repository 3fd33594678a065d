#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace kivo {

// The splash screen dialog's preview: pictures are shrunk to fit a square box with the
// bilinear resampling the preview has always used, so that what is shown can be checked
// pixel by pixel without a display.
class SplashPicture
{
public:
    // The preview box is this many pixels wide and high.
    static constexpr int kPreviewBox = 217;
    // Pictures larger than this on either side are not decoded at all: the preview would only
    // shrink them, and decoding one would take the memory of several hundred screens.
    static constexpr int kLargestSide = 16384;

    // A picture that fits the box keeps its size; a larger one is shrunk to the box along its
    // longer side, the other side in proportion (integer division, at least one pixel).
    static QSize targetSize(const QSize& picture);

    // Bilinear resampling in 16.16 fixed point to the target size, as 24-bit RGB. A picture
    // already of the target size is copied as it is.
    static QImage resample(const QImage& picture, const QSize& target);

    // Where the resampled picture lies in the box: centred.
    static QPoint previewOffset(const QSize& resampled);

    // The whole preview: the picture's file decoded (any of the picture kinds the chooser
    // offers), resampled and drawn centred on a box of kPreviewBox pixels filled with
    // background. A file that is missing, does not decode or is too large gives a null image
    // and says why in whyNot.
    static QImage preview(const QString& file, const QColor& background, QString* whyNot = nullptr);

    // The file chooser's filters.
    static QString fileFilters();
};

} // namespace kivo
