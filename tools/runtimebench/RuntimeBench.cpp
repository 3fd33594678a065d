// How fast built programs are for their users: the time from starting a program until its
// window is shown, a click that runs 10,000 quick steps, a 10 ms timer left running, and 10 MB
// of text put into a label and a list (until the window is painted again).
// Run with QT_QPA_PLATFORM=offscreen (`make bench` does).

#include "functions/ActionCatalogue.h"
#include "functions/EventCatalogue.h"
#include "model/KivoProjectU.h"
#include "runtime/RuntimeProgram.h"
#include "runtime/RuntimeWindow.h"
#include "runtime/web/WebModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kivo;

namespace {

// Starts per kind of program, steps run by one click, and seconds the timer is left running.
constexpr int kStartRuns = 15;
constexpr int kQuickSteps = 10000;
constexpr int kTimerSeconds = 3;

// Every item is visual, in the standard package, under parent "Panel10", with its name as its
// caption.
TItem makeItem(int type, const QString& name, int x, int y, int width, int height)
{
    TItem item;
    item.ItemType = type;
    item.Name = name;
    item.X = x;
    item.Y = y;
    item.Width = width;
    item.Height = height;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QStringLiteral("Panel10");
    item.Caption = name;
    return item;
}

// A form of every kind that needs no web engine or player, four times over.
TProject formProject()
{
    TProject project;
    project.Title = QStringLiteral("Start bench");
    TWindow& window = project.ArrWindows[0];
    window.Width = 900;
    window.Height = 700;
    // 19 kinds, placed four times over, give 76 items.
    const int kinds[] = {kItemButton,      kItemLabel,          kItemTextField, kItemTextBox,
                         kItemCheckBox,    kItemRadioGroup,     kItemDropDown,  kItemCheckList,
                         kItemTextList,    kItemNumberSelector, kItemCalendar,  kItemDateSelector,
                         kItemPageControl, kItemPanel,          kItemGroupBox,  kItemImage,
                         kItemTrackBar,    kItemImageButton,    kItemDataGrid};
    int n = 0;
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind : kinds) {
            ++n;
            // n starts at 1. Columns are n % 6 at 145 px and rows n / 6 at 48 px, so n = 7 is at
            // (145, 48).
            TItem item = makeItem(kind, QStringLiteral("Item%1").arg(n), (n % 6) * 145,
                                  (n / 6) * 48, 140, 44);
            // Radio groups take their entries in Location, drop-downs and text lists in Caption,
            // separated by "||||".
            if (kind == kItemRadioGroup || kind == kItemDropDown || kind == kItemTextList)
                (kind == kItemRadioGroup ? item.Location : item.Caption) =
                    QStringLiteral("One||||Two||||Three||||");
            if (kind == kItemCheckList)
                item.Caption = QStringLiteral("tOne||||fTwo||||");
            if (kind == kItemPageControl)
                item.Caption = QStringLiteral("A||||___%1_0||||B||||___%1_1||||").arg(copy);
            if (kind == kItemImage)
                item.Location = QStringLiteral(KIVO_FIXTURES_DIR "/document/logo.png");
            window.ArrItems.push_back(item);
        }
    }
    return project;
}

// 15 start runs give index 7, the exact middle.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same form with a Web Browser and a Flash Player (neither with content): such a program
// loads the web module and starts the web engine before its window shows.
TProject webProject()
{
    TProject project = formProject();
    TWindow& window = project.ArrWindows[0];
    TItem browser = makeItem(kItemWebBrowser, QStringLiteral("Browser"), 10, 500, 258, 105);
    TItem movie = makeItem(kItemFlashPlayer, QStringLiteral("Movie"), 300, 500, 354, 170);
    // Captions are cleared so neither web item has content.
    browser.Caption.clear();
    movie.Caption.clear();
    window.ArrItems.push_back(browser);
    window.ArrItems.push_back(movie);
    return project;
}

// Copies what a program with web items finds beside it, as deploy does.
void addWebModuleBeside(const QString& folder)
{
    const QString module = QString::fromLatin1(kWebModuleFile);
    // Taken from the build's output folder: the module file and every file of the ruffle folder.
    QFile::copy(QStringLiteral(KIVO_OUT_DIR "/exe/") + module, QDir(folder).filePath(module));
    const QDir player(QStringLiteral(KIVO_OUT_DIR "/data/ruffle"));
    QDir(folder).mkpath(QStringLiteral("ruffle"));
    for (const QString& file : player.entryList(QDir::Files))
        QFile::copy(player.filePath(file), QDir(folder).filePath(QStringLiteral("ruffle/") + file));
}

// Whether the process has started the web engine's helper process (its name is cut to the
// 15 characters the kernel keeps).
bool hasWebEngineHelper(qint64 pid)
{
    // Scans every /proc entry for a process whose command is QtWebEngineProc and whose parent is
    // pid.
    const QStringList processes =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& child : processes) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (!child.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command sits in parentheses, so the last ')' is used. After ") " the fields are
        // state and then parent pid, so fields[1] is the parent.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || !line.contains("(QtWebEngineProc"))
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            return true;
    }
    return false;
}

void benchStart(const QTemporaryDir& dir, const char* kind, TProject project, bool web)
{
    const QString folder = dir.filePath(QLatin1String(kind));
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("program.exe"));
    // Each kind gets its own folder with a copy of the plain program, into which the project is
    // written.
    QFile::copy(QStringLiteral(KIVO_OUT_DIR "/exe/PlainProgram.exe"), program);
    KivoProject::writeProject(project, program);
    if (web)
        addWebModuleBeside(folder);

    std::vector<double> times;
    std::vector<double> engineTimes;
    for (int run = 0; run < kStartRuns; ++run) {
        // A new dump name per run, so the previous run's file does not end the wait.
        const QString dump = QDir(folder).filePath(QStringLiteral("dump%1.json").arg(run));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dump);
        // A program with web items ends once its engine runs, the others right after the dump.
        if (!web)
            environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
        // The program's temporary files go into the bench's temporary folder, which is removed
        // when main ends.
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        // The dump is written right after the window was shown.
        while (!QFileInfo::exists(dump) && timer.elapsed() < 20000)
            QThread::usleep(200);
        times.push_back(timer.nsecsElapsed() / 1e6);
        // The web items' views come right after the window: until the engine runs.
        while (web && !hasWebEngineHelper(process.processId()) && timer.elapsed() < 20000)
            QThread::usleep(500);
        engineTimes.push_back(timer.nsecsElapsed() / 1e6);
        if (web)
            process.terminate();
        process.waitForFinished(20000);
    }
    std::printf("program start, %s, %zu items, until the window is shown: median %.1f ms "
                "(min %.1f, max %.1f, %d runs)\n",
                kind, project.ArrWindows[0].ArrItems.size(), median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), kStartRuns);
    if (web)
        std::printf("    until its web engine runs: median %.1f ms (min %.1f, max %.1f)\n",
                    median(engineTimes), *std::min_element(engineTimes.begin(), engineTimes.end()),
                    *std::max_element(engineTimes.begin(), engineTimes.end()));
}

TKivoAction labelStep(int eventId, const QString& text)
{
    // The same step itemStep makes for kActionLabelText, with the item fixed to "Out".
    TKivoAction step(findAction(kActionLabelText)->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), kActionLabelText);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    step.ParamsS.insert(QStringLiteral("Param1"), text);
    step.ParamsS.insert(QStringLiteral("Param5"), QStringLiteral("Out"));
    step.ParamsS.insert(QStringLiteral("Param9"), QStringLiteral("MainWindow"));
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
    return step;
}

TKivoAction itemStep(int actionId, int eventId, const QString& item, const QString& text)
{
    TKivoAction step(findAction(actionId)->caption);
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), eventId);
    step.ParamsS.insert(QStringLiteral("Param1"), text);
    step.ParamsS.insert(QStringLiteral("Param5"), item);
    step.ParamsS.insert(QStringLiteral("Param9"), QStringLiteral("MainWindow"));
    step.ParamsI.insert(QStringLiteral("Param10"), 0);
    return step;
}

// 10 MB of text in lines of a file, and the same as one line.
QString tenMegabytes(bool lines)
{
    QString text;
    // 10 << 20 is 10,485,760 UTF-16 characters. The reserve avoids regrowing, and each line starts
    // with its number padded to 8 places.
    text.reserve(10 << 20);
    for (int i = 0; text.size() < (10 << 20); ++i)
        text += QStringLiteral("%1 a line of a long text file that a program shows%2")
                    .arg(i, 8)
                    .arg(lines ? QStringLiteral("\n") : QStringLiteral(" "));
    // The last line is cut so the text is exactly that length.
    text.truncate(10 << 20);
    return text;
}

// Declared here because benchBigText uses it before its definition.
long residentKilobytes();

// The time from the click until the text is in the item and the window has been painted with
// it, and the memory the program holds afterwards.
void benchBigText(const char* what, int kind, int actionId, const QString& text)
{
    TProject project;
    TWindow& window = project.ArrWindows[0];
    window.Name = QStringLiteral("MainWindow");
    window.Width = 640;
    window.Height = 480;
    window.ArrItems.push_back(makeItem(kind, QStringLiteral("Target"), 10, 50, 600, 400));
    if (kind == kItemTextList)
        window.ArrItems.back().Caption.clear();
    TItem button = makeItem(kItemButton, QStringLiteral("Go"), 10, 10, 80, 25);
    button.Actions.push_back(itemStep(actionId, kEventButtonClick, QStringLiteral("Target"), text));
    window.ArrItems.push_back(button);

    RuntimeProgram program(project);
    program.start();
    QCoreApplication::processEvents();
    QWidget* target = program.mainWindow()->items().widget(QStringLiteral("Target"));
    auto* go =
        qobject_cast<QAbstractButton*>(program.mainWindow()->items().widget(QStringLiteral("Go")));
    const long before = residentKilobytes();
    QElapsedTimer timer;
    timer.start();
    go->click();
    const auto arrived = [&] {
        if (auto* label = qobject_cast<QLabel*>(target))
            return label->text() != QLatin1String("Target");
        if (auto* list = qobject_cast<QListWidget*>(target))
            return list->count() > 0;
        // Any other widget type counts as arrived at once.
        return true;
    };
    while (!arrived() && timer.elapsed() < 120000)
        QCoreApplication::processEvents();
    // grab() paints the window, so the time includes painting the new text.
    program.mainWindow()->grab();
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("10 MB of text (%s): %.1f ms until painted, resident memory +%ld kB\n", what, ms,
                residentKilobytes() - before);
}

void benchBigTexts()
{
    const QString lines = tenMegabytes(true);
    const QString oneLine = tenMegabytes(false);
    benchBigText("lines, into a label", kItemLabel, kActionLabelText, lines);
    benchBigText("one line, into a label", kItemLabel, kActionLabelText, oneLine);
    benchBigText("lines, as one entry of a list", kItemTextList, kActionTextListAdd, lines);
    benchBigText("one line, as one entry of a list", kItemTextList, kActionTextListAdd, oneLine);
}

void benchQuickSteps()
{
    TProject project;
    project.ArrWindows[0].Name = QStringLiteral("MainWindow");
    project.ArrWindows[0].ArrItems.push_back(
        makeItem(kItemLabel, QStringLiteral("Out"), 10, 60, 80, 16));
    TItem button = makeItem(kItemButton, QStringLiteral("Go"), 10, 10, 80, 25);
    // Step i sets the label to "Step i", so the text "Step 10000" shows that the last step has
    // run.
    for (int i = 0; i < kQuickSteps; ++i)
        button.Actions.push_back(
            labelStep(kEventButtonClick, QStringLiteral("Step %1").arg(i + 1)));
    project.ArrWindows[0].ArrItems.push_back(button);

    RuntimeProgram program(project);
    program.start();
    QCoreApplication::processEvents();
    auto* label =
        qobject_cast<QLabel*>(program.mainWindow()->items().widget(QStringLiteral("Out")));
    auto* go =
        qobject_cast<QAbstractButton*>(program.mainWindow()->items().widget(QStringLiteral("Go")));
    const QString last = QStringLiteral("Step %1").arg(kQuickSteps);
    QElapsedTimer timer;
    timer.start();
    go->click();
    // Gives up after 60 s.
    while (label->text() != last && timer.elapsed() < 60000)
        QCoreApplication::processEvents();
    std::printf("one click running %d \"Change The Text Of The Text Label\" steps: %.1f ms\n",
                kQuickSteps, timer.nsecsElapsed() / 1e6);
}

// Reads the "VmRSS:" line of /proc/self/status: "VmRSS:   12345 kB" yields 12345. Returns -1 when
// the file or line is missing.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

void benchTimer()
{
    TProject project;
    project.ArrWindows[0].Name = QStringLiteral("MainWindow");
    project.ArrWindows[0].ArrItems.push_back(
        makeItem(kItemLabel, QStringLiteral("Out"), 10, 60, 80, 16));
    project.UseTimer = true;
    project.MilliSeconds = 10;
    project.TimerItem.Actions.push_back(labelStep(kEventTimerCycle, QStringLiteral("tick")));
    RuntimeProgram program(project);
    program.start();
    QElapsedTimer timer;
    timer.start();
    long afterOneSecond = -1;
    while (timer.elapsed() < kTimerSeconds * 1000) {
        // Waits up to 50 ms for events, so the 10 ms timer's ticks are handled as they come.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // One sample after 1 s and one at the end, to show whether memory grows while the timer
        // runs.
        if (afterOneSecond < 0 && timer.elapsed() >= 1000)
            afterOneSecond = residentKilobytes();
    }
    std::printf("10 ms timer with one step for %d s: resident memory %ld kB after 1 s, %ld kB "
                "at the end\n",
                kTimerSeconds, afterOneSecond, residentKilobytes());
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication, in this process. The started programs get it through
    // systemEnvironment().
    qunsetenv("KIVO_RUNTIME_TRACE");
    qputenv("KIVO_RUNTIME_NO_DIALOG", "1");
    QApplication app(argc, argv);
    // Parts may be named on the command line ("start", "steps", "timer", "bigtext"); all run by
    // default.
    const QStringList parts = QCoreApplication::arguments().mid(1);
    // With no names given, every part runs.
    auto wanted = [&parts](const char* part) {
        return parts.isEmpty() || parts.contains(QLatin1String(part));
    };
    QTemporaryDir dir;
    if (wanted("start")) {
        benchStart(dir, "form without web items", formProject(), false);
        benchStart(dir, "same form with a Web Browser and a Flash Player", webProject(), true);
    }
    if (wanted("steps"))
        benchQuickSteps();
    if (wanted("timer"))
        benchTimer();
    if (wanted("bigtext"))
        benchBigTexts();
    return 0;
}
