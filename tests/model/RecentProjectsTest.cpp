/*
 * Tests for the project history, the start page and the reopen menu. ProjectHistory is checked for
 * creating its file, keeping order, refusing duplicates, its byte format and reloading in a later
 * instance. StartPage::view, search, choose and shownName are checked for what each tab lists, how
 * rows are placed 40 units apart and what choosing a row does. ReopenMenu is driven through a
 * UserStore, adds, showHistory and a save followed by a reload. A history made without a path
 * lives in TempFolder(), and files the tests create go through tempPath(), so nothing outside the
 * temp area is touched.
 */
#include "TestSupport.h"
#include <ostream>

#include "model/RecentProjects.h"
#include "platform/UserStore.h"

#include <QDir>
#include <QFileInfo>

#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

class RecentProjectsTest : public PrivateTempTest
{};

// "/projects/p1.kivo" ... oldest first.
QStringList numberedHistory(int count)
{
    // The numbers in TabCase refer to these paths: number N is /projects/pN.kivo and sits at index
    // N - 1, so with count 12 the newest entry is p12 at index 11.
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/projects/p%1.kivo").arg(i);
    return paths;
}

// Keeps row order and includes the current project's row. With visibleOnly set, rows that a search
// hides are skipped, which lets the search test compare only what is shown.
QStringList rowPaths(const StartPageView& view, bool visibleOnly = false)
{
    QStringList paths;
    for (const StartPageRow& row : view.rows) {
        if (!visibleOnly || row.visible)
            paths << row.path;
    }
    return paths;
}

} // namespace

TEST_F(RecentProjectsTest, HistoryFileIsCreatedEmptyAndKeepsEachPathOnceInOrder)
{
    ProjectHistory history;
    // Without an argument the history uses a fixed file name inside TempFolder().
    EXPECT_EQ(history.filePath(), TempFolder() + QStringLiteral("kivo_project_history.txt"));
    // load() on a missing file leaves an empty file behind instead of failing. An empty history
    // still gives the start page its one current-project row, whose path is empty.
    history.load();
    EXPECT_TRUE(QFileInfo(history.filePath()).isFile());
    EXPECT_EQ(readBytes(history.filePath()), QByteArray());
    // Only the open project's row, which names no made-up file.
    EXPECT_EQ(rowPaths(StartPage::view(StartPageTab::Recent, history.paths())),
              QStringList{QString()});

    // One path fits the 8-bit code page and one does not, so the file is written with both
    // encodings.
    const QString cafe = QStringLiteral("/home/me/Caf\u00e9.kivo");
    const QString greek = QStringLiteral("/home/\u03a0\u03b1\u03cd\u03bb\u03bf\u03c2/a.kivo");
    EXPECT_TRUE(history.add(QStringLiteral("/a.kivo")));
    EXPECT_TRUE(history.add(cafe));
    // Duplicates are refused with false. The comparison is case-sensitive, so /A.kivo counts as
    // new after /a.kivo.
    EXPECT_FALSE(history.add(QStringLiteral("/a.kivo")));
    EXPECT_TRUE(history.add(QStringLiteral("/A.kivo")));
    EXPECT_TRUE(history.add(greek));
    const QStringList expected{QStringLiteral("/a.kivo"), cafe, QStringLiteral("/A.kivo"), greek};
    EXPECT_EQ(history.paths(), expected);
    // 8-bit text with CR LF; a path the code page cannot hold stays readable.
    EXPECT_EQ(readBytes(history.filePath()),
              "/a.kivo\r\n/home/me/Caf\xe9.kivo\r\n/A.kivo\r\n" + greek.toUtf8() + "\r\n");

    // A fresh object reading the same default file gets the same list back, including the line
    // stored as UTF-8.
    ProjectHistory nextRun;
    nextRun.load();
    EXPECT_EQ(nextRun.paths(), expected);
    // newest(n) counts from the end of the list and returns the newest first: with four entries,
    // newest(2) is the fourth and then the third.
    EXPECT_EQ(nextRun.newest(2), (QStringList{greek, QStringLiteral("/A.kivo")}));
}

TEST_F(RecentProjectsTest, HistoryFailuresAreReportedAndTheListKeepsItsState)
{
    ReportCollector reports;
    // The history file's folder is a file.
    writeBytes(tempPath(QStringLiteral("blocker")), "x");
    ProjectHistory history(tempPath(QStringLiteral("blocker/history.txt")));
    history.load();
    // add still returns true and keeps the path in memory even though saving it failed.
    EXPECT_TRUE(history.add(QStringLiteral("/a.kivo")));
    // Exactly two reports result, and their fixed call-site values are checked in this order.
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].callSite, 116);
    EXPECT_EQ(reports.reports[1].callSite, 380);
    EXPECT_EQ(history.paths(), QStringList{QStringLiteral("/a.kivo")});
}

// One start-page tab with its expected heading, the history numbers of the rows after the current
// project in display order, and whether the search field shows.
struct TabCase
{
    StartPageTab tab;
    const char* heading;
    std::vector<int> rows; // history numbers of the rows after the current project's
    bool searchField;
};

// Lets gtest print a failing case by its heading instead of as raw bytes.
inline void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << "tab " << c.heading;
}

class StartPageTabs : public testing::TestWithParam<TabCase>
{};

TEST_P(StartPageTabs, ListTheCurrentProjectThenTheHistory)
{
    const TabCase c = GetParam();
    // Twelve entries are more than the Recent tab holds, which tests the cut-off. Recent lists
    // ten, p12 down to p3. All lists all twelve, newest first. Search lists them oldest first.
    const StartPageView view =
        StartPage::view(c.tab, numberedHistory(12), QStringLiteral("/projects/shop.kivo"),
                        QStringLiteral("Anna's Shop"));
    EXPECT_EQ(view.heading, QString::fromLatin1(c.heading));
    EXPECT_EQ(view.searchFieldVisible, c.searchField);
    // One extra row for the open project, which comes first.
    ASSERT_EQ(view.rows.size(), c.rows.size() + 1);
    // The open project by its title and file.
    EXPECT_TRUE(view.rows[0].isCurrentProject());
    EXPECT_EQ(view.rows[0].shownName, QStringLiteral("Anna's Shop"));
    EXPECT_EQ(view.rows[0].path, QStringLiteral("/projects/shop.kivo"));
    for (size_t j = 0; j < c.rows.size(); ++j) {
        const StartPageRow& row = view.rows[j + 1];
        // Row j + 1 holds history number c.rows[j]. Its historyIndex is zero-based into the
        // history list, so p12 has index 11.
        EXPECT_EQ(row.path, QStringLiteral("/projects/p%1.kivo").arg(c.rows[j]));
        EXPECT_EQ(row.shownName, QStringLiteral("p%1").arg(c.rows[j]));
        EXPECT_EQ(row.historyIndex, c.rows[j] - 1);
        // Rows sit 40 units apart below the current project's row at 0. For example, j = 2 is the
        // third history row and has top 120.
        EXPECT_EQ(row.top, int(j + 1) * 40);
        EXPECT_TRUE(row.visible);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RecentProjects, StartPageTabs,
    testing::Values(
        TabCase{StartPageTab::Recent, "Recent Projects", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, false},
        TabCase{
            StartPageTab::All, "All Past Projects", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, false},
        TabCase{StartPageTab::Search,
                "Search Projects",
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                true}),
    [](const testing::TestParamInfo<TabCase>& info) {
        // The test name is the heading with its spaces removed, giving RecentProjects,
        // AllPastProjects and SearchProjects, because gtest names cannot contain spaces.
        std::string name;
        for (const char* c = info.param.heading; *c; ++c) {
            if (*c != ' ')
                name += *c;
        }
        return name;
    });

TEST(RecentProjects, SearchShowsTheMatchingRowsFromTheTop)
{
    // The history is oldest first. A match is a case-sensitive substring of the path, so gamma
    // finds nothing while Gamma finds the third entry.
    const QStringList history{QStringLiteral("/work/alpha.kivo"), QStringLiteral("/home/beta.kivo"),
                              QStringLiteral("/work/Gamma.kivo")};
    const struct
    {
        const char* text;
        const char* heading;
        QStringList shown;
    } cases[] = {
        {"/work/", "2 Matches Found", {history[0], history[2]}},
        {"gamma", "No Matches Found", {}},
        {"Gamma", "1 Matches Found", {history[2]}},
        {"", "Search Projects", {QString(), history[0], history[1], history[2]}},
    };
    for (const auto& c : cases) {
        // search gets no current project, so the current row has an empty path. That row shows
        // only for empty text, where the heading is the plain tab title.
        const StartPageView view = StartPage::search(QString::fromLatin1(c.text), history);
        // The heading counts the matches and stays plural for one, as in 1 Matches Found.
        EXPECT_EQ(view.heading, QString::fromLatin1(c.heading)) << c.text;
        EXPECT_EQ(rowPaths(view, true), c.shown) << c.text;
        EXPECT_TRUE(view.searchFieldVisible);
        // Hidden rows stay in view.rows but are skipped here. Visible rows are packed from 0 in
        // steps of 40, so /work/ puts its two matches at 0 and 40 even though the second match is
        // the third history entry.
        int expectedTop = 0;
        for (const StartPageRow& row : view.rows) {
            if (!row.visible)
                continue;
            EXPECT_EQ(row.top, expectedTop) << c.text;
            expectedTop += 40;
        }
    }
}

TEST_F(RecentProjectsTest, ChoosingARowOpensItsFileOrSaysItIsMissing)
{
    // Both files are written and then one is removed, so one row's path exists and the other's
    // does not.
    const QString kept = tempPath(QStringLiteral("kept.kivo"));
    const QString deleted = tempPath(QStringLiteral("deleted.kivo"));
    writeBytes(kept, "<KivoProject></KivoProject>");
    writeBytes(deleted, "<KivoProject></KivoProject>");
    QFile::remove(deleted);
    // The All tab lists newest first, so rows[1] is the deleted file and rows[2] is the kept one.
    // rows[0] is the current project's row, which has no path.
    const StartPageView view = StartPage::view(StartPageTab::All, {kept, deleted});
    ASSERT_EQ(view.rows.size(), 3u);
    // Choosing the current project's row goes back to the design view instead of opening a file.
    EXPECT_EQ(StartPage::choose(view.rows[0]), StartPageRowChoice::ShowDesignView);
    EXPECT_EQ(StartPage::choose(view.rows[1]), StartPageRowChoice::FileMissing);
    EXPECT_EQ(StartPage::choose(view.rows[2]), StartPageRowChoice::OpenProject);
    EXPECT_STREQ(StartPage::kFileMissingMessage, "File doesn't exist.");
}

TEST(RecentProjects, ShownNameDropsOnlyTheProjectExtension)
{
    // Only a trailing .kivo in exactly that case is dropped. The folder part is removed for either
    // separator, an inner dot stays, and a name without the extension is shown whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/me/Shop.kivo", "Shop"},       {"C:\\Projects\\Shop.kivo", "Shop"},
        {"/home/me/shop.v2.kivo", "shop.v2"}, {"/home/me/SHOP.KIVO", "SHOP.KIVO"},
        {"/home/me/notes", "notes"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(StartPage::shownName(QString::fromLatin1(path)), QString::fromLatin1(shown));
}

TEST_F(RecentProjectsTest, ReopenEntriesFollowTheStoreTheHistoryAndNewPaths)
{
    // Keys p1 to p10 in this ini file hold the ten menu entries.
    UserStore store(tempPath(QStringLiteral("registry.ini")));
    store.setValue(QStringLiteral("p1"), QStringLiteral("/one.kivo"));
    store.setValue(QStringLiteral("p2"), QStringLiteral("ab")); // too short to be a path
    store.setValue(QStringLiteral("p4"), QStringLiteral("/four.kivo"));

    ReopenMenu menu;
    menu.loadFromStore(store);
    // Turns the ten entries into captions, with a dash for each hidden one, so a whole menu state
    // can be compared in one line.
    const auto captions = [&menu] {
        QStringList result;
        for (const ReopenMenu::Entry& entry : menu.entries())
            result << (entry.visible ? entry.caption : QStringLiteral("-"));
        return result;
    };
    // A missing key (p3) or a value that is too short (p2) leaves that entry hidden. p4 lands in
    // the fourth entry, so positions follow the key numbers.
    EXPECT_EQ(captions(),
              (QStringList{"/one.kivo", "-", "-", "/four.kivo", "-", "-", "-", "-", "-", "-"}));

    // A new path goes to entry 2, the entries below it move down, entry 1 stays.
    EXPECT_TRUE(menu.add(QStringLiteral("/new.kivo")));
    // Hidden entries shift as well: the old second entry moves to third, and /four.kivo moves from
    // fourth to fifth.
    EXPECT_EQ(captions(), (QStringList{"/one.kivo", "/new.kivo", "-", "-", "/four.kivo", "-", "-",
                                       "-", "-", "-"}));
    // A path already in the menu is refused with false.
    EXPECT_FALSE(menu.add(QStringLiteral("/four.kivo")));

    // Opening the File menu puts the newest history paths on top; the rest keep theirs.
    menu.showHistory({QStringLiteral("/h1.kivo"), QStringLiteral("/h2.kivo")});
    // Two history paths overwrite the first two entries, newest first. /one.kivo and /new.kivo are
    // replaced, not pushed down.
    EXPECT_EQ(captions(), (QStringList{"/h2.kivo", "/h1.kivo", "-", "-", "/four.kivo", "-", "-",
                                       "-", "-", "-"}));

    // Entry 10's path falls off when more paths come in.
    for (int i = 1; i <= 9; ++i)
        menu.add(QStringLiteral("/more%1.kivo").arg(i));
    // Each add goes into the second entry, so the latest add is second and earlier adds shift
    // down. The first entry keeps /h2.kivo throughout.
    EXPECT_EQ(captions().mid(0, 3), (QStringList{"/h2.kivo", "/more9.kivo", "/more8.kivo"}));
    // Nine adds push the old contents past the tenth entry: /four.kivo, which was fifth, drops
    // out, and /more1.kivo ends up tenth.
    EXPECT_EQ(captions().last(), QStringLiteral("/more1.kivo"));
    EXPECT_FALSE(captions().contains(QStringLiteral("/four.kivo")));

    // What is shown survives into the next run through the store.
    menu.saveToStore(store);
    ReopenMenu nextRun;
    // A new UserStore on the same file reads back what saveToStore wrote, hidden entries included.
    nextRun.loadFromStore(UserStore(store.fileName()));
    EXPECT_EQ(nextRun.entries(), menu.entries());
    // storeKey takes a zero-based entry index, so index 9 maps to key p10.
    EXPECT_EQ(ReopenMenu::storeKey(9), QStringLiteral("p10"));
}

TEST_F(RecentProjectsTest, ARelativeProjectNameIsKeptAsItsAbsolutePath)
{
    // The expected path is built from the current directory, which is where relative names are
    // resolved.
    const QString absolute = QDir::current().absoluteFilePath(QStringLiteral("greeter.kivo"));
    ProjectHistory history;
    history.load();
    EXPECT_TRUE(history.add(QStringLiteral("greeter.kivo")));
    // ./greeter.kivo and the absolute form both normalise to the stored path, so each one counts
    // as a duplicate.
    EXPECT_FALSE(history.add(QStringLiteral("./greeter.kivo")));
    EXPECT_FALSE(history.add(absolute));
    EXPECT_EQ(history.paths(), QStringList{absolute});

    ReopenMenu menu;
    // sub/../ collapses, so the second entry's caption is the same absolute path and the later
    // absolute add is refused.
    EXPECT_TRUE(menu.add(QStringLiteral("sub/../greeter.kivo")));
    EXPECT_FALSE(menu.add(absolute));
    EXPECT_EQ(menu.entries()[1].caption, absolute);
}
