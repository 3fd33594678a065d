// Builds programs from the runtime stub and runs them: what they show, how they end, and how
// they refuse a damaged program.

#include "builder/RunTrace.h"
#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"

#include "RuntimeTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace kivo {
namespace {

// Copies the runtime stub into a temporary folder, writes a project into each copy, and runs it
// under Qt's offscreen platform. Environment variables tell each run whether to write a JSON
// description of its window, exit once that is written, hide its message boxes, or log its steps
// to a trace file. initTestCase runs the rich fixture and an order form made here once and keeps
// their parsed dumps, which the layout and content tests only read. The other tests build their
// own programs, by the builder's command line, with damaged bytes, or at the large offset, and
// check how each ends and that it leaves nothing in its temporary folder.
const QString kStub = QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe");
// The kind has no selection to check.
constexpr int kAnySelection = -2;
// Bounds every wait for a program to finish and every polling loop on its dump or trace; the
// builder's own run gets 30 seconds instead.
constexpr int kRunTimeoutMs = 20000;

// The default parent "Panel10" is the name the dumps report as the container of items placed on
// the window itself, as placesItemsInTheirContainers expects for Item1, Early and Orphan.
TItem makeItem(int type, const QString& name, int x, int y, int width, int height,
               const QString& parent = QStringLiteral("Panel10"))
{
    TItem item = runtimetest::placedItem(type, name, x, y, width, height, parent);
    // Every item made here shares one small font size, so only the designed positions and sizes
    // decide the layout.
    item.Font.Size = 8;
    return item;
}

// A step as the Functions dialog stores it, with its values typed in; an item action names its
// target item on MainWindow.
TKivoAction makeStep(int actionId, int eventId, const QStringList& values,
                     const QString& target = {})
{
    const QString window = QStringLiteral("MainWindow");
    // Only the typed values, the event and the target go into storedStep; the caption is filled in
    // below only for item actions.
    TKivoAction step = runtimetest::storedStep(actionId, eventId, values, target, window);
    // The caption is the catalogue caption followed by "MainWindow.Greeting"-style text, which the
    // trace test reads back as "Change The Text Of The Text Label MainWindow.Greeting".
    if (!target.isEmpty())
        step.ParamsS.insert(QStringLiteral("Caption"),
                            findAction(actionId)->caption + window + QLatin1Char('.') + target);
    return step;
}

// A greeter whose launch greets the name in its text field, saves it to a file, says so on
// its label, then fails on a file that is not there; closing it says goodbye.
TProject greeterProject(const QString& savedFile, const QString& missingFile)
{
    // The launch steps run in the order pushed here; the fourth fails, so the fifth never runs,
    // and the close step runs later when the program is stopped.
    TProject project;
    project.Title = QStringLiteral("Greeter");
    // The fixture icon is what the builder embeds; runsWhatKivoBuildMade checks the same fixture
    // folder's icon arrives as one 16-pixel image.
    project.DefaultIcon = QStringLiteral(KIVO_FIXTURES_DIR "/document/icon.ico");
    // The first window is edited in place through a reference, so every change below lands in the
    // returned project.
    TWindow& window = project.ArrWindows[0];
    window.Name = QStringLiteral("MainWindow");
    TItem name = makeItem(kItemTextField, QStringLiteral("Name"), 10, 10, 120, 21);
    name.Caption = QStringLiteral("Ada");
    window.ArrItems.push_back(name);
    TItem greeting = makeItem(kItemLabel, QStringLiteral("Greeting"), 10, 40, 120, 13);
    greeting.Caption = QStringLiteral("Not yet");
    window.ArrItems.push_back(greeting);

    auto& steps = project.ProgramItem.Actions;
    // "[[MainWindow.Name]]" is filled from the text field when the step runs, so this message
    // becomes "Hello Ada" in the trace and on standard output.
    steps.push_back(makeStep(kActionDisplayMessage, kEventProgramLaunch,
                             {QStringLiteral("Hello [[MainWindow.Name]]")}));
    TKivoAction save = makeStep(kActionSaveDataToFile, kEventProgramLaunch, {savedFile});
    // Param13 holds the text the save step writes; after filling in the placeholder the file must
    // read exactly "Name: Ada".
    save.ParamsS.insert(QStringLiteral("Param13"), QStringLiteral("Name: [[MainWindow.Name]]"));
    steps.push_back(save);
    steps.push_back(makeStep(kActionLabelText, kEventProgramLaunch, {QStringLiteral("Saved")},
                             QStringLiteral("Greeting")));
    steps.push_back(makeStep(kActionDeleteFile, kEventProgramLaunch, {missingFile}));
    steps.push_back(
        makeStep(kActionDisplayMessage, kEventProgramLaunch, {QStringLiteral("not reached")}));
    // This reads the label after the launch steps changed it, which is why standard output ends
    // with "Goodbye Saved" rather than "Goodbye Not yet".
    steps.push_back(makeStep(kActionDisplayMessage, kEventProgramClose,
                             {QStringLiteral("Goodbye [[MainWindow.Greeting]]")}));
    return project;
}

// An order form with containers, masked and limited fields, a grid and an embedded picture.
TProject orderProject()
{
    TProject project;
    // Each item pushed below is checked by name in showsContentAndLimits or
    // placesItemsInTheirContainers, and the order of pushes is the item order the dump reports.
    TWindow& window = project.ArrWindows[0];
    window.Title = QStringLiteral("Order Form");
    window.X = 40;
    window.Y = 30;
    window.Width = 520;
    window.Height = 420;
    window.BGType = kBGColor;
    window.BGColor = 0x00E0FF; // red FF, green E0 (red in the low byte)
    // Border type 4 is the one appliesBorderStateAndStyle expects to give the close, minimise and
    // maximise buttons.
    window.BorderType = 4;

    auto& items = window.ArrItems;
    // Names a container that only comes later: it must still be shown, on the window.
    TItem early = makeItem(kItemButton, QStringLiteral("Early"), 420, 380, 80, 25,
                           QStringLiteral("OrderPanel"));
    early.Caption = QStringLiteral("Early");
    items.push_back(early);

    TItem panel = makeItem(kItemPanel, QStringLiteral("OrderPanel"), 10, 10, 220, 100);
    panel.Caption = QStringLiteral("Customer");
    // The panel's colour uses the same low-byte-red order as the window: $00FFEEDD gives red DD,
    // green EE, blue FF, checked as "#ddeeff".
    panel.Location = QStringLiteral("$00FFEEDD");
    // For a panel, Index comes back as its border value 2.
    panel.Index = 2;
    items.push_back(panel);
    TItem inPanel = makeItem(kItemButton, QStringLiteral("PanelButton"), 8, 8, 90, 25,
                             QStringLiteral("OrderPanel"));
    inPanel.Caption = QStringLiteral("&Look up");
    items.push_back(inPanel);

    TItem pages = makeItem(kItemPageControl, QStringLiteral("Pages"), 240, 10, 260, 150);
    // Titles alternate with the container name that items on that tab use as their parent;
    // OnSecond below names the second one.
    pages.Caption = QStringLiteral("First||||___0_0||||Second||||___0_1||||");
    // For the page control Index counts from one: 2 selects the second tab, reported as
    // currentIndex 1.
    pages.Index = 2;
    items.push_back(pages);
    TItem onSecond = makeItem(kItemTextField, QStringLiteral("OnSecond"), 10, 10, 120, 21,
                              QStringLiteral("___0_1"));
    onSecond.Caption = QStringLiteral("second tab");
    items.push_back(onSecond);

    TItem secret = makeItem(kItemTextField, QStringLiteral("Secret"), 10, 120, 121, 21);
    secret.Caption = QStringLiteral("hunter2");
    // Text type 3 is the one the dump reports as a password field, while the text itself is kept
    // as typed.
    secret.TextType = 3;
    items.push_back(secret);

    TItem count = makeItem(kItemNumberSelector, QStringLiteral("Count"), 140, 120, 80, 22);
    count.MinLimit = 1;
    count.MaxLimit = 12;
    // For a number selector Index is the value itself, 5, unlike the page control and drop-down,
    // where it is one more than the selection.
    count.Index = 5;
    items.push_back(count);

    TItem grid = makeItem(kItemDataGrid, QStringLiteral("Prices"), 10, 170, 230, 80);
    // The first row is the header row, so the grid reports 3 rows and 2 columns; the angle
    // brackets check that cell text survives the written document unchanged.
    grid.GetContentFromGrid({{QStringLiteral("Item"), QStringLiteral("Price <EUR>")},
                             {QStringLiteral("Tea"), QStringLiteral("2.50")},
                             {QStringLiteral("Cake"), QStringLiteral("3.10")}});
    items.push_back(grid);

    TItem choice = makeItem(kItemDropDown, QStringLiteral("Size"), 250, 170, 120, 21);
    choice.Caption = QStringLiteral("Small||||Medium||||Large||||");
    // Index 3 selects the third entry, "Large", reported as currentIndex 2.
    choice.Index = 3;
    items.push_back(choice);

    TItem logo = makeItem(kItemImage, QStringLiteral("Logo"), 380, 170, 120, 80);
    // This picture is embedded in the program and extracted at run time; it is the single
    // extracted file endsNormallyOnSigterm expects.
    logo.Location = QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png");
    items.push_back(logo);

    // No item has this name, so the label has to fall back to the window's own container,
    // "Panel10".
    TItem orphan = makeItem(kItemLabel, QStringLiteral("Orphan"), 10, 260, 60, 13,
                            QStringLiteral("NoSuchPanel"));
    orphan.Caption = QStringLiteral("Orphan label");
    items.push_back(orphan);

    TItem menuEntry = makeItem(kItemMenuItem, QStringLiteral("FileNew"), 0, 0, 0, 0);
    // A non-visual menu entry makes no widget, so the dump has no "FileNew" item.
    menuEntry.Visual = false;
    items.push_back(menuEntry);
    return project;
}

// The program's description of its window, with the items by name.
struct Dump
{
    // The dump's top-level object, holding window-wide values such as title, frame, flags and the
    // raw "items" array.
    QJsonObject window;
    // Keyed by item name; a repeated name keeps only the last item here, while itemOrder lists it
    // twice.
    QHash<QString, QJsonObject> items;
    // Item names in the order the dump lists them, compared whole when two runs must match.
    QStringList itemOrder;
};

Dump parseDump(const QByteArray& json)
{
    Dump dump;
    // Bytes that are not valid JSON give an empty object and so no items, which the callers'
    // non-empty checks turn into a failure.
    dump.window = QJsonDocument::fromJson(json).object();
    for (const QJsonValue& value : dump.window.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("name")).toString();
        dump.items.insert(name, item);
        dump.itemOrder.append(name);
    }
    return dump;
}

// A value that is not an array yields an empty list, and an entry that is not a string yields an
// empty string.
QStringList strings(const QJsonValue& value)
{
    QStringList result;
    for (const QJsonValue& entry : value.toArray())
        result.append(entry.toString());
    return result;
}

} // namespace

// Each private slot is one QtTest case; the _data slots feed their rows to the slot of the same
// name without the suffix.
class RuntimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsEveryKindOfTheRichProject_data();
    void showsEveryKindOfTheRichProject();
    void showsTheRichWindowAsDesigned();
    void placesItemsInTheirContainers();
    void showsContentAndLimits();
    void runsADocumentAtTheLargeOffset();
    void appliesBorderStateAndStyle_data();
    void appliesBorderStateAndStyle();
    void endsNormallyOnSigterm();
    void endsOnSigtermWhileAMessageBoxIsOpen();
    void runsWhatKivoBuildMade();
    void runsTheStepsOfABuiltProjectAndGoesOnAfterAFailure();
    void refusesADamagedProgram_data();
    void refusesADamagedProgram();

private:
    // Returns the path of a fresh copy of the stub with the project written into it, or an empty
    // path if the copy fails.
    QString makeProgram(const QString& name, TProject project);
    // Starts the program asynchronously with a controlled environment and returns the running
    // process; the caller waits, reads output and deletes it.
    QProcess* start(const QString& program, bool exitAfterDump, const QString& dumpPath,
                    const QString& tracePath = {});
    // Runs a program that writes its dump and then exits, checks that it ended cleanly, and
    // returns the parsed dump, or an empty one if no dump was written.
    Dump runAndDump(const QString& program);
    // The folder the programs use as their temporary folder; empty again after each run.
    QString programTemp() const { return m_dir.filePath(QStringLiteral("program-temp")); }
    // Files the programs left in their temporary folder, their private folder in it included.
    QString leftovers() const
    {
        // Hidden and system files count too, and subfolders are walked, so a program's private
        // folder inside the temporary folder is seen.
        QStringList files;
        QDirIterator it(programTemp(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(programTemp()).relativeFilePath(it.next()));
        // Joined with spaces so an empty result means nothing was left, and a non-empty one
        // doubles as the failure message.
        return files.join(' ');
    }

    // Holds every program, dump, trace and temporary folder of the run; all of it is removed when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    bool m_showDialogs = false; // the programs show their message boxes
    // Filled once by initTestCase and only read by the later tests.
    Dump m_rich;
    Dump m_order;
};

QString RuntimeTest::makeProgram(const QString& name, TProject project)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".exe"));
    // QFile::copy does not overwrite, so a copy left from an earlier row or run is removed first.
    QFile::remove(path);
    if (!QFile::copy(kStub, path))
        return {};
    // Writes the project document into the copied stub, which is what the program reads back when
    // it starts.
    KivoProject::writeProject(project, path);
    return path;
}

QProcess* RuntimeTest::start(const QString& program, bool exitAfterDump, const QString& dumpPath,
                             const QString& tracePath)
{
    // Parented to the test so a process never given to deleteLater is still freed with the test
    // object.
    auto* process = new QProcess(this);
    // Starts from the test's own environment; each program-specific variable is removed before it
    // is set so a value from the calling shell cannot leak into a run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the programs create windows and message boxes without any
    // display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Pointing the programs' temporary folder into the test folder is what lets leftovers() see
    // anything they fail to remove.
    environment.insert(QStringLiteral("TMPDIR"), programTemp());
    // The runtime folder is the private one initTestCase created with owner-only permissions.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    environment.remove(QStringLiteral("KIVO_RUNTIME_DUMP"));
    environment.remove(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"));
    if (!dumpPath.isEmpty())
        environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dumpPath);
    if (exitAfterDump)
        environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
    // Message boxes are hidden unless a test has set m_showDialogs just for the next start.
    if (m_showDialogs)
        environment.remove(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"));
    else
        environment.insert(QStringLiteral("KIVO_RUNTIME_NO_DIALOG"), QStringLiteral("1"));
    environment.remove(QStringLiteral("KIVO_RUNTIME_TRACE"));
    if (!tracePath.isEmpty())
        environment.insert(QStringLiteral("KIVO_RUNTIME_TRACE"), tracePath);
    // A config folder inside the test folder keeps the programs from reading or writing the user's
    // own settings.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    process->setProcessEnvironment(environment);
    process->start(program, {});
    return process;
}

Dump RuntimeTest::runAndDump(const QString& program)
{
    // The dump goes next to the program; the old one is removed first so a run that writes nothing
    // cannot pass on a stale file.
    const QString dumpPath = program + QStringLiteral(".json");
    QFile::remove(dumpPath);
    QProcess* process = start(program, true, dumpPath);
    const bool finished = process->waitForFinished(kRunTimeoutMs);
    // Standard error is read before any kill so it can serve as the failure message.
    const QByteArray errors = process->readAllStandardError();
    // A program that did not end in time is killed so it does not outlive the test.
    if (!finished)
        process->kill();
    // QVERIFY and QCOMPARE return from the function they are in, which must return void; inside
    // this lambda a failure is still recorded, but runAndDump carries on and returns whatever dump
    // exists.
    [&] {
        QVERIFY2(finished, errors.constData());
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }();
    process->deleteLater();
    QFile file(dumpPath);
    // A missing dump gives an empty Dump, which callers catch by checking for items.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseDump(file.readAll());
}

void RuntimeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo::exists(kStub), qPrintable(kStub));
    // start sends the programs' temporary and runtime folders here, so both must exist before any
    // program runs.
    QVERIFY(QDir().mkpath(programTemp()));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("xdg"))));
    // Qt refuses a runtime folder that others could read.
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("xdg")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));
    // What the reader of this test extracts stays inside the test's own folder.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("test-temp"))));
    qputenv("TMPDIR", m_dir.filePath(QStringLiteral("test-temp")).toLocal8Bit());

    TProject rich;
    // Only a fully read fixture is used; a partial read fails here instead of giving confusing
    // item checks later.
    QVERIFY(KivoProject::readProject(rich, QStringLiteral(KIVO_FIXTURES_DIR "/rich-project.kivo"))
                .complete);
    // The rich and order programs run once here; every later test reading m_rich or m_order relies
    // on these dumps.
    m_rich = runAndDump(makeProgram(QStringLiteral("rich"), rich));
    QVERIFY(!m_rich.items.isEmpty());
    m_order = runAndDump(makeProgram(QStringLiteral("order"), orderProject()));
    QVERIFY(!m_order.items.isEmpty());
    // The pictures each program extracted are gone once it has ended.
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
}

void RuntimeTest::showsEveryKindOfTheRichProject_data()
{
    // A row's empty text means the shown text must be empty, an empty entries list means entries
    // are not checked, and kAnySelection means the selection is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("currentIndex");

    const QStringList options{QStringLiteral("Option 1"), QStringLiteral("Option 2"),
                              QStringLiteral("Option 3")};
    QTest::newRow("button") << "Item1"
                            << "QPushButton"
                            << "My Button" << QStringList() << kAnySelection;
    QTest::newRow("label") << "Item3"
                           << "QLabel"
                           << "My Label" << QStringList() << kAnySelection;
    QTest::newRow("radio group, second option") << "Item4"
                                                << "QGroupBox"
                                                << "Select One" << options << 1;
    QTest::newRow("drop down, first entry") << "Item7"
                                            << "QComboBox"
                                            << "" << options << 0;
    QTest::newRow("page control") << "Item8"
                                  << "QTabWidget"
                                  << ""
                                  << QStringList{QStringLiteral("Tab1"), QStringLiteral("Tab2"),
                                                 QStringLiteral("Tab3")}
                                  << 0;
    QTest::newRow("button on a tab") << "Item9"
                                     << "QPushButton"
                                     << "On tab two" << QStringList() << kAnySelection;
    // A current index of -1 here means the list has no current row.
    QTest::newRow("check list") << "Item10"
                                << "QListWidget"
                                << ""
                                << QStringList{QStringLiteral("Idea 1"), QStringLiteral("Idea 2"),
                                               QStringLiteral("Idea 3")}
                                << -1;
    QTest::newRow("password field") << "Item11"
                                    << "QLineEdit"
                                    << "My Text" << QStringList() << kAnySelection;
    QTest::newRow("text list") << "Item14"
                               << "QListWidget"
                               << ""
                               << QStringList{QStringLiteral("Text Line 1"),
                                              QStringLiteral("Text Line 2"),
                                              QStringLiteral("Text Line 3")}
                               << -1;
    QTest::newRow("panel") << "Item20"
                           << "kivo::ItemPanel"
                           << "Panel" << QStringList() << kAnySelection;
    QTest::newRow("group box") << "Item26"
                               << "kivo::ItemGroupBox"
                               << "Group Box" << QStringList() << kAnySelection;
    QTest::newRow("image") << "Item2"
                           << "kivo::ItemPicture"
                           << "" << QStringList() << kAnySelection;
    QTest::newRow("text box") << "Item6"
                              << "QPlainTextEdit"
                              << "Line one\nLine two" << QStringList() << kAnySelection;
    QTest::newRow("check box") << "Item5"
                               << "QCheckBox"
                               << "Check Box" << QStringList() << kAnySelection;
    // The dump gives the number as the field shows it.
    QTest::newRow("number selector") << "Item12"
                                     << "kivo::ItemNumberField"
                                     << "7" << QStringList() << kAnySelection;
    QTest::newRow("calendar") << "Item13"
                              << "QCalendarWidget"
                              << "" << QStringList() << kAnySelection;
    QTest::newRow("web browser") << "Item15"
                                 << "kivo::ItemPlaceholder"
                                 << "" << QStringList() << kAnySelection;
    QTest::newRow("media player") << "Item16"
                                  << "kivo::ItemMediaPlayer"
                                  << "song.mp3" << QStringList() << kAnySelection;
    QTest::newRow("flash player, movie not carried")
        << "Item17"
        << "kivo::ItemPlaceholder"
        << "missing.swf" << QStringList() << kAnySelection;
    QTest::newRow("image button") << "Item18"
                                  << "kivo::ItemImageButton"
                                  << "" << QStringList() << kAnySelection;
    QTest::newRow("track bar") << "Item19"
                               << "kivo::ItemTrackBar"
                               << "" << QStringList() << kAnySelection;
    QTest::newRow("data grid") << "Item22"
                               << "QTableWidget"
                               << "" << QStringList() << kAnySelection;
    QTest::newRow("date selector") << "Item23"
                                   << "QDateEdit"
                                   << "" << QStringList() << kAnySelection;
    QTest::newRow("db grid") << "Item24"
                             << "kivo::ItemDbGrid"
                             << "" << QStringList() << kAnySelection;
    QTest::newRow("db navigator") << "Item25"
                                  << "kivo::ItemNavigator"
                                  << "" << QStringList() << kAnySelection;
}

void RuntimeTest::showsEveryKindOfTheRichProject()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(int, currentIndex);

    QVERIFY2(m_rich.items.contains(name), qPrintable(name));
    const QJsonObject item = m_rich.items.value(name);
    QCOMPARE(item.value(QStringLiteral("class")).toString(), className);
    // Paths the program extracted to begin with its temporary folder.
    const QString shownText = item.value(QStringLiteral("text")).toString();
    // A suffix match accepts both plain captions and extracted paths, for example a path ending in
    // "song.mp3".
    if (text.isEmpty())
        QVERIFY2(shownText.isEmpty(), qPrintable(shownText));
    else
        QVERIFY2(shownText.endsWith(text), qPrintable(shownText));
    if (!entries.isEmpty())
        QCOMPARE(strings(item.value(QStringLiteral("entries"))), entries);
    if (currentIndex != kAnySelection)
        QCOMPARE(item.value(QStringLiteral("currentIndex")).toInt(), currentIndex);
}

void RuntimeTest::showsTheRichWindowAsDesigned()
{
    const QJsonObject& window = m_rich.window;
    QCOMPARE(window.value(QStringLiteral("title")).toString(), QStringLiteral("Untitled"));
    const QJsonObject frame = window.value(QStringLiteral("frame")).toObject();
    QCOMPARE(frame.value(QStringLiteral("x")).toInt(), 150);
    QCOMPARE(frame.value(QStringLiteral("y")).toInt(), 300);
    // The designed size is the outer size, frame included; the window's menu bar comes on top
    // of it, as the designer shows it, so that no item is pushed off the bottom.
    QCOMPARE(frame.value(QStringLiteral("width")).toInt(), 463);
    // What the frame has above 240 pixels is taken as the menu bar, whose height varies with the
    // platform style, so any height from 15 to 40 is accepted.
    const int menuBar = frame.value(QStringLiteral("height")).toInt() - 240;
    QVERIFY2(menuBar >= 15 && menuBar <= 40, qPrintable(QString::number(menuBar)));
    QCOMPARE(window.value(QStringLiteral("background"))[QStringLiteral("picture")].toBool(), true);
    QCOMPARE(strings(window.value(QStringLiteral("menu"))),
             (QStringList{QStringLiteral("&File"), QStringLiteral("Help")}));

    // Main menu and tray menu entries are no widgets; every other item is one, in item order.
    QCOMPARE(m_rich.itemOrder.size(), 26);
    QVERIFY(!m_rich.items.contains(QStringLiteral("NewEntry")));
    QVERIFY(!m_rich.items.contains(QStringLiteral("TrayOpen")));
    QCOMPARE(m_rich.itemOrder.first(), QStringLiteral("Item1"));
    QCOMPARE(m_rich.itemOrder.last(), QStringLiteral("Item26"));

    // Selections, states and values the rich project sets.
    QCOMPARE(m_rich.items[QStringLiteral("Item5")][QStringLiteral("checked")].toBool(), true);
    const QJsonArray checked =
        m_rich.items[QStringLiteral("Item10")][QStringLiteral("checked")].toArray();
    // One flag per list entry: only the second idea is checked.
    QCOMPARE(checked, (QJsonArray{false, true, false}));
    QCOMPARE(m_rich.items[QStringLiteral("Item11")][QStringLiteral("password")].toBool(), true);
    QCOMPARE(m_rich.items[QStringLiteral("Item12")][QStringLiteral("value")].toInt(), 7);
    QCOMPARE(m_rich.items[QStringLiteral("Item13")][QStringLiteral("date")].toString(),
             QStringLiteral("2011-01-11"));
    QCOMPARE(m_rich.items[QStringLiteral("Item19")][QStringLiteral("value")].toInt(), 20);
    QCOMPARE(
        m_rich.items[QStringLiteral("Item22")][QStringLiteral("cells")].toArray().first(),
        (QJsonArray{QStringLiteral("Name"), QStringLiteral("Price <EUR>"), QStringLiteral("Qty")}));
    QCOMPARE(strings(m_rich.items[QStringLiteral("Item24")][QStringLiteral("headers")]),
             (QStringList{QStringLiteral("Name"), QStringLiteral("Age")}));
    // Embedded pictures came along; the fixture's missing movie leaves a plain placeholder.
    QCOMPARE(m_rich.items[QStringLiteral("Item2")][QStringLiteral("picture")].toBool(), true);
    QCOMPARE(m_rich.items[QStringLiteral("Item18")][QStringLiteral("picture")].toBool(), true);
    // The fixture's button font: Tahoma 10 points, bold and underlined.
    const QJsonObject font =
        m_rich.items[QStringLiteral("Item1")][QStringLiteral("font")].toObject();
    QCOMPARE(font.value(QStringLiteral("pixelSize")).toInt(), 13);
    QCOMPARE(font.value(QStringLiteral("bold")).toBool(), true);
    QCOMPARE(font.value(QStringLiteral("underline")).toBool(), true);
    QCOMPARE(font.value(QStringLiteral("italic")).toBool(), false);
    // The top-aligned panel spans the window's inside at the top.
    const QJsonObject panel =
        m_rich.items[QStringLiteral("Item20")][QStringLiteral("geometry")].toObject();
    // The inside of the window is reported as its surface; a top-aligned panel must start at its
    // top edge and be exactly as wide.
    const QJsonObject surface = window.value(QStringLiteral("surface")).toObject();
    QCOMPARE(panel.value(QStringLiteral("y")).toInt(), 0);
    QCOMPARE(panel.value(QStringLiteral("width")).toInt(),
             surface.value(QStringLiteral("width")).toInt());
}

void RuntimeTest::placesItemsInTheirContainers()
{
    // An unknown item gives an empty object and so an empty container name, which fails the
    // comparison instead of crashing.
    auto containerOf = [](const Dump& dump, const char* name) {
        return dump.items.value(QString::fromLatin1(name))
            .value(QStringLiteral("container"))
            .toString();
    };
    QCOMPARE(containerOf(m_rich, "Item9"), QStringLiteral("___0_1"));
    QCOMPARE(containerOf(m_rich, "Item21"), QStringLiteral("Item20"));
    QCOMPARE(containerOf(m_rich, "Item1"), QStringLiteral("Panel10"));

    QCOMPARE(containerOf(m_order, "PanelButton"), QStringLiteral("OrderPanel"));
    QCOMPARE(containerOf(m_order, "OnSecond"), QStringLiteral("___0_1"));
    // Both an item naming a container that only comes later and one naming no existing container
    // end up on the window's own container.
    QCOMPARE(containerOf(m_order, "Early"), QStringLiteral("Panel10"));
    QCOMPARE(containerOf(m_order, "Orphan"), QStringLiteral("Panel10"));
    // Positions are relative to the container.
    const QJsonObject inPanel =
        m_order.items[QStringLiteral("PanelButton")][QStringLiteral("geometry")].toObject();
    // The designed 8 by 8 offset is kept unchanged inside the panel rather than being taken from
    // the window.
    QCOMPARE(inPanel.value(QStringLiteral("x")).toInt(), 8);
    QCOMPARE(inPanel.value(QStringLiteral("y")).toInt(), 8);
    // The default page is the second one, so the item on it is on screen.
    QCOMPARE(m_order.items[QStringLiteral("Pages")][QStringLiteral("currentIndex")].toInt(), 1);
    QCOMPARE(m_order.items[QStringLiteral("OnSecond")][QStringLiteral("shown")].toBool(), true);
    QCOMPARE(m_order.items[QStringLiteral("PanelButton")][QStringLiteral("text")].toString(),
             QStringLiteral("&Look up"));
}

void RuntimeTest::showsContentAndLimits()
{
    const QJsonObject& window = m_order.window;
    QCOMPARE(window.value(QStringLiteral("title")).toString(), QStringLiteral("Order Form"));
    QCOMPARE(window.value(QStringLiteral("frame"))[QStringLiteral("width")].toInt(), 520);
    QCOMPARE(window.value(QStringLiteral("frame"))[QStringLiteral("height")].toInt(), 420);
    // 0x00E0FF read red-first from the low byte is red FF, green E0, blue 00, that is "#ffe000".
    QCOMPARE(window.value(QStringLiteral("background"))[QStringLiteral("color")].toString(),
             QStringLiteral("#ffe000"));
    // The order form's only menu entry is non-visual and gives no menu bar entries.
    QCOMPARE(window.value(QStringLiteral("menu")).toArray().size(), 0);

    const QJsonObject secret = m_order.items[QStringLiteral("Secret")];
    QCOMPARE(secret.value(QStringLiteral("password")).toBool(), true);
    QCOMPARE(secret.value(QStringLiteral("text")).toString(), QStringLiteral("hunter2"));

    const QJsonObject count = m_order.items[QStringLiteral("Count")];
    QCOMPARE(count.value(QStringLiteral("minimum")).toInt(), 1);
    QCOMPARE(count.value(QStringLiteral("maximum")).toInt(), 12);
    QCOMPARE(count.value(QStringLiteral("value")).toInt(), 5);

    const QJsonObject grid = m_order.items[QStringLiteral("Prices")];
    QCOMPARE(grid.value(QStringLiteral("rows")).toInt(), 3);
    QCOMPARE(grid.value(QStringLiteral("columns")).toInt(), 2);
    QCOMPARE(grid.value(QStringLiteral("cells")).toArray().at(2),
             (QJsonArray{QStringLiteral("Cake"), QStringLiteral("3.10")}));

    QCOMPARE(m_order.items[QStringLiteral("Size")][QStringLiteral("currentIndex")].toInt(), 2);
    const QJsonObject panel = m_order.items[QStringLiteral("OrderPanel")];
    QCOMPARE(panel.value(QStringLiteral("border")).toInt(), 2);
    QCOMPARE(panel.value(QStringLiteral("background")).toString(), QStringLiteral("#ddeeff"));
    QCOMPARE(m_order.items[QStringLiteral("Logo")][QStringLiteral("picture")].toBool(), true);
    QVERIFY(!m_order.items.contains(QStringLiteral("FileNew")));
}

void RuntimeTest::runsADocumentAtTheLargeOffset()
{
    TProject project = orderProject();
    // Item 1 is the order panel; giving it a package name is what moves the document to the large
    // payload offset.
    project.ArrWindows[0].ArrItems[1].PackageName = QStringLiteral("dclextra.bpl");
    QCOMPARE(KivoProject::payloadOffset(project), kLargePayloadOffset);
    const Dump dump = runAndDump(makeProgram(QStringLiteral("large"), project));
    QCOMPARE(dump.window.value(QStringLiteral("title")).toString(), QStringLiteral("Order Form"));
    // The same project at the other offset must give the same items in the same order.
    QCOMPARE(dump.itemOrder, m_order.itemOrder);
}

void RuntimeTest::appliesBorderStateAndStyle_data()
{
    // Each row sets the border type, window state and window style of an otherwise default project
    // and names the flag letters and state the dump must report.
    QTest::addColumn<int>("borderType");
    QTest::addColumn<int>("windowState");
    QTest::addColumn<int>("windowStyle");
    QTest::addColumn<QString>("expectedFlags");
    QTest::addColumn<QString>("expectedState");

    // Flags: f frameless, t tool window, o stays on top, c close, n minimise, x maximise,
    // s fixed size.
    QTest::newRow("no border") << 0 << 0 << 0 << "fs"
                               << "normal";
    QTest::newRow("tool window") << 1 << 0 << 0 << "tcs"
                                 << "normal";
    QTest::newRow("sizeable tool window") << 2 << 0 << 0 << "tc"
                                          << "normal";
    QTest::newRow("close button only, on top") << 3 << 0 << 1 << "ocs"
                                               << "normal";
    QTest::newRow("all buttons, maximised") << 4 << 1 << 0 << "cnx"
                                            << "maximized";
    QTest::newRow("all buttons, minimised") << 4 << 2 << 0 << "cnx"
                                            << "minimized";
}

void RuntimeTest::appliesBorderStateAndStyle()
{
    QFETCH(int, borderType);
    QFETCH(int, windowState);
    QFETCH(int, windowStyle);
    QFETCH(QString, expectedFlags);
    QFETCH(QString, expectedState);

    TProject project;
    project.ArrWindows[0].BorderType = borderType;
    project.ArrWindows[0].WindowState = windowState;
    project.ArrWindows[0].WindowStyle = windowStyle;
    const Dump dump = runAndDump(makeProgram(QStringLiteral("border"), project));
    const QJsonObject flags = dump.window.value(QStringLiteral("flags")).toObject();
    // The letters are appended in the fixed order f, t, o, c, n, x, s, so the expected strings in
    // the data rows follow that order too, for example "tcs" for a tool window.
    QString shown;
    for (const auto& [letter, key] : {std::pair{'f', "frameless"},
                                      {'t', "tool"},
                                      {'o', "staysOnTop"},
                                      {'c', "closeButton"},
                                      {'n', "minimizeButton"},
                                      {'x', "maximizeButton"},
                                      {'s', "fixedSize"}}) {
        if (flags.value(QString::fromLatin1(key)).toBool())
            shown += QLatin1Char(letter);
    }
    QCOMPARE(shown, expectedFlags);
    QCOMPARE(dump.window.value(QStringLiteral("state")).toString(), expectedState);
}

void RuntimeTest::endsNormallyOnSigterm()
{
    const QString program = makeProgram(QStringLiteral("terminate"), orderProject());
    const QString dumpPath = m_dir.filePath(QStringLiteral("terminate.json"));
    // Without exit-after-dump the program writes its dump and then keeps running until it is
    // stopped.
    QProcess* process = start(program, false, dumpPath);
    // The dump appearing is the sign that the window is up and its pictures have been extracted.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dumpPath), kRunTimeoutMs);
    QFile dumpFile(dumpPath);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const Dump dump = parseDump(dumpFile.readAll());
    const QStringList extracted = strings(dump.window.value(QStringLiteral("extractedFiles")));
    QCOMPARE(extracted.size(), 1); // the logo
    // The logo must be on disk while the program runs, so its later absence shows that stopping
    // removes it.
    QVERIFY(QFileInfo::exists(extracted.first()));
    // Still running: it only ends when asked to.
    QVERIFY(!process->waitForFinished(300));

    QElapsedTimer timer;
    timer.start();
    // terminate asks the program to end, on Unix by SIGTERM; it must end normally with exit code 0
    // and well under five seconds.
    process->terminate();
    QVERIFY(process->waitForFinished(5000));
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // Ending on the signal must still remove what the program extracted, both the logo and
    // anything else in its temporary folder.
    QVERIFY(!QFileInfo::exists(extracted.first()));
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
}

void RuntimeTest::endsOnSigtermWhileAMessageBoxIsOpen()
{
    // The program greets its user with a box at start and says goodbye with another when it
    // closes: neither may keep the builder's stop waiting for an answer.
    TProject project;
    project.ArrWindows[0].Title = QStringLiteral("Greeter");
    project.ProgramItem.Actions.push_back(
        makeStep(kActionDisplayMessage, kEventProgramLaunch, {QStringLiteral("Hello")}));
    project.ProgramItem.Actions.push_back(
        makeStep(kActionDisplayMessage, kEventProgramClose, {QStringLiteral("Goodbye")}));
    const QString program = makeProgram(QStringLiteral("boxes"), project);
    // No dump: a program that writes one shows no boxes.
    m_showDialogs = true;
    QProcess* process = start(program, false, {});
    // start reads the flag only when called, so it is cleared at once and later runs hide their
    // boxes again.
    m_showDialogs = false;
    QVERIFY(process->waitForStarted(kRunTimeoutMs));
    // The greeting's box opens and waits for its user.
    QVERIFY(!process->waitForFinished(1500));

    process->terminate();
    // A program still running after five seconds is killed before the check, so a failure does not
    // leave it behind.
    const bool ended = process->waitForFinished(5000);
    if (!ended)
        process->kill();
    QVERIFY(ended);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
}

void RuntimeTest::runsWhatKivoBuildMade()
{
    // The whole road: the builder's command line turns a project file into a program, which
    // then shows the designed window with the project's icon.
    QProcess build;
    const QString target = m_dir.filePath(QStringLiteral("Built"));
    // The builder is given the fixture project and a target path without extension; the program it
    // makes is the target plus ".exe".
    build.start(QStringLiteral(KIVO_OUT_DIR "/kivo"),
                {QStringLiteral("build"), QStringLiteral(KIVO_FIXTURES_DIR "/rich-project.kivo"),
                 QStringLiteral("-o"), target});
    // Building gets its own longer limit of 30 seconds; a non-zero exit shows the builder's error
    // output.
    QVERIFY(build.waitForFinished(30000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());

    const Dump dump = runAndDump(target + QStringLiteral(".exe"));
    QCOMPARE(dump.window.value(QStringLiteral("title")).toString(), QStringLiteral("Untitled"));
    // A program made by the builder must match the one made directly from the stub, item for item.
    QCOMPARE(dump.itemOrder, m_rich.itemOrder);
    QCOMPARE(dump.items[QStringLiteral("Item1")][QStringLiteral("text")].toString(),
             QStringLiteral("My Button"));
    // The fixture's icon holds one 16-pixel image.
    QCOMPARE(dump.window.value(QStringLiteral("iconSizes")).toArray(), (QJsonArray{16}));
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
}

void RuntimeTest::runsTheStepsOfABuiltProjectAndGoesOnAfterAFailure()
{
    const QString saved = m_dir.filePath(QStringLiteral("saved.txt"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
    const QString projectFile = m_dir.filePath(QStringLiteral("greeter.kivo"));
    TProject project = greeterProject(saved, missing);
    // The builder reads projects from files, so the greeter is written out first.
    KivoProject::writeProject(project, projectFile);

    QProcess build;
    const QString target = m_dir.filePath(QStringLiteral("Greeter"));
    build.start(QStringLiteral(KIVO_OUT_DIR "/kivo"),
                {QStringLiteral("build"), projectFile, QStringLiteral("-o"), target});
    QVERIFY(build.waitForFinished(30000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());

    const QString tracePath = m_dir.filePath(QStringLiteral("greeter.trace"));
    // No dump is requested; the program reports each step through the trace file and keeps
    // running.
    QProcess* process = start(target + QStringLiteral(".exe"), false, {}, tracePath);
    RunTraceReader reader(tracePath);
    std::vector<RunTraceEntry> steps;
    // The trace is read in pieces while the program runs; polling stops once the four launch steps
    // that can run have been seen.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (RunTraceEntry& entry : reader.readNew())
                steps.push_back(std::move(entry));
            return steps.size() >= 4;
        }(),
        kRunTimeoutMs);
    // The failed step ended its event: the message after it never came.
    QTest::qWait(200);
    // Whatever arrived during the pause is collected so a fifth step, if one ran, would be
    // counted.
    for (RunTraceEntry& entry : reader.readNew())
        steps.push_back(std::move(entry));
    QCOMPARE(steps.size(), size_t(4));
    for (const RunTraceEntry& step : steps)
        QCOMPARE(step.eventId, int(kEventProgramLaunch));
    // The placeholder was filled before the step ran, so the trace records the filled value.
    QCOMPARE(steps[0].values, QStringList{QStringLiteral("Hello Ada")});
    QCOMPARE(steps[1].result, RunTraceEntry::Result::Done);
    QCOMPARE(steps[2].caption,
             QStringLiteral("Change The Text Of The Text Label MainWindow.Greeting"));
    // The failed delete must name the missing file in its reason.
    QCOMPARE(steps[3].result, RunTraceEntry::Result::Failed);
    QVERIFY2(steps[3].reason.contains(QStringLiteral("missing.txt")), qPrintable(steps[3].reason));

    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The save step wrote the filled text exactly, with no line ending added.
    QCOMPARE(file.readAll(), QByteArray("Name: Ada"));

    // Still running after the failure; the builder's stop ends it through its "closes" event.
    QVERIFY(!process->waitForFinished(300));
    process->terminate();
    QVERIFY(process->waitForFinished(kRunTimeoutMs));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    // Each shown message goes to standard output as a "message:" line, including the goodbye from
    // the close event that stopping the program set off.
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("message: Hello Ada"),
                          QStringLiteral("message: Goodbye Saved")}));
    // The failed step is reported on standard error with its catalogue caption.
    QVERIFY2(errors.contains(QStringLiteral("failed: Delete a File: ")), qPrintable(errors));
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
    process->deleteLater();
}

void RuntimeTest::refusesADamagedProgram_data()
{
    QTest::addColumn<QString>("damage");
    // Each row damages a fresh copy of the stub in one way; "none" leaves the plain stub with no
    // document at all.
    QTest::newRow("no document") << "none";
    QTest::newRow("random bytes at the offset") << "random";
    QTest::newRow("document cut short") << "truncated";
    QTest::newRow("malformed elements inside") << "malformed";
    QTest::newRow("stub shorter than the offset") << "short";
}

void RuntimeTest::refusesADamagedProgram()
{
    QFETCH(QString, damage);
    const QString path = m_dir.filePath(QStringLiteral("damaged.exe"));
    QFile::remove(path);
    // A fresh stub copy for every row, so each damage starts from the same bytes.
    QVERIFY(QFile::copy(kStub, path));
    {
        QFile image(path);
        QVERIFY(image.open(QIODevice::ReadWrite));
        // Cuts or extends the copy to exactly the payload offset and positions writing there; a
        // failed check here only leaves the lambda, not the test.
        auto padToOffset = [&image] {
            QVERIFY(image.resize(kPayloadOffset));
            QVERIFY(image.seek(kPayloadOffset));
        };
        if (damage == QLatin1String("random")) {
            padToOffset();
            QByteArray bytes(4096, Qt::Uninitialized);
            // A fixed seed gives the same random bytes on every run, so a failure can be repeated.
            QRandomGenerator generator(7);
            for (char& byte : bytes)
                byte = static_cast<char>(generator.bounded(256));
            image.write(bytes);
        } else if (damage == QLatin1String("truncated")) {
            // The file is closed while writeProject writes a complete document into it, then
            // reopened to cut it.
            image.close();
            TProject project = orderProject();
            KivoProject::writeProject(project, path);
            QVERIFY(image.open(QIODevice::ReadWrite));
            // Keeps the offset plus half of what follows it, for example an offset plus 1000 bytes
            // of document becomes the offset plus 500.
            QVERIFY(image.resize(kPayloadOffset + (image.size() - kPayloadOffset) / 2));
        } else if (damage == QLatin1String("malformed")) {
            padToOffset();
            // The X element is never closed, so the document is not well formed.
            image.write("<KivoProject><Properties><Type>1</Type><AllWindows><Window><X>1</Window>"
                        "</KivoProject>");
        } else if (damage == QLatin1String("short")) {
            // A document right after the stub, where no builder puts it.
            QVERIFY(image.seek(image.size()));
            image.write("<KivoProject></KivoProject>");
        }
    }

    QElapsedTimer timer;
    timer.start();
    QProcess* process = start(path, false, {});
    // Every damage must end the program on its own, without a signal.
    QVERIFY(process->waitForFinished(kRunTimeoutMs));
    QVERIFY2(timer.elapsed() < 10000, "a damaged program must be refused at once");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    // The refusal is a normal exit with code 1 and a fixed message on standard error.
    QCOMPARE(process->exitCode(), 1);
    QVERIFY(process->readAllStandardError().contains(
        "This program cannot start: its program data is missing or damaged."));
    // A refused program must not leave anything in its temporary folder either.
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers()));
    process->deleteLater();
}

} // namespace kivo

// The test process needs no GUI of its own; every window is made by the programs it starts.
QTEST_GUILESS_MAIN(kivo::RuntimeTest)
#include "RuntimeTest.moc"
