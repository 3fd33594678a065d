#pragma once

#include <QImage>

namespace kivo {

// A toolbox or window frame picture, "bin/<number>.png" beside the builder. The pictures are
// drawn for 96 dots per inch; a screen of higher density (ratio above 1) gets the picture drawn
// at twice the size where the builder ships one ("5@2x.png" beside "5.png"), with its device
// pixel ratio set so that it keeps its size on the screen. A null image when neither exists.
QImage binPicture(int number, qreal ratio);

} // namespace kivo
