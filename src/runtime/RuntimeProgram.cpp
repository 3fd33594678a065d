/*
 * Runs a loaded project. It builds one RuntimeWindow per designed window and wires item signals,
 * menu entries, tray entries, the timer and the main window's resizes into raise(), which queues
 * an event only when the item has steps for it. pump works the queue from the event loop one event
 * at a time. An event that StepRunner::eventWaits reports runs on a worker thread, while the UI
 * thread keeps handling events. The host methods the runner calls go through onUiThread, which
 * runs their body on the UI thread and blocks a calling worker until it is done. Closing goes
 * through requestClose, then end, which hides every window and emits ended.
 */
#include "runtime/RuntimeProgram.h"

#include "engine/DbGridSource.h"
#include "engine/StepRunner.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "itemwidgets/ItemWidgetDbGrid.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetNavigator.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "runtime/DbGridRecords.h"
#include "runtime/ItemActions.h"
#include "runtime/ItemEvents.h"
#include "runtime/RuntimeSplash.h"
#include "runtime/RuntimeWindow.h"
#include "runtime/ScriptItemAccess.h"
#include "runtime/media/MediaPlayback.h"
#include "runtime/web/WebItems.h"
#include <QInputDialog>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace kivo {

namespace {

// Automated runs (tests, the builder's checks) print what a dialog would show.
constexpr const char* kNoDialogVariable = "KIVO_RUNTIME_NO_DIALOG";
// Setting this variable to any value turns dialogs off, just as setting the no-dialog variable to
// "1" does; both are checked in dialogsAllowed.
constexpr const char* kDumpVariable = "KIVO_RUNTIME_DUMP";
// The upper bound for the timer interval in milliseconds. The project's value is clamped to
// between 1 and this bound, so 0 or a negative interval becomes 1 ms.
constexpr int kLongestTimerMs = 10'000'000;
// How long the end waits for an event that is still waiting on the network.
constexpr int kStopWaitMs = 5000;
// 64 << 20 is 67,108,864 bytes, that is 64 MiB of stack for each worker thread.
constexpr uint kWorkerStackBytes = 64u << 20;

// Encodes the line as UTF-8 and flushes at once, so a process reading a pipe sees each line as
// soon as it is printed.
void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stream, "%s\n", bytes.constData());
    std::fflush(stream);
}

// An item has steps for an event when any of its actions carries that event's id in its "EventID"
// integer parameter. An action without the parameter counts as -1.
bool hasSteps(const TItem& item, int eventId)
{
    return std::any_of(item.Actions.begin(), item.Actions.end(), [eventId](const TKivoAction& a) {
        return a.ParamsI.value(QStringLiteral("EventID"), -1) == eventId;
    });
}

QString shortDate(const QDate& date)
{
    // The date is formatted in the default locale's short format, so the text a step reads depends
    // on the locale of the machine running the program.
    return QLocale().toString(date, QLocale::ShortFormat);
}

// The number a value source reads from a selection: counted from 1, 0 for none.
QString selectedNumber(int row)
{
    // Turns a 0-based selection into a 1-based number: row 2 gives "3", and -1 (nothing selected)
    // gives "0".
    return QString::number(row < 0 ? 0 : row + 1);
}

// The case is chosen by the design's item type, not by the widget's class. The widget must still
// be of the expected class, or the case falls through to std::nullopt. Many types only have a text
// form and give nullopt when asked for a number. Drop-downs, lists and radio groups give their
// selected number in number form, and a track bar gives its value in either form.
std::optional<QString> widgetValue(int itemType, const QWidget* widget, ValueForm form)
{
    const bool asText = form == ValueForm::Text;
    switch (itemType) {
    case kItemTextField:
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget); edit && asText)
            return edit->text();
        break;
    case kItemTextBox:
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget); edit && asText)
            return edit->toPlainText();
        break;
    case kItemDropDown:
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            return asText ? combo->currentText() : selectedNumber(combo->currentIndex());
        break;
    case kItemTextList:
        if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
            if (!asText)
                return selectedNumber(list->currentRow());
            return list->currentItem() ? list->currentItem()->text() : QString();
        }
        break;
    case kItemRadioGroup:
        // The button group is found among the widget's children. Its checked id goes through
        // selectedNumber, so id 0 reads as "1" and no checked button (id -1) as "0".
        if (const auto* buttons = widget->findChild<const QButtonGroup*>()) {
            if (!asText)
                return selectedNumber(buttons->checkedId());
            return buttons->checkedButton() ? buttons->checkedButton()->text() : QString();
        }
        break;
    case kItemCalendar:
        if (const auto* calendar = qobject_cast<const QCalendarWidget*>(widget); calendar && asText)
            return shortDate(calendar->selectedDate());
        break;
    case kItemDateSelector:
        if (const auto* edit = qobject_cast<const QDateEdit*>(widget); edit && asText)
            return shortDate(edit->date());
        break;
    case kItemNumberSelector:
        // A number selector answers both forms: the text it shows on screen, or its number as
        // text.
        if (const auto* spin = qobject_cast<const ItemNumberField*>(widget))
            return asText ? spin->shownText() : spin->numberText();
        break;
    case kItemTrackBar:
        if (const auto* bar = qobject_cast<const ItemTrackBar*>(widget))
            return QString::number(bar->value());
        break;
    case kItemWebBrowser:
        if (const auto* page = qobject_cast<const ItemPlaceholder*>(widget); page && asText)
            return page->source();
        break;
    case kItemDBGrid:
        // DB grids decide for themselves what each form gives, through dbGridValue.
        if (const auto* grid = qobject_cast<const ItemDbGrid*>(widget))
            return dbGridValue(*grid, form);
        break;
    case kItemButton:
        if (const auto* button = qobject_cast<const QPushButton*>(widget); button && asText)
            return button->text();
        break;
    case kItemLabel:
        if (const auto* label = qobject_cast<const QLabel*>(widget); label && asText)
            return labelText(label);
        break;
    case kItemCheckBox:
        if (const auto* check = qobject_cast<const QCheckBox*>(widget); check && asText)
            return check->text();
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

// The order matters. The runner must exist before the navigation, which takes its databases. The
// windows must exist before attachNavigators, which looks up grids on them and hands them to the
// navigation.
RuntimeProgram::RuntimeProgram(const TProject& project, QObject* parent)
    : QObject(parent), m_project(project)
{
    m_runner = std::make_unique<StepRunner>(m_project, *this);
    m_timer.setInterval(std::clamp(m_project.MilliSeconds, 1, kLongestTimerMs));
    connect(&m_timer, &QTimer::timeout, this, &RuntimeProgram::timerCycle);
    createWindows();
    m_navigation = std::make_unique<DbGridNavigation>(
        m_runner->databases(),
        [this](const QString& caption, const QString& reason) { reportFailure(caption, reason); },
        [this](const QString& question) { return askYesNo(question); });
    attachNavigators();
}

// m_destroying makes any pump already posted do nothing, and clearing the queue drops events that
// never started. The worker is disconnected first, so its finished handler cannot run
// eventFinished or pump on an object that is being destroyed.
RuntimeProgram::~RuntimeProgram()
{
    m_destroying = true;
    m_queue.clear();
    if (m_worker) {
        QObject::disconnect(m_worker.get(), nullptr, this, nullptr);
        m_runner->requestStop();
        // The worker may be waiting for this thread to answer a request it made (a script
        // writing a label, a failure to report): answer those while waiting, or both threads
        // would wait for each other.
        QElapsedTimer waited;
        waited.start();
        // Each 10 ms slice delivers the blocking calls that onUiThread posted to this object, so a
        // worker blocked in one of them can go on and finish. After kStopWaitMs the loop stops
        // waiting, whether or not the worker has ended.
        while (!m_worker->wait(10) && waited.elapsed() < kStopWaitMs)
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // A navigator's database work may wait for the data module while a step there waits for
    // this thread: answer the step's requests until the navigator's work has ended.
    if (m_navigation) {
        // Unlike the worker, the navigation's work is waited for with no time limit.
        while (!m_navigation->waitForDone(10))
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // Windows go before the runner they raise events into.
    m_windows.clear();
}

bool RuntimeProgram::dialogsAllowed()
{
    // Dialogs are off when the dump variable is set at all, or when the no-dialog variable is
    // exactly "1"; any other value, such as "true", leaves them on.
    return !qEnvironmentVariableIsSet(kDumpVariable) &&
           qEnvironmentVariable(kNoDialogVariable) != QLatin1String("1");
}

// For each design window, web items and media playback are attached and the window is registered
// by name. m_items maps each window name to its items by name, pointing into m_project's design
// items. With duplicate names, the first window or item wins in the lookups, and later ones cannot
// be reached by name.
void RuntimeProgram::createWindows()
{
    for (const TWindow& design : m_project.ArrWindows) {
        auto window = std::make_unique<RuntimeWindow>(design);
        WebItems::attach(design, window->items());
        QHash<QString, const TItem*>& items = m_items[design.Name];
        for (const TItem& item : design.ArrItems) {
            if (!items.contains(item.Name))
                items.insert(item.Name, &item);
        }
        MediaPlayback::attachTo(*window);
        if (!m_windowsByName.contains(design.Name))
            m_windowsByName.insert(design.Name, window.get());
        m_windows.push_back(std::move(window));
    }
    // Item events and menu entries are connected by window index, once every window is in
    // m_windows and in the name tables.
    for (int index = 0; index < int(m_windows.size()); ++index) {
        connectItemEvents(index);
        connectMenuEntries(index);
    }
    if (RuntimeWindow* main = mainWindow()) {
        // The main window may close only after the program has ended. Before that, a close attempt
        // starts requestClose and is refused, and end later hides the window instead.
        main->setCloseRequest([this] {
            if (m_ended)
                return true;
            requestClose();
            return false;
        });
        // The filter lets eventFilter see the main window's resize events.
        main->installEventFilter(this);
    }
}

void RuntimeProgram::connectItemEvents(int windowIndex)
{
    const RuntimeWindow& window = *m_windows[size_t(windowIndex)];
    const QString windowName = window.design().Name;
    for (const auto& placed : window.items().placed) {
        const TItem& item = window.design().ArrItems[size_t(placed.index)];
        // Items without any actions are not watched at all, so their signals never reach raise.
        if (item.Actions.empty())
            continue;
        // The lambda keeps the window name and a pointer to the design item, so the queued event
        // names the item that produced it.
        ItemEvents::watch(item, placed.widget, [this, windowName, item = &item](int eventId) {
            raise(windowName, item, eventId);
        });
    }
}

// Each DB navigator controls the DB grid its Caption names as "Window.Item".
void RuntimeProgram::attachNavigators()
{
    for (const auto& window : m_windows) {
        for (const auto& placed : window->items().placed) {
            const TItem& item = window->design().ArrItems[size_t(placed.index)];
            auto* navigator = qobject_cast<ItemNavigator*>(placed.widget);
            if (item.ItemType != kItemDBNavigator || !navigator)
                continue;
            // A name without a window names a grid on the navigator's own window.
            const QString reference = item.Caption.trimmed();
            // The caption names the grid: "Orders.Grid1" gives dot 6, so the grid is Grid1 on the
            // window Orders, while "Grid1" gives -1 and looks on the navigator's own window.
            // ".Grid1" has its dot at 0, which is not above 0, so the whole text is looked up on
            // the navigator's own window.
            const qsizetype dot = reference.indexOf(QLatin1Char('.'));
            RuntimeWindow* gridWindow = dot > 0 ? this->window(reference.left(dot)) : window.get();
            ItemDbGrid* grid = gridWindow ? qobject_cast<ItemDbGrid*>(gridWindow->items().widget(
                                                dot > 0 ? reference.mid(dot + 1) : reference))
                                          : nullptr;
            // attach is called even when no grid was found: the window is missing, the item is
            // missing, or the item is not a DB grid. The navigation then gets a null grid.
            m_navigation->attach(navigator, grid, item.Name);
        }
    }
}

void RuntimeProgram::connectMenuEntries(int windowIndex)
{
    const RuntimeWindow& window = *m_windows[size_t(windowIndex)];
    const QString windowName = window.design().Name;
    for (auto it = window.menuEntries().begin(); it != window.menuEntries().end(); ++it) {
        // Menu actions are keyed by item name. Only entries whose design item is a menu item with
        // actions get connected.
        const TItem* item = findItem(windowName, it.key());
        if (!item || item->ItemType != kItemMenuItem || item->Actions.empty())
            continue;
        connect(it.value(), &QAction::triggered, this,
                [this, windowName, item] { raise(windowName, item, kEventMenuItemClick); });
    }
}

void RuntimeProgram::start()
{
    // The splash shows only when the project asks for one and its picture loads. Otherwise it is
    // deleted at once and the main window shows directly. The splash deletes itself when closed,
    // and its finished signal leads to showMainWindow.
    if (m_project.UseSplash) {
        auto* splash = new RuntimeSplash(m_project.SplashPath, m_project.SplashSeconds);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        if (splash->hasPicture()) {
            m_splash = splash;
            connect(splash, &RuntimeSplash::finished, this, &RuntimeProgram::showMainWindow);
            splash->start();
            return;
        }
        delete splash;
    }
    showMainWindow();
}

void RuntimeProgram::showMainWindow()
{
    // The guard makes this run once, and never after closing has begun, for example when a splash
    // finishes after a close request.
    if (m_started || m_closing)
        return;
    m_started = true;
    if (RuntimeWindow* main = mainWindow())
        main->showAsDesigned();
    if (m_project.UseTray)
        createTray();
    if (m_project.UseTimer)
        m_timer.start();
    Q_EMIT mainWindowShown();
    // The launch event is raised last, after the main window, tray and timer are up, so its steps
    // can use them.
    raise(QString(), &m_project.ProgramItem, kEventProgramLaunch);
}

void RuntimeProgram::createTray()
{
    // The tray is built once, either at start (UseTray) or on demand by minimiseToTray or
    // showTrayBalloon.
    if (m_tray)
        return;
    m_tray = new QSystemTrayIcon(this);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    m_tray->setIcon(icon);
    m_tray->setToolTip(programTitle());
    m_trayMenu = std::make_unique<QMenu>();
    for (const auto& window : m_windows) {
        // Tray-menu entries come from the items of every window, in window order. The context menu
        // is set only when at least one entry exists.
        for (const TItem& item : window->design().ArrItems) {
            if (item.ItemType != kItemTrayMenuEntry)
                continue;
            QAction* entry = m_trayMenu->addAction(item.Caption);
            entry->setObjectName(item.Name);
            connect(entry, &QAction::triggered, this,
                    [this, item = &item] { raise(QString(), item, kEventTrayMenuClick); });
        }
    }
    if (!m_trayMenu->isEmpty())
        m_tray->setContextMenu(m_trayMenu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click (Trigger) raises the tray-icon event; a double click or a
                // context-menu request does not.
                if (reason == QSystemTrayIcon::Trigger)
                    raise(QString(), &m_project.TrayItem, kEventTrayIconClick);
            });
    m_tray->show();
}

void RuntimeProgram::timerCycle()
{
    // A cycle that comes while the previous one still runs is skipped.
    if (isQueued(&m_project.TimerItem, kEventTimerCycle) ||
        (m_running && m_runningItem == &m_project.TimerItem))
        return;
    raise(QString(), &m_project.TimerItem, kEventTimerCycle);
}

bool RuntimeProgram::eventFilter(QObject* watched, QEvent* event)
{
    // The program's "resized" event: the user resizing the main window, not the program
    // laying it out; a burst of resizes while one is still waiting counts once.
    if (event->type() == QEvent::Resize && watched == mainWindow() && m_started &&
        event->spontaneous() && !isQueued(&m_project.ProgramItem, kEventProgramResize))
        raise(QString(), &m_project.ProgramItem, kEventProgramResize);
    return QObject::eventFilter(watched, event);
}

void RuntimeProgram::raise(const QString& window, const TItem* item, int eventId)
{
    // Nothing is queued while closing, for a null item, or for an item with no steps for this
    // event. This keeps unused signals from waking the queue.
    if (m_closing || !item || !hasSteps(*item, eventId))
        return;
    // The fourth field, endsProgram, is false here; only requestClose queues events that end the
    // program.
    m_queue.push_back({window, item, eventId, false});
    // Events raised while a step runs wait for it; the queue is worked off from the event loop
    // so that a step that clicks a button never runs the click inside itself.
    QTimer::singleShot(0, this, &RuntimeProgram::pump);
}

bool RuntimeProgram::isQueued(const TItem* item, int eventId) const
{
    // Only queued events are compared, by item pointer and event id; the event that is running is
    // not in the queue.
    return std::any_of(m_queue.begin(), m_queue.end(), [item, eventId](const PendingEvent& e) {
        return e.item == item && e.eventId == eventId;
    });
}

// Every raise posts a pump, so several pumps can find an empty queue and return. The loop stops as
// soon as an event goes to a worker, since m_running stays true; the worker's finished handler
// calls pump again.
void RuntimeProgram::pump()
{
    if (m_destroying)
        return;
    while (!m_running && !m_queue.empty())
        runNext();
}

void RuntimeProgram::runNext()
{
    const PendingEvent event = m_queue.front();
    m_queue.pop_front();
    // The event that ends the program follows a requestStop meant for the event that was running.
    // The stop is cleared, so "closes" can run its own steps.
    if (event.endsProgram)
        m_runner->clearStop();
    m_running = true;
    m_runningItem = event.item;
    m_runningEvent = event.eventId;
    // An event that does not wait runs on the UI thread to its end; everything it raises meanwhile
    // queues behind it.
    if (!StepRunner::eventWaits(*event.item, event.eventId)) {
        m_runner->runEvent(event.window, *event.item, event.eventId);
        eventFinished(event);
        return;
    }
    // The event is captured by value, so the worker does not depend on the queue entry it came
    // from.
    m_worker.reset(QThread::create(
        [this, event] { m_runner->runEvent(event.window, *event.item, event.eventId); }));
    // Scripts may recurse deeply; the interpreter watches the stack it is given.
    m_worker->setStackSize(kWorkerStackBytes);
    // The handler runs on this object's thread. wait() makes sure the thread has fully returned
    // before the QThread is destroyed. Only then is the event finished and the queue resumed.
    connect(m_worker.get(), &QThread::finished, this, [this, event] {
        m_worker->wait();
        m_worker.reset();
        eventFinished(event);
        pump();
    });
    m_worker->start();
}

void RuntimeProgram::eventFinished(const PendingEvent& event)
{
    m_running = false;
    m_runningItem = nullptr;
    m_runningEvent = -1;
    // The program ends only through an event marked as ending it, after that event has finished.
    if (event.endsProgram)
        end();
}

void RuntimeProgram::requestClose()
{
    // Closing starts once. Later requests are ignored, including the main window's close attempts
    // while "closes" runs.
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    if (m_splash)
        m_splash->close();
    m_queue.clear();
    // The running event stops before its next step; "closes" runs after it.
    if (m_running)
        m_runner->requestStop();
    // A program that never showed its main window, such as one closed during its splash, gets no
    // "closes" event. Neither does one with no close steps. It ends at once, or, if an event is
    // running, an entry with id -1 marked as ending is queued. When pump takes that entry after
    // the running event, eventFinished calls end.
    if (!m_started || !hasSteps(m_project.ProgramItem, kEventProgramClose)) {
        if (!m_running)
            end();
        else
            m_queue.push_back({QString(), &m_project.ProgramItem, -1, true});
        return;
    }
    // With close steps, "closes" is queued after whatever is running and marked as ending, so end
    // follows its steps.
    m_queue.push_back({QString(), &m_project.ProgramItem, kEventProgramClose, true});
    QTimer::singleShot(0, this, &RuntimeProgram::pump);
}

void RuntimeProgram::end()
{
    // end runs once. It stops the timer, hides the tray and every window, then emits ended.
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    if (m_tray)
        m_tray->hide();
    for (const auto& window : m_windows)
        window->hide();
    Q_EMIT ended();
}

RuntimeWindow* RuntimeProgram::mainWindow() const
{
    // The first designed window is the main window; with no windows there is none.
    return m_windows.empty() ? nullptr : m_windows.front().get();
}

RuntimeWindow* RuntimeProgram::window(const QString& name) const
{
    return m_windowsByName.value(name);
}

const TItem* RuntimeProgram::findItem(const QString& window, const QString& item) const
{
    const auto items = m_items.constFind(window);
    // Gives null both for an unknown window and for an unknown item on a known window.
    return items == m_items.constEnd() ? nullptr : items->value(item);
}

HostResult RuntimeProgram::missingWindow(const QString& window) const
{
    return HostResult::failure(
        QStringLiteral("There is no window named \"%1\" in this program.").arg(window));
}

// Fails in three ways: no window of that name, no such item in the window's design, or the item
// has no widget on the window. On success, failure is left untouched.
QWidget* RuntimeProgram::itemWidget(const QString& window, const QString& item,
                                    HostResult& failure) const
{
    RuntimeWindow* shown = this->window(window);
    if (!shown) {
        failure = missingWindow(window);
        return nullptr;
    }
    if (!findItem(window, item)) {
        failure = HostResult::failure(
            QStringLiteral("There is no item named \"%1\" on the window \"%2\".")
                .arg(item, window));
        return nullptr;
    }
    QWidget* widget = shown->items().widget(item);
    if (!widget)
        failure = HostResult::failure(
            QStringLiteral("%1.%2 is not shown on its window.").arg(window, item));
    return widget;
}

template <typename F> auto RuntimeProgram::onUiThread(F f) const -> decltype(f())
{
    using Result = decltype(f());
    auto* self = const_cast<RuntimeProgram*>(this);
    // On the UI thread, f runs directly. From a worker, BlockingQueuedConnection posts f to this
    // object's thread and blocks until it has run. That is why the destructor delivers MetaCall
    // events while it waits.
    if (QThread::currentThread() == thread()) {
        return f();
    } else if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(self, f, Qt::BlockingQueuedConnection);
    } else {
        // Result must be default-constructible: it is built first and assigned inside the posted
        // call. References to result and f stay valid because the calling thread waits until the
        // call is done.
        Result result{};
        QMetaObject::invokeMethod(
            self, [&result, &f] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

QString RuntimeProgram::programTitle() const
{
    // The project's title, or else the first window's title; it is empty when both are empty.
    if (!m_project.Title.isEmpty() || m_project.ArrWindows.empty())
        return m_project.Title;
    return m_project.ArrWindows.front().Title;
}

bool RuntimeProgram::hasWindow(const QString& window) const
{
    return m_windowsByName.contains(window);
}

bool RuntimeProgram::hasItem(const QString& window, const QString& item) const
{
    return findItem(window, item) != nullptr;
}

std::optional<QString> RuntimeProgram::componentValue(const QString& window, const QString& item,
                                                      ValueForm form) const
{
    // Gives nullopt when the item is unknown, has no widget, or its type has no value in the
    // requested form.
    return onUiThread([&]() -> std::optional<QString> {
        const TItem* design = findItem(window, item);
        HostResult failure;
        QWidget* widget = design ? itemWidget(window, item, failure) : nullptr;
        if (!widget)
            return std::nullopt;
        return widgetValue(design->ItemType, widget, form);
    });
}

std::optional<bool> RuntimeProgram::isChecked(const QString& window, const QString& item) const
{
    return onUiThread([&]() -> std::optional<bool> {
        HostResult failure;
        const auto* check = qobject_cast<QCheckBox*>(itemWidget(window, item, failure));
        if (!check)
            return std::nullopt;
        return check->isChecked();
    });
}

std::optional<QList<ListEntry>> RuntimeProgram::listEntries(const QString& window,
                                                            const QString& item) const
{
    return onUiThread([&]() -> std::optional<QList<ListEntry>> {
        const TItem* design = findItem(window, item);
        HostResult failure;
        QWidget* widget = design ? itemWidget(window, item, failure) : nullptr;
        if (!widget)
            return std::nullopt;
        QList<ListEntry> entries;
        // Only check lists and radio groups have entries with checked flags; every other item type
        // gives nullopt.
        if (design->ItemType == kItemCheckList) {
            const auto* list = qobject_cast<QListWidget*>(widget);
            if (!list)
                return std::nullopt;
            for (int row = 0; row < list->count(); ++row)
                entries.append(
                    {list->item(row)->text(), list->item(row)->checkState() == Qt::Checked});
            return entries;
        }
        if (design->ItemType == kItemRadioGroup) {
            const auto* buttons = widget->findChild<QButtonGroup*>();
            if (!buttons)
                return std::nullopt;
            for (QAbstractButton* option : buttons->buttons())
                entries.append({option->text(), option->isChecked()});
            return entries;
        }
        return std::nullopt;
    });
}

HostResult RuntimeProgram::showWindow(const QString& window)
{
    return onUiThread([&] {
        RuntimeWindow* shown = this->window(window);
        if (!shown)
            return missingWindow(window);
        // A hidden window is shown as designed; an already visible one is only raised and
        // activated.
        if (!shown->isVisible())
            shown->showAsDesigned();
        shown->raise();
        shown->activateWindow();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::hideWindow(const QString& window)
{
    return onUiThread([&] {
        RuntimeWindow* shown = this->window(window);
        if (!shown)
            return missingWindow(window);
        shown->hide();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::resizeWindow(const QString& window, int width, int height)
{
    return onUiThread([&] {
        RuntimeWindow* shown = this->window(window);
        if (!shown)
            return missingWindow(window);
        if (width <= 0 || height <= 0)
            return HostResult::failure(
                QStringLiteral("%1 x %2 is no window size.").arg(width).arg(height));
        // Sizes are outer sizes, frame included.
        const QSize frame = shown->frameGeometry().size() - shown->size();
        const QSize inside(std::max(width - frame.width(), 1),
                           std::max(height - frame.height(), 1));
        const QSize before = shown->size();
        // A fixed-size window is given a new fixed size, since a plain resize cannot change it.
        if (shown->isFixedSize())
            shown->setFixedSize(inside);
        else
            shown->resize(inside);
        // The program's "resized" event follows its main window's size, whoever changed it;
        // it runs after the step's own event.
        if (shown == mainWindow() && shown->size() != before)
            raise(QString(), &m_project.ProgramItem, kEventProgramResize);
        return HostResult::done();
    });
}

HostResult RuntimeProgram::moveWindow(const QString& window, int left, int top)
{
    return onUiThread([&] {
        RuntimeWindow* shown = this->window(window);
        if (!shown)
            return missingWindow(window);
        shown->move(left, top);
        return HostResult::done();
    });
}

HostResult RuntimeProgram::toggleFullScreen()
{
    return onUiThread([&] {
        // The active window is used when it is one of the program's windows; otherwise the main
        // window is.
        QWidget* target = QApplication::activeWindow();
        if (!qobject_cast<RuntimeWindow*>(target))
            target = mainWindow();
        if (!target)
            return missingWindow(QString());
        if (target->isFullScreen())
            target->showNormal();
        else
            target->showFullScreen();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::showComponent(const QString& window, const QString& item)
{
    return onUiThread([&] {
        HostResult failure;
        QWidget* widget = itemWidget(window, item, failure);
        if (!widget)
            return failure;
        widget->show();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::hideComponent(const QString& window, const QString& item)
{
    return onUiThread([&] {
        HostResult failure;
        QWidget* widget = itemWidget(window, item, failure);
        if (!widget)
            return failure;
        widget->hide();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::moveComponent(const QString& window, const QString& item, int left,
                                         int top)
{
    return onUiThread([&] {
        HostResult failure;
        QWidget* widget = itemWidget(window, item, failure);
        if (!widget)
            return failure;
        widget->move(left, top);
        return HostResult::done();
    });
}

HostResult RuntimeProgram::runItemAction(const ItemActionRequest& request)
{
    return onUiThread([&] {
        RuntimeWindow* shown = this->window(request.window);
        if (!shown)
            return missingWindow(request.window);
        const TItem* item = findItem(request.window, request.item);
        if (!item)
            return HostResult::failure(
                QStringLiteral("There is no item named \"%1\" on the window \"%2\".")
                    .arg(request.item, request.window));
        const ActionInfo* action = findAction(request.actionId);
        // An action that belongs to one item type is refused on an item of another type. An
        // unknown action id is passed on to ItemActions::run as it is.
        if (action && action->isItemAction() && action->itemType != item->ItemType)
            return HostResult::failure(
                QStringLiteral("%1.%2 cannot take the step \"%3\".")
                    .arg(request.window, request.item, action->caption.trimmed()));
        ItemActionTarget target;
        // Either field may be null: an item on the window has a widget but no menu entry, and a
        // menu item has a menu entry but no widget.
        target.widget = shown->items().widget(request.item);
        target.menuEntry = shown->menuEntries().value(request.item);
        target.dialogsAllowed = dialogsAllowed();
        return ItemActions::run(request, target);
    });
}

HostResult RuntimeProgram::showMessage(const QString& text)
{
    return onUiThread([&] {
        // Without dialogs, the message goes to stdout as a "message:" line and the step goes on as
        // if OK had been clicked.
        if (!dialogsAllowed()) {
            printLine(stdout, QStringLiteral("message: ") + text);
            return HostResult::done();
        }
        QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::beep()
{
    return onUiThread([] {
        QApplication::beep();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::minimiseToTray()
{
    return onUiThread([&] {
        // Without a tray area there would be no icon to bring the windows back with: they
        // would be gone for good while the program goes on running.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return HostResult::failure(
                QStringLiteral("This desktop has no system tray area, so the window stays open: "
                               "hidden, it could not be brought back."));
        // The windows that are visible are remembered, so restoreFromTray brings back exactly
        // those.
        createTray();
        m_hiddenToTray.clear();
        for (const auto& window : m_windows) {
            if (window->isVisible()) {
                m_hiddenToTray.append(window.get());
                window->hide();
            }
        }
        return HostResult::done();
    });
}

HostResult RuntimeProgram::restoreFromTray()
{
    return onUiThread([&] {
        // When no windows were remembered, restoring shows the main window. Windows deleted since
        // then are skipped through their QPointer.
        if (m_hiddenToTray.isEmpty() && mainWindow())
            m_hiddenToTray.append(mainWindow());
        for (const QPointer<QWidget>& window : std::as_const(m_hiddenToTray)) {
            if (window) {
                window->show();
                window->raise();
            }
        }
        m_hiddenToTray.clear();
        // The tray icon goes away again unless the project keeps it all the time.
        if (m_tray && !m_project.UseTray)
            m_tray->hide();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::showTrayBalloon(const QString& text)
{
    return onUiThread([&] {
        if (!dialogsAllowed()) {
            printLine(stdout, QStringLiteral("message: ") + text);
            return HostResult::done();
        }
        // A balloon needs a tray icon, so one is created on demand.
        createTray();
        m_tray->showMessage(programTitle(), text);
        return HostResult::done();
    });
}

HostResult RuntimeProgram::startTimer()
{
    return onUiThread([&] {
        // The timer cannot be restarted once closing has begun.
        if (!m_closing)
            m_timer.start();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::stopTimer()
{
    return onUiThread([&] {
        m_timer.stop();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::closeProgram()
{
    return onUiThread([&] {
        // Not inside the step: the step's event ends first, then "closes" runs.
        QTimer::singleShot(0, this, &RuntimeProgram::requestClose);
        // The running event stops before its next step. The posted requestClose then queues
        // "closes" behind it.
        m_runner->requestStop();
        return HostResult::done();
    });
}

HostResult RuntimeProgram::openWithPlatform(const QString& pathOrAddress)
{
    return onUiThread([&] {
        // A text containing "://" is taken as an address; anything else as a local file path.
        const QUrl url = pathOrAddress.contains(QLatin1String("://"))
                             ? QUrl(pathOrAddress)
                             : QUrl::fromLocalFile(pathOrAddress);
        // Fails when the URL is invalid or the desktop reports that nothing opened it.
        if (!url.isValid() || !QDesktopServices::openUrl(url))
            return HostResult::failure(
                QStringLiteral("Nothing on this computer opens \"%1\".").arg(pathOrAddress));
        return HostResult::done();
    });
}

void RuntimeProgram::reportFailure(const QString& caption, const QString& reason)
{
    onUiThread([&] {
        if (!dialogsAllowed()) {
            // Without dialogs, failures go to stderr as "failed: caption: reason" lines.
            printLine(stderr, QStringLiteral("failed: %1: %2").arg(caption, reason));
            return;
        }
        QMessageBox box(
            QMessageBox::Warning, programTitle(),
            QStringLiteral("The step \"%1\" could not be done.\n\n%2").arg(caption, reason),
            QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    });
}

HostResult RuntimeProgram::accessProperty(
    const ScriptItemRef& target, const std::function<void(RuntimeWindow&)>& onWindowTitle,
    const std::function<HostResult(int itemType, QWidget* widget)>& onItem)
{
    return onUiThread([&] {
        // A reference without an item names the window itself: its title.
        if (target.item.isEmpty()) {
            RuntimeWindow* shown = this->window(target.window);
            if (!shown)
                return missingWindow(target.window);
            onWindowTitle(*shown);
            return HostResult::done();
        }
        HostResult failure;
        QWidget* widget = itemWidget(target.window, target.item, failure);
        if (!widget)
            return failure;
        const HostResult result = onItem(findItem(target.window, target.item)->ItemType, widget);
        // Item failures get "Window.Item: " put in front of them, so the message names the item.
        if (!result.ok())
            return HostResult::failure(
                QStringLiteral("%1.%2: %3").arg(target.window, target.item, result.reason));
        return result;
    });
}

HostResult RuntimeProgram::readProperty(const ScriptItemRef& target, ScriptProperty property,
                                        int index, QVariant& value)
{
    return accessProperty(
        target, [&](RuntimeWindow& shown) { value = shown.windowTitle(); },
        [&](int itemType, QWidget* widget) {
            return ScriptItemAccess::read(itemType, widget, property, index, value);
        });
}

HostResult RuntimeProgram::writeProperty(const ScriptItemRef& target, ScriptProperty property,
                                         int index, const QVariant& value)
{
    return accessProperty(
        target, [&](RuntimeWindow& shown) { shown.setWindowTitle(value.toString()); },
        [&](int itemType, QWidget* widget) {
            return ScriptItemAccess::write(itemType, widget, property, index, value);
        });
}

HostResult RuntimeProgram::callItemMethod(const ScriptItemRef& target, ScriptItemMethod method,
                                          const QVariant& argument)
{
    // Show and Hide act on the window the reference names, whatever item it also names.
    if (method == ScriptItemMethod::Show)
        return showWindow(target.window);
    if (method == ScriptItemMethod::Hide)
        return hideWindow(target.window);
    return onUiThread([&] {
        HostResult failure;
        QWidget* widget = itemWidget(target.window, target.item, failure);
        if (!widget)
            return failure;
        const HostResult result = ScriptItemAccess::call(
            findItem(target.window, target.item)->ItemType, widget, method, argument);
        if (!result.ok())
            return HostResult::failure(
                QStringLiteral("%1.%2: %3").arg(target.window, target.item, result.reason));
        return result;
    });
}

std::optional<QString> RuntimeProgram::askText(const QString& caption, const QString& prompt,
                                               const QString& defaultText)
{
    return onUiThread([&]() -> std::optional<QString> {
        // Without dialogs, the prompt is printed and the answer is nullopt, the same as a
        // cancelled dialog.
        if (!dialogsAllowed()) {
            printLine(stdout, QStringLiteral("input: %1: %2").arg(caption, prompt));
            return std::nullopt;
        }
        bool ok = false;
        // An empty caption falls back to the program's title.
        const QString text = QInputDialog::getText(QApplication::activeWindow(),
                                                   caption.isEmpty() ? programTitle() : caption,
                                                   prompt, QLineEdit::Normal, defaultText, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    });
}

bool RuntimeProgram::askYesNo(const QString& question)
{
    return onUiThread([&] {
        if (!dialogsAllowed()) {
            printLine(stdout, QStringLiteral("question: ") + question);
            // Without dialogs, every question is answered yes.
            return true;
        }
        return QMessageBox::question(QApplication::activeWindow(), programTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    });
}

namespace {
bool isGrid(int itemType)
{
    return itemType == kItemDataGrid || itemType == kItemDBGrid;
}
} // namespace

// --- text grids of database steps -------------------------------------------------------

std::optional<QList<QStringList>> RuntimeProgram::gridCells(const QString& window,
                                                            const QString& item) const
{
    // Only text grids and DB grids qualify. A DB grid is read through dbGridCells. A text grid is
    // read row by row, and a cell without an item gives an empty string.
    return onUiThread([&]() -> std::optional<QList<QStringList>> {
        const TItem* design = findItem(window, item);
        if (!design || !isGrid(design->ItemType))
            return std::nullopt;
        HostResult failure;
        QWidget* widget = itemWidget(window, item, failure);
        if (const auto* records = qobject_cast<const ItemDbGrid*>(widget))
            return dbGridCells(*records);
        const auto* grid = qobject_cast<QTableWidget*>(widget);
        if (!grid)
            return std::nullopt;
        QList<QStringList> rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QTableWidgetItem* cell = grid->item(row, column);
                cells.append(cell ? cell->text() : QString());
            }
            rows.append(cells);
        }
        return rows;
    });
}

HostResult RuntimeProgram::setGridCells(const QString& window, const QString& item,
                                        const QList<QStringList>& rows)
{
    return onUiThread([&] {
        const TItem* design = findItem(window, item);
        HostResult failure;
        QWidget* widget =
            design && isGrid(design->ItemType) ? itemWidget(window, item, failure) : nullptr;
        if (auto* records = qobject_cast<ItemDbGrid*>(widget)) {
            setDbGridCells(*records, rows);
            return HostResult::done();
        }
        auto* grid = qobject_cast<QTableWidget*>(widget);
        // When itemWidget failed, its reason is returned. When the design item is missing or not a
        // grid, itemWidget is never called, failure stays ok, and the "is no text grid" message is
        // returned instead.
        if (!grid)
            return failure.ok() ? HostResult::failure(
                                      QStringLiteral("%1.%2 is no text grid.").arg(window, item))
                                : failure;
        // The column count is the longest row: rows of 2, 5 and 3 cells give 5 columns, and the
        // shorter rows leave their last cells empty.
        int columns = 0;
        for (const QStringList& row : rows)
            columns = std::max(columns, int(row.size()));
        // Painting is turned off while the grid is refilled. The old contents are cleared before
        // the new row and column counts are set.
        grid->setUpdatesEnabled(false);
        grid->clearContents();
        grid->setRowCount(int(rows.size()));
        grid->setColumnCount(columns);
        for (int row = 0; row < int(rows.size()); ++row) {
            for (int column = 0; column < int(rows[row].size()); ++column) {
                // Only cells with text get an item: a large table stays cheap.
                if (!rows[row][column].isEmpty())
                    grid->setItem(row, column, new QTableWidgetItem(rows[row][column]));
            }
        }
        grid->setUpdatesEnabled(true);
        return HostResult::done();
    });
}

// --- DB grids -----------------------------------------------------------------------------

namespace {
HostResult noDbGrid(const QString& window, const QString& item)
{
    return HostResult::failure(QStringLiteral("%1.%2 is no DB grid.").arg(window, item));
}
} // namespace

HostResult RuntimeProgram::beginDbGridLoad(const QString& window, const QString& item,
                                           const QStringList& titles, const TDbGridSource& source)
{
    // The load is refused with itemWidget's reason when the item cannot be found, or with "is no
    // DB grid" when the widget is of another class.
    return onUiThread([&] {
        HostResult failure;
        auto* grid = qobject_cast<ItemDbGrid*>(itemWidget(window, item, failure));
        if (!grid)
            return failure.ok() ? noDbGrid(window, item) : failure;
        kivo::beginDbGridLoad(*grid, titles, source);
        return HostResult::done();
    });
}

HostResult RuntimeProgram::appendDbGridRows(const QString& window, const QString& item,
                                            QList<QStringList> rows)
{
    return onUiThread([&] {
        HostResult failure;
        auto* grid = qobject_cast<ItemDbGrid*>(itemWidget(window, item, failure));
        if (!grid)
            return failure.ok() ? noDbGrid(window, item) : failure;
        // The rows are moved into the grid's records rather than copied.
        grid->records()->appendRows(std::move(rows));
        // Columns as wide as what they show (Qt measures the rows in view, not all of them).
        grid->resizeColumnsToContents();
        return HostResult::done();
    });
}

} // namespace kivo
