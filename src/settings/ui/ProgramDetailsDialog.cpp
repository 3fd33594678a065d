/*
 * Builds the Program Details dialog and ties its fields to the project and to the designer's
 * current window. The constructor lays out the General tab and routes each user signal through
 * guarded to one public handler. load fills the fields with m_loading set, and openModal or
 * openModeless call it around showing the dialog. Each handler writes straight into the model,
 * then asks the hooks for some mix of an undo step, a frame repaint, a properties refresh and the
 * changed mark. The three lower buttons only call the std::function members that the owner sets.
 */
#include "settings/ui/ProgramDetailsDialog.h"

#include "reporting/Guard.h"
#include "settings/ProgramSettingsRules.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Side in pixels of the square, framed icon preview label.
constexpr int kIconBox = 57;

// Push buttons in a QDialog are auto-default, so Enter in a field could press them; this helper
// turns that off for each button it makes.
QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ProgramDetailsDialog::ProgramDetailsDialog(TProject& project, TDesignerState& state,
                                           SettingsHooks& hooks, QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_hooks(hooks)
{
    setObjectName(QStringLiteral("ProgramDetails"));
    setWindowTitle(QStringLiteral("Program Details"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* general = new QWidget(tabs);
    tabs->addTab(general, QStringLiteral("General"));
    layout->addWidget(tabs);

    auto* form = new QFormLayout(general);
    m_title = new QLineEdit(general);
    m_title->setObjectName(QStringLiteral("Title"));
    form->addRow(QStringLiteral("Title:"), m_title);
    m_windowName = new QLineEdit(general);
    m_windowName->setObjectName(QStringLiteral("WindowName"));
    form->addRow(QStringLiteral("Window Name:"), m_windowName);
    m_border = new QComboBox(general);
    m_border->setObjectName(QStringLiteral("BorderType"));
    m_border->addItems({QStringLiteral("No Border"), QStringLiteral("Tool Box Border"),
                        QStringLiteral("Tool Box Sizeable Border"),
                        QStringLiteral("Close Button Only"), QStringLiteral("All Buttons")});
    form->addRow(QStringLiteral("Border Type:"), m_border);
    m_windowState = new QComboBox(general);
    m_windowState->setObjectName(QStringLiteral("WindowState"));
    m_windowState->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Maximized"), QStringLiteral("Minimized")});
    form->addRow(QStringLiteral("Window State:"), m_windowState);

    auto* iconRow = new QHBoxLayout;
    m_icon = new QLabel(general);
    m_icon->setObjectName(QStringLiteral("IconPreview"));
    m_icon->setFixedSize(kIconBox, kIconBox);
    m_icon->setFrameShape(QFrame::StyledPanel);
    m_icon->setAlignment(Qt::AlignCenter);
    iconRow->addWidget(m_icon);
    auto* changeIconButton = plainButton(QStringLiteral("Change..."), general);
    iconRow->addWidget(changeIconButton, 0, Qt::AlignBottom);
    iconRow->addStretch(1);
    form->addRow(QStringLiteral("Icon:"), iconRow);

    auto* buttons = new QGridLayout;
    auto* functions = plainButton(QStringLiteral("Set Functions"), general);
    auto* splash = plainButton(QStringLiteral("Set Splash Screen"), general);
    // The main menu button starts with the edit caption; windowSwitched later changes it to the
    // enable caption.
    m_mainMenu = plainButton(QString::fromLatin1(kEditMainMenuCaption), general);
    m_mainMenu->setObjectName(QStringLiteral("MainMenuButton"));
    buttons->addWidget(functions, 0, 0);
    buttons->addWidget(splash, 0, 1);
    buttons->addWidget(m_mainMenu, 1, 0, 1, 2);
    form->addRow(buttons);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    // textEdited fires only on user typing, so each keystroke goes to titleEdited. The window name
    // waits for editingFinished instead, because a rename touches every reference and may be
    // refused.
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(kCallSite, [&] { titleEdited(text); }); });
    connect(m_windowName, &QLineEdit::editingFinished, this,
            [this] { guarded(kCallSite, [&] { windowNameEdited(); }); });
    // A failing border or state change is dropped without a report.
    connect(m_border, &QComboBox::activated, this,
            [this](int choice) { guardedSilently([&] { borderChosen(choice); }); });
    connect(m_windowState, &QComboBox::activated, this,
            [this](int choice) { guardedSilently([&] { stateChosen(choice); }); });
    connect(changeIconButton, &QPushButton::clicked, this,
            [this] { guarded(kCallSite, [&] { changeIcon(); }); });
    connect(functions, &QPushButton::clicked, this, [this] {
        guarded(kCallSite, [&] {
            // The functions dialog takes the place of this one.
            reject();
            setFunctions();
        });
    });
    connect(splash, &QPushButton::clicked, this, [this] {
        guarded(kCallSite, [&] {
            // The undo step is taken before the splash dialog opens, because that dialog changes
            // the project without taking one of its own.
            m_hooks.takeUndoSnapshot();
            setSplashScreen();
        });
    });
    connect(m_mainMenu, &QPushButton::clicked, this,
            [this] { guarded(kCallSite, [&] { editMainMenu(); }); });
    // The preview shows the project's icon from the start; a file that is no icon is passed over
    // without a message.
    showIcon(project.DefaultIcon, false);
}

void ProgramDetailsDialog::load(Focus focus)
{
    // While m_loading is set, every edit handler returns at once, so filling the fields writes
    // nothing back to the model.
    m_loading = true;
    const TWindow& window = currentWindowOf(m_project, m_state);
    m_title->setText(m_project.Title);
    m_windowName->setText(window.Name);
    // A stored value outside the list clears the selection rather than picking a wrong entry: a
    // BorderType of 7 with five entries gives index -1.
    m_border->setCurrentIndex(
        window.BorderType >= 0 && window.BorderType < m_border->count() ? window.BorderType : -1);
    m_windowState->setCurrentIndex(
        window.WindowState >= 0 && window.WindowState < m_windowState->count() ? window.WindowState
                                                                               : -1);
    m_loading = false;
    // Focus is set after m_loading is cleared; Title also selects its text so that typing replaces
    // it.
    switch (focus) {
    case Focus::Title:
        m_title->setFocus(Qt::OtherFocusReason);
        m_title->selectAll();
        break;
    case Focus::WindowState:
        m_windowState->setFocus(Qt::OtherFocusReason);
        break;
    case Focus::BorderType:
        m_border->setFocus(Qt::OtherFocusReason);
        break;
    case Focus::None:
        break;
    }
}

void ProgramDetailsDialog::openModal(Focus focus)
{
    load(focus);
    // The flag stays set while exec runs and returns to its earlier value when the dialog closes.
    const DialogOpenFlag flag(m_state);
    exec();
}

void ProgramDetailsDialog::openModeless(Focus focus)
{
    // The dialog is shown first, so the focus that load sets lands on a visible widget; a dialog
    // that is already open is just reloaded.
    show();
    raise();
    activateWindow();
    load(focus);
}

void ProgramDetailsDialog::windowNameEdited()
{
    if (m_loading)
        return;
    // A negative current window falls back to window 0.
    const int index = std::clamp(m_state.CurrentWindow, 0, m_project.WindowCount());
    const QString name = m_windowName->text();
    const QString before = m_project.ArrWindows[size_t(index)].Name;
    // An unchanged name, as after leaving the field without typing, does nothing and takes no undo
    // step.
    if (name == before)
        return;
    // Put back first: the message box takes the focus, which finishes the editing once more.
    m_windowName->setText(before);
    // Item -1 asks the hook to rename the window itself. An empty result means the name was taken;
    // any other text is the reason shown, with the old name left in the field.
    if (const QString problem = m_hooks.rename(index, -1, name); !problem.isEmpty()) {
        m_hooks.showMessage(this, problem);
        return;
    }
    // On success the field shows the name as the model now holds it.
    m_windowName->setText(m_project.ArrWindows[size_t(index)].Name);
    m_hooks.refreshProperties();
    m_hooks.windowLookChanged();
}

void ProgramDetailsDialog::titleEdited(const QString& text)
{
    if (m_loading)
        return;
    // The program's title is the main window's title: the property panel shows it as the
    // window title, at every keystroke.
    m_project.Title = text;
    currentWindowOf(m_project, m_state).Title = text;
    m_hooks.refreshProperties();
    m_hooks.windowLookChanged();
    // A title change takes no undo step, only the changed mark, unlike the border and state
    // choices.
    m_hooks.markChanged();
}

void ProgramDetailsDialog::borderChosen(int borderType)
{
    // The combo index is stored unchanged as BorderType, the same value load uses as the index, so
    // list order and stored values must agree.
    if (m_loading || borderType < 0)
        return;
    m_hooks.takeUndoSnapshot();
    currentWindowOf(m_project, m_state).BorderType = borderType;
    m_hooks.refreshProperties();
    m_hooks.windowLookChanged();
    m_hooks.markChanged();
}

void ProgramDetailsDialog::stateChosen(int windowState)
{
    if (m_loading || windowState < 0)
        return;
    m_hooks.takeUndoSnapshot();
    // Unlike a border change, a new window state does not repaint the designer's frame.
    currentWindowOf(m_project, m_state).WindowState = windowState;
    m_hooks.refreshProperties();
    m_hooks.markChanged();
}

void ProgramDetailsDialog::changeIcon()
{
    const QString chosen =
        m_hooks.chooseFile(this, QStringLiteral("Program Icon"), QStringLiteral("Icons (*.ico)"));
    // An empty path means the file chooser was cancelled.
    if (chosen.isEmpty())
        return;
    // Only a real icon becomes the program's icon: the built program's icon resources are made
    // from it, and a picture that is no icon would leave the program without one.
    if (!showIcon(chosen, true))
        return;
    // The undo step is taken only after the icon is accepted, so a refused file adds no empty undo
    // step.
    m_hooks.takeUndoSnapshot();
    m_project.DefaultIcon = chosen;
    m_hooks.markChanged();
    // The designer's window frame shows the program's icon.
    m_hooks.windowLookChanged();
}

bool ProgramDetailsDialog::showIcon(const QString& file, bool tellUser)
{
    QString why;
    // iconPreview returns a null image when the file cannot serve as an icon and puts the reason
    // in why.
    const QImage preview = kivo::iconPreview(file, &why);
    if (preview.isNull()) {
        if (tellUser)
            m_hooks.showMessage(this, why);
        return false;
    }
    // Only an accepted file replaces the stored image and the label's pixmap; a refused one leaves
    // both as they were.
    m_iconImage = preview;
    m_icon->setPixmap(QPixmap::fromImage(preview));
    return true;
}

void ProgramDetailsDialog::windowSwitched()
{
    // Only the button's text changes; a click still runs editMainMenu.
    m_mainMenu->setText(QString::fromLatin1(kEnableMainMenuCaption));
}

} // namespace kivo
