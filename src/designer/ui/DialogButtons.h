#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;

namespace kivo {

// The buttons of the content editors: the editor's own accept text on the platform's accept
// button and a standard Cancel, in the platform's order, wired to accept and reject. Neither is
// a default button: Enter belongs to the text being edited.
QDialogButtonBox* standardSaveButtons(QDialog* dialog, const QString& acceptText);

// The one spacing scheme of the builder's dialogs.
constexpr int kDialogMargin = 12;
constexpr int kDialogSpacing = 8;

} // namespace kivo
