#pragma once

#include <QIcon>
#include <QString>

namespace kivo {

// The pictures of the side buttons, drawn rather than loaded so that they stay sharp at any
// screen density. The name is the view's name ("Design", "Projects", "Functions", "Feedback");
// the command buttons below them are "Run", "Stop", "Help" and "Updates"; other names get a
// plain dot. The icon has a quiet picture for the off state and a bright one
// for the selected button.
QIcon sideButtonIcon(const QString& viewName);

} // namespace kivo
