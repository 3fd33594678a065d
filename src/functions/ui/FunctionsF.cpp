/*
 * Runs the Functions dialog. It builds the catalogue of offered entries from the project and the
 * custom function service and hands it to the accordion. It creates one step panel per line the
 * first time that line is chosen, and shows only the chosen panel, with the condition box placed
 * where that panel asks. Every write goes into step(): the edited action of CurrentItem, the
 * caller's prepared step, or the dialog's own. "&OK" checks the panel, may place a custom function
 * order, writes the entry keys, the condition and the panel values, and in new mode appends a copy
 * to CurrentItem.
 */
#include "functions/ui/FunctionsF.h"

#include "functions/FunctionCategories.h"
#include "functions/ValueSlot.h"
#include "functions/ui/ConditionBox.h"
#include "functions/ui/CustomFunctionOrderForm.h"
#include "functions/ui/FormItemPicker.h"
#include "functions/ui/FunctionsAccordion.h"
#include "functions/ui/GetTextForm.h"
#include "functions/ui/StepPanel.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"
#include "reporting/HelpContext.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

namespace {

const QString kUniqueIdKey = QStringLiteral("UniqueID");
const QString kActionIdKey = QStringLiteral("ActionID");

// With no service in the request, the fallback from noCustomFunctionService() is used, so
// m_service can be bound as a reference in both cases.
CustomFunctionService& serviceOf(const FunctionsDialogRequest& request)
{
    return request.customFunctions ? *request.customFunctions : noCustomFunctionService();
}

// "Syncronizing": shown while an order travels to the service.
class SyncWindow : public QWidget
{
public:
    // The window shows itself and processes pending events in its constructor, so it is painted
    // before the order is sent on the same thread. As a stack object in orderCustomFunction, it
    // goes away when that method returns.
    explicit SyncWindow(QWidget* parent)
        : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("Syncronizing"));
        setWindowTitle(QStringLiteral("Syncronizing"));
        auto* column = new QVBoxLayout(this);
        column->addWidget(new QLabel(QStringLiteral("Saving, please wait."), this));
        column->addWidget(new QLabel(QStringLiteral("An internet connection is required."), this));
        show();
        QApplication::processEvents();
    }
};

} // namespace

TfmFunctions::TfmFunctions(const FunctionsDialogRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request), m_service(serviceOf(request))
{
    setObjectName(QStringLiteral("fmFunctions"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    TItem& item = m_request.state.CurrentItem;
    // This uses the same range that runFunctionsDialog accepts, so editedAction -1 selects new
    // mode.
    m_editing = m_request.editedAction >= 0 && m_request.editedAction <= item.ActionCount();

    m_accordion = new FunctionsAccordion(this);
    m_valueSource = new TGetTextForm(m_request.project, this);
    m_condition = new ConditionBox(m_request.project, this);
    // Any height the condition box asks for is ignored. The dialog just recomputes its size from
    // its layouts.
    connect(m_condition, &ConditionBox::dialogHeightWanted, this, [this](int) { fitHeight(); });

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    // store() runs inside guarded() with kStoreCallSite. When store() returns false, accept() is
    // never reached and the dialog stays open.
    connect(m_buttons, &QDialogButtonBox::accepted, this,
            [this] { guarded(kStoreCallSite, [&] { store(); }); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_right = new QWidget(this);
    m_rightColumn = new QVBoxLayout(m_right);
    m_rightColumn->setContentsMargins(0, 0, 0, 0);
    m_panelColumn = new QVBoxLayout;
    m_panelColumn->setContentsMargins(0, 0, 0, 0);
    m_rightColumn->addLayout(m_panelColumn, 1);
    m_rightColumn->addWidget(m_condition);
    m_rightColumn->addWidget(m_buttons);

    auto* row = new QHBoxLayout(this);
    row->addWidget(m_accordion);
    row->addWidget(m_right, 1);
    // The accordion's width is fixed, and its vertical size hint is ignored, so fitHeight alone
    // decides the dialog height from the right column.
    m_accordion->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    // Custom function entries know their record themselves, so the row's position in its
    // category is not needed to find it.
    connect(m_accordion, &FunctionsAccordion::entryChosen, this,
            [this](int line, int) { guarded(kChooseCallSite, [&] { chooseLine(line); }); });

    // In new mode the condition starts unchecked; what a cancelled step compared with stays.
    if (!m_editing)
        step().ParamsI.insert(QStringLiteral("ConditionID"), -1);
    // The catalogue must exist before lineOfEditedStep and chooseLine run, because both index
    // m_entries.
    fillCatalogue();
    m_editedLine = m_editing ? lineOfEditedStep() : -1;
    m_condition->load(step());
    const int start = m_editedLine >= 0 ? m_editedLine : 0;
    m_accordion->setBoldLine(start);
    chooseLine(start);
    // Opens the category that holds the starting line, so that line is visible in the accordion.
    m_accordion->open(categoryOfLine(m_accordion->categories(), start));
    fitHeight();
}

TfmFunctions::~TfmFunctions() = default;

// In edit mode the target is the existing action in CurrentItem, changed in place. In new mode it
// is the caller's preparedStep when given, else m_ownPrepared, which lives as long as the dialog.
TKivoAction& TfmFunctions::step()
{
    if (m_editing)
        return m_request.state.CurrentItem.Actions[static_cast<size_t>(m_request.editedAction)];
    return m_request.preparedStep ? *m_request.preparedStep : m_ownPrepared;
}

void TfmFunctions::fillCatalogue()
{
    // m_records keeps the service's order. store() later reads it by an entry's
    // CustomFunctionIndex.
    m_records = m_service.currentFunctions();
    std::vector<TCustomFunctionEntry> listed;
    for (const TCustomFunctionRecord& record : m_records)
        listed.push_back({record.Name, record.GUID, record.Status});
    buildOfferedEntries(m_request.project, listed, m_entries);
    m_accordion->setCategories(buildCategories(m_request.project, m_entries),
                               entryCaptions(m_entries));
}

int TfmFunctions::lineOfEditedStep() const
{
    const TKivoAction& edited =
        m_request.state.CurrentItem.Actions[static_cast<size_t>(m_request.editedAction)];
    // A step of an unknown kind, or of an item that is gone, opens on "Display a Message".
    const int line = findEntryOfStep(m_entries, m_request.project, edited);
    return line >= 0 && static_cast<size_t>(line) < m_entries.size() ? line : -1;
}

void TfmFunctions::chooseLine(int line)
{
    // An out-of-range line is ignored. The current line, the bold caption and the panel stay as
    // they are.
    if (line < 0 || static_cast<size_t>(line) >= m_entries.size())
        return;
    m_line = line;
    m_accordion->setBoldLine(line);
    // F1 opens the help line of the chosen step; a custom function is ordered through line 25.
    const int actionId = m_entries[static_cast<size_t>(line)].actionId();
    setProperty(kHelpContextProperty,
                helpContextOfStep(actionId == kActionCustomFunction ? kActionOrderCustomFunction
                                                                    : actionId));
    showPanelOfSelectedLine();
}

StepPanel* TfmFunctions::panelOfLine(int line)
{
    // QHash::value returns nullptr for a missing key, so each line's panel is built only once and
    // reused after that.
    if (StepPanel* known = m_panels.value(line))
        return known;
    const TExecution& entry = m_entries[static_cast<size_t>(line)];
    const ActionInfo* action = findAction(entry.actionId());
    // An entry whose action id is unknown gets the "Display a Message" layout.
    if (!action)
        action = findAction(kActionDisplayMessage);
    StepPanel::Hooks hooks;
    // The hook captures the line, so the value-source dialog uses the slot layout of this panel's
    // entry.
    hooks.setSlot = [this, line](int slot) { return setSlot(line, slot); };
    hooks.chooseAttachment = [this](QString& display, QString& stored) {
        return chooseAttachment(display, stored);
    };
    hooks.pickFormItem = [this](QPlainTextEdit* text) {
        FormItemPicker::insertInto(m_request.project, text, this);
    };
    // The panel is parented to the right side and kept hidden in the panel column until
    // showPanelOfSelectedLine shows it.
    auto* panel = new StepPanel(*action, m_request.project, hooks, m_right);
    panel->hide();
    m_panelColumn->addWidget(panel);
    // The edited step's values are loaded only when its ActionID equals this panel's action id.
    // This holds for any line with that action, not just the edited line.
    const bool sameKind = m_editing && step().ParamsI.value(kActionIdKey) == action->id;
    // Edit mode shows what the edited step holds; a different kind starts afresh.
    if (sameKind)
        panel->load(step());
    else if (action->id == kActionHideWindow)
        panel->chooseWindow(windowOfEditedItem());
    panel->setAllMarks(sameKind);
    if (CustomFunctionOrderForm* order = panel->orderForm()) {
        order->reset();
        // The "Update Now" control is offered only when an existing step is edited.
        order->showUpdateNow(m_editing);
        // After the update the status page shows what the service now says.
        connect(order, &CustomFunctionOrderForm::updateNowClicked, this, [this, panel] {
            guarded(kUpdateNowCallSite, [&] {
                m_service.refresh();
                m_records = m_service.currentFunctions();
                loadCustomFunctionDetails(panel);
            });
        });
        if (m_editing)
            loadCustomFunctionDetails(panel);
    }
    m_panels.insert(line, panel);
    return panel;
}

QString TfmFunctions::windowOfEditedItem() const
{
    const int kind = m_request.state.CurrentItem.ItemType;
    const int window = m_request.state.CurrentWindow;
    // The program, tray and timer items belong to no window.
    if (kind == kItemProgram || kind == kItemTray || kind == kItemTimer || window < 0 ||
        window > m_request.project.WindowCount())
        return {};
    return m_request.project.ArrWindows[size_t(window)].Name;
}

// Acts only when the step itself is a custom function or an order, whatever line is chosen.
// Param2, the record index, selects the details. Param1, the GUID, selects the status, which falls
// back to the first record when no GUID matches. When two records share the GUID, the last one
// wins.
void TfmFunctions::loadCustomFunctionDetails(StepPanel* panel)
{
    const TKivoAction& edited = step();
    const int actionId = edited.ParamsI.value(kActionIdKey);
    if (actionId != kActionCustomFunction && actionId != kActionOrderCustomFunction)
        return;
    // With no records there is no first record to fall back to, so nothing is loaded.
    if (m_records.empty())
        return;
    const int index = edited.ParamsI.value(QStringLiteral("Param2"));
    if (index >= 0 && static_cast<size_t>(index) < m_records.size())
        panel->orderForm()->loadDetails(m_records[static_cast<size_t>(index)]);
    const QString guid = edited.ParamsS.value(QStringLiteral("Param1"));
    const TCustomFunctionRecord* status = &m_records.front();
    for (const TCustomFunctionRecord& record : m_records)
        if (record.GUID == guid)
            status = &record;
    panel->orderForm()->loadStatus(*status);
}

void TfmFunctions::showPanelOfSelectedLine()
{
    // m_panel is null on the first call from the constructor.
    if (m_panel)
        m_panel->hide();
    m_panel = panelOfLine(m_line);
    m_panel->show();
    placeCondition();
    fitHeight();
}

void TfmFunctions::placeCondition()
{
    // The box is taken out and put back in, so it moves between index 0 (above the panels) and
    // index 1 (between the panels and the buttons).
    m_rightColumn->removeWidget(m_condition);
    switch (m_panel->conditionPlace()) {
    case ConditionPlace::Hidden:
        m_condition->hide();
        // Even when hidden, the box goes back to index 1, so every place has it present in the
        // column.
        m_rightColumn->insertWidget(1, m_condition);
        return;
    case ConditionPlace::Top:
        m_rightColumn->insertWidget(0, m_condition);
        break;
    case ConditionPlace::Below:
        m_rightColumn->insertWidget(1, m_condition);
        break;
    }
    m_condition->show();
}

void TfmFunctions::fitHeight()
{
    // The panels of database steps and of a condition with its panel need more than the
    // usual height; nothing may be cut off.
    const QMargins margins = layout()->contentsMargins();
    // The height comes from the right column only, since the accordion's vertical hint is ignored.
    const int wanted = m_rightColumn->sizeHint().height() + margins.top() + margins.bottom();
    const int wide = m_accordion->width() + layout()->spacing() +
                     m_right->minimumSizeHint().width() + margins.left() + margins.right();
    // Once widened for a panel the dialog keeps its width, so that it does not jump back and
    // forth while the user looks through the entries.
    m_width = std::max({m_width, kWidth, wide});
    setFixedSize(m_width, std::max(kHeight, wanted));
}

void TfmFunctions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The left edge sits kLeftOfCentre pixels left of the screen centre: 470 against the usual
        // width of 960. Vertically, the dialog is centred on the available area.
        move(area.center().x() - kLeftOfCentre, area.center().y() - height() / 2);
    }
    // The accordion knows its visible height only now.
    const int opened = m_accordion->openCategory();
    if (opened >= 0) {
        // Closing and reopening the open category makes the accordion lay it out again with its
        // real height.
        m_accordion->close(opened);
        m_accordion->open(opened);
    }
}

bool TfmFunctions::setSlot(int line, int slot)
{
    const ActionInfo* action = findAction(m_entries[static_cast<size_t>(line)].actionId());
    const TValueSlotInfo* info = action ? action->slot(slot) : nullptr;
    // False when the entry's action is unknown or has no such slot, so no dialog opens.
    if (!info)
        return false;
    TGetTextForm::Request request{info->title, info->valueName, info->valueKind,
                                  action->id == kActionImageLoad};
    // The value-source dialog writes the slot straight into step(), so a value set here stays even
    // if the user later cancels in new mode.
    return m_valueSource->editSlot(request, step(), slot, action);
}

bool TfmFunctions::chooseAttachment(QString& display, QString& stored)
{
    // The attachment's source is asked for like any value, then kept in one text.
    TKivoAction scratch;
    const ActionInfo* layout = findAction(kActionDisplayMessage);
    const TGetTextForm::Request request{QStringLiteral("Set The File Path Of The Attachment"),
                                        QStringLiteral("File Path"), kValueFileName, false};
    if (!m_valueSource->editSlot(request, scratch, 1, layout))
        return false;
    const TValueSlot source = readValueSlot(scratch, 1, layout);
    display = attachmentDisplayText(source);
    stored = encodeAttachment(source);
    // False when the value dialog was cancelled or the source gives no display text.
    return !display.isEmpty();
}

void TfmFunctions::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageTitle), text, QMessageBox::Ok,
                    this);
    box.exec();
}

bool TfmFunctions::orderCustomFunction(QString& guid, int& recordIndex)
{
    // The GUID is made before sending, so the service and the local record share it.
    guid = newCustomFunctionGuid();
    TCustomFunctionOrder order = m_panel->orderForm()->order();
    order.GUID = guid;
    SyncWindow sync(this);
    try {
        m_service.sendOrder(order, m_request.project);
        TCustomFunctionRecord record;
        record.GUID = guid;
        record.Name = order.Name;
        record.Description = order.Description;
        // LastUpdate is today at midnight. Status 1, not working and zero time stand for a fresh
        // order until the service reports otherwise.
        record.LastUpdate = QDateTime(QDate::currentDate(), QTime(0, 0));
        record.Working = false;
        record.Status = 1;
        record.Time = QTime(0, 0, 0);
        record.AlertMe = order.AlertMe;
        record.MaxTime = order.TimeLimit;
        // appendRecord's index is what store() writes into Param2.
        recordIndex = m_service.appendRecord(record);
        return true;
    } catch (const CustomFunctionServiceError& error) {
        // The sync window is hidden first, so the stay-on-top window does not sit over the message
        // box.
        sync.hide();
        showMessage(QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
        // Any other exception is reported under kStoreCallSite, and the user sees the generic
        // connection message.
        ReportException(error, kStoreCallSite);
        sync.hide();
        showMessage(QString::fromLatin1(kConnectionMessage));
    }
    // False makes store() stop before writing anything into the step.
    return false;
}

void TfmFunctions::writeLegacyGridKeys(TKivoAction& target) const
{
    // What the database settings dialog last held for this step.
    const TLegacyGridKeys legacy;
    // store() calls this after the condition box has stored, so the legacy names copy the
    // condition database keys just written.
    target.ParamsS.insert(legacy.databasePath,
                          target.ParamsS.value(QStringLiteral("ConditionDBPath")));
    target.ParamsS.insert(legacy.table, target.ParamsS.value(QStringLiteral("ConditionDBTable")));
    target.ParamsS.insert(legacy.indexField,
                          target.ParamsS.value(QStringLiteral("ConditionDBField")));
    target.ParamsS.insert(legacy.whereField,
                          target.ParamsS.value(QStringLiteral("ConditionDBKeyField")));
    target.ParamsS.insert(legacy.whereValue,
                          target.ParamsS.value(QStringLiteral("ConditionDBKeyValue")));
    target.ParamsI.insert(legacy.marker, 0);
}

bool TfmFunctions::store()
{
    // When the panel names a missing requirement, it is shown and the step is left untouched.
    const QString missing = m_panel->missingRequirement();
    if (!missing.isEmpty()) {
        showMessage(missing);
        return false;
    }
    const TExecution& entry = m_entries[static_cast<size_t>(m_line)];
    TKivoAction& target = step();

    // An order already placed is not placed again when its step is edited.
    const bool ordered = m_editing && m_line == m_editedLine &&
                         !target.ParamsS.value(QStringLiteral("Param1")).isEmpty();
    QString guid;
    int recordIndex = -1;
    if (m_line == kActionOrderCustomFunction && !ordered && !orderCustomFunction(guid, recordIndex))
        return false;

    // UniqueID is saved first because storeEntryKeys rewrites the step's keys.
    const int keptUniqueId = target.ParamsI.value(kUniqueIdKey);
    // A step that named an item and becomes a general step must not read the item's target
    // keys as the sub-text settings of its value: they go back to what a general step holds.
    if (writesTargetKeys(target.ParamsI.value(kActionIdKey)) &&
        !writesTargetKeys(entry.actionId())) {
        target.ParamsS.insert(QLatin1String(kTargetItemKey), QString());
        target.ParamsS.insert(QLatin1String(kTargetWindowKey), QString());
        target.ParamsI.insert(QLatin1String(kTargetWindowIndexKey), -1);
    }
    storeEntryKeys(target, entry, m_request.eventId, m_request.project);
    // An unchanged entry keeps the step's own identifier.
    if (m_editing && m_line == m_editedLine)
        target.ParamsI.insert(kUniqueIdKey, keptUniqueId);
    // The condition is stored before the panel, so the panel's values win on any key both write.
    m_condition->store(target);
    m_panel->store(target);

    if (m_line == kActionOrderCustomFunction && !ordered) {
        // A new order's GUID and record index go in after the panel has stored, so they are not
        // overwritten.
        target.ParamsS.insert(QStringLiteral("Param1"), guid);
        target.ParamsI.insert(QStringLiteral("Param2"), recordIndex);
    }
    // A custom function entry points the step at its record: GUID in Param1, index in Param2, name
    // in Param3. An index outside m_records leaves these keys as the panel stored them.
    if (entry.actionId() == kActionCustomFunction && entry.CustomFunctionIndex >= 0 &&
        static_cast<size_t>(entry.CustomFunctionIndex) < m_records.size()) {
        const TCustomFunctionRecord& record =
            m_records[static_cast<size_t>(entry.CustomFunctionIndex)];
        target.ParamsS.insert(QStringLiteral("Param1"), record.GUID);
        target.ParamsI.insert(QStringLiteral("Param2"), entry.CustomFunctionIndex);
        target.ParamsS.insert(QStringLiteral("Param3"), record.Name);
    }
    if (m_panel->action().legacyGridKeys)
        writeLegacyGridKeys(target);

    if (!m_editing) {
        // A copy goes into Actions. Resetting target then clears the prepared step, the caller's
        // or m_ownPrepared, so the next new step starts fresh. In edit mode the action was already
        // changed in place.
        m_request.state.CurrentItem.Actions.push_back(target);
        // The next new step of the item starts from a fresh object.
        target = TKivoAction();
    }
    accept();
    return true;
}

} // namespace kivo
