#pragma once

#include <functional>

class QWidget;

namespace kivo {

class TItem;
class TProject;
struct TDesignerState;

// Shows the "Item Functions" dialog on state.CurrentItem (the working copy of the selected
// item); steps are written into it as they are stored.
void runItemFunctionsDialog(QWidget* parent, TProject& project, TDesignerState& state);

// For the program settings dialogs: copies owner into CurrentItem, shows the dialog, copies
// the edited item back into owner and restores the previous CurrentItem.
void editItemFunctions(QWidget* parent, TProject& project, TDesignerState& state, TItem& owner);

// "Manage Functions" of the property panels: the dialog on the selected item's working copy.
// When its steps changed, beforeChange runs first with the steps as they were (it takes the
// undo snapshot), and the result is true; the caller then writes the working copy back.
bool manageCurrentItemFunctions(QWidget* parent, TProject& project, TDesignerState& state,
                                const std::function<void()>& beforeChange);

} // namespace kivo
