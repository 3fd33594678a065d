#include "functions/ui/ItemFunctionsEntry.h"

#include "model/GlobalValuesU.h"

#include <QMessageBox>

namespace kivo {

// Placeholder until the item functions dialog lands: says so instead of doing nothing.
void runItemFunctionsDialog(QWidget* parent, TProject&, TDesignerState&)
{
    QMessageBox::information(
        parent, QStringLiteral("Item Functions"),
        QStringLiteral("Managing functions is not available in this build yet."));
}

void editItemFunctions(QWidget* parent, TProject& project, TDesignerState& state, TItem& owner)
{
    const TItem previous = state.CurrentItem;
    state.CurrentItem = owner;
    runItemFunctionsDialog(parent, project, state);
    owner = state.CurrentItem;
    state.CurrentItem = previous;
}

} // namespace kivo
