#pragma once

#include "designer/WindowList.h"
#include "model/GlobalValuesU.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace kivo {

// "Program Windows": the project's windows by name, to add one, open one on the surface or
// delete one. The dialog changes the model only for "&Delete"; adding and opening a window
// concern the whole designer, so the builder does them through the hooks below.
class ProgramWindowsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Program Windows";
    static constexpr const char* kListLabel = "Windows:";
    static constexpr const char* kNewText = "&New Window";
    static constexpr const char* kOpenText = "&Open";
    static constexpr const char* kDeleteText = "&Delete";
    static constexpr const char* kCloseText = "Close";
    static constexpr int kNewCallSite = 3630;
    static constexpr int kOpenCallSite = 3631;
    static constexpr int kDeleteCallSite = 3632;
    static constexpr int kSelectionCallSite = 3633;

    ProgramWindowsDialog(TProject& project, TDesignerState& state, QWidget* parent = nullptr);

    // Hooks set by the builder before exec(). An unset hook is skipped.
    //
    // "&New Window": adds the window (NewWindow) and does everything that follows on screen:
    // clearing the undo history and the selection, showing the new window, refreshing the
    // tree. The dialog closes afterwards.
    std::function<void()> newWindow;
    // "&Open" or a double click on an entry, with the window's index (its list position).
    // The dialog closes afterwards.
    std::function<void(int index)> openWindow;
    // After "&Delete" has removed a window from the model (DeleteWindow). When
    // result.currentChanged the window on the surface is gone or was replaced, and the builder
    // must show the (new) current window. The dialog stays open.
    std::function<void(const DeleteResult& result)> windowDeleted;
    // Asked before a window that holds items is deleted, with its name; true deletes. Defaults
    // to a Yes/No message box; a window without items goes without asking.
    std::function<bool(const QString& windowName)> confirmDelete;

    // Modal; the designer's dialog open flag is set while it runs and put back afterwards.
    int exec() override;

    QListWidget* list() const { return m_list; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    // The selected list position, -1 for none.
    int selectedPosition() const;

    void addWindow();
    void openSelected();
    void deleteSelected();

private:
    void fillList();
    void enableButtons();
    bool askBeforeDeleting(const QString& windowName);

    TProject& m_project;
    TDesignerState& m_state;
    QListWidget* m_list = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

} // namespace kivo
