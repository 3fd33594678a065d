#pragma once

#include <QImage>
#include <QString>

// The splash picture and the default pictures of new Image, Image Button and Track Bar items.
namespace kivo::art {

QImage splashPicture();                 // data/splash.png, 480 x 300 with transparency
QImage landscapePicture();              // data/1.jpg, 145 x 105
QImage imageButtonPicture(int state);   // data/a.jpg, b.jpg, c.jpg: 0 off, 1 on, 2 down; 120 x 53
QImage trackPicture();                  // data/3.jpg, 264 x 17
QImage trackThumbPicture(bool pressed); // data/2.jpg (mouse on), data/4.jpg (down); 11 x 17

// Writes all of them into `dataDir`.
bool writeDataPictures(const QString& dataDir);

} // namespace kivo::art
