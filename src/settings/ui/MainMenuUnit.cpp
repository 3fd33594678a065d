/*
 * Implements the main menu editor, a dialog that edits m_menu, a working copy of the current
 * window's menu, in two levels of top entries and sub-entries. The copy is shown in a tree and in
 * a preview menu bar that is rebuilt lazily. Each command records an undo step through
 * beforeChange, changes the copy, and finishes with afterChange, which tells the hooks. The
 * window's menu entry items (kItemMenuItem) are kept in step by entry name when entries are added,
 * deleted, renamed or the menu is switched on or off. The window's MainMenuLink is only written in
 * done, so the editor must be filled by loadFromWindow (through openEditor) before use.
 */
#include "settings/ui/MainMenuUnit.h"

#include "reporting/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

// Each tree node keeps its entry's Name under this role, so a selection is mapped back to the
// working menu by name, never by position in the tree.
constexpr int kNameRole = Qt::UserRole + 1;

// Recursive: an entry with sub-entries becomes a submenu and every other entry becomes an action.
// Every object made is parented to owner, so deleting owner removes the whole preview.
void fillPreviewMenu(QWidget* menu, const std::vector<TMenuEntry>& entries, QWidget* owner)
{
    for (const TMenuEntry& entry : entries) {
        if (!entry.SubEntries.empty()) {
            // Owned with the other entries of this preview.
            auto* sub = new QMenu(entry.Caption, owner);
            sub->setEnabled(entry.Enabled);
            fillPreviewMenu(sub, entry.SubEntries, owner);
            menu->addAction(sub->menuAction());
            continue;
        }
        auto* action = new QAction(entry.Caption, owner);
        action->setEnabled(entry.Enabled);
        // A shortcut of 0 means none. Any other value is turned into portable text so that
        // QKeySequence can parse it.
        if (entry.ShortCut != 0)
            action->setShortcut(
                QKeySequence(ShortCutToText(entry.ShortCut), QKeySequence::PortableText));
        // The preview shows the shortcut but must not take it from the editor's own fields.
        action->setShortcutContext(Qt::WidgetShortcut);
        menu->addAction(action);
    }
}

} // namespace

MainMenuEditor::MainMenuEditor(TProject& project, TDesignerState& state, SettingsHooks& hooks,
                               QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state), m_hooks(hooks)
{
    setObjectName(QStringLiteral("MainMenuEditor"));
    setWindowTitle(QStringLiteral("Main Menu Editor"));
    // The default draws a number from 0 to 99999. It is handed to newMenuEntryName when an entry
    // is added.
    drawNumber = [] { return int(QRandomGenerator::global()->bounded(100000)); };
    // "No" is the default button, so a stray Enter keeps the menu on.
    askYesNo = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, QStringLiteral("Kivo"), question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    buildLayout();
}

void MainMenuEditor::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_preview = new QMenuBar(this);
    m_preview->setObjectName(QStringLiteral("MenuPreview"));
    // Keeps the preview inside the dialog instead of letting the platform move it to a global menu
    // bar.
    m_preview->setNativeMenuBar(false);
    auto* previewFrame = new QFrame(this);
    previewFrame->setFrameShape(QFrame::StyledPanel);
    auto* previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    previewLayout->addWidget(m_preview);
    layout->addWidget(previewFrame);
    auto* note =
        new QLabel(QStringLiteral("Above is a preview of the menu as it will appear in your "
                                  "program."),
                   this);
    note->setEnabled(false);
    layout->addWidget(note);

    auto* body = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("MenuTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(220, 280);
    body->addWidget(m_tree, 1);

    auto* side = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    m_newItem = new QPushButton(QStringLiteral("New Item"), this);
    m_newSubItem = new QPushButton(QStringLiteral("New SubItem"), this);
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    for (QPushButton* button : {m_newItem, m_newSubItem, m_delete}) {
        // Without auto-default, pressing Enter in the caption field does not click one of these
        // buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    side->addLayout(buttons);
    m_enable = new QCheckBox(QStringLiteral("Enable Main Menu"), this);
    side->addWidget(m_enable);

    auto* group = new QGroupBox(QStringLiteral("Item Properties"), this);
    m_properties = group;
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Caption:"), group), 0, 0);
    m_caption = new QLineEdit(group);
    m_caption->setObjectName(QStringLiteral("Caption"));
    grid->addWidget(m_caption, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Keyboard Short Cut:"), group), 1, 0);
    auto* shortcut = new QHBoxLayout;
    for (QComboBox*& modifier : m_modifiers) {
        modifier = new QComboBox(group);
        modifier->addItems(shortCutModifierChoices());
    }
    m_key = new QComboBox(group);
    m_key->addItems(shortCutKeyChoices());
    m_key->setMaxVisibleItems(12);
    shortcut->addWidget(m_modifiers[0]);
    shortcut->addWidget(new QLabel(QStringLiteral("+"), group));
    shortcut->addWidget(m_modifiers[1]);
    shortcut->addWidget(new QLabel(QStringLiteral("+"), group));
    shortcut->addWidget(m_key);
    shortcut->addStretch(1);
    grid->addLayout(shortcut, 1, 1);
    m_itemEnabled = new QCheckBox(QStringLiteral("Item Enabled"), group);
    m_itemEnabled->setChecked(true);
    grid->addWidget(m_itemEnabled, 2, 1);
    m_setFunctions = new QPushButton(QStringLiteral("Set Functions"), group);
    m_setFunctions->setAutoDefault(false);
    grid->addWidget(m_setFunctions, 3, 1, Qt::AlignLeft);
    side->addWidget(group);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    // Wraps a command so it runs under the handler call site's guard. The returned lambda ignores
    // the signal's arguments.
    const auto handler = [this](auto body) {
        return [this, body] { guarded(kHandlerCallSite, [&] { body(); }); };
    };
    connect(m_newItem, &QPushButton::clicked, this, handler([this] { newItem(); }));
    connect(m_newSubItem, &QPushButton::clicked, this, handler([this] { newSubItem(); }));
    connect(m_delete, &QPushButton::clicked, this, handler([this] { deleteSelected(); }));
    // Not wrapped: setFunctions guards itself, silently.
    connect(m_setFunctions, &QPushButton::clicked, this, [this] { setFunctions(); });
    connect(m_enable, &QCheckBox::clicked, this,
            [this](bool on) { guarded(kHandlerCallSite, [&] { setMenuEnabled(on); }); });
    // rebuildTree blocks the tree's signals while it works and calls showSelectedEntry itself
    // afterwards.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            handler([this] { showSelectedEntry(); }));
    connect(m_caption, &QLineEdit::textEdited, this, [this](const QString& text) {
        guarded(kHandlerCallSite, [&] { captionEdited(text); });
    });
    connect(m_itemEnabled, &QCheckBox::clicked, this,
            [this](bool on) { guarded(kHandlerCallSite, [&] { enabledToggled(on); }); });
    // activated fires only on the user's choice, not on the setCurrentText calls in
    // showSelectedEntry.
    for (QComboBox* choice : {m_modifiers[0], m_modifiers[1], m_key})
        connect(choice, &QComboBox::activated, this, handler([this] { shortCutChosen(); }));
    resize(640, 460);
}

TWindow& MainMenuEditor::window()
{
    return currentWindowOf(m_project, m_state);
}

int MainMenuEditor::openEditor(bool tickEnable)
{
    bool loaded = false;
    // If the guarded body does not run to its end, loaded stays false and the dialog is not shown.
    guarded(kShowCallSite, [&] {
        loadFromWindow();
        if (tickEnable && !m_enable->isChecked()) {
            m_enable->setChecked(true);
            // Ticking the box here goes through setMenuEnabled, so enabling from the View menu is
            // also an undo step.
            setMenuEnabled(true);
        }
        loaded = true;
    });
    if (!loaded)
        return QDialog::Rejected;
    // The flag is held for exactly as long as exec runs.
    const DialogOpenFlag flag(m_state);
    return exec();
}

void MainMenuEditor::loadFromWindow()
{
    const TWindow& shown = window();
    m_enable->setChecked(shown.UseMainMenu);
    // A window without a menu starts from defaultMainMenu, so turning the menu on offers that
    // menu.
    m_menu = shown.UseMainMenu ? shown.MainMenuLink : defaultMainMenu();
    m_menu.Caption.clear();
    // An empty name selects nothing, so the property fields start blank.
    rebuildTree(QString());
    applyEnableState();
}

void MainMenuEditor::setMenuEnabled(bool on)
{
    if (!on) {
        // Counts the mirrored menu entry items that carry actions, because those actions would be
        // lost.
        int withSteps = 0;
        for (const TItem& item : window().ArrItems)
            if (item.ItemType == kItemMenuItem && !item.Actions.empty())
                ++withSteps;
        if (withSteps > 0 &&
            !askYesNo(this, QString::fromLatin1(kDropStepsQuestion).arg(withSteps))) {
            // When the user declines, the box is ticked again and nothing is recorded or changed.
            m_enable->setChecked(true);
            return;
        }
    }
    beforeChange();
    // The box may already show the new state when the user clicked it, so it is only set when it
    // differs.
    if (m_enable->isChecked() != on)
        m_enable->setChecked(on);
    applyEnableState();
    afterChange();
}

void MainMenuEditor::beforeChange()
{
    // Any other change ends the caption's typing: typing on afterwards is a change of its own.
    m_captionRecordedFor.clear();
    // The window's menu takes the working menu only when the editor closes; the recorded
    // state is the one closing now would leave, so that undoing a change brings back the
    // entries together with their items.
    // The window's flag still holds the state before the change (the box may have been
    // clicked already).
    TWindow& shown = window();
    if (!shown.UseMainMenu) {
        m_hooks.takeUndoSnapshot();
        return;
    }
    // The working menu is swapped in just for the snapshot. The window is then restored, so its
    // menu still changes only in done.
    const TMenuEntry stored = shown.MainMenuLink;
    const bool used = shown.UseMainMenu;
    shown.MainMenuLink = m_menu;
    shown.UseMainMenu = true;
    m_hooks.takeUndoSnapshot();
    shown.MainMenuLink = stored;
    shown.UseMainMenu = used;
}

void MainMenuEditor::afterChange()
{
    m_hooks.windowLookChanged();
    m_hooks.markChanged();
}

void MainMenuEditor::applyEnableState()
{
    const bool on = m_enable->isChecked();
    TWindow& shown = window();
    // The window's flag follows the box at once, even though MainMenuLink does not.
    shown.UseMainMenu = on;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_tree, m_newItem, m_newSubItem, m_delete, m_properties})
        control->setEnabled(on);
    if (!on) {
        // Turning off removes every mirrored item. The hook calls bracket the removal so listeners
        // see one change.
        if (menuEntryItemCount(shown) > 0) {
            m_hooks.itemsAboutToChange();
            removeMenuEntryItems(shown);
            m_hooks.itemsChanged();
        }
        return;
    }
    // Items are appended only when none exist, so calling this again while on does not make
    // duplicates.
    if (menuEntryItemCount(shown) == 0) {
        m_hooks.itemsAboutToChange();
        appendMenuEntryItems(shown, m_menu);
        m_hooks.itemsChanged();
    }
    showSelectedEntry();
}

void MainMenuEditor::rebuildTree(const QString& selectName)
{
    // Blocking stops clear and setCurrentItem from running showSelectedEntry on a half-built tree.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    QTreeWidgetItem* select = nullptr;
    const auto makeNode = [&](const TMenuEntry& entry, QTreeWidgetItem* parent) {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        node->setText(0, entry.Caption);
        node->setData(0, kNameRole, entry.Name);
        // A disabled entry reads greyed in the tree as it will in the program.
        node->setForeground(0, entry.Enabled ? palette().text() : palette().mid());
        // The empty-name check keeps an empty selectName from selecting an entry whose name is
        // empty.
        if (entry.Name == selectName && !selectName.isEmpty())
            select = node;
        return node;
    };
    // Only two levels are shown: the sub-entries of a sub-entry get no nodes.
    for (const TMenuEntry& top : m_menu.SubEntries) {
        QTreeWidgetItem* topNode = makeNode(top, nullptr);
        for (const TMenuEntry& sub : top.SubEntries)
            makeNode(sub, topNode);
    }
    m_tree->expandAll();
    if (select)
        m_tree->setCurrentItem(select);
    rebuildPreview();
    showSelectedEntry();
}

void MainMenuEditor::rebuildPreview()
{
    // Changes come in bursts (typing a caption, adding entries one after another); the bar is
    // built once after them.
    if (m_previewPending)
        return;
    // The zero-delay timer runs flushPreview on the next pass of the event loop. Later calls
    // before then find m_previewPending set and add nothing.
    m_previewPending = true;
    QTimer::singleShot(0, this, [this] { flushPreview(); });
}

QMenuBar* MainMenuEditor::preview()
{
    // Callers that read the preview get it built now, without waiting for the timer.
    flushPreview();
    return m_preview;
}

void MainMenuEditor::flushPreview()
{
    // When the timer fires after preview() has already flushed, this returns without rebuilding.
    if (!m_previewPending)
        return;
    m_previewPending = false;
    m_preview->clear();
    // The entries of the previous preview go with their owner, so a long editing session does
    // not pile up hidden menus. The bar is measured once, not once per entry added.
    delete m_previewOwner;
    m_previewOwner = new QWidget(this);
    m_previewOwner->hide();
    const bool hidden = m_preview->isHidden();
    m_preview->hide();
    fillPreviewMenu(m_preview, m_menu.SubEntries, m_previewOwner);
    // Restores the bar's own hidden state rather than forcing it visible.
    m_preview->setHidden(hidden);
}

QString MainMenuEditor::selectedName() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    return node ? node->data(0, kNameRole).toString() : QString();
}

void MainMenuEditor::selectEntry(const QString& name)
{
    // The first node with the name in tree order is selected. An unknown name leaves the selection
    // as it was.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kNameRole).toString() == name) {
            m_tree->setCurrentItem(*it);
            return;
        }
    }
}

TMenuEntry* MainMenuEditor::entryNamed(const QString& name, TMenuEntry** parent)
{
    // An empty name returns before parent is written, so callers set parent to nullptr beforehand.
    if (name.isEmpty())
        return nullptr;
    for (TMenuEntry& top : m_menu.SubEntries) {
        if (top.Name == name) {
            if (parent)
                *parent = nullptr;
            return &top;
        }
        for (TMenuEntry& sub : top.SubEntries) {
            if (sub.Name == name) {
                if (parent)
                    *parent = &top;
                return &sub;
            }
        }
    }
    return nullptr;
}

TMenuEntry* MainMenuEditor::selectedEntry()
{
    return entryNamed(selectedName());
}

void MainMenuEditor::showSelectedEntry()
{
    // m_loading makes the edit handlers ignore anything these programmatic updates set off.
    m_loading = true;
    TMenuEntry* parent = nullptr;
    const TMenuEntry* entry = entryNamed(selectedName(), &parent);
    const ShortCutChoices choices =
        entry ? choicesFromShortCut(entry->ShortCut) : ShortCutChoices{};
    m_caption->setText(entry ? entry->Caption : QString());
    m_itemEnabled->setChecked(entry ? entry->Enabled : true);
    m_modifiers[0]->setCurrentText(choices.firstModifier);
    m_modifiers[1]->setCurrentText(choices.secondModifier);
    m_key->setCurrentText(choices.key);
    // Selecting an entry ends any run of typing, so the next key in the caption starts a new undo
    // step.
    m_captionRecordedFor.clear();
    const bool on = m_enable->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{m_caption, m_itemEnabled, m_setFunctions})
        field->setEnabled(on && entry != nullptr);
    // Only sub-entries take shortcuts.
    const bool takesShortCut = on && entry != nullptr && parent != nullptr;
    for (QComboBox* choice : {m_modifiers[0], m_modifiers[1], m_key})
        choice->setEnabled(takesShortCut);
    // A new sub-entry can only hang below a top entry. The button stays on with nothing selected,
    // but newSubItem does nothing then.
    m_newSubItem->setEnabled(on && (entry == nullptr || parent == nullptr));
    m_delete->setEnabled(on && entry != nullptr);
    m_loading = false;
}

void MainMenuEditor::captionEdited(const QString& text)
{
    TMenuEntry* entry = selectedEntry();
    if (m_loading || entry == nullptr)
        return;
    // Only the first key typed for an entry records an undo step. Later keys for the same entry
    // change it without recording.
    if (m_captionRecordedFor != entry->Name) {
        beforeChange();
        m_captionRecordedFor = entry->Name;
    }
    entry->Caption = text;
    if (QTreeWidgetItem* node = m_tree->currentItem())
        node->setText(0, text);
    rebuildPreview();
    TWindow& shown = window();
    // The mirrored item is found by the entry's name. With none found, only the entry's caption
    // changes.
    const int item = itemIndexByName(shown, entry->Name);
    if (item >= 0)
        shown.ArrItems[size_t(item)].Caption = text;
    afterChange();
}

void MainMenuEditor::enabledToggled(bool on)
{
    TMenuEntry* entry = selectedEntry();
    if (m_loading || entry == nullptr)
        return;
    beforeChange();
    entry->Enabled = on;
    if (QTreeWidgetItem* node = m_tree->currentItem())
        node->setForeground(0, on ? palette().text() : palette().mid());
    rebuildPreview();
    afterChange();
}

void MainMenuEditor::shortCutChosen()
{
    TMenuEntry* parent = nullptr;
    TMenuEntry* entry = entryNamed(selectedName(), &parent);
    if (m_loading || entry == nullptr || parent == nullptr)
        return;
    const TShortCut shortCut = shortCutFromChoices(
        {m_modifiers[0]->currentText(), m_modifiers[1]->currentText(), m_key->currentText()});
    // Choosing the shortcut the entry already has records nothing.
    if (shortCut == entry->ShortCut)
        return;
    beforeChange();
    entry->ShortCut = shortCut;
    rebuildPreview();
    afterChange();
}

void MainMenuEditor::newItem()
{
    addEntry(false);
}

void MainMenuEditor::newSubItem()
{
    TMenuEntry* parent = nullptr;
    const TMenuEntry* entry = entryNamed(selectedName(), &parent);
    // Only a top entry can take sub-entries.
    if (entry == nullptr || parent != nullptr)
        return;
    addEntry(true);
}

void MainMenuEditor::addEntry(bool asChild)
{
    if (!m_enable->isChecked())
        return;
    beforeChange();
    TMenuEntry* parent = nullptr;
    // A selected sub-entry makes the new entry its sibling. A selected top entry or no selection
    // (for New Item) makes it a new top entry at the end.
    TMenuEntry* selected = entryNamed(selectedName(), &parent);
    TMenuEntry made;
    made.Caption = QString::fromLatin1(kNewCaption);
    made.Name = newMenuEntryName(window(), m_menu, drawNumber);
    // The name is kept before made is moved into the menu.
    const QString name = made.Name;
    if (asChild && selected)
        selected->SubEntries.push_back(std::move(made));
    else if (parent)
        parent->SubEntries.push_back(std::move(made));
    else
        m_menu.SubEntries.push_back(std::move(made));

    // Appended at the end, the item moves no other item: the surface keeps its controls.
    appendMenuEntryItem(window(), name, QString::fromLatin1(kNewCaption));
    m_hooks.itemsAdded();
    // The new entry becomes the selection.
    rebuildTree(name);
    afterChange();
}

void MainMenuEditor::deleteSelected()
{
    TMenuEntry* parent = nullptr;
    const TMenuEntry* entry = entryNamed(selectedName(), &parent);
    if (entry == nullptr)
        return;
    beforeChange();
    // The tree is two levels deep, so the entry and its direct sub-entries are all the names whose
    // mirrored items must go.
    QStringList names{entry->Name};
    for (const TMenuEntry& sub : entry->SubEntries)
        names.append(sub.Name);
    std::vector<TMenuEntry>& siblings = parent ? parent->SubEntries : m_menu.SubEntries;
    // The name is copied because erase_if invalidates entry. Every sibling of that name is
    // removed.
    const QString removed = entry->Name;
    std::erase_if(siblings, [&](const TMenuEntry& e) { return e.Name == removed; });

    TWindow& shown = window();
    m_hooks.itemsAboutToChange();
    std::erase_if(shown.ArrItems, [&](const TItem& item) {
        return item.ItemType == kItemMenuItem && names.contains(item.Name);
    });
    m_hooks.itemsChanged();
    // The selection moves to the deleted entry's parent, or to nothing for a top entry. parent
    // stays valid because only its SubEntries changed.
    rebuildTree(parent ? parent->Name : QString());
    afterChange();
}

void MainMenuEditor::setFunctions()
{
    // Whatever goes wrong here leaves the entry's functions as they were, without a report.
    guardedSilently([&] {
        const TMenuEntry* entry = selectedEntry();
        if (entry == nullptr || !m_hooks.editFunctions)
            return;
        TWindow& shown = window();
        const int index = itemIndexByName(shown, entry->Name);
        if (index < 0)
            return;
        // The hook edits a copy, so a change that is abandoned or fails leaves the window's item
        // untouched.
        const TItem before = shown.ArrItems[size_t(index)];
        TItem edited = before;
        m_hooks.editFunctions(this, edited);
        // Actions are compared by ParamsI and ParamsS only. When these all match, nothing is
        // recorded and the copy is dropped.
        if (edited.Actions.size() == before.Actions.size() &&
            std::equal(edited.Actions.begin(), edited.Actions.end(), before.Actions.begin(),
                       [](const TKivoAction& a, const TKivoAction& b) {
                           return a.ParamsI == b.ParamsI && a.ParamsS == b.ParamsS;
                       }))
            return;
        beforeChange();
        window().ArrItems[size_t(index)] = std::move(edited);
        afterChange();
    });
}

void MainMenuEditor::done(int result)
{
    guarded(kHandlerCallSite, [&] {
        TWindow& shown = window();
        // Runs for every way of closing, including Close through reject. When the menu is off,
        // MainMenuLink is kept and only the flag is cleared.
        if (m_enable->isChecked()) {
            shown.MainMenuLink = m_menu;
            shown.UseMainMenu = true;
        } else {
            shown.UseMainMenu = false;
        }
        m_hooks.windowLookChanged();
    });
    // The dialog closes even if the guarded body did not run to its end.
    QDialog::done(result);
}

} // namespace kivo
