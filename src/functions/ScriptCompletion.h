#pragma once

#include <QStringList>

namespace kivo {

class TProject;

// What the script editor offers while typing, besides the script library's routines: every
// window with its commands ("MainWindow.Show") and every visual item with the properties its
// kind has ("MainWindow.Button1.Caption"), the way a script reaches them.
QStringList projectCompletionNames(const TProject& project);

// What completes the last word of a dotted context ("MainWindow", "Button1", "Ca"): the next
// parts of the names that continue the context, each once, in name order. Letter case does
// not matter, as in Pascal.
QStringList completionsFor(const QStringList& names, const QStringList& context);

// The properties a script reads and sets on an item of the kind, common ones first.
QStringList scriptPropertiesOfKind(int itemType);

} // namespace kivo
