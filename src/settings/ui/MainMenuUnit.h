#pragma once

#include "model/GlobalValuesU.h"
#include "settings/MenuRules.h"
#include "settings/ui/SettingsSupport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kivo {

// The "Main Menu Editor": the current window's menu bar, edited on a working copy shown as a
// live preview and a tree. Every entry is mirrored by a menu entry item (kind 15) of the
// window that carries the entry's functions; the window's menu itself changes when the editor
// closes with the menu enabled.
class MainMenuEditor : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kShowCallSite = 6101;
    static constexpr int kHandlerCallSite = 6102;
    static constexpr const char* kNewCaption = "[...]";

    MainMenuEditor(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                   QWidget* parent = nullptr);

    // Fills the editor from the current window and shows it modally; with tickEnable the menu
    // is enabled first (the View menu's "Enable Main Menu").
    int openEditor(bool tickEnable = false);
    // Fills the editor from the current window without showing it.
    void loadFromWindow();

    // The commands, as their buttons run them.
    void newItem();
    void newSubItem();
    void deleteSelected();
    void setFunctions();
    void setMenuEnabled(bool on);
    // Selects the entry of the name in the tree (nothing for an unknown name).
    void selectEntry(const QString& name);

    const TMenuEntry& workingMenu() const { return m_menu; }
    QString selectedName() const;
    // The live preview, up to date with every change made so far.
    QMenuBar* preview();
    QTreeWidget* tree() const { return m_tree; }
    QCheckBox* enableBox() const { return m_enable; }
    QLineEdit* captionField() const { return m_caption; }
    QComboBox* firstModifier() const { return m_modifiers[0]; }
    QComboBox* secondModifier() const { return m_modifiers[1]; }
    QComboBox* keyChoice() const { return m_key; }
    QCheckBox* enabledBox() const { return m_itemEnabled; }

    // Draws the number of a new entry name; a test may fix it.
    std::function<int()> drawNumber;
    // Asks a yes/no question over the editor; a message box unless replaced (tests answer).
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;
    static constexpr const char* kDropStepsQuestion =
        "%1 of the menu's entries have steps. Turning the main menu off removes the entries "
        "together with their steps.\n\nTurn the main menu off?";

public Q_SLOTS:
    void done(int result) override;

private:
    void buildLayout();
    void applyEnableState();
    void rebuildTree(const QString& selectName);
    void rebuildPreview();
    void flushPreview();
    void showSelectedEntry();
    void captionEdited(const QString& text);
    void enabledToggled(bool on);
    void shortCutChosen();
    void addEntry(bool asChild);
    // Every change of the editor is one undo step: the model is recorded before it, with the
    // working menu as the window's menu, so that each recorded state is whole.
    void beforeChange();
    void afterChange();
    TMenuEntry* selectedEntry();
    // The top entry holding the selected entry, or the selected one itself, and whether the
    // selection is a sub-entry.
    TMenuEntry* entryNamed(const QString& name, TMenuEntry** parent = nullptr);
    TWindow& window();

    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks& m_hooks;
    TMenuEntry m_menu;
    bool m_loading = false;
    // Typing a caption is one change per entry, not one per key.
    QString m_captionRecordedFor;

    QMenuBar* m_preview = nullptr;
    QWidget* m_previewOwner = nullptr;
    bool m_previewPending = false;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_newItem = nullptr;
    QPushButton* m_newSubItem = nullptr;
    QPushButton* m_delete = nullptr;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_caption = nullptr;
    QComboBox* m_modifiers[2] = {nullptr, nullptr};
    QComboBox* m_key = nullptr;
    QCheckBox* m_itemEnabled = nullptr;
    QPushButton* m_setFunctions = nullptr;
    QWidget* m_properties = nullptr;
};

} // namespace kivo
