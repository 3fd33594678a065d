#pragma once

#include "model/GlobalValuesU.h"
#include "settings/ui/SettingsSupport.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kivo {

// "System Tray Menu": the lines of the tray icon's right-click menu. Each line stands for a
// tray menu entry item (kind 51) of the window that was current when the line was added; a
// line is bound to its item by window and item name, so deleting one line (or any other item)
// never moves another line onto the wrong item.
class SystemTrayMenuDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCallSite = 6201;

    SystemTrayMenuDialog(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                         QWidget* parent = nullptr);

    void newItem();
    void editSelected();
    void deleteSelected();
    void setSelectedFunctions();
    // A project was opened, made new or an undo step restored: the list shows the tray menu
    // entries the project has, window by window.
    void reloadLines();

    QListWidget* list() const { return m_list; }
    // The item a line stands for, nullptr when it is gone.
    TItem* itemOfLine(int line);

private:
    struct Line
    {
        QString windowName;
        QString itemName;
    };
    // Without a selected line the first line is selected and nothing else happens.
    bool ensureSelection();
    void updateButtons();

    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks& m_hooks;
    std::vector<Line> m_lines;
    QListWidget* m_list = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_functions = nullptr;
};

// "System Tray Settings": whether the program has a tray icon, its menu and what a left click
// on it does.
class SystemTraySettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SystemTraySettingsDialog(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                             QWidget* parent = nullptr);

    QCheckBox* enableBox() const { return m_enable; }
    SystemTrayMenuDialog& menuDialog() { return *m_menu; }

    void setTrayEnabled(bool on);
    void gather(TProject& project) const;
    void refresh(const TProject& project);

private:
    void applyEnabled();

    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks& m_hooks;
    QCheckBox* m_enable = nullptr;
    QWidget* m_body = nullptr;
    SystemTrayMenuDialog* m_menu = nullptr;
};

} // namespace kivo
