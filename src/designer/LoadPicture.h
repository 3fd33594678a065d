#pragma once

#include <QImage>
#include <QString>

namespace kivo {

// The picture loader of every item and background that shows a picture. The extension, in any
// case, picks the decoder: ".bmp", ".jpg", ".png" and ".gif"; any other file (".jpeg"
// included) loads nothing and leaves the bitmap as it was. A JPEG that cannot be decoded is
// replaced by the builder's own "data/1.jpg", unless that is the file that failed; a failing
// bitmap, PNG or GIF is reported and leaves the bitmap as it was. Returns whether the bitmap
// was replaced.
bool LoadPicture(const QString& file, QImage& bitmap);

// The file dialog filters offered wherever a picture is chosen: the kinds the loader reads.
QString pictureFileFilters();

// The decoder an extension picks ("BMP", "JPEG", "PNG", "GIF"), nullptr for any other file.
const char* pictureFormatForFile(const QString& file);
// Decodes a picture with the decoder its extension picks, in its own pixel format; a null
// image for other extensions and for files that do not decode. Nothing is reported.
QImage decodePicture(const QString& file);

} // namespace kivo
