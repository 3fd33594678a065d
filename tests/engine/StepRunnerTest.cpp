/*
 * Exercises StepRunner against a RecordingHost that logs each host call, failure and item action
 * as text, so each test can compare what the engine asked for with what it should ask for. The
 * Runner fixture builds a two-window project and a matching host. Its run() hands a button's
 * actions to a fresh runner along with an event id, and only actions carrying that id are
 * executed. Each result is an EventResult whose steps list and failure() are checked against the
 * host's logs. Later tests cover the per-step trace file, which events must wait, and stopping a
 * running transfer.
 */
#include "EngineTestSupport.h"
#include "HttpTestServer.h"

#include "engine/Conditions.h"
#include "engine/StepRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

namespace kivo::enginetest {
namespace {

// Shared fixture. Members are initialised in declaration order, so folder exists before
// settingsIn(folder) reads it and project is built before any runner uses it.
class Runner : public testing::Test
{
protected:
    // The project knows four items on MainWindow. The host below mirrors them and also adds
    // Slider, which exists only on the host side.
    Runner()
        : project(projectWith({"MainWindow", "Second"}, {{"MainWindow", "Agree", kItemCheckBox},
                                                         {"MainWindow", "Name", kItemTextField},
                                                         {"MainWindow", "Fruit", kItemCheckList},
                                                         {"MainWindow", "Label1", kItemLabel}})),
          settings(settingsIn(folder))
    {
        host.windows = {"MainWindow", "Second"};
        // Agree's third field is false, which the condition test treats as unchecked. Name holds
        // Ann, the text that the reference and component tests expect.
        host.addItem("MainWindow", "Agree", {"", std::nullopt, false, {}});
        host.addItem("MainWindow", "Name", {"Ann", std::nullopt, {}, {}});
        host.addItem("MainWindow", "Fruit", {"", std::nullopt, {}, QList<ListEntry>{}});
        host.addItem("MainWindow", "Label1", {"", std::nullopt, {}, {}});
        // Slider is on the host only, with the number 0. The track bar case below fails on its
        // range, not on finding the item.
        host.addItem("MainWindow", "Slider", {"", QString("0"), {}, {}});
    }

    // Builds a new StepRunner on each call, so nothing from an earlier run carries over. Event 12
    // is the default id of every helper step, and actions with another id are passed over.
    EventResult run(std::vector<TKivoAction> actions, int eventId = 12)
    {
        StepRunner runner(project, host, settings);
        return runner.runEvent("MainWindow", buttonWith(std::move(actions)), eventId);
    }

    // A Display a Message step for the given event whose first value is the direct text. The host
    // logs it as message:<text>.
    static TKivoAction message(const QString& text, int eventId = 12)
    {
        TKivoAction action = step(kActionDisplayMessage, eventId);
        setDirect(action, 1, text);
        return action;
    }

    // Holds the settings' files and the trace. QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir folder;
    // Records calls as strings such as message:one, failures as caption: reason, item actions and
    // the calling threads. Tests preset its windows, items and itemActionFailure.
    RecordingHost host;
    TProject project;
    EngineSettings settings;
};

// The action at index 1 belongs to event 0, so it is neither run nor listed. That makes two, at
// index 2 of the stored actions, the second step of event 12. Step counts from 1 among this
// event's steps, while actionIndex is its place among all the stored actions.
TEST_F(Runner, RunsTheEventsStepsInStoredOrder)
{
    const EventResult result =
        run({message("one"), message("mouse over", 0), message("two"), message("three")});
    EXPECT_EQ(host.calls, QStringList({"message:one", "message:two", "message:three"}));
    ASSERT_EQ(result.steps.size(), 3u);
    EXPECT_EQ(result.steps[1].step, 2);
    EXPECT_EQ(result.steps[1].actionIndex, 2);
    EXPECT_EQ(result.steps[1].values, QStringList{"two"});
    EXPECT_EQ(result.failure(), nullptr);
    EXPECT_TRUE(host.failures.isEmpty());
}

// Agree is unchecked, so the checked guard is false and its step is Skipped with condition false,
// while the unchecked guard holds. A step without a guard reports no condition at all.
TEST_F(Runner, SkipsAStepWhoseConditionDoesNotHold)
{
    TKivoAction guarded = message("agreed");
    setCondition(guarded, kCheckBoxChecked, "Agree");
    TKivoAction otherwise = message("not agreed");
    setCondition(otherwise, kCheckBoxUnchecked, "Agree");
    const EventResult result = run({guarded, otherwise, message("end")});
    EXPECT_EQ(host.calls, QStringList({"message:not agreed", "message:end"}));
    ASSERT_EQ(result.steps.size(), 3u);
    EXPECT_EQ(result.steps[0].outcome, StepOutcome::Skipped);
    EXPECT_EQ(result.steps[0].condition, std::optional<bool>(false));
    EXPECT_EQ(result.steps[1].condition, std::optional<bool>(true));
    EXPECT_EQ(result.steps[2].condition, std::nullopt);
}

// Hiding a window the host does not have fails. The failing step is still listed, giving two
// steps, and the message after it never runs. The host gets one failure prefixed with the step's
// caption.
TEST_F(Runner, AFailingStepEndsTheEventAndIsReportedOnce)
{
    TKivoAction hide = step(kActionHideWindow);
    hide.ParamsS.insert("Param1", "Nowhere");
    const EventResult result = run({message("before"), hide, message("after")});
    EXPECT_EQ(host.calls, QStringList({"message:before"}));
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_EQ(result.failure()->reason, "The window Nowhere does not exist.");
    EXPECT_EQ(host.failures, QStringList({"Hide a Window: The window Nowhere does not exist."}));
    EXPECT_EQ(result.steps.size(), 2u);
}

// One runner serves both events, so the first event's failure must not make it refuse the second.
// The first event's message never ran, so only again is logged.
TEST_F(Runner, TheNextEventRunsAfterAFailure)
{
    TKivoAction bad = step(kActionHideWindow);
    bad.ParamsS.insert("Param1", "Nowhere");
    StepRunner runner(project, host, settings);
    const TItem item = buttonWith({bad, message("click")});
    runner.runEvent("MainWindow", item, 12);
    const TItem other = buttonWith({message("again")});
    EXPECT_EQ(runner.runEvent("MainWindow", other, 12).failure(), nullptr);
    EXPECT_EQ(host.calls, QStringList({"message:again"}));
}

// One failing-step case: make builds the action when the test runs, and reason is the exact text
// the failure must carry.
struct BadStep
{
    std::string name;
    // Failures name the case instead of dumping its bytes.
    friend void PrintTo(const BadStep& c, std::ostream* out) { *out << c.name; }
    std::function<TKivoAction()> make;
    QString reason;
};

// Runs each case on the Runner fixture, so Fruit, Slider and the two windows are available.
class BadSteps : public Runner, public testing::WithParamInterface<BadStep>
{};

// The bad step comes first and a message follows it. The message must not run, and the failure
// reaches the host exactly once.
TEST_P(BadSteps, FailWithAClearReason)
{
    const EventResult result = run({GetParam().make(), message("after")});
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_EQ(result.failure()->reason, GetParam().reason);
    EXPECT_EQ(host.failures.size(), 1);
    EXPECT_FALSE(host.calls.contains("message:after"));
}

// Covers unknown action ids, an item or window that cannot be found, and text or out-of-range
// numbers in numeric slots. It also covers a step with no item chosen, unavailable custom
// functions, a database step without a file and an unknown condition kind.
INSTANTIATE_TEST_SUITE_P(
    Keys, BadSteps,
    testing::Values(
        BadStep{"UnassignedActionId", [] { return step(37); },
                "This program does not know the step 37."},
        BadStep{"HugeActionId", [] { return step(123456); },
                "This program does not know the step 123456."},
        BadStep{"ItemActionOnAMissingItem",
                [] {
                    TKivoAction a = itemStep(kActionLabelText, "MainWindow", "Ghost");
                    setDirect(a, 1, "x");
                    return a;
                },
                "The window MainWindow has no item Ghost."},
        BadStep{"ItemActionOnAWindowNotInTheProject",
                [] {
                    TKivoAction a = itemStep(kActionLabelText, "Gone", "Label1");
                    setDirect(a, 1, "x");
                    return a;
                },
                "The window Gone does not exist."},
        BadStep{"NumberSlotHoldingText",
                [] {
                    // The delete step's first value must be a whole number, so the word first is
                    // refused.
                    TKivoAction a = itemStep(kActionCheckListDelete, "MainWindow", "Fruit");
                    setDirect(a, 1, "first");
                    return a;
                },
                "The value \"first\" is not a whole number."},
        BadStep{"LineNumberZero",
                [] {
                    // Line numbers count from 1, so 0 is refused with a reason naming the first
                    // valid one.
                    TKivoAction a = itemStep(kActionCheckListDelete, "MainWindow", "Fruit");
                    setDirect(a, 1, "0");
                    return a;
                },
                "0 is not a line, option or tab number: the first one is 1."},
        BadStep{"TrackBarBeyondFull",
                [] {
                    // 150 lies outside the 0 to 100 range that a track bar position takes.
                    TKivoAction a = itemStep(kActionTrackBarPosition, "MainWindow", "Slider");
                    setDirect(a, 1, "150");
                    return a;
                },
                "150 is not a percentage from 0 to 100."},
        BadStep{"WindowSizeHoldingText",
                [] {
                    // The width slot holds text while the height is valid, so the reason names
                    // wide.
                    TKivoAction a = step(kActionResizeWindow);
                    setDirect(a, 1, "wide");
                    setDirect(a, 2, "100");
                    return a;
                },
                "The value \"wide\" is not a whole number."},
        BadStep{"ComponentNotChosen", [] { return step(kActionHideComponent); },
                "No item was chosen for this step."},
        BadStep{"OrderedCustomFunction", [] { return step(kActionOrderCustomFunction); },
                "The custom function is not available in this program."},
        BadStep{"CustomFunction", [] { return step(kActionCustomFunction); },
                "The custom function is not available in this program."},
        BadStep{"DatabaseStepWithoutFile", [] { return step(kActionAddRecord); },
                "No database file was given."},
        BadStep{"UnknownConditionKind",
                [] {
                    // 40 is not a condition kind the engine knows, and the reason quotes it back.
                    TKivoAction a = step(kActionBeep);
                    setCondition(a, 40, "Agree");
                    return a;
                },
                "The step has an unknown condition (40)."}),
    NameOf());

// Slot 1 is typed directly and slot 2 is read from MainWindow.Name. The host therefore receives
// the resolved values 2 and Ann, plus the item's name and its type from the project.
TEST_F(Runner, ItemActionsReachTheWidgetWithResolvedValues)
{
    TKivoAction change = itemStep(kActionCheckListChange, "MainWindow", "Fruit");
    setDirect(change, 1, "2");
    setFromComponent(change, 2, "MainWindow.Name");
    const EventResult result = run({change});
    EXPECT_EQ(result.failure(), nullptr);
    ASSERT_EQ(host.itemActions.size(), 1u);
    EXPECT_EQ(host.itemActions[0].actionId, kActionCheckListChange);
    EXPECT_EQ(host.itemActions[0].item, "Fruit");
    EXPECT_EQ(host.itemActions[0].itemType, kItemCheckList);
    EXPECT_EQ(host.itemActions[0].values, QStringList({"2", "Ann"}));
}

// "Change The Number Of The Number Field" keeps decimals, after a point or a comma; the
// field itself rounds them to its own decimals.
TEST_F(Runner, NumberFieldStepsKeepDecimalsWhicheverSeparator)
{
    // Bill is registered on the host only, holding the number 0.
    host.addItem("MainWindow", "Bill", {"", QString("0"), {}, {}});
    // Each pair is what the user typed and what the host must receive. A comma becomes a point, so
    // 45,50 gives 45.5; trailing zeros are dropped and surrounding spaces trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"45,50", "45.5"}, {"45.50", "45.5"}, {" 12 ", "12"}, {"-0,125", "-0.125"}};
    for (const auto& [typed, passed] : cases) {
        TKivoAction change = itemStep(kActionNumberFieldNumber, "MainWindow", "Bill");
        setDirect(change, 1, QString::fromLatin1(typed));
        // Cleared for each case so that index 0 is always this case's action.
        host.itemActions.clear();
        const EventResult result = run({change});
        EXPECT_EQ(result.failure(), nullptr) << typed;
        ASSERT_EQ(host.itemActions.size(), 1u) << typed;
        EXPECT_EQ(host.itemActions[0].values, QStringList({QString::fromLatin1(passed)})) << typed;
    }
    // Text that is no number at all fails with the wording for a number, not a whole number.
    TKivoAction words = itemStep(kActionNumberFieldNumber, "MainWindow", "Bill");
    setDirect(words, 1, "many");
    const EventResult result = run({words});
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_EQ(result.failure()->reason, "The value \"many\" is not a number.");
}

TEST_F(Runner, AWidgetsRefusalFailsTheStep)
{
    // Makes the host refuse the item action with this text. The step fails with it after the
    // caption prefix, and the following message is dropped.
    host.itemActionFailure = "The check list has no line 9.";
    TKivoAction remove = itemStep(kActionCheckListDelete, "MainWindow", "Fruit");
    setDirect(remove, 1, "9");
    const EventResult result = run({remove, message("after")});
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_EQ(host.failures.size(), 1);
    EXPECT_TRUE(host.failures.first().endsWith("The check list has no line 9."));
}

TEST_F(Runner, GeneralStepsAskTheHost)
{
    TKivoAction resize = step(kActionResizeWindow);
    setDirect(resize, 1, "300");
    setDirect(resize, 2, "200");
    TKivoAction move = step(kActionMoveWindow);
    setDirect(move, 1, "10");
    setDirect(move, 2, "20");
    move.ParamsS.insert("Param1c", "Second");
    TKivoAction show = step(kActionShowWindow);
    show.ParamsS.insert("Param1", "Second");
    TKivoAction hideItem = step(kActionHideComponent);
    hideItem.ParamsS.insert("Param1", "Name");
    TKivoAction moveItem = step(kActionMoveComponent);
    moveItem.ParamsS.insert("Param5", "Name");
    setDirect(moveItem, 1, "5");
    setDirect(moveItem, 2, "6");
    TKivoAction balloon = step(kActionTrayBalloon);
    setDirect(balloon, 1, "Hi [[MainWindow.Name]]");
    TKivoAction web = step(kActionOpenWebPage);
    setDirect(web, 1, "example.org/page");
    const EventResult result =
        run({resize, move, show, hideItem, moveItem, step(kActionBeep), step(kActionStartTimer),
             step(kActionStopTimer), step(kActionToggleFullScreen), step(kActionMinimizeToTray),
             step(kActionRestoreFromTray), balloon, web, step(kActionCloseProgram)});
    // gtest evaluates the streamed message only when the check fails, so failure() is dereferenced
    // only when it is not null.
    EXPECT_EQ(result.failure(), nullptr) << result.failure()->reason.toStdString();
    EXPECT_EQ(host.calls,
              QStringList({"resizeWindow:MainWindow:300x200", "moveWindow:Second:10,20",
                           "showWindow:Second", "hideComponent:MainWindow.Name",
                           "moveComponent:MainWindow.Name:5,6", "beep", "startTimer", "stopTimer",
                           "fullScreen", "minimiseToTray", "restoreFromTray", "balloon:Hi Ann",
                           "open:http://example.org/page", "closeProgram"}));
}

// Two events share one trace file. The first writes three lines (done, skipped, failed) and
// nothing for the step after the failure; the second event adds the fourth line.
TEST_F(Runner, TheTraceHasOneLinePerStep)
{
    settings.traceFile = folder.filePath("trace.jsonl");
    TKivoAction skipped = message("never");
    setCondition(skipped, kCheckBoxChecked, "Agree");
    TKivoAction bad = step(kActionHideWindow);
    bad.ParamsS.insert("Param1", "Nowhere");
    run({message("Hello [[MainWindow.Name]]"), skipped, bad, message("not run")});
    run({message(QString(5000, 'x'))});

    QFile trace(settings.traceFile);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // trimmed drops the final newline, so split gives exactly one entry per trace line.
    const QList<QByteArray> lines = trace.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    const QJsonObject done = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(done["event"].toInt(), 12);
    EXPECT_EQ(done["window"].toString(), "MainWindow");
    EXPECT_EQ(done["item"].toString(), "Button1");
    EXPECT_EQ(done["step"].toInt(), 1);
    EXPECT_EQ(done["action"].toInt(), kActionDisplayMessage);
    EXPECT_EQ(done["caption"].toString(), "Display a Message");
    EXPECT_TRUE(done["condition"].isNull());
    EXPECT_EQ(done["values"].toArray().first().toString(), "Hello Ann");
    EXPECT_EQ(done["result"].toString(), "done");
    EXPECT_TRUE(done["ms"].isDouble());
    const QJsonObject skippedLine = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(skippedLine["result"].toString(), "skipped");
    // toBool(true) returns true unless the field holds a real false, so this proves the skipped
    // step logged its false condition.
    EXPECT_EQ(skippedLine["condition"].toBool(true), false);
    const QJsonObject failed = QJsonDocument::fromJson(lines[2]).object();
    EXPECT_EQ(failed["result"].toString(), "failed");
    EXPECT_EQ(failed["reason"].toString(), "The window Nowhere does not exist.");
    // A long value is traced by its start only; the next event appends to the same file.
    const QString longValue =
        QJsonDocument::fromJson(lines[3]).object()["values"].toArray().first().toString();
    // The first 2000 characters are kept, followed by an ellipsis and the original length, 5000.
    EXPECT_TRUE(longValue.startsWith(QString(2000, 'x') + QString::fromUtf8("… (5000")))
        << longValue.size();
}

// --- waiting steps ------------------------------------------------------------------------

TEST_F(Runner, EventsWithNetworkOrLaunchingStepsWait)
{
    // eventWaits is static and looks only at the item's steps for the given event, before any
    // runner exists. Each case pairs a quick message with one other step.
    const auto waits = [](TKivoAction action) {
        return StepRunner::eventWaits(buttonWith({message("quick"), action}), 12);
    };
    EXPECT_FALSE(waits(message("only quick")));
    EXPECT_TRUE(waits(step(kActionDownloadFile)));
    EXPECT_TRUE(waits(step(kActionEmailData)));
    EXPECT_TRUE(waits(step(kActionUploadFtp)));
    EXPECT_TRUE(waits(step(kActionLaunchFile)));
    // A message whose first value is fetched from an http address makes the event wait as well.
    TKivoAction fromInternet = message("");
    setFromLocation(fromInternet, 1, 3, "http://127.0.0.1/x");
    EXPECT_TRUE(waits(fromInternet));
    // A waiting step of another event does not make this one wait.
    EXPECT_FALSE(
        StepRunner::eventWaits(buttonWith({message("a"), step(kActionDownloadFile, 0)}), 12));
}

// Records whether the downloaded file was complete when the next step ran.
class FileWatchingHost : public RecordingHost
{
public:
    // Path of the file the download step writes to.
    QString watched;
    // Stays -1 until a message is shown.
    qint64 sizeSeenByMessage = -1;

    // Samples the file's size at the moment the next step runs, then logs the message as usual.
    HostResult showMessage(const QString& text) override
    {
        sizeSeenByMessage = QFileInfo(watched).size();
        return RecordingHost::showMessage(text);
    }
};

// The /slow download runs on a separate thread, as a waiting event would. When the message step
// runs, the file must already hold the whole body. Every recorded host call must come from that
// same worker thread.
TEST_F(Runner, AWaitingStepOnAWorkerEndsBeforeTheNextStepStarts)
{
    HttpTestServer server;
    FileWatchingHost watcher;
    watcher.watched = folder.filePath("slow.txt");
    TKivoAction download = step(kActionDownloadFile);
    setDirect(download, 1, server.url("/slow"));
    setDirect(download, 2, watcher.watched);
    const TItem item = buttonWith({download, message("downloaded")});
    ASSERT_TRUE(StepRunner::eventWaits(item, 12));

    StepRunner runner(project, watcher, settings);
    EventResult result;
    std::thread worker([&] { result = runner.runEvent("MainWindow", item, 12); });
    // Taken before join, because a joined std::thread no longer reports the id it ran under.
    const std::thread::id workerId = worker.get_id();
    worker.join();

    EXPECT_EQ(result.failure(), nullptr);
    // The test expects the server's /slow body, slow content, which is 12 bytes.
    EXPECT_EQ(watcher.sizeSeenByMessage, qint64(std::string("slow content").size()));
    EXPECT_EQ(watcher.calls, QStringList({"message:downloaded"}));
    ASSERT_FALSE(watcher.threads.empty());
    for (const std::thread::id id : watcher.threads)
        EXPECT_EQ(id, workerId);
}

// The /trickle download keeps the transfer open, and 300 ms later the test thread calls
// requestStop.
TEST_F(Runner, StoppingBreaksOffATransferAndTheRestOfTheEvent)
{
    HttpTestServer server;
    TKivoAction download = step(kActionDownloadFile);
    setDirect(download, 1, server.url("/trickle"));
    setDirect(download, 2, folder.filePath("never.txt"));
    const TItem item = buttonWith({download, message("after")});
    StepRunner runner(project, host, settings);
    EventResult result;
    std::thread worker([&] { result = runner.runEvent("MainWindow", item, 12); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runner.requestStop();
    worker.join();

    // The failure ends with the closing reason, no file is left behind, and the message after the
    // download never runs.
    ASSERT_NE(result.failure(), nullptr);
    EXPECT_TRUE(result.failure()->reason.endsWith("The program is closing."))
        << result.failure()->reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("never.txt")));
    EXPECT_TRUE(host.calls.isEmpty());
}

} // namespace
} // namespace kivo::enginetest
