#pragma once

#include "model/GlobalValuesU.h"
#include "settings/ui/SettingsSupport.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

// "Program Details": the program's title and icon, the current window's border and state, and
// the ways to the program's own functions, the splash screen and the main menu.
class ProgramDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCallSite = 6301;

    // Where the focus goes when the dialog opens.
    enum class Focus { None, Title, WindowState, BorderType };

    ProgramDetailsDialog(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                         QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* windowNameField() const { return m_windowName; }
    QComboBox* borderChoice() const { return m_border; }
    QComboBox* stateChoice() const { return m_windowState; }
    QPushButton* mainMenuButton() const { return m_mainMenu; }
    QLabel* iconPreview() const { return m_icon; }
    QImage iconImage() const { return m_iconImage; }

    // Fills the fields from the project and the current window.
    void load(Focus focus = Focus::None);
    // Modal, with the dialog open flag set.
    void openModal(Focus focus = Focus::None);
    // Not modal, brought to front.
    void openModeless(Focus focus);

    void titleEdited(const QString& text);
    // The current window takes the name once the field is left or Enter pressed; a refused
    // name is put back and the reason shown.
    void windowNameEdited();
    void borderChosen(int borderType);
    void stateChosen(int windowState);
    void changeIcon();
    // The icon preview from a file; a file that is no icon leaves the old preview (the path is
    // the caller's business). Returns whether the preview changed.
    bool showIcon(const QString& file, bool tellUser);
    // "&New Window", a window switch or a new project turn the main menu button to "Enable Main
    // Menu"; nothing turns it back.
    void windowSwitched();

    // What the three buttons open; set by whoever owns the other dialogs.
    std::function<void()> setFunctions = [] {};
    std::function<void()> setSplashScreen = [] {};
    std::function<void()> editMainMenu = [] {};

private:
    TProject& m_project;
    TDesignerState& m_state;
    SettingsHooks& m_hooks;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_windowName = nullptr;
    QComboBox* m_border = nullptr;
    QComboBox* m_windowState = nullptr;
    QLabel* m_icon = nullptr;
    QPushButton* m_mainMenu = nullptr;
    QImage m_iconImage;
    bool m_loading = false;
};

} // namespace kivo
