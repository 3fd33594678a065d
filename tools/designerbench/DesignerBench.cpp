// Measures the designer with a window of many items: rendering the whole window, one step of
// dragging an item (with the repaint it causes), selecting an item, placing one more and
// deleting one (each of which refreshes the project tree), the tree refresh alone, and the
// undo snapshot every change takes first (the whole project document written to the history
// folder), which the first step of every drag pays. Runs offscreen; pass the item count
// (default 500), e.g. `kivo_designer_bench 1000`.

#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "model/UndoRedo.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kivo;

namespace {

// Every kind in turn, containers included, laid out in rows across a large window.
std::vector<TItem> makeItems(int count)
{
    std::vector<TItem> items;
    const auto& kinds = ItemCatalogue::kinds();
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < count; ++i) {
        TItem item;
        const int kind = kinds[size_t(i) % kinds.size()].code;
        ItemCatalogue::fillDefaults(item, kind, i);
        item.Name = QStringLiteral("Item%1").arg(i + 1);
        item.ParentName = QStringLiteral("Panel10");
        if (x + item.Width > 4000) {
            x = 0;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        item.X = x;
        item.Y = y;
        x += item.Width + 10;
        rowHeight = std::max(rowHeight, item.Height);
        items.push_back(item);
    }
    return items;
}

void send(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

double ms(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setReportDelivery(false);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    Folders::setBuilderFolderOverride(QCoreApplication::applicationDirPath());

    TProject project;
    TDesignerState state;
    BuilderWindow window(project, state);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    DesignSurface* surface = window.surface();
    TWindow& designed = project.ArrWindows[0];
    designed.Width = 4100;
    designed.Height = 4000;
    designed.ArrItems = makeItems(count);
    // The snapshots go to a real history folder, as in the builder.
    QTemporaryDir historyDir;
    TUndoRedo history(historyDir.filePath(QStringLiteral("kivoundohistory")));
    history.prepareFolder();
    surface->takeUndoSnapshot = [&] {
        surface->commitWorkingCopy();
        history.takeSnapshot(project);
    };

    QElapsedTimer timer;
    timer.start();
    window.openWindow(0);
    QApplication::processEvents();
    const qint64 render = timer.nsecsElapsed();

    // Drag an item in view by 3 pixels a step, each step repainted.
    QWidget* layer =
        surface->selectableControl(designed.ArrItems[size_t(std::min(count - 1, 4))].Name);
    const int steps = 200;
    timer.restart();
    send(layer, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    QApplication::processEvents();
    const qint64 select = timer.nsecsElapsed();
    // The first step takes the drag's undo snapshot.
    timer.restart();
    send(layer, QEvent::MouseMove, QPoint(8, 5), Qt::LeftButton);
    QApplication::processEvents();
    const qint64 firstStep = timer.nsecsElapsed();
    timer.restart();
    for (int step = 1; step <= steps; ++step) {
        send(layer, QEvent::MouseMove, QPoint(8, 5), Qt::LeftButton);
        QApplication::processEvents();
    }
    const qint64 drag = timer.nsecsElapsed() / steps;
    send(layer, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);

    // Place one more item on the full window, then delete it again.
    timer.restart();
    surface->StartPlacement(kItemButton);
    surface->dropAt(surface->mapToGlobal(QPoint(300, 300)));
    QApplication::processEvents();
    const qint64 drop = timer.nsecsElapsed();
    timer.restart();
    surface->SelectByIndex(0);
    surface->DeleteSelected();
    QApplication::processEvents();
    const qint64 remove = timer.nsecsElapsed();

    timer.restart();
    surface->refreshTree();
    const qint64 tree = timer.nsecsElapsed();

    // The snapshot alone, on this project and on the same project carrying 4 MB of pictures.
    const int snapshots = 20;
    timer.restart();
    for (int i = 0; i < snapshots; ++i)
        history.takeSnapshot(project);
    const qint64 snapshot = timer.nsecsElapsed() / snapshots;
    const qint64 snapshotBytes = QFileInfo(history.snapshotPath(history.currentSnapshot())).size();
    QImage picture(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 + y, y * 3 ^ x, (x * y) & 0xff));
    // Stored as an uncompressed bitmap file, as pictures often come.
    const QString picturePath = historyDir.filePath(QStringLiteral("background.bmp"));
    picture.save(picturePath, "BMP");
    project.ArrWindows[0].BGType = kBGImage;
    project.ArrWindows[0].BGImage = picturePath;
    project.ArrWindows[0].BGBitmap = picture;
    timer.restart();
    for (int i = 0; i < snapshots; ++i)
        history.takeSnapshot(project);
    const qint64 pictureSnapshot = timer.nsecsElapsed() / snapshots;
    const qint64 pictureBytes = QFileInfo(history.snapshotPath(history.currentSnapshot())).size();

    std::printf("designer with %d items (offscreen)\n", count);
    std::printf("  render whole window    %8.1f ms\n", ms(render));
    std::printf("  select (pointer down)  %8.2f ms\n", ms(select));
    std::printf("  first drag step        %8.2f ms (takes the undo snapshot)\n", ms(firstStep));
    std::printf("  one drag step          %8.2f ms (mean of %d, with repaint)\n", ms(drag), steps);
    std::printf("  place one item         %8.2f ms\n", ms(drop));
    std::printf("  delete first item      %8.2f ms\n", ms(remove));
    std::printf("  refresh project tree   %8.2f ms\n", ms(tree));
    std::printf("  undo snapshot          %8.2f ms (%.1f KB document, mean of %d)\n", ms(snapshot),
                double(snapshotBytes) / 1024.0, snapshots);
    std::printf("  undo snapshot, picture %8.2f ms (%.1f KB document with a 4 MB background)\n",
                ms(pictureSnapshot), double(pictureBytes) / 1024.0);
    return 0;
}
