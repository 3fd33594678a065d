#pragma once

#include "engine/ProgramHost.h"
#include "model/GlobalValuesU.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QThread;
class QWidget;

namespace kivo {

class DbGridNavigation;
class RuntimeSplash;
class RuntimeWindow;
class StepRunner;

// A running program: its windows, tray icon, timer and splash screen, the events its items
// raise and the steps those events run. The engine runs the steps; this is its window on the
// widgets.
//
// Events run one after another in the order they happened. An event whose steps may wait (the
// network, another program) runs on a worker thread while the windows stay responsive; the
// host calls it makes are carried over to the user-interface thread. A timer cycle that comes
// while the previous one still waits or runs is skipped.
class RuntimeProgram : public QObject, public ProgramHost
{
    Q_OBJECT

public:
    explicit RuntimeProgram(const TProject& project, QObject* parent = nullptr);
    ~RuntimeProgram() override;
    RuntimeProgram(const RuntimeProgram&) = delete;
    RuntimeProgram& operator=(const RuntimeProgram&) = delete;

    // Shows the splash screen when the program has one, then the main window, starts the tray
    // icon and the timer, and raises the "launches" event.
    void start();
    // Closing the main window, "Close The Program" and SIGTERM end here: the "closes" event
    // runs, then the program ends.
    void requestClose();

    RuntimeWindow* mainWindow() const;
    RuntimeWindow* window(const QString& name) const;
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    bool timerRunning() const { return m_timer.isActive(); }
    // Whether message boxes may open; automated runs print instead.
    static bool dialogsAllowed();

    // ProgramHost
    QString programTitle() const override;
    bool hasWindow(const QString& window) const override;
    bool hasItem(const QString& window, const QString& item) const override;
    std::optional<QString> componentValue(const QString& window, const QString& item,
                                          ValueForm form) const override;
    std::optional<bool> isChecked(const QString& window, const QString& item) const override;
    std::optional<QList<ListEntry>> listEntries(const QString& window,
                                                const QString& item) const override;
    HostResult showWindow(const QString& window) override;
    HostResult hideWindow(const QString& window) override;
    HostResult resizeWindow(const QString& window, int width, int height) override;
    HostResult moveWindow(const QString& window, int left, int top) override;
    HostResult toggleFullScreen() override;
    HostResult showComponent(const QString& window, const QString& item) override;
    HostResult hideComponent(const QString& window, const QString& item) override;
    HostResult moveComponent(const QString& window, const QString& item, int left,
                             int top) override;
    HostResult runItemAction(const ItemActionRequest& request) override;
    HostResult showMessage(const QString& text) override;
    HostResult beep() override;
    HostResult minimiseToTray() override;
    HostResult restoreFromTray() override;
    HostResult showTrayBalloon(const QString& text) override;
    HostResult startTimer() override;
    HostResult stopTimer() override;
    HostResult closeProgram() override;
    HostResult openWithPlatform(const QString& pathOrAddress) override;
    void reportFailure(const QString& caption, const QString& reason) override;
    HostResult readProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                            QVariant& value) override;
    HostResult writeProperty(const ScriptItemRef& target, ScriptProperty property, int index,
                             const QVariant& value) override;
    HostResult callItemMethod(const ScriptItemRef& target, ScriptItemMethod method,
                              const QVariant& argument) override;
    std::optional<QString> askText(const QString& caption, const QString& prompt,
                                   const QString& defaultText) override;
    bool askYesNo(const QString& question) override;
    std::optional<QList<QStringList>> gridCells(const QString& window,
                                                const QString& item) const override;
    HostResult setGridCells(const QString& window, const QString& item,
                            const QList<QStringList>& rows) override;
    HostResult beginDbGridLoad(const QString& window, const QString& item,
                               const QStringList& titles, const TDbGridSource& source) override;
    HostResult appendDbGridRows(const QString& window, const QString& item,
                                QList<QStringList> rows) override;

Q_SIGNALS:
    // The main window is on the screen (after the splash screen, if any).
    void mainWindowShown();
    // The "closes" event has run and every window is gone: the program may end.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingEvent
    {
        QString window; // empty for the program, timer and tray items and tray menu entries
        const TItem* item = nullptr;
        int eventId = -1;
        bool endsProgram = false;
    };

    void createWindows();
    void showMainWindow();
    void createTray();
    void connectItemEvents(int windowIndex);
    void connectMenuEntries(int windowIndex);
    void attachNavigators();
    void timerCycle();
    void raise(const QString& window, const TItem* item, int eventId);
    bool isQueued(const TItem* item, int eventId) const;
    void pump();
    void runNext();
    void eventFinished(const PendingEvent& event);
    void end();

    const TItem* findItem(const QString& window, const QString& item) const;
    QWidget* itemWidget(const QString& window, const QString& item, HostResult& failure) const;
    HostResult missingWindow(const QString& window) const;
    // Reads or writes a script's Window.Item.Property on the UI thread: the window's title when
    // the reference names no item, else the item's widget, with failures naming the item.
    HostResult
    accessProperty(const ScriptItemRef& target,
                   const std::function<void(RuntimeWindow&)>& onWindowTitle,
                   const std::function<HostResult(int itemType, QWidget* widget)>& onItem);
    // Runs f on the user-interface thread and waits for it: the engine calls in from the
    // worker that runs an event with waiting steps.
    template <typename F> auto onUiThread(F f) const -> decltype(f());

    const TProject& m_project;
    std::vector<std::unique_ptr<RuntimeWindow>> m_windows;
    QHash<QString, RuntimeWindow*> m_windowsByName;
    // Item name -> item, per window name.
    QHash<QString, QHash<QString, const TItem*>> m_items;
    QPointer<RuntimeSplash> m_splash;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    QList<QPointer<QWidget>> m_hiddenToTray;
    QTimer m_timer;

    std::unique_ptr<StepRunner> m_runner;
    // After the runner: its database work ends before the runner's databases go.
    std::unique_ptr<DbGridNavigation> m_navigation;
    std::deque<PendingEvent> m_queue;
    bool m_running = false;
    const TItem* m_runningItem = nullptr;
    int m_runningEvent = -1;
    std::unique_ptr<QThread> m_worker;
    bool m_started = false;
    bool m_closing = false;
    bool m_ended = false;
    bool m_destroying = false;
};

} // namespace kivo
