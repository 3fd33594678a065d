#include "functions/ui/ItemFunctionsEntry.h"

#include "functions/EventSteps.h"
#include "functions/ui/EditItemForm.h"
#include "model/GlobalValuesU.h"

#include <memory>

namespace kivo {

namespace {

// Keeps the dialog open flag set while the dialog runs, and puts it back afterwards.
class DialogOpenScope
{
public:
    explicit DialogOpenScope(TDesignerState& state) : m_state(state), m_before(state.DialogOpen)
    {
        m_state.DialogOpen = true;
    }
    ~DialogOpenScope() { m_state.DialogOpen = m_before; }
    DialogOpenScope(const DialogOpenScope&) = delete;
    DialogOpenScope& operator=(const DialogOpenScope&) = delete;

private:
    TDesignerState& m_state;
    bool m_before;
};

} // namespace

void runItemFunctionsDialog(QWidget* parent, TProject& project, TDesignerState& state,
                            const std::function<void(const QString& what)>& beforeStepChange,
                            int focusAction)
{
    const DialogOpenScope open(state);
    // The dialog is made once per window that opens it, so that its script editor keeps its
    // marks. The mode follows the item it opens for.
    QWidget* owner = parent ? parent->window() : nullptr;
    TEditItemForm* form = nullptr;
    if (owner) {
        for (auto* candidate :
             owner->findChildren<TEditItemForm*>(QString(), Qt::FindDirectChildrenOnly))
            if (candidate->isFor(project, state))
                form = candidate;
        if (!form)
            form = new TEditItemForm(project, state, owner);
        form->beforeStepChange = beforeStepChange;
        form->openForCurrentItem(focusAction);
        form->beforeStepChange = nullptr;
        return;
    }
    TEditItemForm alone(project, state);
    alone.beforeStepChange = beforeStepChange;
    alone.openForCurrentItem(focusAction);
}

void editItemFunctions(QWidget* parent, TProject& project, TDesignerState& state, TItem& owner)
{
    const TItem previous = state.CurrentItem;
    state.CurrentItem = owner;
    runItemFunctionsDialog(parent, project, state);
    owner = state.CurrentItem;
    state.CurrentItem = previous;
}

bool manageCurrentItemFunctions(QWidget* parent, TProject& project, TDesignerState& state,
                                const std::function<void(const QString& what)>& beforeChange,
                                int focusAction)
{
    const std::vector<TKivoAction> before = state.CurrentItem.Actions;
    // Changes that end where they started (a step moved down and up again) still took undo
    // steps, which wrote their states into the project: the caller has to write the last one.
    bool changed = false;
    runItemFunctionsDialog(
        parent, project, state,
        [&](const QString& what) {
            changed = true;
            if (beforeChange)
                beforeChange(what);
        },
        focusAction);
    return changed || !sameSteps(before, state.CurrentItem.Actions);
}

} // namespace kivo
