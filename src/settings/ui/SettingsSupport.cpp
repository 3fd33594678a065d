/*
 * Supplies the plain forms of the settings hooks and the lookup of the current window. standard
 * captures the project and designer state by reference, so both must outlive the returned hooks.
 * Each hook that shows a Qt dialog holds the dialog open flag while that dialog runs.
 */
#include "settings/ui/SettingsSupport.h"

#include "functions/ProjectReferences.h"

#include "designer/ItemCatalogue.h"
#include "functions/ui/ItemFunctionsEntry.h"
#include "model/ActionsU.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace kivo {

TWindow& currentWindowOf(TProject& project, const TDesignerState& state)
{
    // A negative CurrentWindow gives window 0.
    const int index = std::clamp(state.CurrentWindow, 0, project.WindowCount());
    return project.ArrWindows[size_t(index)];
}

SettingsHooks SettingsHooks::standard(TProject& project, TDesignerState& state)
{
    SettingsHooks hooks;
    // The new entry is appended last, so its index is the old item count: with three items it
    // returns 3.
    hooks.createTrayEntry = [&project, &state](const QString& caption) {
        TWindow& window = currentWindowOf(project, state);
        TItem item;
        item.ItemType = kItemTrayMenuEntry;
        item.Caption = caption;
        item.ParentName = QStringLiteral("Panel10");
        item.PackageName = QString::fromLatin1(kStandardPackage);
        item.Name = DefaultItemName(window);
        window.ArrItems.push_back(item);
        return int(window.ArrItems.size()) - 1;
    };
    // An index outside the items is ignored without a message.
    hooks.removeItem = [&project, &state](int index) {
        TWindow& window = currentWindowOf(project, state);
        if (index >= 0 && size_t(index) < window.ArrItems.size())
            window.ArrItems.erase(window.ArrItems.begin() + index);
    };
    hooks.editFunctions = [&project, &state](QWidget* parent, TItem& owner) {
        editItemFunctions(parent, project, state, owner);
    };
    hooks.showMessage = [&state](QWidget* parent, const QString& message) {
        const DialogOpenFlag flag(state);
        QMessageBox::warning(parent, QStringLiteral("Kivo"), message);
    };
    hooks.chooseFile = [&state](QWidget* parent, const QString& caption, const QString& filters) {
        const DialogOpenFlag flag(state);
        // QFileDialog returns an empty string when cancelled.
        return QFileDialog::getOpenFileName(parent, caption, QString(), filters);
    };
    hooks.askText = [&state](QWidget* parent, const QString& title, const QString& label,
                             const QString& text) -> std::optional<QString> {
        const DialogOpenFlag flag(state);
        // Cancel gives nullopt; OK gives the text even when it is empty.
        bool ok = false;
        const QString answer =
            QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        return answer;
    };
    hooks.rename = [&project, &state](int window, int item, const QString& name) {
        // An item below 0 checks and renames the window, otherwise the item; nothing is renamed
        // unless the check returns an empty string.
        const QString problem = item < 0 ? nameProblemForWindow(project, window, name)
                                         : nameProblemForItem(project, window, item, name);
        if (problem.isEmpty() && item < 0)
            renameWindowEverywhere(project, window, name, &state);
        else if (problem.isEmpty())
            renameItemEverywhere(project, window, item, name, &state);
        return problem;
    };
    return hooks;
}

} // namespace kivo
