#include "functions/ui/ItemFunctionsEntry.h"

#include "functions/ui/EditItemForm.h"
#include "model/GlobalValuesU.h"

#include <memory>

namespace kivo {

namespace {

bool sameSteps(const std::vector<TKivoAction>& a, const std::vector<TKivoAction>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].ParamsI == b[i].ParamsI) || !(a[i].ParamsS == b[i].ParamsS))
            return false;
    return true;
}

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

void runItemFunctionsDialog(QWidget* parent, TProject& project, TDesignerState& state)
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
        form->openForCurrentItem();
        return;
    }
    TEditItemForm alone(project, state);
    alone.openForCurrentItem();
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
                                const std::function<void()>& beforeChange)
{
    const std::vector<TKivoAction> before = state.CurrentItem.Actions;
    runItemFunctionsDialog(parent, project, state);
    if (sameSteps(before, state.CurrentItem.Actions))
        return false;
    // The undo step has to hold the steps as they were before the dialog.
    std::vector<TKivoAction> after = std::move(state.CurrentItem.Actions);
    state.CurrentItem.Actions = before;
    beforeChange();
    state.CurrentItem.Actions = std::move(after);
    return true;
}

} // namespace kivo
