// Measures the designer with a window of many items: rendering the whole window, one step of
// dragging an item (with the repaint it causes), selecting an item, placing one more and
// deleting one (each of which refreshes the project tree), the tree refresh alone, and the
// undo snapshot every change takes first (the whole project document written to the history
// folder), which the first step of every drag pays. Then the Functions dialog on a project of
// 30 windows and 600 items: opening it, and opening a category of 40 rows. Runs offscreen; pass the
// item count (default 500), e.g. `kivo_designer_bench 1000`.

#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/DesignViewport.h"
#include "functions/CustomFunctionOrder.h"
#include "functions/ui/FunctionsAccordion.h"
#include "functions/ui/FunctionsF.h"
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

// The user's custom functions, all finished, so that each is offered twice.
class FinishedFunctions : public CustomFunctionService
{
public:
    explicit FinishedFunctions(int count)
    {
        for (int i = 0; i < count; ++i) {
            TCustomFunctionRecord record;
            record.GUID = QStringLiteral("%1-1-1-1").arg(i);
            record.Name = QStringLiteral("Custom Function %1").arg(i + 1);
            record.Status = kCustomFunctionFinished;
            m_records.push_back(record);
        }
    }
    std::vector<TCustomFunctionRecord> currentFunctions() const override { return m_records; }
    void sendOrder(const TCustomFunctionOrder&, const TProject&) override {}
    int appendRecord(const TCustomFunctionRecord&) override { return 0; }
    void refresh() override {}

private:
    std::vector<TCustomFunctionRecord> m_records;
};

// The Functions dialog on a project of 30 windows with 20 items each: opening it, and opening
// a category of 40 rows with its repaint.
void benchFunctionsDialog()
{
    TProject project;
    project.ArrWindows.clear();
    const auto& kinds = ItemCatalogue::kinds();
    for (int w = 0; w < 30; ++w) {
        TWindow window = TProject::newMainWindow();
        window.Name = QStringLiteral("Window%1").arg(w + 1);
        for (int i = 0; i < 20; ++i) {
            TItem item;
            const int kind = kinds[size_t(w * 20 + i) % kinds.size()].code;
            ItemCatalogue::fillDefaults(item, kind, i);
            item.Name = QStringLiteral("Item%1").arg(i + 1);
            window.ArrItems.push_back(item);
        }
        project.ArrWindows.push_back(window);
    }
    TDesignerState state;
    FinishedFunctions functions(20);
    FunctionsDialogRequest request{project, state, 12, EVNT_NONE, -1};
    request.customFunctions = &functions;

    const int rounds = 10;
    qint64 opening = 0;
    qint64 category = 0;
    size_t entries = 0;
    size_t categories = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        TfmFunctions dialog(request);
        dialog.show();
        QApplication::processEvents();
        opening += timer.nsecsElapsed();
        entries = dialog.entries().size();
        FunctionsAccordion* accordion = dialog.accordion();
        categories = accordion->categories().size();
        timer.restart();
        accordion->toggle(int(categories) - 1);
        dialog.repaint();
        QApplication::processEvents();
        category += timer.nsecsElapsed();
        if (accordion->bands().size() != 40)
            std::printf("  (the custom function category has %zu rows)\n",
                        accordion->bands().size());
    }
    std::printf("functions dialog, 30 windows with 600 items (%zu entries, %zu categories)\n",
                entries, categories);
    std::printf("  open and show dialog   %8.2f ms (mean of %d)\n", ms(opening / rounds), rounds);
    std::printf("  open 40-row category   %8.2f ms (mean of %d, with repaint)\n",
                ms(category / rounds), rounds);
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

    benchFunctionsDialog();
    return 0;
}
