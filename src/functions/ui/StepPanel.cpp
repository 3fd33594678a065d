/*
 * Builds the panel that edits one step of an action and moves the step's parameters in and out of
 * its widgets. buildLayout picks a layout from the action's id: a custom-function order form, a
 * database sub-panel, a hand-made layout for window, component, e-mail, save-to-file and
 * program-value steps, or generic pages for the value slots. Each value slot gets a page with a
 * StateMark and a set button, and the marks and buttons are kept by slot number. onSet,
 * missingRequirement and bringToFront work through those maps and the recorded tab places. load
 * and store read and write the same ParamsS/ParamsI keys, and the database sub-panel handles its
 * own keys after them.
 */
#include "functions/ui/StepPanel.h"

#include "functions/ComponentReference.h"
#include "functions/PairList.h"
#include "functions/ValueSlot.h"
#include "functions/ui/CustomFunctionOrderForm.h"
#include "functions/ui/DatabaseStepPanel.h"
#include "model/ActionsU.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Attachment lines show their display text, and this role holds the encoded text that store()
// writes back.
constexpr int kStoredRole = Qt::UserRole;
const QColor kSetColour(0x00, 0x80, 0x00);

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// An item action with exactly one value slot is shown in a group box rather than in tabs by the
// generic branch of buildLayout.
bool isItemBox(const ActionInfo& action)
{
    return action.isItemAction() && action.valueSlots.size() == 1;
}

} // namespace

// Kinds come first, then the items of each kind, so choices are grouped by kind in
// componentChoiceKinds() order. The text is the kind's prefix plus the item's reference and the
// data is the item name. A project with no matching items gives an empty list.
std::vector<TComponentChoice> componentChoices(const TProject& project)
{
    std::vector<TComponentChoice> choices;
    for (const TKindPrefix& kind : componentChoiceKinds())
        for (const TComponentRef& item : itemsOfKinds(project, {kind.itemType}))
            choices.push_back({kind.prefix + item.reference(), item.itemName});
    return choices;
}

// --- state mark -------------------------------------------------------------------------------

StateMark::StateMark(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stateMark"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Current State:"), this));
    m_state = new QLabel(this);
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);
    row->addWidget(m_state);
    row->addStretch(1);
    // Starts unset, so the not-set text and the ordinary text colour show until a slot is set.
    setSet(false);
}

void StateMark::setSet(bool set)
{
    m_set = set;
    m_state->setText(set ? latin(kSetText) : latin(kNotSetText));
    QPalette palette = this->palette();
    // When the mark is not set, the colour goes back to the widget's own active WindowText colour,
    // which undoes an earlier green.
    palette.setColor(QPalette::WindowText,
                     set ? kSetColour : palette.color(QPalette::Active, QPalette::WindowText));
    m_state->setPalette(palette);
}

// --- panel ------------------------------------------------------------------------------------

StepPanel::StepPanel(const ActionInfo& action, const TProject& project, Hooks hooks,
                     QWidget* parent)
    : QWidget(parent), m_action(action), m_project(project), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("StepPanel"));
    buildLayout();
}

QWidget* StepPanel::slotPage(const TValueSlotInfo& slot, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* mark = new StateMark(page);
    auto* button = new QPushButton(slot.buttonCaption, page);
    button->setObjectName(QStringLiteral("setButton%1").arg(slot.slot));
    // Keeps the button from becoming the dialog's default button, which Enter would press while it
    // has focus.
    button->setAutoDefault(false);
    // The slot number is copied so that the lambda does not keep a reference to slot, which need
    // not outlive this call.
    const int number = slot.slot;
    connect(button, &QPushButton::clicked, this,
            [this, number] { guarded(kSlotCallSite, [&] { onSet(number); }); });
    column->addWidget(mark);
    column->addWidget(button, 0, Qt::AlignLeft);
    column->addStretch(1);
    // These maps are what onSet, slotSet and setAllMarks look up by slot number.
    m_marks.insert(slot.slot, mark);
    m_buttons.insert(slot.slot, button);
    return page;
}

QWidget* StepPanel::slotBox(const TValueSlotInfo& slot)
{
    auto* box = new QGroupBox(slot.panelCaption, this);
    auto* column = new QVBoxLayout(box);
    column->addWidget(slotPage(slot, box));
    return box;
}

void StepPanel::addSlotTabs(QTabWidget* tabs, QTabWidget* outer, int outerIndex)
{
    for (const TValueSlotInfo& slot : m_action.valueSlots) {
        const int index = tabs->addTab(slotPage(slot, tabs), slot.panelCaption);
        // Records where the page lives so bringToFront can reach it later. outer is null when tabs
        // is the top-level tab widget, and otherwise it is the outer widget and the index of the
        // tab holding tabs.
        m_tabPlaces.insert(slot.slot, {tabs, index, outer, outerIndex});
    }
}

// Nine pages do not fit one row of tabs in the panel: behind scroll arrows, "Message" and
// "Attachments" were never found. Rows of buttons show every page's name at once; the tab
// widget below keeps the pages.
QWidget* StepPanel::tabChoicesInRows(QTabWidget* tabs, int perRow)
{
    auto* choices = new QWidget(this);
    choices->setObjectName(QStringLiteral("tabChoices"));
    auto* grid = new QGridLayout(choices);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    auto* group = new QButtonGroup(choices);
    group->setExclusive(true);
    // Button ids equal page indices, so idClicked can be passed straight to setCurrentIndex. The
    // grid position is row = page / perRow and column = page % perRow; with 4 per row, page 6
    // lands in row 1, column 2.
    for (int page = 0; page < tabs->count(); ++page) {
        auto* choice = new QPushButton(tabs->tabText(page), choices);
        choice->setObjectName(QStringLiteral("tabChoice%1").arg(page));
        choice->setCheckable(true);
        choice->setAutoDefault(false);
        choice->setChecked(page == tabs->currentIndex());
        grid->addWidget(choice, page / perRow, page % perRow);
        group->addButton(choice, page);
    }
    connect(group, &QButtonGroup::idClicked, tabs, &QTabWidget::setCurrentIndex);
    // Keeps the buttons in step when the page changes in code, for example from bringToFront or
    // missingRequirement.
    connect(tabs, &QTabWidget::currentChanged, group, [group](int page) {
        if (QAbstractButton* choice = group->button(page))
            choice->setChecked(true);
    });
    // The button rows replace the tab bar, so it is hidden.
    tabs->tabBar()->hide();
    return choices;
}

QWidget* StepPanel::windowPage(const char* label)
{
    // Made without a parent; it is owned by the tab widget or layout it is added to.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_windowList = new QComboBox(page);
    m_windowList->setObjectName(QStringLiteral("windowList"));
    for (const TWindow& window : m_project.ArrWindows)
        m_windowList->addItem(window.Name);
    // The first window is preselected, or nothing when the project has no windows.
    m_windowList->setCurrentIndex(m_windowList->count() > 0 ? 0 : -1);
    column->addWidget(new QLabel(latin(label), page));
    column->addWidget(m_windowList);
    column->addStretch(1);
    return page;
}

QWidget* StepPanel::componentPage(const char* label)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_componentList = new QComboBox(page);
    m_componentList->setObjectName(QStringLiteral("componentList"));
    for (const TComponentChoice& choice : componentChoices(m_project))
        m_componentList->addItem(choice.text, choice.itemName);
    // Nothing is chosen until the user chooses: the step must name its item.
    m_componentList->setCurrentIndex(-1);
    column->addWidget(new QLabel(latin(label), page));
    column->addWidget(m_componentList);
    column->addStretch(1);
    return page;
}

QWidget* StepPanel::textPage(const char* button, const char* preset, QPlainTextEdit*& text,
                             QPushButton*& picker)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    picker = new QPushButton(latin(button), page);
    picker->setAutoDefault(false);
    text = new QPlainTextEdit(latin(preset), page);
    text->setObjectName(QStringLiteral("messageText"));
    // The editor pointer is copied for the lambda, because the reference parameter text would not
    // be valid when the button is clicked.
    QPlainTextEdit* box = text;
    connect(picker, &QPushButton::clicked, this, [this, box] {
        guarded(kPickerCallSite, [&] {
            // The picker does nothing when no pickFormItem hook was supplied.
            if (m_hooks.pickFormItem)
                m_hooks.pickFormItem(box);
        });
    });
    column->addWidget(picker, 0, Qt::AlignLeft);
    column->addWidget(text, 1);
    return page;
}

QWidget* StepPanel::attachmentsPage()
{
    auto* page = new QWidget;
    m_attachments = new QListWidget(page);
    m_attachments->setObjectName(QStringLiteral("attachments"));
    m_addAttachment = new QPushButton(latin(kAddAttachmentText), page);
    m_removeAttachment = new QPushButton(latin(kRemoveAttachmentText), page);
    m_clearAttachments = new QPushButton(latin(kClearAttachmentsText), page);
    for (QPushButton* button : {m_addAttachment, m_removeAttachment, m_clearAttachments})
        button->setAutoDefault(false);
    connect(m_addAttachment, &QPushButton::clicked, this, [this] {
        guarded(kAttachmentCallSite, [&] {
            QString display;
            QString stored;
            // The hook fills display and stored and returns true on a choice; nothing is added
            // when the hook is missing or returns false.
            if (m_hooks.chooseAttachment && m_hooks.chooseAttachment(display, stored))
                addAttachment(display, stored);
        });
    });
    connect(m_removeAttachment, &QPushButton::clicked, this, [this] {
        QListWidgetItem* line = m_attachments->currentItem();
        // Only a current line that is also selected is removed; deleting a QListWidgetItem takes
        // it out of its list.
        if (line && line->isSelected())
            delete line;
    });
    connect(m_clearAttachments, &QPushButton::clicked, this, [this] { m_attachments->clear(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_addAttachment);
    buttons->addWidget(m_removeAttachment);
    buttons->addWidget(m_clearAttachments);
    buttons->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->addWidget(m_attachments, 1);
    row->addLayout(buttons);
    return page;
}

void StepPanel::addAttachment(const QString& display, const QString& stored)
{
    auto* line = new QListWidgetItem(display, m_attachments);
    line->setData(kStoredRole, stored);
}

// The checks run in a fixed order: the custom-function order first, then database actions, then
// the actions with their own layout, then generic slot pages. Each branch returns early, so
// m_place is only changed in the Hidden and Top cases and otherwise keeps its initial value.
void StepPanel::buildLayout()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const int id = m_action.id;
    const auto& valueSlots = m_action.valueSlots;

    if (id == kActionOrderCustomFunction) {
        // The order form replaces the whole panel and the step's conditions are hidden.
        m_order = new CustomFunctionOrderForm(this);
        column->addWidget(m_order);
        m_place = ConditionPlace::Hidden;
        return;
    }
    if (m_action.db.isSet()) {
        m_database = new DatabaseStepPanel(m_action, m_project, this);
        // The database panel's request to set an integer is routed to slot 1, but only when the
        // action has a slot 1.
        if (m_action.slot(1))
            connect(m_database, &DatabaseStepPanel::setIntegerRequested, this,
                    [this] { guarded(kSlotCallSite, [&] { onSet(1); }); });
        column->addWidget(m_database);
        return;
    }
    switch (id) {
    case kActionResizeWindow:
    case kActionMoveWindow:
        m_tabs = new QTabWidget(this);
        // The slot pages come first and the window page is last.
        addSlotTabs(m_tabs, nullptr, 0);
        m_tabs->addTab(windowPage("Choose Window:"), QStringLiteral("Window"));
        column->addWidget(m_tabs);
        return;
    case kActionHideWindow:
    case kActionShowWindow: {
        auto* box = new QGroupBox(QStringLiteral("Window Settings"), this);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(windowPage("Window:"));
        column->addWidget(box);
        return;
    }
    case kActionHideComponent:
    case kActionShowComponent: {
        auto* box = new QGroupBox(id == kActionHideComponent
                                      ? QStringLiteral("Choose The Component To Hide")
                                      : QStringLiteral("Choose The Component To Show"),
                                  this);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(componentPage("Component:"));
        column->addWidget(box);
        return;
    }
    case kActionMoveComponent: {
        m_tabs = new QTabWidget(this);
        m_tabs->addTab(componentPage("Choose The Component To Move:"),
                       QStringLiteral("Choose A Component"));
        m_innerTabs = new QTabWidget;
        const int outerIndex = m_tabs->addTab(m_innerTabs, QStringLiteral("Choose A Position"));
        // The slot pages sit inside the "Choose A Position" tab, so their recorded places carry
        // the outer tab, and bringToFront switches to it before picking the inner page.
        addSlotTabs(m_innerTabs, m_tabs, outerIndex);
        column->addWidget(m_tabs);
        return;
    }
    case kActionEmailData: {
        m_tabs = new QTabWidget(this);
        addSlotTabs(m_tabs, nullptr, 0);
        m_ssl = new QCheckBox(latin(kSslText));
        m_ssl->setObjectName(QStringLiteral("sslBox"));
        // Page 3 is a slot page whose layout holds the mark at 0, the button at 1 and the stretch
        // at 2. Inserting at 2 puts the SSL box under the button and above the stretch. This only
        // happens when a fourth page exists.
        if (auto* serverPage = m_tabs->widget(3))
            static_cast<QVBoxLayout*>(serverPage->layout())->insertWidget(2, m_ssl);
        m_tabs->addTab(textPage(kImportText, kMessagePreset, m_messageText, m_importButton),
                       QStringLiteral("Message"));
        m_tabs->addTab(attachmentsPage(), QStringLiteral("Attachments"));
        // The rows of tab buttons go above the tab widget; the tab pages must all be added before
        // this call, because it makes one button per existing page.
        column->addWidget(tabChoicesInRows(m_tabs, kEmailTabsPerRow));
        column->addWidget(m_tabs);
        return;
    }
    case kActionSetProgramValue: {
        auto* box = new QGroupBox(QStringLiteral("The Program Value"), this);
        m_programValueName = new QLineEdit(box);
        m_programValueName->setObjectName(QStringLiteral("programValueName"));
        m_programValueName->setPlaceholderText(QStringLiteral("e.g. Score"));
        m_keepProgramValue = new QCheckBox(latin(kKeepProgramValueText), box);
        m_keepProgramValue->setObjectName(QStringLiteral("keepProgramValue"));
        auto* hint = new QLabel(latin(kProgramValueHint), box);
        hint->setWordWrap(true);
        auto* nameRow = new QHBoxLayout;
        nameRow->addWidget(new QLabel(QStringLiteral("Name:"), box));
        nameRow->addWidget(m_programValueName, 1);
        auto* inner = new QVBoxLayout(box);
        inner->addLayout(nameRow);
        inner->addWidget(m_keepProgramValue);
        inner->addWidget(hint);
        column->addWidget(box);
        // The program value's single slot follows the name box as its own group box.
        column->addWidget(slotBox(valueSlots.front()));
        column->addStretch(1);
        return;
    }
    case kActionSaveDataToFile:
        m_tabs = new QTabWidget(this);
        addSlotTabs(m_tabs, nullptr, 0);
        m_tabs->addTab(textPage(kIncludeText, kDataPreset, m_messageText, m_importButton),
                       QStringLiteral("Data To Save"));
        column->addWidget(m_tabs);
        return;
    default:
        break;
    }
    // With no value slots the panel stays empty and the conditions go to the top.
    if (valueSlots.empty()) {
        m_place = ConditionPlace::Top;
        return;
    }
    if (valueSlots.size() == 1 && (m_action.isGeneral() || isItemBox(m_action))) {
        column->addWidget(slotBox(valueSlots.front()));
        column->addStretch(1);
        return;
    }
    // Any other slot count, or a single slot of another kind of action, gets one tab per slot.
    m_tabs = new QTabWidget(this);
    addSlotTabs(m_tabs, nullptr, 0);
    column->addWidget(m_tabs);
}

void StepPanel::onSet(int slot)
{
    // The hook decides whether the value was set. The mark turns green only when it returns true
    // and a mark exists for that slot.
    if (m_hooks.setSlot && m_hooks.setSlot(slot))
        if (StateMark* mark = m_marks.value(slot))
            mark->setSet(true);
}

void StepPanel::setAllMarks(bool set)
{
    for (StateMark* mark : std::as_const(m_marks))
        mark->setSet(set);
}

bool StepPanel::slotSet(int slot) const
{
    // A slot with no page counts as not set.
    const StateMark* mark = m_marks.value(slot);
    return mark && mark->isSet();
}

void StepPanel::bringToFront(int slot)
{
    if (!m_tabPlaces.contains(slot))
        return;
    const TabPlace place = m_tabPlaces.value(slot);
    // The outer tab is switched first, so the inner page actually becomes visible.
    if (place.outer)
        place.outer->setCurrentIndex(place.outerIndex);
    place.tabs->setCurrentIndex(place.index);
}

// Returns the message of the first unmet requirement, or an empty string when all are met. Before
// returning, it moves focus or switches tabs to the missing part. The program value name is
// checked before the action's requirements.
QString StepPanel::missingRequirement()
{
    if (m_order)
        return m_order->missingRequirement();
    if (m_programValueName && m_programValueName->text().trimmed().isEmpty()) {
        m_programValueName->setFocus();
        return latin(kProgramValueNameMissing);
    }
    for (const TRequirement& requirement : requirementsOf(m_action)) {
        // Slot 0 stands for the component choice. It is met only when a component list exists and
        // has a choice; otherwise the first tab is shown, which holds the component page in the
        // move-component layout.
        if (requirement.slot == 0) {
            const bool chosen = m_componentList && m_componentList->currentIndex() >= 0;
            if (chosen)
                continue;
            if (m_tabs)
                m_tabs->setCurrentIndex(0);
            return requirement.message;
        }
        if (slotSet(requirement.slot))
            continue;
        bringToFront(requirement.slot);
        return requirement.message;
    }
    return QString();
}

void StepPanel::chooseWindow(const QString& name)
{
    if (!m_windowList)
        return;
    // Does nothing when the panel has no window list or no window has that name.
    const int found = m_windowList->findText(name);
    if (found >= 0)
        m_windowList->setCurrentIndex(found);
}

void StepPanel::load(const TKivoAction& step)
{
    switch (m_action.id) {
    case kActionResizeWindow:
    case kActionMoveWindow:
    case kActionHideWindow:
    case kActionShowWindow: {
        // The window's name is stored under the key of the action's first plain parameter. An
        // unknown name leaves the current choice unchanged.
        const QString key = m_action.plainParams.front().key;
        const int found = m_windowList->findText(step.ParamsS.value(key));
        if (found >= 0)
            m_windowList->setCurrentIndex(found);
        break;
    }
    case kActionHideComponent:
    case kActionShowComponent:
    case kActionMoveComponent: {
        const QString key = m_action.plainParams.front().key;
        // findData gives -1 for an item name that is not found, which clears the choice so
        // missingRequirement reports it.
        m_componentList->setCurrentIndex(m_componentList->findData(step.ParamsS.value(key)));
        break;
    }
    case kActionEmailData: {
        m_messageText->setPlainText(step.ParamsS.value(QStringLiteral("Param13")));
        // The flag is inverted: "0" means the box is ticked, and store writes the same mapping
        // back.
        m_ssl->setChecked(step.ParamsS.value(QStringLiteral("Param13b")) == QStringLiteral("0"));
        m_attachments->clear();
        // store appends the separator after every entry. For two entries A and B it writes A,
        // separator, B, separator, and splitting with SkipEmptyParts gives back just A and B.
        const QStringList stored = step.ParamsS.value(QStringLiteral("Param15b"))
                                       .split(latin(kListSeparator), Qt::SkipEmptyParts);
        for (const QString& text : stored) {
            const TValueSlot source = decodeAttachment(text);
            const QString display = attachmentDisplayText(source);
            // An attachment whose source cannot be read any more names no file: left out.
            if (display.isEmpty())
                continue;
            // The original encoded text is kept as it was read, so store writes it back unchanged.
            addAttachment(display, text);
        }
        break;
    }
    case kActionSaveDataToFile:
        m_messageText->setPlainText(step.ParamsS.value(QStringLiteral("Param13")));
        break;
    case kActionSetProgramValue:
        m_programValueName->setText(step.ParamsS.value(QStringLiteral("Param13")));
        // Only 1 ticks the box; any other value leaves it unticked.
        m_keepProgramValue->setChecked(step.ParamsI.value(QStringLiteral("Param4")) == 1);
        break;
    default:
        break;
    }
    // The database panel reads its own keys after the switch.
    if (m_database)
        m_database->load(step);
}

// Writes the same keys that load reads, using the same encodings, then lets the database panel add
// its own.
void StepPanel::store(TKivoAction& step) const
{
    switch (m_action.id) {
    case kActionResizeWindow:
    case kActionMoveWindow:
    case kActionHideWindow:
    case kActionShowWindow:
        // Stores the window's name, or an empty text when no window is chosen.
        step.ParamsS.insert(m_action.plainParams.front().key, m_windowList->currentText());
        break;
    case kActionHideComponent:
    case kActionShowComponent:
    case kActionMoveComponent:
        step.ParamsS.insert(m_action.plainParams.front().key,
                            m_componentList->currentData().toString());
        break;
    case kActionEmailData: {
        step.ParamsS.insert(QStringLiteral("Param13"), m_messageText->toPlainText());
        step.ParamsS.insert(QStringLiteral("Param13b"),
                            m_ssl->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
        QString list;
        for (int row = 0; row < m_attachments->count(); ++row)
            list += m_attachments->item(row)->data(kStoredRole).toString() + latin(kListSeparator);
        step.ParamsS.insert(QStringLiteral("Param15b"), list);
        break;
    }
    case kActionSaveDataToFile:
        step.ParamsS.insert(QStringLiteral("Param13"), m_messageText->toPlainText());
        break;
    case kActionSetProgramValue:
        // The name is trimmed here, the same way missingRequirement trims it when checking for an
        // empty name.
        step.ParamsS.insert(QStringLiteral("Param13"), m_programValueName->text().trimmed());
        step.ParamsI.insert(QStringLiteral("Param4"), m_keepProgramValue->isChecked() ? 1 : 0);
        break;
    default:
        break;
    }
    if (m_database)
        m_database->store(step);
}

} // namespace kivo
