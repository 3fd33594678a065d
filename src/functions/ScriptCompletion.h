#pragma once

#include <QStringList>

namespace kivo {

class TProject;

// What the script editor offers while typing, besides the script library's routines: every
// window with its commands ("MainWindow.Show") and every visual item with the properties its
// kind has ("MainWindow.Button1.Caption"), the way a script reaches them.
QStringList projectCompletionNames(const TProject& project);

// The properties a script reads and sets on an item of the kind, common ones first.
QStringList scriptPropertiesOfKind(int itemType);

} // namespace kivo
