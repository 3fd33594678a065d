#pragma once

#include <functional>

class QString;
class QWidget;

namespace kivo {

class TItem;
class TProject;
struct TDesignerState;

// Shows the "Item Functions" dialog on state.CurrentItem (the working copy of the selected
// item); steps are written into it as they are stored. beforeStepChange, when given, runs
// before each change of the steps, with the steps as they were and the change's name.
// focusAction, an index into CurrentItem's Actions, opens that step for editing at once.
void runItemFunctionsDialog(QWidget* parent, TProject& project, TDesignerState& state,
                            const std::function<void(const QString& what)>& beforeStepChange = {},
                            int focusAction = -1);

// For the program settings dialogs: copies owner into CurrentItem, shows the dialog, copies
// the edited item back into owner and restores the previous CurrentItem.
void editItemFunctions(QWidget* parent, TProject& project, TDesignerState& state, TItem& owner);

// "Manage Functions" of the property panels: the dialog on the selected item's working copy.
// Each change of the steps (a new step, an edit, a move, a copy...) is one undo step:
// beforeChange runs before it with the steps as they were and the change's name ("Move step
// up"), and takes the undo snapshot. True when the steps changed at all, even back to what they
// were; the caller then writes the working copy back.
bool manageCurrentItemFunctions(QWidget* parent, TProject& project, TDesignerState& state,
                                const std::function<void(const QString& what)>& beforeChange,
                                int focusAction = -1);

} // namespace kivo
