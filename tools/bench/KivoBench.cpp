// Measures how long the project document takes to write, read, resave, undo and build into a
// program image, next to the time it takes to copy a file of the same size; how soon a built
// program with that document shows its window; how long damaged documents of unclosed tags take;
// and how fast the engine runs steps. Run with `make bench`; pass the largest scale factor
// (default 2, each scale doubles the project), e.g. `kivo_bench 4`, or `kivo_bench engine`.
// The builder's own open time is measured under a display by open-in-builder.sh.

#include "EngineBench.h"

#include "builder/ProgramImage.h"
#include "model/EmbeddedFiles.h"
#include "model/KivoProjectU.h"
#include "model/UndoRedo.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kivo;

namespace {

struct Size
{
    int windows = 30;
    int items = 2000;
    int actions = 5000;
    // 30 MB once written as Base64 into the document, which then comes to about 47 MB.
    qint64 pictureBytes = 45 * 512 * 1024;
};

QString makePicture(const QString& folder, int index, qint64 bytes)
{
    const QString path = QStringLiteral("%1/picture%2.png").arg(folder).arg(index);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator generator(static_cast<quint32>(index));
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
    file.write(data);
    return path;
}

TProject makeProject(const Size& size, const QString& folder)
{
    TProject project;
    project.Title = QStringLiteral("Bench Project");
    project.DefaultIcon = Folders::dataFile(QStringLiteral("dicon.ico"));
    project.ArrWindows.clear();
    for (int w = 0; w < size.windows; ++w) {
        TWindow window = TProject::newMainWindow();
        window.Name = w == 0 ? QStringLiteral("MainWindow") : QStringLiteral("Window%1").arg(w);
        project.ArrWindows.push_back(window);
    }
    constexpr int kPictures = 60;
    const qint64 pictureSize = size.pictureBytes / kPictures;
    int actionsLeft = size.actions;
    for (int i = 0; i < size.items; ++i) {
        TItem item;
        item.Name = QStringLiteral("Item%1").arg(i + 1);
        item.ItemType = i < kPictures ? kItemImage : kItemButton;
        item.Caption = QStringLiteral("Caption of item %1 <with> brackets").arg(i);
        item.PackageName = QString::fromLatin1(kStandardPackage);
        item.ParentName = QStringLiteral("Panel10");
        item.Width = 75;
        item.Height = 25;
        item.Visual = true;
        if (i < kPictures)
            item.Location = makePicture(folder, i, pictureSize);
        const int actions = std::min(actionsLeft, (size.actions + size.items - 1) / size.items);
        for (int a = 0; a < actions; ++a) {
            TKivoAction action(QStringLiteral("Step %1").arg(a));
            action.ParamsS.insert(QStringLiteral("Param1"), QStringLiteral("Message %1").arg(a));
            item.Actions.push_back(action);
        }
        actionsLeft -= actions;
        item.PropsI.insert(QStringLiteral("Tag"), i);
        item.setEvent(QStringLiteral("OnClick"), 12);
        project.ArrWindows[size_t(i % size.windows)].ArrItems.push_back(item);
    }
    return project;
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

template <typename Body> double bestOf(int runs, Body&& body)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        best = std::min(best, milliseconds(timer));
    }
    return best;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString kivoBinary()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kivo");
}

// Wall time of one `kivo resave`, a process of its own as a user runs it; -1 when it failed.
double resaveOnce(const QString& in, const QString& out, bool acceptDamaged = false)
{
    QProcess process;
    QStringList arguments{QStringLiteral("resave"), in, out};
    if (acceptDamaged)
        arguments.append(QStringLiteral("--accept-damaged"));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(kivoBinary(), arguments);
    if (!process.waitForFinished(600000))
        return -1;
    const double elapsed = milliseconds(timer);
    return process.exitCode() == 0 ? elapsed : -1;
}

// From starting a built program until its first window is shown (the runtime writes its dump
// right then), median of several runs.
double programFirstWindow(const QString& program, const QString& folder)
{
    constexpr int kRuns = 5;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const QString dump = folder + QStringLiteral("/dump%1.json").arg(run);
        QFile::remove(dump);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KIVO_RUNTIME_DUMP"), dump);
        environment.insert(QStringLiteral("KIVO_RUNTIME_EXIT_AFTER_DUMP"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        while (!QFileInfo::exists(dump) && timer.elapsed() < 60000)
            QThread::usleep(200);
        times.push_back(milliseconds(timer));
        process.waitForFinished(60000);
    }
    return median(times);
}

// One change, its undo and its redo as the builder makes them, on the project as the builder
// opens it (its pictures still inside the document): a snapshot before the change, then Undo,
// which keeps the present state for Redo and puts the snapshot back, then Redo. Medians of
// several runs.
struct UndoTimes
{
    double snapshot = 0;
    double undo = 0;
    double redo = 0;
};

UndoTimes undoOneStep(TProject& project, const QString& folder)
{
    constexpr int kRuns = 5;
    TUndoRedo history(folder + QStringLiteral("/undo"));
    history.prepareFolder();
    TDesignerState state;
    std::vector<double> snapshots;
    std::vector<double> undos;
    std::vector<double> redos;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        history.takeSnapshot(project, QStringLiteral("Change a caption"));
        snapshots.push_back(milliseconds(timer));
        project.ArrWindows[1].ArrItems[0].Caption += QStringLiteral(" changed");
        timer.restart();
        history.undo(project, state, {});
        undos.push_back(milliseconds(timer));
        timer.restart();
        history.redo(project, state, {});
        redos.push_back(milliseconds(timer));
    }
    return {median(snapshots), median(undos), median(redos)};
}

struct Figures
{
    double copy = 0;
    double read = 0;
    double resave = 0;
    double firstWindow = 0;
    double undo = 0;
};

Figures runScale(int scale, const QString& folder)
{
    Size size;
    size.windows *= scale;
    size.items *= scale;
    size.actions *= scale;
    size.pictureBytes *= scale;
    TProject project = makeProject(size, folder);
    // Each scale keeps its document, for the builder's open time measured afterwards.
    const QString document = folder + QStringLiteral("/bench-%1.kivo").arg(scale);
    const QString copy = folder + QStringLiteral("/copy.kivo");
    const QString resaved = folder + QStringLiteral("/resaved.kivo");
    const QString image = folder + QStringLiteral("/bench.exe");

    const double write = bestOf(3, [&] { KivoProject::writeProject(project, document); });
    const qint64 bytes = QFileInfo(document).size();
    const double copyTime = bestOf(3, [&] {
        QFile::remove(copy);
        QFile::copy(document, copy);
    });
    const double read = bestOf(3, [&] {
        TProject reread;
        KivoProject::readProject(reread, document);
    });
    // As the builder and built programs read: the pictures stay in the document until shown.
    TProject opened;
    const double readDeferred = bestOf(3, [&] {
        EmbeddedFiles::forgetWaiting();
        const EmbeddedFiles::Deferral writtenWhenShown;
        opened = TProject();
        KivoProject::readProject(opened, document);
    });
    double resave = 1e300;
    for (int run = 0; run < 3; ++run)
        resave = std::min(resave, resaveOnce(document, resaved));
    const double build = bestOf(3, [&] { copyStubAndBuild(project, image); });
    const double firstWindow = programFirstWindow(image, folder);
    const UndoTimes undo = undoOneStep(opened, folder);

    std::printf("scale %d: %d windows, %d items, %d actions, document %.1f MB\n", scale,
                size.windows, size.items, size.actions, double(bytes) / (1024.0 * 1024.0));
    std::printf("  copy same bytes   %8.1f ms\n", copyTime);
    std::printf("  write project     %8.1f ms  (%.1fx copy)\n", write, write / copyTime);
    std::printf("  read project      %8.1f ms  (%.1fx copy; goal 8x)\n", read, read / copyTime);
    std::printf("  read, pictures when shown %8.1f ms  (%.1fx copy)\n", readDeferred,
                readDeferred / copyTime);
    std::printf("  kivo resave       %8.1f ms  (%.1fx copy; goal 15x)\n", resave,
                resave / copyTime);
    std::printf("  build program     %8.1f ms  (%.1fx copy)\n", build, build / copyTime);
    std::printf("  program window    %8.1f ms  (median from start until shown; goal 500 ms)\n",
                firstWindow);
    std::printf("  undo snapshot     %8.1f ms  (median, before each change)\n", undo.snapshot);
    std::printf("  undo one step     %8.1f ms  (median; goal 100 ms)\n", undo.undo);
    std::printf("  redo one step     %8.1f ms  (median; goal 100 ms)\n", undo.redo);
    std::fflush(stdout);
    return {copyTime, read, resave, firstWindow, undo.undo};
}

// Doubling the document must at most double the time.
void printGrowth(const Figures& small, const Figures& large)
{
    std::printf("twice the document: copy %.2fx, read %.2fx, kivo resave %.2fx, program window "
                "%.2fx, undo %.2fx the time (goal at most 2x)\n",
                large.copy / small.copy, large.read / small.read, large.resave / small.resave,
                large.firstWindow / small.firstWindow, large.undo / small.undo);
    std::fflush(stdout);
}

// A document whose list claims as many entries as it has opening tags, none of them closed:
// every read of an entry meets the same missing closing tag.
QByteArray unclosedDocument(const char* tag, qsizetype bytes)
{
    const QByteArray opening = QByteArray("<") + tag + ">";
    const qsizetype count = bytes / opening.size();
    const bool windows = qstrcmp(tag, "Window") == 0;
    QByteArray document = "<KivoProject><Properties><Type>1</Type>";
    document += windows ? "<WindowCount>" + QByteArray::number(count - 1) + "</WindowCount>"
                        : QByteArray("<WindowCount>0</WindowCount>");
    document += "<UserTypes>-1</UserTypes>";
    document += windows ? QByteArray("<Entities>-1</Entities>")
                        : "<Entities>" + QByteArray::number(count - 1) + "</Entities>";
    document += "</Properties>";
    document += windows ? "<AllWindows>" : "<ArrEntities>";
    document += opening.repeated(count);
    return document;
}

void runUnclosed(const QString& folder)
{
    // Thousands of format errors must not become thousands of reports on their way out.
    setReportDelivery(false);
    for (const char* tag : {"Entity", "Window"}) {
        for (const qsizetype kilobytes : {128, 256, 1024}) {
            const QString path =
                folder +
                QStringLiteral("/unclosed-%1-%2k.kivo").arg(QLatin1String(tag)).arg(kilobytes);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                continue;
            file.write(unclosedDocument(tag, kilobytes * 1024));
            file.close();
            QElapsedTimer timer;
            timer.start();
            TProject project;
            KivoProject::readProject(project, path);
            const double read = milliseconds(timer);
            const double resave =
                resaveOnce(path, folder + QStringLiteral("/unclosed-out.kivo"), true);
            std::printf("unclosed <%s> x %lld (%lld KB): read %.1f ms, kivo resave %.1f ms\n", tag,
                        static_cast<long long>(kilobytes * 1024 / (qstrlen(tag) + 2)),
                        static_cast<long long>(kilobytes), read, resave);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The benchmark sits beside the builder's exe/ and data/ folders.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kivo_bench: no temporary folder\n");
        return 1;
    }
    // `kivo_bench engine` times only the step engine.
    const bool engineOnly = argc > 1 && qstrcmp(argv[1], "engine") == 0;
    const int maxScale = engineOnly ? 0 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    // KIVO_BENCH_DIR keeps the generated files for a closer look (profilers).
    const QString folder = qEnvironmentVariableIsSet("KIVO_BENCH_DIR")
                               ? qEnvironmentVariable("KIVO_BENCH_DIR")
                               : dir.path();
    Figures previous;
    for (int scale = 1; scale <= maxScale; scale *= 2) {
        const Figures figures = runScale(scale, folder);
        if (scale > 1)
            printGrowth(previous, figures);
        previous = figures;
    }
    if (!engineOnly)
        runUnclosed(folder);
    runEngineBench(folder);
    return 0;
}
