/*
 * Opens the Functions dialog modally for one request and reports whether "&OK" stored a step,
 * setting the designer state's DialogOpen flag while it runs.
 */
#include "functions/ui/FunctionsDialogEntry.h"

#include "functions/ui/FunctionsF.h"
#include "model/GlobalValuesU.h"

namespace kivo {

bool runFunctionsDialog(QWidget* parent, const FunctionsDialogRequest& request)
{
    const TItem& item = request.state.CurrentItem;
    // Editing needs a step that exists; without one nothing opens.
    if (request.editedAction < -1 || request.editedAction > item.ActionCount())
        return false;
    const bool wasOpen = request.state.DialogOpen;
    request.state.DialogOpen = true;
    bool stored = false;
    {
        // The inner scope destroys the dialog before DialogOpen gets its earlier value back.
        TfmFunctions dialog(request, parent);
        stored = dialog.exec() == QDialog::Accepted;
    }
    request.state.DialogOpen = wasOpen;
    return stored;
}

} // namespace kivo
