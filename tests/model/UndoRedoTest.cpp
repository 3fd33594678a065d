#include "RichProject.h"
#include <ostream>

#include "model/EmbeddedFiles.h"
#include "model/UndoRedo.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <map>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

// Points the temporary folder (pictures extracted while reading) at a folder of the test.
class UndoRedoTest : public PrivateTempTest
{
protected:
    void SetUp() override
    {
        PrivateTempTest::SetUp();
        if (HasFatalFailure())
            return;
        history = std::make_unique<TUndoRedo>(m_temp.filePath(QStringLiteral("kivoundohistory")));
        history->prepareFolder();
    }

    // What dropping an item from the toolbox does to the model.
    void drop(int type, const QString& name)
    {
        history->takeSnapshot(project);
        project.ArrWindows[0].ArrItems.push_back(makeItem(type, name, 10, 10, 75, 25));
    }

    QStringList itemNames() const
    {
        QStringList names;
        for (const TItem& item : project.ArrWindows[0].ArrItems)
            names << item.Name;
        return names;
    }

    QStringList namesInSnapshot(int snapshot) const
    {
        TProject read;
        EXPECT_TRUE(KivoProject::readProject(read, history->snapshotPath(snapshot)).complete);
        QStringList names;
        for (const TItem& item : read.ArrWindows[0].ArrItems)
            names << item.Name;
        return names;
    }

    std::optional<ReadResult> undo() { return history->undo(project, state, {}); }
    std::optional<ReadResult> redo() { return history->redo(project, state, {}); }

    std::unique_ptr<TUndoRedo> history;
    TProject project;
    TDesignerState state;
};

const QString kButton = QStringLiteral("Item1");
const QString kImage = QStringLiteral("Item2");
const QString kLabel = QStringLiteral("Item3");

} // namespace

TEST_F(UndoRedoTest, UndoShowsTheStateBeforeTheLastDropAndRedoBringsItBack)
{
    drop(kItemButton, kButton);
    drop(kItemImage, kImage);
    EXPECT_EQ(namesInSnapshot(0), QStringList());
    EXPECT_EQ(namesInSnapshot(1), QStringList{kButton});

    const std::optional<ReadResult> undone = undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_TRUE(undone->complete) << undone->error.toStdString();
    EXPECT_EQ(itemNames(), QStringList{kButton});
    // The present state was kept before it was left.
    EXPECT_EQ(namesInSnapshot(2), (QStringList{kButton, kImage}));
    // The Button's drop can be undone too.
    EXPECT_TRUE(history->undoAvailable());
    EXPECT_TRUE(history->redoAvailable());

    ASSERT_TRUE(redo().has_value());
    EXPECT_EQ(itemNames(), (QStringList{kButton, kImage}));
    EXPECT_TRUE(history->undoAvailable());
    EXPECT_FALSE(history->redoAvailable());
    EXPECT_EQ(project.ArrWindows[0].ArrItems[1].ItemType, kItemImage);
}

TEST_F(UndoRedoTest, AChangeAfterUndoOverwritesTheReloadedSnapshotAndAbandonsTheNewerOnes)
{
    drop(kItemButton, kButton);
    drop(kItemImage, kImage);
    undo();
    drop(kItemLabel, kLabel);
    EXPECT_EQ(history->topSnapshot(), 1);
    EXPECT_EQ(namesInSnapshot(1), QStringList{kButton});
    EXPECT_FALSE(history->redoAvailable());
    EXPECT_FALSE(redo().has_value());
    EXPECT_EQ(itemNames(), (QStringList{kButton, kLabel}));

    // Undo and Redo now move between the Button alone and Button with Label; the Image is gone.
    undo();
    EXPECT_EQ(itemNames(), QStringList{kButton});
    redo();
    EXPECT_EQ(itemNames(), (QStringList{kButton, kLabel}));
}

// A sequence of commands and what the Edit menu offers afterwards.
struct AvailabilityCase
{
    const char* commands; // d drop, u Undo, r Redo, c clear (new/open/window switch), m change
                          // without a snapshot
    bool undo;
    bool redo;
    bool unsaved;
    int items; // on the window afterwards
};

// Cases are named by their commands, so that one can be picked with ctest -R.
inline void PrintTo(const AvailabilityCase& c, std::ostream* out)
{
    *out << "commands " << (*c.commands ? c.commands : "none");
}

class UndoAvailability : public UndoRedoTest, public testing::WithParamInterface<AvailabilityCase>
{};

TEST_P(UndoAvailability, FollowsTheCommands)
{
    const AvailabilityCase c = GetParam();
    int dropped = 0;
    for (const char* command = c.commands; *command; ++command) {
        switch (*command) {
        case 'd':
            drop(kItemButton, QStringLiteral("Item%1").arg(++dropped));
            break;
        case 'u':
            undo();
            break;
        case 'r':
            redo();
            break;
        case 'c':
            history->clear();
            break;
        case 'm':
            history->markChanged();
            break;
        }
    }
    EXPECT_EQ(history->undoAvailable(), c.undo);
    EXPECT_EQ(history->redoAvailable(), c.redo);
    EXPECT_EQ(history->hasUnsavedChanges(), c.unsaved);
    EXPECT_EQ(project.ArrWindows[0].ItemsCount() + 1, c.items);
}

// "dur" names the case DropUndoRedo.
std::string nameOfCommands(const testing::TestParamInfo<AvailabilityCase>& info)
{
    static const std::map<char, std::string> words{
        {'d', "Drop"}, {'u', "Undo"}, {'r', "Redo"}, {'c', "Clear"}, {'m', "Change"}};
    std::string name;
    for (const char* command = info.param.commands; *command; ++command)
        name += words.at(*command);
    return name.empty() ? std::string("Nothing") : name;
}

INSTANTIATE_TEST_SUITE_P(
    UndoRedo, UndoAvailability,
    testing::Values(AvailabilityCase{"", false, false, false, 0},
                    // Undo without a history does nothing.
                    AvailabilityCase{"u", false, false, false, 0},
                    AvailabilityCase{"d", true, false, true, 1},
                    AvailabilityCase{"du", false, true, true, 0},
                    AvailabilityCase{"dur", true, false, true, 1},
                    // Every change is one step: Undo goes back as far as the history reaches
                    // and Redo forward again.
                    AvailabilityCase{"ddu", true, true, true, 1},
                    AvailabilityCase{"dduu", false, true, true, 0},
                    AvailabilityCase{"dduuu", false, true, true, 0},
                    AvailabilityCase{"dduur", true, true, true, 1},
                    AvailabilityCase{"dduurr", true, false, true, 2},
                    AvailabilityCase{"dduurrr", true, false, true, 2},
                    AvailabilityCase{"ddurr", true, false, true, 2},
                    AvailabilityCase{"ddurur", true, false, true, 2},
                    AvailabilityCase{"ddud", true, false, true, 2},
                    AvailabilityCase{"ddduud", true, false, true, 2},
                    // An opened project has nothing to undo until its first change.
                    AvailabilityCase{"ddc", false, false, false, 2},
                    AvailabilityCase{"ddcu", false, false, false, 2},
                    AvailabilityCase{"ddcd", true, false, true, 3},
                    // A change without a snapshot is unsaved and ends the Redo offer.
                    AvailabilityCase{"m", false, false, true, 0},
                    AvailabilityCase{"dum", false, false, true, 0},
                    AvailabilityCase{"dumr", false, false, true, 0},
                    AvailabilityCase{"dmc", false, false, false, 1}),
    nameOfCommands);

TEST_F(UndoRedoTest, UndoBringsBackTheWholeProjectWithItsPictures)
{
    project = richProject();
    const auto document = [](TProject& model) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        KivoProject::writeDocument(model, buffer);
        return normaliseDocument(pathsToFileNames(buffer.data()));
    };
    const QByteArray before = document(project);

    // Entering a new window width takes a snapshot first; then other changes follow.
    history->takeSnapshot(project);
    project.ArrWindows[0].Width = 999;
    project.ArrEntities.clear();
    project.UseSplash = false;
    project.ArrWindows[1].ArrItems.clear();

    const std::optional<ReadResult> undone = undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_TRUE(undone->complete) << undone->error.toStdString();
    EXPECT_TRUE(sameDocument(document(project), before));
    EXPECT_TRUE(QFileInfo(project.SplashPath).isFile());
}

TEST_F(UndoRedoTest, ReloadResetsTheDesignerAndCallsTheReaderHooks)
{
    project.ArrWindows.push_back(TProject::newMainWindow());
    project.ArrWindows[1].Name = QStringLiteral("Second");
    drop(kItemButton, kButton);
    drop(kItemLabel, kLabel);
    // An edit of the selected item that was not written back yet.
    state.CurrentWindow = 1;
    state.CurrentItemIndex = 1;
    state.ItemBeingEdited = true;
    state.CurrentItem = project.ArrWindows[0].ArrItems[1];
    state.CurrentItem.Caption = QStringLiteral("edited");
    state.ProjectPath = QStringLiteral("/projects/kept.kivo");

    std::vector<int> itemsRead;
    int documentsRead = 0;
    int selectionWhenSurfaceCleared = 0;
    ReaderHooks hooks;
    hooks.OnItemRead = [&](int window, int item) {
        EXPECT_EQ(window, 0);
        itemsRead.push_back(item);
    };
    hooks.OnDocumentRead = [&] { ++documentsRead; };
    const auto clearSurface = [&] { selectionWhenSurfaceCleared = state.CurrentItemIndex; };
    ASSERT_TRUE(history->undo(project, state, hooks, clearSurface).has_value());

    EXPECT_EQ(itemsRead, std::vector<int>{0});
    EXPECT_EQ(documentsRead, 1);
    EXPECT_EQ(selectionWhenSurfaceCleared, -1);
    EXPECT_EQ(state.CurrentWindow, 0);
    EXPECT_EQ(state.CurrentItemIndex, -1);
    EXPECT_EQ(state.CurrentItem.Index, -1);
    EXPECT_FALSE(state.ItemBeingEdited);
    EXPECT_EQ(state.ProjectPath, QStringLiteral("/projects/kept.kivo"));
    EXPECT_EQ(project.WindowCount(), 1);
    // The snapshot of the present state holds the items as stored, not the working copy.
    TProject present;
    KivoProject::readProject(present, history->snapshotPath(2));
    EXPECT_EQ(present.ArrWindows[0].ArrItems[1].Caption, QString());
}

// A project opened in the builder keeps its pictures inside its document until they are shown;
// undo and redo bring the project back without reading the snapshot again and without writing
// the pictures out, and the snapshots still carry them.
TEST_F(UndoRedoTest, UndoAndRedoPutTheKeptProjectBackWithPicturesNeverWrittenOut)
{
    const QString original = m_temp.filePath(QStringLiteral("photo.png"));
    writeBytes(original, QByteArray("not shown yet \x01\x02\xff", 17));
    project.ArrWindows[0].ArrItems.push_back(makeItem(kItemImage, kImage, 10, 10, 75, 25));
    project.ArrWindows[0].ArrItems[0].Location = original;
    const QString document = m_temp.filePath(QStringLiteral("opened.kivo"));
    KivoProject::writeProject(project, document);
    project = TProject();
    {
        const EmbeddedFiles::Deferral writtenWhenShown;
        ASSERT_TRUE(KivoProject::readProject(project, document).complete);
    }
    const QString picture = project.ArrWindows[0].ArrItems[0].Location;
    ASSERT_TRUE(EmbeddedFiles::isWaiting(picture));

    drop(kItemButton, kButton);
    // Whatever the snapshot file holds now, Undo puts back the project kept beside it.
    writeBytes(history->snapshotPath(0), "<KivoProject></KivoProject>");
    ASSERT_TRUE(undo().has_value());
    EXPECT_EQ(itemNames(), QStringList{kImage});
    EXPECT_EQ(project.ArrWindows[0].ArrItems[0].Location, picture);
    EXPECT_EQ(state.CurrentItemIndex, -1);
    ASSERT_TRUE(redo().has_value());
    EXPECT_EQ(itemNames(), (QStringList{kImage, kButton}));
    EXPECT_TRUE(EmbeddedFiles::isWaiting(picture));
    EXPECT_FALSE(QFileInfo::exists(picture));

    // The present state kept for Redo carries the picture that was never written out.
    TProject present;
    ASSERT_TRUE(KivoProject::readProject(present, history->snapshotPath(1)).complete);
    EXPECT_EQ(readBytes(present.ArrWindows[0].ArrItems[0].Location), readBytes(original));
    EmbeddedFiles::forgetWaiting();
}

TEST_F(UndoRedoTest, ASnapshotThatCannotBeWrittenIsReportedAndNeverReadInItsPlace)
{
    const QString blocker = m_temp.filePath(QStringLiteral("not-a-folder"));
    writeBytes(blocker, "x");
    history = std::make_unique<TUndoRedo>(blocker + QStringLiteral("/kivoundohistory"));
    ReportCollector reports;

    drop(kItemButton, kButton);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].callSite, 21);
    // The change still counts as unsaved.
    EXPECT_TRUE(history->hasUnsavedChanges());

    // Undo cannot keep the present state, so it leaves it alone.
    EXPECT_FALSE(undo().has_value());
    EXPECT_EQ(itemNames(), QStringList{kButton});
    EXPECT_TRUE(history->undoAvailable());
}

TEST_F(UndoRedoTest, ASnapshotCutShortByAFullDiskIsRemoved)
{
    // Snapshot 0 lands on a device that is always full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), history->snapshotPath(0)));
    ReportCollector reports;
    drop(kItemButton, kButton);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].callSite, 21);
    EXPECT_FALSE(QFileInfo(history->snapshotPath(0)).exists());
    EXPECT_FALSE(QFileInfo(history->snapshotPath(0)).isSymLink());
}

TEST_F(UndoRedoTest, AVanishedSnapshotLeavesTheModelTheDesignerAndTheHistoryAlone)
{
    drop(kItemButton, kButton);
    drop(kItemImage, kImage);
    state.CurrentItemIndex = 1;
    // The system cleaned the temporary folder.
    ASSERT_TRUE(QFile::remove(history->snapshotPath(1)));
    bool surfaceCleared = false;
    EXPECT_FALSE(history->undo(project, state, {}, [&] { surfaceCleared = true; }).has_value());
    EXPECT_FALSE(surfaceCleared);
    EXPECT_EQ(itemNames(), (QStringList{kButton, kImage}));
    EXPECT_EQ(state.CurrentItemIndex, 1);
    EXPECT_TRUE(history->undoAvailable());
    EXPECT_FALSE(history->redoAvailable());
    EXPECT_EQ(std::pair(history->currentSnapshot(), history->topSnapshot()), std::pair(1, 1));

    // A later Undo to a snapshot that is there works as usual.
    drop(kItemLabel, kLabel);
    ASSERT_TRUE(undo().has_value());
    EXPECT_EQ(itemNames(), (QStringList{kButton, kImage}));
}

TEST_F(UndoRedoTest, PreparingTheFolderKeepsSnapshotsOfAnEarlierRun)
{
    const QString folder = m_temp.filePath(QStringLiteral("history"));
    TUndoRedo fresh(folder);
    fresh.prepareFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    writeBytes(fresh.snapshotPath(0), "<KivoProject></KivoProject>");
    fresh.prepareFolder();
    EXPECT_TRUE(QFileInfo::exists(fresh.snapshotPath(0)));
    EXPECT_EQ(TUndoRedo::defaultHistoryFolder(), TempFolder() + QStringLiteral("kivoundohistory"));
}

// Undo and Redo name the change they would take back or make again; a new change after an
// Undo gives up the undone change's name with the change itself.
TEST_F(UndoRedoTest, UndoAndRedoNameTheirChange)
{
    history->takeSnapshot(project, QStringLiteral("Move step up"));
    history->takeSnapshot(project);
    history->takeSnapshot(project, QStringLiteral("Duplicate step"));
    EXPECT_EQ(history->undoText(), QStringLiteral("Duplicate step"));
    EXPECT_EQ(history->redoText(), QString());

    ASSERT_TRUE(undo().has_value());
    EXPECT_EQ(history->undoText(), QString());
    EXPECT_EQ(history->redoText(), QStringLiteral("Duplicate step"));
    ASSERT_TRUE(undo().has_value());
    ASSERT_TRUE(undo().has_value());
    EXPECT_FALSE(history->undoAvailable());
    EXPECT_EQ(history->undoText(), QString());
    EXPECT_EQ(history->redoText(), QStringLiteral("Move step up"));
    ASSERT_TRUE(redo().has_value());
    EXPECT_EQ(history->undoText(), QStringLiteral("Move step up"));
    EXPECT_EQ(history->redoText(), QString());

    history->takeSnapshot(project, QStringLiteral("Delete step"));
    EXPECT_EQ(history->undoText(), QStringLiteral("Delete step"));
    EXPECT_FALSE(history->redoAvailable());
    EXPECT_EQ(history->redoText(), QString());
    ASSERT_TRUE(undo().has_value());
    EXPECT_EQ(history->undoText(), QStringLiteral("Move step up"));

    history->clear();
    EXPECT_EQ(history->undoText(), QString());
    EXPECT_EQ(history->redoText(), QString());
}
