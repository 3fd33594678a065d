#pragma once

#include "designer/Arrange.h"

#include <QIcon>

namespace kivo {

// The pictures of the Arrange commands, drawn so that they stay sharp at any screen density:
// two or three boxes and the line or spacing the command gives them.
QIcon arrangeIcon(ArrangeCommand command);

} // namespace kivo
