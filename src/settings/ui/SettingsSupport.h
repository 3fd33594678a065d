#pragma once

#include "model/GlobalValuesU.h"

#include <functional>
#include <optional>

class QWidget;

namespace kivo {

// Sets the designer's dialog open flag while a settings dialog is shown, restoring it after.
class DialogOpenFlag
{
public:
    explicit DialogOpenFlag(TDesignerState& state) : m_state(state), m_before(state.DialogOpen)
    {
        m_state.DialogOpen = true;
    }
    ~DialogOpenFlag() { m_state.DialogOpen = m_before; }
    DialogOpenFlag(const DialogOpenFlag&) = delete;
    DialogOpenFlag& operator=(const DialogOpenFlag&) = delete;

private:
    TDesignerState& m_state;
    bool m_before;
};

// What the settings dialogs ask of the designer around them. Each starts as the plain model
// operation; the builder joins the design surface, the undo history and the item functions
// dialog in.
struct SettingsHooks
{
    // Before items of the current window are added or removed behind the surface's back (the
    // selection's working copy is written back), and after (the surface and tree follow).
    std::function<void()> itemsAboutToChange = [] {};
    std::function<void()> itemsChanged = [] {};
    // Items were appended at the end of the current window (the project tree follows).
    std::function<void()> itemsAdded = [] {};
    // Creates a tray menu entry (kind 51) with the caption on the current window; its index.
    std::function<int(const QString& caption)> createTrayEntry;
    // Removes the item at index from the current window as the designer deletes an item.
    std::function<void(int index)> removeItem;
    // Edits the functions of a program item or a window's item in the item functions dialog.
    std::function<void(QWidget* parent, TItem& owner)> editFunctions;
    // An undo step before a change of the program's settings.
    std::function<void()> takeUndoSnapshot = [] {};
    // The project changed without an undo step.
    std::function<void()> markChanged = [] {};
    // The current window's frame, title or menu bar changed: the designer paints it again.
    std::function<void()> windowLookChanged = [] {};
    // The properties area shows the window's values again.
    std::function<void()> refreshProperties = [] {};
    // A message for bad input, titled "Kivo".
    std::function<void(QWidget* parent, const QString& message)> showMessage;
    // A file to open with the filters; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filters)>
        chooseFile;
    // Asks for a text; nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& title,
                                         const QString& label, const QString& text)>
        askText;
    // Renames an item of a window (item -1: the window itself) and every reference to it, as
    // one undo step; returns why the name was refused, empty when it was taken.
    std::function<QString(int window, int item, const QString& name)> rename;
    // Runs the program as "Run Program" does.
    std::function<void()> runProgram = [] {};

    // Every hook set to its plain model or real dialog form.
    static SettingsHooks standard(TProject& project, TDesignerState& state);
};

TWindow& currentWindowOf(TProject& project, const TDesignerState& state);

} // namespace kivo
