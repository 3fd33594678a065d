/*
 * Runs the dialog that lists an item's events and, for the chosen event, its steps. From it the
 * user can add, edit, delete, move and duplicate those steps, or edit the event as a Pascal
 * script. Three vectors map list lines to data: m_lineEvents and m_lineKinds run parallel to the
 * event list, and m_lineActions maps each step line to its index in the current item's Actions.
 * Every change to the steps passes through changeSteps, which compares the steps before and after
 * and, when they differ, calls beforeStepChange while the old steps are in place. The lists are
 * never patched: after a change, fillStepList rebuilds the step lines and their map.
 */
#include "functions/ui/EditItemForm.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "functions/EventSteps.h"
#include "functions/ui/ScriptEditor.h"
#include "model/GlobalValuesU.h"
#include "reporting/Guard.h"
#include "service/ui/ServiceDoor.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kivo {

namespace {

// Each handler passes one of these numbers to guarded. A click and Enter on an event share one, as
// do the move buttons, their shortcuts and dragging.
constexpr int kEventClickCallSite = 4501;
constexpr int kNewCallSite = 4502;
constexpr int kEditCallSite = 4503;
constexpr int kDeleteCallSite = 4504;
constexpr int kModeCallSite = 4505;
constexpr int kEventChangeCallSite = 4506;
constexpr int kMoveCallSite = 4507;
constexpr int kDuplicateCallSite = 4508;

// The dialog height is the same in both modes; setMode picks the width for the mode.
constexpr int kDialogHeight = 376;
// Equal margins on both sides of the panel inside the wider Kivo dialog width.
constexpr int kOuterMargin = (TEditItemForm::kKivoWidth - TEditItemForm::kKivoPanelWidth) / 2;
constexpr int kPanelMargin = 12;
// The event column fills the narrow Pascal panel inside its margins, so switching mode only hides
// or shows the step column.
constexpr int kEventColumnWidth = TEditItemForm::kPascalPanelWidth - 2 * kPanelMargin;
constexpr int kArrowWidth = 30;
// The step list gets what the Kivo panel has beyond the Pascal panel, less the arrow;
// wrapLongLines measures step lines against this width.
constexpr int kStepListWidth =
    TEditItemForm::kKivoPanelWidth - TEditItemForm::kPascalPanelWidth - kArrowWidth;

// Long event and step names ("When a New Selection is Made in This Drop Down Menu") go on to a
// second line instead of ending at the list's edge. The lists have fixed widths: the room for
// text is known before the dialog is first shown.
void wrapLongLines(QListWidget* list, int listWidth)
{
    // The room for text leaves out both frame edges, the width of a vertical scroll bar whether or
    // not one shows, the item spacing on both sides and 8 more pixels.
    const int room = listWidth - 2 * list->frameWidth() -
                     list->verticalScrollBar()->sizeHint().width() - 2 * list->spacing() - 8;
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* line = list->item(row);
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, room, 0), Qt::TextWordWrap, line->text());
        // Each line gets the height of its word-wrapped text plus 4 pixels, so a caption that
        // wraps gets two lines of height.
        line->setSizeHint(QSize(room, needed.height() + 4));
        // A tooltip set earlier, such as the script caption, is kept; every other line shows its
        // full text as its tooltip.
        if (line->toolTip().isEmpty())
            line->setToolTip(line->text());
    }
}

// The arrow between the events and their steps: the steps belong to the chosen event.
QPixmap arrowPicture()
{
    // A 26 by 26 transparent picture holding a filled shaft and head that point right.
    QPixmap picture(26, 26);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4c, 0x7d, 0xd9));
    QPainterPath arrow;
    arrow.moveTo(3, 10);
    arrow.lineTo(13, 10);
    arrow.lineTo(13, 4);
    arrow.lineTo(23, 13);
    arrow.lineTo(13, 22);
    arrow.lineTo(13, 16);
    arrow.lineTo(3, 16);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return picture;
}

// The choice of a list: its current line when that line is also selected.
int chosenLine(const QListWidget* list)
{
    const QListWidgetItem* line = list->currentItem();
    // A current line that has been deselected counts as no choice, -1, so Edit and Delete then act
    // as if nothing was picked.
    return line && line->isSelected() ? list->currentRow() : -1;
}

} // namespace

TEditItemForm::TEditItemForm(TProject& project, TDesignerState& state, QWidget* parent)
    : QDialog(parent), m_project(project), m_state(state)
{
    setObjectName(QStringLiteral("EditItemForm"));
    setWindowTitle(QStringLiteral("Item Functions"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The widgets must exist before setMode, which sets the radio buttons, shows the step column
    // and sets the sizes.
    buildLayout();
    m_scriptEditor = new TForm18(this);
    // Starts in Kivo mode; prepare later picks the mode for each item.
    setMode(Mode::KivoFunctions);
}

TEditItemForm::~TEditItemForm() = default;

void TEditItemForm::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kOuterMargin, kOuterMargin, kOuterMargin, kOuterMargin);
    outer->setSpacing(10);
    // The layout imposes no size of its own: setMode fixes the dialog size itself.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    m_panel = new QGroupBox(QStringLiteral("Functions"), this);
    m_panel->setObjectName(QStringLiteral("FunctionsPanel"));
    auto* row = new QHBoxLayout(m_panel);
    row->setContentsMargins(kPanelMargin, 8, kPanelMargin, kPanelMargin);
    row->setSpacing(0);
    row->addWidget(buildEventColumn(m_panel));
    m_stepPart = buildStepColumn(m_panel);
    row->addWidget(m_stepPart);
    outer->addWidget(m_panel, 1, Qt::AlignLeft);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Not an auto default button, so Enter is not taken as a press of Close.
    buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

QWidget* TEditItemForm::buildEventColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setFixedWidth(kEventColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Events:"), column);
    layout->addWidget(caption);
    m_events = new QListWidget(column);
    m_events->setObjectName(QStringLiteral("EventList"));
    m_events->setWordWrap(true);
    caption->setBuddy(m_events);
    layout->addWidget(m_events, 1);

    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(0, 4, 0, 0);
    m_kivoChoice = new QRadioButton(QStringLiteral("Kivo Functions"), column);
    m_kivoChoice->setObjectName(QStringLiteral("KivoFunctions"));
    m_pascalChoice = new QRadioButton(QStringLiteral("Pascal Source Code"), column);
    m_pascalChoice->setObjectName(QStringLiteral("PascalSourceCode"));
    auto* group = new QButtonGroup(column);
    group->addButton(m_kivoChoice);
    group->addButton(m_pascalChoice);
    m_kivoChoice->setChecked(true);
    modes->addWidget(m_kivoChoice);
    modes->addWidget(m_pascalChoice);
    modes->addStretch(1);
    layout->addLayout(modes);

    // toggled fires both when Kivo Functions is checked and when it is unchecked, so one
    // connection covers both modes. setMode blocks this signal while it sets the buttons itself.
    connect(m_kivoChoice, &QRadioButton::toggled, this, [this](bool on) {
        guarded(kModeCallSite, [&] { setMode(on ? Mode::KivoFunctions : Mode::PascalSourceCode); });
    });
    // Changing the current event refreshes its steps only in Kivo mode; in Pascal mode the step
    // column is hidden.
    connect(m_events, &QListWidget::currentRowChanged, this, [this] {
        guarded(kEventChangeCallSite, [&] {
            if (m_mode == Mode::KivoFunctions)
                fillStepList();
        });
    });
    // A click also reaches eventClicked, which in Pascal mode opens that event's script.
    connect(m_events, &QListWidget::itemClicked, this, [this](QListWidgetItem* line) {
        guarded(kEventClickCallSite, [&] { eventClicked(m_events->row(line)); });
    });
    // From the keyboard, Enter on an event line does what a click does.
    auto* open =
        new QShortcut(QKeySequence(Qt::Key_Return), m_events, nullptr, nullptr, Qt::WidgetShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        guarded(kEventClickCallSite, [&] { eventClicked(m_events->currentRow()); });
    });
    return column;
}

QWidget* TEditItemForm::buildStepColumn(QWidget* parent)
{
    auto* part = new QWidget(parent);
    part->setFixedWidth(kKivoPanelWidth - kPascalPanelWidth);
    auto* row = new QHBoxLayout(part);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* arrow = new QLabel(part);
    arrow->setObjectName(QStringLiteral("Arrow"));
    arrow->setPixmap(arrowPicture());
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setFixedWidth(kArrowWidth);
    row->addWidget(arrow);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Functions:"), part);
    column->addWidget(caption);
    m_steps = new QListWidget(part);
    m_steps->setObjectName(QStringLiteral("StepList"));
    m_steps->setWordWrap(true);
    caption->setBuddy(m_steps);
    column->addWidget(m_steps, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(6);
    m_new = new QPushButton(QStringLiteral("New Function"), part);
    m_edit = new QPushButton(QStringLiteral("Edit"), part);
    m_delete = new QPushButton(QStringLiteral("Delete"), part);
    // "New Function" is the one used most and the longest: it gets the most room.
    for (QPushButton* button : {m_new, m_edit, m_delete}) {
        button->setObjectName(button->text());
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The buttons ignore their text widths, so the row splits by stretch: 4 parts to New
        // Function and 3 to each of the others.
        buttons->addWidget(button, button == m_new ? 4 : 3);
    }
    column->addLayout(buttons);
    // Order: steps run top to bottom, so moving one is as common as adding one.
    auto* order = new QHBoxLayout;
    order->setContentsMargins(0, 0, 0, 0);
    order->setSpacing(6);
    m_moveUp = new QPushButton(QStringLiteral("Move Up"), part);
    m_moveDown = new QPushButton(QStringLiteral("Move Down"), part);
    m_duplicate = new QPushButton(QStringLiteral("Duplicate"), part);
    m_moveUp->setToolTip(QStringLiteral("Alt+Up"));
    m_moveDown->setToolTip(QStringLiteral("Alt+Down"));
    for (QPushButton* button : {m_moveUp, m_moveDown, m_duplicate}) {
        button->setObjectName(button->text());
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        order->addWidget(button, 1);
    }
    column->addLayout(order);
    row->addLayout(column, 1);

    connect(m_moveUp, &QPushButton::clicked, this,
            [this] { guarded(kMoveCallSite, [&] { moveSelectedStep(-1); }); });
    connect(m_moveDown, &QPushButton::clicked, this,
            [this] { guarded(kMoveCallSite, [&] { moveSelectedStep(+1); }); });
    connect(m_duplicate, &QPushButton::clicked, this,
            [this] { guarded(kDuplicateCallSite, [&] { duplicateSelectedStep(); }); });
    // Alt+Up and Alt+Down work only while the step list has focus, and they share the move path of
    // the buttons.
    for (const auto& [keys, delta] : {std::pair{QKeySequence(Qt::ALT | Qt::Key_Up), -1},
                                      std::pair{QKeySequence(Qt::ALT | Qt::Key_Down), +1}}) {
        auto* move = new QShortcut(keys, m_steps, nullptr, nullptr, Qt::WidgetShortcut);
        connect(move, &QShortcut::activated, this,
                [this, delta] { guarded(kMoveCallSite, [&] { moveSelectedStep(delta); }); });
    }
    // Dragging a step to another line moves it there; the list is made afresh afterwards so
    // that its lines and the actions they stand for agree again.
    m_steps->setDragDropMode(QAbstractItemView::InternalMove);
    m_steps->setDefaultDropAction(Qt::MoveAction);
    connect(
        m_steps->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int start, int, const QModelIndex&, int row) {
            guarded(kMoveCallSite, [&] { moveStepLine(start, row > start ? row - 1 : row); });
        },
        Qt::QueuedConnection);

    connect(m_new, &QPushButton::clicked, this,
            [this] { guarded(kNewCallSite, [&] { newFunction(); }); });
    connect(m_edit, &QPushButton::clicked, this,
            [this] { guarded(kEditCallSite, [&] { editFunction(); }); });
    connect(m_delete, &QPushButton::clicked, this,
            [this] { guarded(kDeleteCallSite, [&] { deleteFunction(); }); });
    // A double click or Enter on a step edits it; the Delete key removes it.
    connect(m_steps, &QListWidget::itemActivated, this,
            [this] { guarded(kEditCallSite, [&] { editFunction(); }); });
    // Delete works only while the step list has focus.
    auto* remove =
        new QShortcut(QKeySequence::Delete, m_steps, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this,
            [this] { guarded(kDeleteCallSite, [&] { deleteFunction(); }); });
    return part;
}

void TEditItemForm::setMode(Mode mode)
{
    m_mode = mode;
    const bool steps = mode == Mode::KivoFunctions;
    {
        // Blocked so that setting the buttons does not fire the toggled handler, which would call
        // setMode again.
        const QSignalBlocker blockKivo(m_kivoChoice);
        const QSignalBlocker blockPascal(m_pascalChoice);
        m_kivoChoice->setChecked(steps);
        m_pascalChoice->setChecked(!steps);
    }
    m_stepPart->setVisible(steps);
    // Panel and dialog widths differ by mode; the height stays kDialogHeight.
    m_panel->setFixedWidth(steps ? kKivoPanelWidth : kPascalPanelWidth);
    setFixedSize(steps ? kKivoWidth : kPascalWidth, kDialogHeight);
    // Returning to steps shows the current event's steps at once.
    if (steps)
        fillStepList();
}

void TEditItemForm::prepare()
{
    // Each item opens in the mode of what it holds: a script choice made for one item must not
    // hide the steps of the next.
    setMode(hasScriptStep(m_state.CurrentItem) ? Mode::PascalSourceCode : Mode::KivoFunctions);
    // The list is filled with its signals blocked, so no row change comes until setCurrentRow(0).
    // In Kivo mode that call fills the steps through the currentRowChanged handler.
    fillEventList();
    if (m_events->count() > 0)
        m_events->setCurrentRow(0);
    // Called again so that the step list is also cleared when the item has no events.
    if (m_mode == Mode::KivoFunctions)
        fillStepList();
}

void TEditItemForm::openForCurrentItem(int focusAction)
{
    prepare();
    // Centred using the size that prepare fixed through setMode. Below, chooseStep checks
    // focusAction against Actions before targetIsGone indexes it, so -1 or any out-of-range value
    // just opens the dialog with the first event current.
    centreOnScreen();
    // A step whose item is gone cannot show its entry in the Functions dialog: it stays chosen
    // here, to be deleted or given another item with Edit.
    if (chooseStep(focusAction) &&
        !targetIsGone(m_state.CurrentItem.Actions[size_t(focusAction)])) {
        // Once the dialog is up, so that closing the step's own dialog leaves the user here.
        QTimer::singleShot(0, this, [this] {
            // In Pascal mode chooseStep only picked the event, so its script opens; otherwise the
            // chosen step is edited.
            if (m_mode == Mode::PascalSourceCode)
                eventClicked(m_events->currentRow());
            else
                editFunction();
        });
    }
    // exec blocks until the dialog closes, and the queued call above runs inside its event loop
    // with this dialog already showing.
    exec();
}

bool TEditItemForm::targetIsGone(const TKivoAction& step) const
{
    // Only item actions have a target item; unknown action IDs and all other actions never count
    // as gone.
    const ActionInfo* info = findAction(step.ParamsI.value(QStringLiteral("ActionID")));
    if (!info || !info->isItemAction())
        return false;
    const int window =
        findWindowIndex(m_project, step.ParamsS.value(QLatin1String(kTargetWindowKey)));
    // Gone means the item named by the target keys cannot be found in the window the target keys
    // name.
    return findItemIndex(m_project, window, step.ParamsS.value(QLatin1String(kTargetItemKey))) < 0;
}

bool TEditItemForm::chooseStep(int action)
{
    const auto& actions = m_state.CurrentItem.Actions;
    // An out-of-range index, or a step whose event is not listed for this item, chooses nothing
    // and returns false.
    if (action < 0 || action >= int(actions.size()))
        return false;
    const int eventId = actions[size_t(action)].ParamsI.value(QStringLiteral("EventID"));
    const auto event = std::find(m_lineEvents.begin(), m_lineEvents.end(), eventId);
    if (event == m_lineEvents.end())
        return false;
    m_events->setCurrentRow(int(event - m_lineEvents.begin()));
    // Pascal mode has no step list, so choosing the event is enough.
    if (m_mode == Mode::PascalSourceCode)
        return true;
    // The step list is rebuilt for the newly current event before its line map is searched for the
    // action.
    fillStepList();
    const auto line = std::find(m_lineActions.begin(), m_lineActions.end(), action);
    if (line != m_lineActions.end())
        m_steps->setCurrentRow(int(line - m_lineActions.begin()));
    return true;
}

void TEditItemForm::centreOnScreen()
{
    // The parent's screen is used when there is a parent, so the dialog opens on the same screen
    // as its parent.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TEditItemForm::fillEventList()
{
    // Blocked so that clearing and refilling does not fire currentRowChanged and rebuild the steps
    // against a half-built map.
    const QSignalBlocker block(m_events);
    m_events->clear();
    m_lineEvents.clear();
    m_lineKinds.clear();
    // Line i of the list, m_lineEvents[i] and m_lineKinds[i] always describe the same event.
    for (const TEventLine& event : eventsOfItem(m_state.CurrentItem)) {
        m_events->addItem(event.caption);
        m_lineEvents.push_back(event.id);
        m_lineKinds.push_back(event.kind);
    }
    wrapLongLines(m_events, kEventColumnWidth);
}

void TEditItemForm::fillStepList()
{
    m_steps->clear();
    m_lineActions.clear();
    // With no current event, or one beyond the map, the list stays empty.
    const int line = m_events->currentRow();
    if (line < 0 || line >= int(m_lineEvents.size()))
        return;
    const TItem& item = m_state.CurrentItem;
    // stepsOfEvent yields indices into Actions. Each becomes a line, and m_lineActions keeps its
    // index for Edit, Delete, Move and Duplicate.
    for (const int index : stepsOfEvent(item, m_lineEvents[size_t(line)])) {
        const TKivoAction& step = item.Actions[size_t(index)];
        auto* row = new QListWidgetItem(stepListLine(m_project, step), m_steps);
        // Script steps get their caption as a tooltip here, before wrapLongLines, which keeps it.
        if (step.ParamsI.value(QStringLiteral("ActionID")) == kActionScript)
            row->setToolTip(QString::fromLatin1(kScriptCaption));
        m_lineActions.push_back(index);
    }
    wrapLongLines(m_steps, kStepListWidth);
}

int TEditItemForm::selectedEventLine() const
{
    // Unlike a step line, an event line counts by current row alone, selected or not.
    const int line = m_events->currentRow();
    return line >= 0 && line < int(m_lineEvents.size()) ? line : -1;
}

int TEditItemForm::selectedStepLine() const
{
    const int line = chosenLine(m_steps);
    return line >= 0 && line < int(m_lineActions.size()) ? line : -1;
}

void TEditItemForm::eventClicked(int line)
{
    if (line < 0 || line >= int(m_lineEvents.size()))
        return;
    // Set only when it differs, so a click on the current line does not fire currentRowChanged
    // again.
    if (m_events->currentRow() != line)
        m_events->setCurrentRow(line);
    if (m_mode == Mode::PascalSourceCode)
        openScriptEditor(line);
    else
        fillStepList();
}

void TEditItemForm::newFunction()
{
    const int line = selectedEventLine();
    if (line < 0)
        return;
    // What a cancelled new step was given stays for the next new step of the same item.
    const QString owner = QStringLiteral("%1/%2/%3")
                              .arg(m_state.CurrentWindow)
                              .arg(m_state.CurrentItem.ItemType)
                              .arg(m_state.CurrentItem.Name);
    // The owner key is window/item type/name: a window "Main", item type 3 and name "OK" give
    // "Main/3/OK". For any other owner, the prepared step starts blank.
    if (owner != m_preparedOwner) {
        m_prepared = TKivoAction();
        m_preparedOwner = owner;
    }
    // Action -1 asks for a new step. m_prepared is handed over by pointer so that what the dialog
    // puts in it survives a cancel.
    const FunctionsDialogRequest request{
        m_project, m_state,     m_lineEvents[size_t(line)],    m_lineKinds[size_t(line)],
        -1,        &m_prepared, customFunctionServiceFor(this)};
    if (!changeSteps(QStringLiteral("New step"),
                     [&] { return openFunctionsDialog(this, request); }))
        return;
    fillStepList();
    // After a new step, the last line of the refreshed list is chosen.
    m_steps->setCurrentRow(m_steps->count() - 1);
}

void TEditItemForm::editFunction()
{
    const int stepLine = selectedStepLine();
    if (stepLine < 0) {
        // With nothing chosen, the first step is made current and nothing is edited; a second
        // press then edits it.
        if (m_steps->count() > 0)
            m_steps->setCurrentRow(0);
        return;
    }
    const int eventLine = selectedEventLine();
    if (eventLine < 0)
        return;
    const int action = m_lineActions[size_t(stepLine)];
    // A script step is edited as the script it is; the Functions dialog has no entry for it.
    if (m_state.CurrentItem.Actions[size_t(action)].ParamsI.value(QStringLiteral("ActionID")) ==
        kActionScript) {
        openScriptEditor(eventLine);
        return;
    }
    // Edits get no prepared step: only new steps keep what a cancel left behind.
    const FunctionsDialogRequest request{
        m_project, m_state, m_lineEvents[size_t(eventLine)], m_lineKinds[size_t(eventLine)],
        action,    nullptr, customFunctionServiceFor(this)};
    if (!changeSteps(QStringLiteral("Edit step"),
                     [&] { return openFunctionsDialog(this, request); }))
        return;
    fillStepList();
    // The same line is chosen again if the list still has it.
    if (stepLine < m_steps->count())
        m_steps->setCurrentRow(stepLine);
}

void TEditItemForm::deleteFunction()
{
    const int stepLine = selectedStepLine();
    if (stepLine < 0) {
        if (m_steps->count() > 0)
            m_steps->setCurrentRow(0);
        return;
    }
    const int action = m_lineActions[size_t(stepLine)];
    // When deleteStep leaves the steps as they were, changeSteps returns false and the list is
    // left untouched.
    if (!changeSteps(QStringLiteral("Delete step"),
                     [&] { return deleteStep(m_state.CurrentItem, action); }))
        return;
    // The later actions moved one place up: the map is made afresh rather than patched.
    fillStepList();
}

void TEditItemForm::moveSelectedStep(int delta)
{
    const int stepLine = selectedStepLine();
    if (stepLine < 0)
        return;
    // The target line is passed on as is; moveStepLine hands it, with the event id, to moveStep.
    moveStepLine(stepLine, stepLine + delta);
}

void TEditItemForm::moveStepLine(int from, int to)
{
    const int eventLine = selectedEventLine();
    if (eventLine < 0 || from == to)
        return;
    const int eventId = m_lineEvents[size_t(eventLine)];
    const QString what =
        to < from ? QStringLiteral("Move step up") : QStringLiteral("Move step down");
    // After a drag the list already shows the move, so even a refused or empty move rebuilds the
    // list to match the actions again.
    if (!changeSteps(what, [&] { return moveStep(m_state.CurrentItem, eventId, from, to); })) {
        fillStepList();
        return;
    }
    fillStepList();
    // The moved step stays chosen at its new line.
    m_steps->setCurrentRow(to);
}

void TEditItemForm::duplicateSelectedStep()
{
    const int stepLine = selectedStepLine();
    if (stepLine < 0)
        return;
    const int action = m_lineActions[size_t(stepLine)];
    if (!changeSteps(QStringLiteral("Duplicate step"),
                     [&] { return duplicateStep(m_state.CurrentItem, action) >= 0; }))
        return;
    fillStepList();
    // The line below the original is chosen.
    m_steps->setCurrentRow(stepLine + 1);
}

void TEditItemForm::openScriptEditor(int eventLine)
{
    m_scriptEditor->setCompletionProject(m_project);
    // The editor's result is not checked: changeSteps compares the steps before and after, so an
    // edit that changes nothing leaves no undo step.
    changeSteps(QStringLiteral("Edit script"), [&] {
        m_scriptEditor->editEventScript(m_state.CurrentItem, m_lineEvents[size_t(eventLine)],
                                        m_events->item(eventLine)->text());
        return true;
    });
    // A script edit may change the steps, so in Kivo mode the list is rebuilt.
    if (m_mode == Mode::KivoFunctions)
        fillStepList();
}

bool TEditItemForm::changeSteps(const QString& what, const std::function<bool()>& change)
{
    // A full copy of the steps, taken before the change runs.
    std::vector<TKivoAction> before = m_state.CurrentItem.Actions;
    // A change that fails, or one that leaves every step the same, returns false without calling
    // beforeStepChange.
    if (!change() || sameSteps(before, m_state.CurrentItem.Actions))
        return false;
    // beforeStepChange may be unset; the change then stands without notice.
    if (beforeStepChange) {
        // The undo step has to hold the steps as they were before this change.
        std::swap(before, m_state.CurrentItem.Actions);
        beforeStepChange(what);
        // Swapped back, so after the call the item holds the changed steps again; swapping the
        // vectors copies no steps.
        std::swap(before, m_state.CurrentItem.Actions);
    }
    // True means the steps really changed; most callers rebuild the list and reselect only then.
    return true;
}

} // namespace kivo
