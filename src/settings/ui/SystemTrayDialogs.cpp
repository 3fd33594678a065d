/*
 * Builds the two tray dialogs of the settings: the settings dialog creates the menu dialog as its
 * child and opens it modally from its "Edit System Tray Menu" button. The menu dialog keeps
 * m_lines row for row with its list widget, each line holding a window name and an item name, and
 * every line command finds its item again through itemOfLine by those names rather than by
 * position. Items of the current window are created and removed through SettingsHooks, items of
 * other windows are erased directly, and each edit the user makes calls markChanged. Every slot
 * runs inside guarded with the menu dialog's call site, and refresh rebuilds the list from the
 * project.
 */
#include "settings/ui/SystemTrayDialogs.h"

#include "reporting/Guard.h"
#include "settings/MenuRules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kivo {

namespace {

// With autoDefault off the button never becomes the dialog's default button on taking focus, so
// Enter in the dialog does not click it.
QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// --- System Tray Menu ---------------------------------------------------------------------------

SystemTrayMenuDialog::SystemTrayMenuDialog(TProject& project, TDesignerState& state,
                                           SettingsHooks& hooks, QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_hooks(hooks)
{
    setObjectName(QStringLiteral("SystemTrayMenu"));
    setWindowTitle(QStringLiteral("System Tray Menu"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("System Tray Menu Items:"), this), 0, 0);
    m_list = new QListWidget(this);
    m_list->setMinimumSize(240, 220);
    // The list spans rows 1 to 5 of column 0; the four buttons take rows 1 to 4 beside it, and row
    // 5 stretches so they stay packed at the top.
    layout->addWidget(m_list, 1, 0, 5, 1);
    auto* add = plainButton(QStringLiteral("[+] New Item"), this);
    m_edit = plainButton(QStringLiteral("[*] Edit Selected"), this);
    m_delete = plainButton(QStringLiteral("[-] Delete Selected"), this);
    m_functions = plainButton(QStringLiteral("Set Selected Item's Functions"), this);
    layout->addWidget(add, 1, 1);
    layout->addWidget(m_edit, 2, 1);
    layout->addWidget(m_delete, 3, 1);
    layout->addWidget(m_functions, 4, 1);
    layout->setRowStretch(5, 1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close, 6, 0, 1, 2);

    // Wraps each body so the slot runs inside guarded with this class's call site; body is
    // captured by value because the returned lambda is called long after the constructor has
    // returned.
    const auto handler = [this](auto body) {
        return [this, body] { guarded(kCallSite, [&] { body(); }); };
    };
    connect(add, &QPushButton::clicked, this, handler([this] { newItem(); }));
    connect(m_edit, &QPushButton::clicked, this, handler([this] { editSelected(); }));
    connect(m_delete, &QPushButton::clicked, this, handler([this] { deleteSelected(); }));
    connect(m_functions, &QPushButton::clicked, this, handler([this] { setSelectedFunctions(); }));
    connect(m_list, &QListWidget::itemSelectionChanged, this, handler([this] { updateButtons(); }));
    connect(m_list, &QListWidget::itemDoubleClicked, this, handler([this] { editSelected(); }));
    // A new dialog has no current row, so the three line buttons start disabled.
    updateButtons();
}

void SystemTrayMenuDialog::updateButtons()
{
    // A row can be current without being selected (after clearSelection), and then the line
    // buttons stay off; testing currentRow first also means currentItem is never null here.
    const bool selected = m_list->currentRow() >= 0 && m_list->currentItem()->isSelected();
    for (QPushButton* button : {m_edit, m_delete, m_functions})
        button->setEnabled(selected);
}

bool SystemTrayMenuDialog::ensureSelection()
{
    if (m_list->currentRow() >= 0 && m_list->currentItem()->isSelected())
        return true;
    // Selecting row 0 still returns false, so the caller stops: with three lines and none
    // selected, a click on Edit only selects the first line and the user must click again.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    return false;
}

TItem* SystemTrayMenuDialog::itemOfLine(int line)
{
    if (line < 0 || size_t(line) >= m_lines.size())
        return nullptr;
    // The first window with the line's window name decides; if its item is gone the result is
    // nullptr without looking at later windows of the same name.
    for (TWindow& window : m_project.ArrWindows) {
        if (window.Name != m_lines[size_t(line)].windowName)
            continue;
        const int index = itemIndexByName(window, m_lines[size_t(line)].itemName);
        return index < 0 ? nullptr : &window.ArrItems[size_t(index)];
    }
    return nullptr;
}

void SystemTrayMenuDialog::newItem()
{
    // Cancelling the prompt still adds the line, with an empty caption.
    const QString caption =
        m_hooks.askText(this, QStringLiteral("Button's Caption"), QStringLiteral("Caption:"), {})
            .value_or(QString());
    // The returned index is read as a position in the current window's items; a negative or
    // out-of-range index adds no line and marks nothing changed.
    const int index = m_hooks.createTrayEntry(caption);
    const TWindow& window = currentWindowOf(m_project, m_state);
    if (index < 0 || size_t(index) >= window.ArrItems.size())
        return;
    // The item's name is taken now, so later inserts or deletions that shift positions do not move
    // this line onto another item.
    m_lines.push_back({window.Name, window.ArrItems[size_t(index)].Name});
    m_list->addItem(caption);
    m_hooks.markChanged();
}

void SystemTrayMenuDialog::editSelected()
{
    if (!ensureSelection())
        return;
    const int line = m_list->currentRow();
    const std::optional<QString> answer =
        m_hooks.askText(this, QStringLiteral("Button's Text"),
                        QStringLiteral("Enter The Button's Text:"), m_list->item(line)->text());
    // A cancelled prompt leaves both the line and the item as they were.
    if (!answer)
        return;
    m_list->item(line)->setText(*answer);
    // When the item is gone only the line's text changes.
    if (TItem* item = itemOfLine(line))
        item->Caption = *answer;
    m_hooks.markChanged();
}

void SystemTrayMenuDialog::deleteSelected()
{
    if (!ensureSelection())
        return;
    const int line = m_list->currentRow();
    // Copied because the vector entry it comes from is erased on the next line.
    const Line bound = m_lines[size_t(line)];
    m_lines.erase(m_lines.begin() + line);
    // The line and its list row go together so m_lines stays row-aligned with the list; takeItem
    // hands the row back to the caller, hence the delete.
    delete m_list->takeItem(line);
    for (int w = 0; w < int(m_project.ArrWindows.size()); ++w) {
        TWindow& window = m_project.ArrWindows[size_t(w)];
        if (window.Name != bound.windowName)
            continue;
        const int index = itemIndexByName(window, bound.itemName);
        // An item that is no longer found leaves only the line removed.
        if (index < 0)
            break;
        // The current window's item goes through the hook with its index; an item of any other
        // window is erased from that window directly.
        if (w == m_state.CurrentWindow) {
            m_hooks.removeItem(index);
        } else {
            window.ArrItems.erase(window.ArrItems.begin() + index);
        }
        break;
    }
    // No line stays selected after a delete, so updateButtons turns the line buttons off.
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    updateButtons();
    m_hooks.markChanged();
}

void SystemTrayMenuDialog::setSelectedFunctions()
{
    if (!ensureSelection())
        return;
    // A line whose item is gone opens nothing and marks nothing changed.
    if (TItem* item = itemOfLine(m_list->currentRow())) {
        m_hooks.editFunctions(this, *item);
        m_hooks.markChanged();
    }
}

void SystemTrayMenuDialog::reloadLines()
{
    // Every tray menu entry item of every window becomes a line, in window order and then item
    // order, showing the item's caption.
    m_lines.clear();
    m_list->clear();
    for (const TWindow& window : m_project.ArrWindows) {
        for (const TItem& item : window.ArrItems) {
            if (item.ItemType != kItemTrayMenuEntry)
                continue;
            m_lines.push_back({window.Name, item.Name});
            m_list->addItem(item.Caption);
        }
    }
    updateButtons();
}

// --- System Tray Settings -----------------------------------------------------------------------

SystemTraySettingsDialog::SystemTraySettingsDialog(TProject& project, TDesignerState& state,
                                                   SettingsHooks& hooks, QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_hooks(hooks)
{
    setObjectName(QStringLiteral("SystemTraySettings"));
    setWindowTitle(QStringLiteral("System Tray Settings"));
    // The menu dialog lives as long as this dialog, and refresh reloads its lines.
    m_menu = new SystemTrayMenuDialog(project, state, hooks, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* inside = new QVBoxLayout(group);
    m_enable = new QCheckBox(QStringLiteral("Enable System Tray"), group);
    inside->addWidget(m_enable);
    m_body = new QWidget(group);
    auto* grid = new QGridLayout(m_body);
    // The left indent of 16 sets the body under the checkbox's text.
    grid->setContentsMargins(16, 4, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Right Click System Tray Menu:"), m_body), 0, 0);
    auto* editMenu = plainButton(QStringLiteral("Edit System Tray Menu"), m_body);
    grid->addWidget(editMenu, 1, 0, Qt::AlignLeft);
    grid->addWidget(
        new QLabel(QStringLiteral("Functions to perform when the System Tray Icon's left clicked:"),
                   m_body),
        2, 0);
    auto* functions = plainButton(QStringLiteral("Edit Function List"), m_body);
    grid->addWidget(functions, 3, 0, Qt::AlignLeft);
    inside->addWidget(m_body);
    layout->addWidget(group);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    // clicked comes only from the user, not from setChecked in refresh, so loading a project never
    // marks it changed.
    connect(m_enable, &QCheckBox::clicked, this, [this](bool on) {
        guarded(SystemTrayMenuDialog::kCallSite, [&] { setTrayEnabled(on); });
    });
    connect(editMenu, &QPushButton::clicked, this, [this] {
        guarded(SystemTrayMenuDialog::kCallSite, [&] {
            // Centred on the screen, whatever opened it.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                m_menu->adjustSize();
                QRect frame(QPoint(), m_menu->size());
                // A 400 x 300 dialog on a 1920 x 1040 free area gets its top-left at (760, 370).
                frame.moveCenter(screen->availableGeometry().center());
                m_menu->move(frame.topLeft());
            }
            // The line commands wait for a line to be clicked.
            m_menu->list()->clearSelection();
            m_menu->list()->setCurrentRow(-1);
            // The flag lives exactly as long as the modal loop below.
            const DialogOpenFlag flag(m_state);
            m_menu->exec();
        });
    });
    connect(functions, &QPushButton::clicked, this, [this] {
        guarded(SystemTrayMenuDialog::kCallSite, [&] {
            // The left-click functions belong to the project's TrayItem, not to any window's item.
            m_hooks.editFunctions(this, m_project.TrayItem);
            m_hooks.markChanged();
        });
    });
    applyEnabled();
}

void SystemTraySettingsDialog::setTrayEnabled(bool on)
{
    // Keeps the box in step when this is called from code rather than by a click.
    m_enable->setChecked(on);
    m_project.UseTray = on;
    applyEnabled();
    m_hooks.markChanged();
}

void SystemTraySettingsDialog::applyEnabled()
{
    m_body->setEnabled(m_enable->isChecked());
}

void SystemTraySettingsDialog::gather(TProject& project) const
{
    // Only UseTray is written here: menu lines are written to the project's items as they are
    // edited.
    project.UseTray = m_enable->isChecked();
}

void SystemTraySettingsDialog::refresh(const TProject& project)
{
    // The box is set before applyEnabled, which reads it, and the menu lines are reloaded from the
    // same project.
    m_enable->setChecked(project.UseTray);
    applyEnabled();
    m_menu->reloadLines();
}

} // namespace kivo
