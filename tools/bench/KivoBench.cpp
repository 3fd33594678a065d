// Measures how long the project document takes to write, read and build into a program image,
// next to the time it takes to copy a file of the same size, and how fast the engine runs steps.
// Run with `make bench`; pass a scale factor (default 1) to grow the generated project, e.g.
// `kivo_bench 2`.

#include "EngineBench.h"

#include "builder/ProgramImage.h"
#include "model/KivoProjectU.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace kivo;

namespace {

struct Size
{
    int windows = 30;
    int items = 2000;
    int actions = 5000;
    qint64 pictureBytes = 30 * 1024 * 1024;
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

void runScale(int scale, const QString& folder)
{
    Size size;
    size.windows *= scale;
    size.items *= scale;
    size.actions *= scale;
    size.pictureBytes *= scale;
    TProject project = makeProject(size, folder);
    const QString document = folder + QStringLiteral("/bench.kivo");
    const QString copy = folder + QStringLiteral("/copy.kivo");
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
    const double build = bestOf(3, [&] { copyStubAndBuild(project, image); });

    std::printf("scale %d: %d windows, %d items, %d actions, document %.1f MB\n", scale,
                size.windows, size.items, size.actions, double(bytes) / (1024.0 * 1024.0));
    std::printf("  copy same bytes   %8.1f ms\n", copyTime);
    std::printf("  write project     %8.1f ms  (%.1fx copy)\n", write, write / copyTime);
    std::printf("  read project      %8.1f ms  (%.1fx copy)\n", read, read / copyTime);
    std::printf("  build program     %8.1f ms  (%.1fx copy)\n", build, build / copyTime);
    std::fflush(stdout);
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
    for (int scale = 1; scale <= maxScale; scale *= 2)
        runScale(scale, folder);
    runEngineBench(folder);
    return 0;
}
