/*
 * Tests the written project document and its readers: new and rich projects compared against
 * golden files, round trips through writeProject, readProject and readDocument, and the reader
 * hooks called along the way. Writing into an existing .exe embeds the document at a payload
 * offset, and payloadOffset picks the larger offset when window items come from another package.
 * Damaged, truncated or absurd documents must be read as far as possible, report an error, and
 * leave at least one usable window. Parameterised suites reopen and resave fixtures twenty times
 * and feed a list of damage cases through the reader. Each test gets its own temporary folder from
 * the ProjectDocument fixture.
 */
#include "RichProject.h"

#include "model/DecimalNumbers.h"

#include <QFileInfo>

using namespace kivo;
using namespace kivo::test;

namespace {

// Set KIVO_UPDATE_GOLDEN=1 to write the golden documents anew after a deliberate change.
void compareWithGolden(const QByteArray& actual, const QString& goldenName)
{
    const QString path = fixture(goldenName);
    // When the variable is set, the actual bytes overwrite the golden first, so the comparison
    // that follows passes and the new file becomes the reference.
    if (qEnvironmentVariableIsSet("KIVO_UPDATE_GOLDEN"))
        writeBytes(path, actual);
    const QByteArray golden = readBytes(path);
    // An empty read counts as a missing golden and stops the test before comparing.
    ASSERT_FALSE(golden.isEmpty()) << "missing golden " << path.toStdString();
    EXPECT_TRUE(sameDocument(actual, golden)) << "golden " << path.toStdString();
}

class ProjectDocument : public testing::Test
{
protected:
    // QTemporaryDir removes its folder when the fixture is destroyed, so files written through
    // path() do not outlive the test.
    QTemporaryDir dir;
    // RichProjectMatchesGoldenAndRoundTrips expects this to stay empty after a full read.
    ReportCollector reports;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ProjectDocument, NewProjectMatchesGolden)
{
    TProject project;
    ASSERT_EQ(project.ArrWindows.size(), 1u);
    EXPECT_EQ(project.ArrWindows[0].ItemsCount(), -1);
    // A new project's icon path ends in data/dicon.ico; pointing it at a fixture icon fixes the
    // embedded bytes for the golden comparison.
    project.DefaultIcon = fixture(QStringLiteral("document/icon.ico"));
    const QByteArray doc = writeToBytes(project, path(QStringLiteral("new.kivo")));
    EXPECT_TRUE(doc.startsWith("<KivoProject><Properties><Type>1</Type>"));
    // Entities and UserTypes start at -1, so both arrays are written with no children.
    EXPECT_TRUE(doc.contains("<ArrEntities></ArrEntities><ArrUserTypes></ArrUserTypes>"));
    compareWithGolden(normaliseDocument(doc), QStringLiteral("new-project.kivo"));
}

TEST_F(ProjectDocument, RichProjectMatchesGoldenAndRoundTrips)
{
    TProject project = richProject();
    const QByteArray first = writeToBytes(project, path(QStringLiteral("a.kivo")));
    compareWithGolden(normaliseDocument(pathsToFileNames(first)),
                      QStringLiteral("rich-project.kivo"));

    TProject reread;
    int itemsSeen = 0;
    QString icon;
    bool refreshed = false;
    ReaderHooks hooks;
    // Every call must come for window 0 with item indices 0, 1, 2 and so on, so itemsSeen ends
    // equal to the number of items.
    hooks.OnItemRead = [&](int window, int item) {
        EXPECT_EQ(window, 0);
        EXPECT_EQ(item, itemsSeen++);
    };
    // The extracted icon becomes the reread project's icon, so the second write below embeds the
    // same icon as the first.
    hooks.OnIconExtracted = [&](const QString& iconPath) {
        icon = iconPath;
        reread.DefaultIcon = iconPath;
    };
    hooks.OnDocumentRead = [&] { refreshed = true; };
    const ReadResult result =
        KivoProject::readProject(reread, path(QStringLiteral("a.kivo")), hooks);
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(itemsSeen, int(project.ArrWindows[0].ArrItems.size()));
    EXPECT_EQ(readBytes(icon), readBytes(project.DefaultIcon));
    EXPECT_TRUE(reports.reports.empty());

    // Writing the reread project again must give the same normalised document as the first write,
    // which proves the read loses nothing that the writer emits.
    const QByteArray second = writeToBytes(reread, path(QStringLiteral("b.kivo")));
    EXPECT_TRUE(sameDocument(normaliseDocument(pathsToFileNames(second)),
                             normaliseDocument(pathsToFileNames(first))));
}

TEST_F(ProjectDocument, ReadingRestoresTheModel)
{
    TProject project = richProject();
    KivoProject::writeProject(project, path(QStringLiteral("p.kivo")));
    TProject reread;
    ASSERT_TRUE(KivoProject::readProject(reread, path(QStringLiteral("p.kivo"))).complete);

    EXPECT_EQ(reread.Type, 2);
    EXPECT_EQ(reread.Title, project.Title);
    EXPECT_EQ(reread.UserTypes(), 1);
    // Entities reports the last index, so 1 means two entities, and ArrEntities[1] is the second.
    ASSERT_EQ(reread.Entities(), 1);
    EXPECT_EQ(reread.ArrEntities[1].ArrUsers.size(), 2u);
    EXPECT_TRUE(reread.ArrEntities[1].ArrUsers[0].Write);
    EXPECT_FALSE(reread.ArrEntities[1].ArrUsers[1].Read);
    ASSERT_EQ(reread.WindowCount(), 1);

    const TItem& button = reread.ArrWindows[0].ArrItems[0];
    ASSERT_EQ(button.ActionCount(), 2);
    // ActionCount 2 means three actions, indices 0 to 2.
    for (int i = 0; i <= 2; ++i) {
        const TKivoAction& before = project.ArrWindows[0].ArrItems[0].Actions[size_t(i)];
        const TKivoAction& after = button.Actions[size_t(i)];
        for (const QString& key : TKivoAction::textKeys())
            EXPECT_EQ(after.ParamsS.value(key), before.ParamsS.value(key)) << key.toStdString();
        for (const QString& key : TKivoAction::integerKeys()) {
            // UniqueID is left out, as the stable-document test also masks it between writes.
            if (key != QLatin1String("UniqueID")) {
                EXPECT_EQ(after.ParamsI.value(key), before.ParamsI.value(key));
            }
        }
    }
    EXPECT_EQ(button.Font, project.ArrWindows[0].ArrItems[0].Font);
    EXPECT_EQ(button.EventNames, (QStringList{"OnClick", "OnEnter"}));
    // Angle brackets in text properties come back unchanged, not taken as markup.
    EXPECT_EQ(button.Hint, QStringLiteral("Press <me>"));

    // Embedded pictures come back as temp files named like the originals, same bytes.
    const TItem& image = reread.ArrWindows[0].ArrItems[1];
    EXPECT_TRUE(image.Location.startsWith(TempFolder()));
    EXPECT_TRUE(image.Location.endsWith(QLatin1String("logo.png")));
    EXPECT_EQ(readBytes(image.Location), readBytes(fixture(QStringLiteral("document/logo.png"))));
    EXPECT_EQ(image.PropsI.value(QStringLiteral("Stretch")), 1);
    EXPECT_EQ(image.PropsS.value(QStringLiteral("Border")), QStringLiteral("thin <line>"));

    TextGrid grid;
    // The grid item's content is read into two rows of three cells, and markup characters in cells
    // survive.
    reread.ArrWindows[0].ArrItems[22].SetContentToGrid(grid);
    ASSERT_EQ(grid.size(), 2u);
    ASSERT_EQ(grid[0].size(), 3u);
    EXPECT_EQ(grid[0][1], QStringLiteral("Price <EUR>"));
    EXPECT_EQ(grid[1][2], QStringLiteral("4"));

    EXPECT_EQ(reread.ArrWindows[0].MainMenuLink, project.ArrWindows[0].MainMenuLink);
    EXPECT_EQ(
        ShortCutToText(reread.ArrWindows[0].MainMenuLink.SubEntries[0].SubEntries[1].ShortCut),
        QStringLiteral("Shift+Ctrl+S"));
    EXPECT_TRUE(readBytes(reread.ArrWindows[0].BGImage) ==
                readBytes(fixture(QStringLiteral("document/bg.png"))));
    // The second window's background pointed at a file that does not exist; its name is kept, but
    // no file is made for it.
    EXPECT_TRUE(reread.ArrWindows[1].BGImage.endsWith(QLatin1String("deleted.png")));
    EXPECT_FALSE(QFile::exists(reread.ArrWindows[1].BGImage));
    EXPECT_TRUE(reread.SplashPath.endsWith(QLatin1String(".png")));
    // The splash picture is extracted to a .png file with the same bytes as the original.
    EXPECT_EQ(readBytes(reread.SplashPath), readBytes(project.SplashPath));
    EXPECT_EQ(reread.TimerItem.ItemType, kItemTimer);
    EXPECT_EQ(reread.TimerItem.Actions.size(), 1u);
}

TEST_F(ProjectDocument, MissingPictureLeavesNoElementAndTheNextFollows)
{
    TProject project;
    project.DefaultIcon = fixture(QStringLiteral("document/icon.ico"));
    project.ArrWindows.push_back(TProject::newMainWindow());
    project.ArrWindows[0].BGImage = path(QStringLiteral("deleted.png"));
    project.ArrWindows[1].BGImage = fixture(QStringLiteral("document/bg.png"));
    const QByteArray doc = writeToBytes(project, path(QStringLiteral("m.kivo")));
    // A picture that cannot be read is left out, and elements are numbered by window index rather
    // than counted, so BGImage1 follows the icon directly with no BGImage0 before it.
    EXPECT_FALSE(doc.contains("<BGImage0>"));
    EXPECT_TRUE(doc.contains("</DefaultIcon><BGImage1>"));
}

TEST_F(ProjectDocument, ValueRulesOfTheReader)
{
    // Digits-only text properties come back as integers, non-numeric event values as 1010,
    // unknown application types as blank applications.
    TProject project;
    TItem item = makeItem(kItemButton, QStringLiteral("Item1"), 0, 0, 10, 10);
    item.PropsS.insert(QStringLiteral("Code"), QStringLiteral("0042"));
    item.PropsS.insert(QStringLiteral("Dash"), QStringLiteral("-"));
    project.ArrWindows[0].ArrItems.push_back(item);
    QByteArray doc = writeToBytes(project, path(QStringLiteral("v.kivo")));
    // Editing the written bytes puts in values the writer does not produce itself: type 7 and a
    // non-numeric event value.
    doc.replace("<Type>1</Type>", "<Type>7</Type>");
    doc.replace("<ComponentEvents></ComponentEvents>",
                "<ComponentEvents><OnClick>abc</OnClick><OnExit>5</OnExit></ComponentEvents>");
    writeBytes(path(QStringLiteral("v.kivo")), doc);

    TProject reread;
    ASSERT_TRUE(KivoProject::readProject(reread, path(QStringLiteral("v.kivo"))).complete);
    EXPECT_EQ(reread.Type, 1);
    const TItem& back = reread.ArrWindows[0].ArrItems[0];
    // "0042" counts as digits only and comes back as the integer 42, losing its leading zeros and
    // its text entry; "-" has no digit and stays text.
    EXPECT_EQ(back.PropsI.value(QStringLiteral("Code"), -99), 42);
    EXPECT_FALSE(back.PropsS.contains(QStringLiteral("Code")));
    EXPECT_EQ(back.PropsS.value(QStringLiteral("Dash")), QStringLiteral("-"));
    EXPECT_EQ(back.Events.value(QStringLiteral("OnClick")), 1010);
    EXPECT_EQ(back.Events.value(QStringLiteral("OnExit")), 5);
    // Event names keep the order of their elements in the document.
    EXPECT_EQ(back.EventNames, (QStringList{"OnClick", "OnExit"}));
}

TEST_F(ProjectDocument, EmptyGridContentGivesFiveByFive)
{
    TItem item;
    TextGrid grid;
    // A blank GridContentXML gives a 5 by 5 grid of empty cells.
    item.SetContentToGrid(grid);
    ASSERT_EQ(grid.size(), 5u);
    for (const auto& row : grid) {
        ASSERT_EQ(row.size(), 5u);
        for (const QString& cell : row)
            EXPECT_TRUE(cell.isEmpty());
    }
    // 2,000,000,000 rows by 2,000,000,000 columns would be about 4e18 cells; the grid must stay at
    // or below a million cells.
    item.GridContentXML = QStringLiteral("<rows>2000000000</rows><cols>2000000000</cols>");
    item.SetContentToGrid(grid);
    // The ternary guards against an empty grid, whose first row cannot be read.
    EXPECT_LE(grid.size() * (grid.empty() ? 0 : grid[0].size()), 1000000u);
}

// --- program images ------------------------------------------------------------------------

TEST_F(ProjectDocument, ProgramImageIsPaddedToTheOffsetAndRewrittenInPlace)
{
    TProject project;
    project.DefaultIcon = fixture(QStringLiteral("document/icon.ico"));
    const QString image = path(QStringLiteral("prog.exe"));
    // 1000 bytes of 'S' stand for the existing program image that the document is added to.
    writeBytes(image, QByteArray(1000, 'S'));

    std::vector<int> progress;
    WriterHooks hooks;
    hooks.OnProgress = [&](int percent) { progress.push_back(percent); };
    KivoProject::writeProject(project, image, hooks);
    // Writing into an image reports progress at 10, 30 and 99 percent.
    EXPECT_EQ(progress, (std::vector<int>{10, 30, 99}));

    const QByteArray bytes = readBytes(image);
    // The existing bytes are kept, and the document starts at kPayloadOffset and runs to the end
    // of the file; "<KivoProject>" is 13 bytes long.
    EXPECT_EQ(bytes.left(1000), QByteArray(1000, 'S'));
    EXPECT_EQ(bytes.mid(kPayloadOffset, 13), "<KivoProject>");
    EXPECT_TRUE(bytes.endsWith("</KivoProject>"));
    const qint64 firstSize = bytes.size();

    KivoProject::writeProject(project, image);
    // A second save leaves the size unchanged, so the document is rewritten at the same offset
    // rather than appended.
    EXPECT_EQ(QFileInfo(image).size(), firstSize);

    // The program reads its document back from there.
    TProject fromImage;
    // readDocument takes the bytes from the offset onwards, just as the program reads them from
    // its own image.
    EXPECT_TRUE(KivoProject::readDocument(fromImage, bytes.mid(kPayloadOffset)).complete);
    EXPECT_EQ(fromImage.ArrWindows[0].Name, QStringLiteral("MainWindow"));
}

TEST_F(ProjectDocument, ImageModeNeedsAnExistingExeAnyCase)
{
    TProject project;
    const QString upper = path(QStringLiteral("PROG.EXE"));
    writeBytes(upper, "stub");
    // The upper-case EXE name still selects image mode, because the file exists.
    KivoProject::writeProject(project, upper);
    EXPECT_EQ(readBytes(upper).mid(kPayloadOffset, 13), "<KivoProject>");

    const QString fresh = path(QStringLiteral("new.exe"));
    // A .exe path that does not exist yet is written as a plain document starting at byte 0.
    KivoProject::writeProject(project, fresh);
    EXPECT_TRUE(readBytes(fresh).startsWith("<KivoProject>"));
}

TEST_F(ProjectDocument, ItemsOfOtherPackagesNeedTheLargeOffset)
{
    TProject project;
    for (int i = 0; i < 4; ++i)
        project.ArrWindows.push_back(TProject::newMainWindow());
    // The item goes in the fourth added window, so the check must look past window 0.
    project.ArrWindows[3].ArrItems.push_back(
        makeItem(kItemButton, QStringLiteral("Item1"), 0, 0, 1, 1));
    EXPECT_EQ(KivoProject::payloadOffset(project), kPayloadOffset);
    project.ArrWindows[3].ArrItems[0].PackageName = QStringLiteral("other.bpl");
    // Any window item with a PackageName switches to kLargePayloadOffset.
    EXPECT_EQ(KivoProject::payloadOffset(project), kLargePayloadOffset);
    // The program items do not count.
    TProject programOnly;
    programOnly.TimerItem.PackageName = QStringLiteral("other.bpl");
    EXPECT_EQ(KivoProject::payloadOffset(programOnly), kPayloadOffset);
}

TEST_F(ProjectDocument, SaveIntoAMissingFolderFailsLoudly)
{
    TProject project;
    // A missing folder makes the write throw WriteError instead of returning quietly.
    EXPECT_THROW(KivoProject::writeProject(project, path(QStringLiteral("no/such/x.kivo"))),
                 WriteError);
}

// --- damaged documents ---------------------------------------------------------------------

TEST_F(ProjectDocument, TruncatedDocumentsReadWhatTheyCan)
{
    TProject project = richProject();
    const QByteArray doc = writeToBytes(project, path(QStringLiteral("full.kivo")));
    // Prefixes are taken at a fixed step, starting with the empty document at cut 0.
    for (qsizetype cut = 0; cut < doc.size(); cut += 397) {
        TProject reread;
        KivoProject::readDocument(reread, doc.left(cut));
        // Whatever the cut, the project must be left with at least one window.
        ASSERT_GE(reread.ArrWindows.size(), 1u) << "cut at " << cut;
    }
}

TEST_F(ProjectDocument, AbsurdCountsDoNotAllocate)
{
    // Every count claims 2,000,000,000 while only one element of each kind follows.
    const QByteArray doc =
        "<KivoProject><Properties><Type>1</Type><WindowCount>2000000000</WindowCount>"
        "<Entities>2000000000</Entities><UserTypes>2000000000</UserTypes></Properties>"
        "<ArrEntities><Entity><FieldCount>2000000000</FieldCount></Entity></ArrEntities>"
        "<AllWindows><Window><X>0</X><Y>0</Y><Width>300</Width><Height>200</Height>"
        "<ItemsCount>2000000000</ItemsCount><AllComponents><ComponentItem>"
        "<ActionCount>2000000000</ActionCount></ComponentItem></AllComponents></Window>"
        "</AllWindows></KivoProject>";
    TProject reread;
    const ReadResult result = KivoProject::readDocument(reread, doc);
    EXPECT_TRUE(result.complete);
    // Sizes follow the elements actually present, not the stated counts: one window, one entity
    // with no fields, no user types, one item and no actions.
    EXPECT_EQ(reread.ArrWindows.size(), 1u);
    EXPECT_EQ(reread.ArrEntities.size(), 1u);
    EXPECT_EQ(reread.ArrEntities[0].ArrFields.size(), 0u);
    EXPECT_EQ(reread.ArrUserTypes.size(), 0u);
    ASSERT_EQ(reread.ArrWindows[0].ArrItems.size(), 1u);
    EXPECT_EQ(reread.ArrWindows[0].ArrItems[0].Actions.size(), 0u);
}

TEST_F(ProjectDocument, InvalidNumberEndsReadingKeepingWhatWasRead)
{
    // "1-2" is not a valid number, so reading stops at WindowCount.
    const QByteArray doc = "<KivoProject><Properties><Type>2</Type><Title>T</Title>"
                           "<WindowCount>1-2</WindowCount></Properties></KivoProject>";
    TProject reread;
    const ReadResult result = KivoProject::readDocument(reread, doc);
    EXPECT_FALSE(result.complete);
    // Values read before the bad number stay in the project.
    EXPECT_EQ(reread.Type, 2);
    EXPECT_EQ(reread.Title, QStringLiteral("T"));
    // Even so the project keeps one window.
    EXPECT_EQ(reread.ArrWindows.size(), 1u);
}

TEST_F(ProjectDocument, MenuWithForeignContentAndDeepNestingEnds)
{
    QByteArray deep;
    // 500 levels of nesting test that readMenu still ends on deep input.
    for (int i = 0; i < 500; ++i)
        deep += "<MenuItem><itemdata><caption>x</caption></itemdata><subitems>";
    for (int i = 0; i < 500; ++i)
        deep += "</subitems></MenuItem>";
    for (const QByteArray& menu :
         {QByteArray("<MenuItem><itemdata></itemdata><subitems>junk<x>1</x></subitems>"
                     "</MenuItem>"),
          deep}) {
        TagSource source(menu);
        TMenuEntry root;
        KivoProject::readMenu(source, root);
        // Each menu starts with a single top-level MenuItem, so the root holds at most one entry.
        EXPECT_LE(root.SubEntries.size(), 1u);
    }
}

TEST_F(ProjectDocument, MissingFileIsAnErrorNotACrash)
{
    TProject project;
    const ReadResult result = KivoProject::readProject(project, path(QStringLiteral("none")));
    // A file that does not exist gives an incomplete result with an error text, and the project
    // keeps its one window.
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(project.ArrWindows.size(), 1u);
}

// --- stable documents ----------------------------------------------------------------------

namespace {

class StableDocument : public ProjectDocument, public testing::WithParamInterface<const char*>
{};

QByteArray withoutUniqueIds(const QByteArray& document)
{
    // UniqueID values differ from one write to the next, so they are replaced by # before
    // documents are compared. The expression is static, so it is compiled only once.
    static const QRegularExpression uniqueId(QStringLiteral("<UniqueID>\\d+</UniqueID>"));
    // Latin-1 maps each byte to one character and back, so the bytes outside the masked values
    // pass through unchanged.
    return QString::fromLatin1(document)
        .replace(uniqueId, QStringLiteral("<UniqueID>#</UniqueID>"))
        .toLatin1();
}

} // namespace

// Each open and save used to put a random number before the names of the embedded pictures,
// until after some 30 rounds the pictures fell out of the document.
TEST_P(StableDocument, OpenAndSaveTwentyTimesChangesNothing)
{
    // Round 1 reads the fixture; each later round reads the file written by the round before.
    const QString input = fixture(QString::fromLatin1(GetParam()));
    QString current = input;
    QByteArray first;
    for (int round = 1; round <= 20; ++round) {
        TProject project;
        // As the builder and the commands do, the extracted icon becomes the program's icon.
        ReaderHooks hooks;
        // The project is declared inside the loop, so each round starts fresh and the hook writes
        // into that round's project.
        hooks.OnIconExtracted = [&project](const QString& icon) { project.DefaultIcon = icon; };
        const ReadResult read = KivoProject::readProject(project, current, hooks);
        ASSERT_TRUE(read.complete) << "round " << round << ": " << read.error.toStdString();
        // current is replaced before writing, so the next round reads this round's output.
        current = path(QStringLiteral("round%1.kivo").arg(round));
        const QByteArray written = withoutUniqueIds(writeToBytes(project, current));
        // Round 1's output is the reference that all later rounds must equal.
        if (round == 1)
            first = written;
        else
            ASSERT_TRUE(sameDocument(written, first)) << "round " << round;
    }
    // What the input embeds is still there, under the names it had.
    const QByteArray original = readBytes(input);
    // Each picture element must be present in the resaved document exactly when the input had it.
    for (const char* element : {"<DefaultIcon>", "<BGImage0>", "<SplashScreenFile>",
                                "<LocationFile>", "<MouseOnLocationFile>"})
        EXPECT_EQ(first.contains(element), original.contains(element)) << element;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StableDocument,
                         testing::Values("greeter-by-hand.kivo", "rich-project.kivo",
                                         "new-project.kivo", "windows-made.kivo",
                                         "number-decimals.kivo"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             QString name = QString::fromLatin1(info.param);
                             // Test names may contain only letters, digits and underscores, so
                             // ".kivo" (5 characters) and dashes are removed:
                             // "greeter-by-hand.kivo" becomes "greeterbyhand".
                             name.chop(5);
                             name.remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

// A Number Field's decimals are an integer property of its own: the reader takes every property
// by its name, so a reader that knows nothing of them still keeps them, and a project without
// them reads and writes exactly as before (whole numbers, no element).
TEST_F(ProjectDocument, NumberFieldDecimalsTravelAsAPropertyOlderReadersKeep)
{
    TProject project;
    const ReadResult read =
        KivoProject::readProject(project, fixture(QStringLiteral("number-decimals.kivo")));
    ASSERT_TRUE(read.complete) << read.error.toStdString();
    // ItemsCount 1 means two items: one that has decimals and one that has none.
    ASSERT_EQ(project.ArrWindows[0].ItemsCount(), 1);
    const TItem& bill = project.ArrWindows[0].ArrItems[0];
    const TItem& count = project.ArrWindows[0].ArrItems[1];
    EXPECT_EQ(bill.PropsI.value(QStringLiteral("Decimals")), 2);
    EXPECT_EQ(numberFieldDecimals(bill), 2);
    EXPECT_EQ(bill.Index, 45);
    // An item without the property reads as 0 decimals, and no element is invented for it.
    EXPECT_FALSE(count.PropsI.contains(QStringLiteral("Decimals")));
    EXPECT_EQ(numberFieldDecimals(count), 0);

    const QByteArray written = writeToBytes(project, path(QStringLiteral("again.kivo")));
    EXPECT_TRUE(
        written.contains("<ComponentProperties><Decimals>2</Decimals></ComponentProperties>"));
    // Only the item that has decimals writes the element, so it appears exactly once.
    EXPECT_EQ(written.count("<Decimals>"), 1);
}

TEST_F(ProjectDocument, TheHandWrittenProjectReadsAsWritten)
{
    TProject project;
    const ReadResult read =
        KivoProject::readProject(project, fixture(QStringLiteral("greeter-by-hand.kivo")));
    ASSERT_TRUE(read.complete) << read.error.toStdString();
    // windowsRead and itemsRead count what was read: two windows and six items in the hand-written
    // fixture.
    EXPECT_EQ(read.windowsRead, 2);
    EXPECT_EQ(read.itemsRead, 6);
    EXPECT_EQ(project.Title, QStringLiteral("Greeter"));
    const TWindow& main = project.ArrWindows[0];
    EXPECT_EQ(fileNamePart(main.BGImage), QStringLiteral("bg.png"));
    EXPECT_EQ(readBytes(main.BGImage), readBytes(fixture(QStringLiteral("document/bg.png"))));
    // The second window of the hand-written file has no background, so its path stays empty.
    EXPECT_TRUE(project.ArrWindows[1].BGImage.isEmpty());
    EXPECT_EQ(fileNamePart(project.SplashPath), QStringLiteral("splash.png"));
    const TItem& image = main.ArrItems[1];
    EXPECT_EQ(fileNamePart(image.Location), QStringLiteral("logo.png"));
    EXPECT_EQ(readBytes(image.Location), readBytes(fixture(QStringLiteral("document/logo.png"))));
    const TItem& imageButton = main.ArrItems[3];
    EXPECT_EQ(readBytes(imageButton.MouseDownLocation),
              readBytes(fixture(QStringLiteral("document/down.png"))));
    EXPECT_EQ(main.ArrItems[0].Actions[0].ParamsS.value(QStringLiteral("Param1")),
              QStringLiteral("Hello from the hand-written project <1>"));
    EXPECT_EQ(ShortCutToText(main.MainMenuLink.SubEntries[0].SubEntries[0].ShortCut),
              QStringLiteral("Ctrl+Q"));
}

// --- damaged files -------------------------------------------------------------------------

struct Damage
{
    const char* name;
    // make builds the damaged bytes from the whole fixture; recognised is the value
    // read.recognised is expected to take.
    QByteArray (*make)(const QByteArray& whole);
    bool recognised;
};

// googletest uses this PrintTo to show a parameter by its name rather than as raw bytes.
void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

class DamagedDocument : public ProjectDocument, public testing::WithParamInterface<Damage>
{};

TEST_P(DamagedDocument, ReadsWhatIsThereAndSaysItIsDamaged)
{
    const QByteArray whole = readBytes(fixture(QStringLiteral("greeter-by-hand.kivo")));
    TProject project;
    project.Title = QStringLiteral("Before");
    const ReadResult read = KivoProject::readDocument(project, GetParam().make(whole));
    EXPECT_FALSE(read.complete);
    EXPECT_FALSE(read.error.isEmpty());
    EXPECT_EQ(read.recognised, GetParam().recognised);
    // A document that is not recognised must leave the open project as it was, so the title set
    // above survives.
    if (!read.recognised) {
        // The open project is untouched.
        EXPECT_EQ(project.Title, QStringLiteral("Before"));
        return;
    }
    ASSERT_GE(project.ArrWindows.size(), 1u);
    EXPECT_LE(read.windowsRead, 2);
    EXPECT_LE(read.itemsRead, 6);
    // WindowCount reports the last index, so windowsRead is one more than it.
    EXPECT_EQ(read.windowsRead, project.WindowCount() + 1);
    // Nothing half-read is shown as an item.
    for (const TWindow& window : project.ArrWindows) {
        // Every item the reader keeps has a name, which shows that it was read whole.
        for (const TItem& item : window.ArrItems)
            EXPECT_FALSE(item.Name.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, DamagedDocument,
    testing::Values(
        Damage{"RandomBytes",
               [](const QByteArray&) {
                   QByteArray bytes(4096, '\0');
                   // A fixed formula makes the bytes the same on every run, so a failure can be
                   // repeated.
                   for (int i = 0; i < bytes.size(); ++i)
                       bytes[i] = char((i * 7919 + 13) % 251);
                   return bytes;
               },
               false},
        Damage{"PlainText", [](const QByteArray&) { return QByteArray("my notes\r\n"); }, false},
        Damage{"CutAt100", [](const QByteArray& whole) { return whole.left(100); }, true},
        Damage{"CutInTheFirstWindow", [](const QByteArray& whole) { return whole.left(3000); },
               true},
        Damage{"CutInTheImageButton",
               [](const QByteArray& whole) {
                   // The cut falls 40 bytes after the start of the 21-byte "<MouseOnLocationFile>"
                   // tag, 19 bytes into its content.
                   return whole.left(whole.indexOf("<MouseOnLocationFile>") + 40);
               },
               true},
        Damage{"LastTagMissing", [](const QByteArray& whole) { return whole.chopped(14); }, true}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Documents whose tags are all whole but whose windows are not: no window at all, a place that
// is no number, a negative size. Each is damaged (the user is told as for any damaged document)
// and its window gets the place and size of a new window, never a negative size.
struct WindowDamage
{
    const char* name;
    const char* windowsElement;
};

class DamagedWindow : public ProjectDocument, public testing::WithParamInterface<WindowDamage>
{};

TEST_P(DamagedWindow, IsReportedAsDamagedAndMended)
{
    const QByteArray document = QByteArray("<KivoProject><Properties><Type>1</Type><Title>T</Title>"
                                           "<WindowCount>0</WindowCount></Properties>") +
                                GetParam().windowsElement + "</KivoProject>";
    TProject project;
    const ReadResult read = KivoProject::readDocument(project, document);
    EXPECT_TRUE(read.recognised);
    EXPECT_FALSE(read.complete);
    EXPECT_TRUE(read.error.startsWith(QLatin1String("The document is damaged")))
        << read.error.toStdString();
    // Even with no window element one window is counted, and it gets a name, a place that is not
    // negative and a positive size.
    EXPECT_EQ(read.windowsRead, 1);
    ASSERT_EQ(project.ArrWindows.size(), 1u);
    const TWindow& window = project.ArrWindows[0];
    const TWindow fresh = TProject::newMainWindow();
    EXPECT_FALSE(window.Name.isEmpty());
    EXPECT_GE(window.X, 0);
    EXPECT_GE(window.Y, 0);
    EXPECT_GT(window.Width, 0);
    EXPECT_GT(window.Height, 0);
    EXPECT_EQ(project.Title, QStringLiteral("T"));
    // Only PlaceIsNoNumber carries width 640: its readable name and width are kept although X is
    // no number.
    if (QByteArray(GetParam().windowsElement).contains("<Width>640</Width>")) {
        EXPECT_EQ(window.Width, 640); // what was readable stays
        EXPECT_EQ(window.Name, QStringLiteral("Main"));
    } else if (QByteArray(GetParam().windowsElement).contains("<Height>480</Height>")) {
        EXPECT_EQ(window.Width, fresh.Width);
        EXPECT_EQ(window.Height, 480);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DamagedWindow,
    testing::Values(
        WindowDamage{"NoAllWindows", ""},
        WindowDamage{"EmptyAllWindows", "<AllWindows></AllWindows>"},
        WindowDamage{"PlaceIsNoNumber",
                     "<AllWindows><Window><X>abc</X><Y>5</Y><Name>Main</Name><Width>640</Width>"
                     "<Height>480</Height><ItemsCount>-1</ItemsCount></Window></AllWindows>"},
        WindowDamage{"NegativeWidth",
                     "<AllWindows><Window><X>1</X><Y>5</Y><Name>Main</Name><Width>-5</Width>"
                     "<Height>480</Height><ItemsCount>-1</ItemsCount></Window></AllWindows>"},
        WindowDamage{"SizeMissing", "<AllWindows><Window><X>1</X><Y>5</Y><Name>Main</Name>"
                                    "<ItemsCount>-1</ItemsCount></Window></AllWindows>"}),
    [](const testing::TestParamInfo<WindowDamage>& info) { return std::string(info.param.name); });

TEST_F(ProjectDocument, AWindowAtANegativePlaceIsWhole)
{
    // Windows may well start left of or above the screen's corner; only a size cannot be negative.
    const QByteArray document =
        "<KivoProject><Properties><Type>1</Type><WindowCount>0</WindowCount></Properties>"
        "<AllWindows><Window><X>-20</X><Y>-1</Y><Name>Main</Name><Width>300</Width>"
        "<Height>0</Height><ItemsCount>-1</ItemsCount></Window></AllWindows></KivoProject>";
    TProject project;
    const ReadResult read = KivoProject::readDocument(project, document);
    // A negative place and a height of 0 are not damage, so the read is complete and X and Y are
    // kept as written.
    EXPECT_TRUE(read.complete) << read.error.toStdString();
    EXPECT_EQ(project.ArrWindows[0].X, -20);
    EXPECT_EQ(project.ArrWindows[0].Y, -1);
}

TEST_F(ProjectDocument, ADocumentCutInTheSecondWindowKeepsTheFirstWhole)
{
    const QByteArray whole = readBytes(fixture(QStringLiteral("greeter-by-hand.kivo")));
    TProject project;
    const ReadResult read =
        KivoProject::readDocument(project, whole.left(whole.indexOf("<Name>Window2</Name>") + 40));
    EXPECT_FALSE(read.complete);
    EXPECT_EQ(read.windowsRead, 2);
    // The first window's five items (ItemsCount 4) are read whole and the second window adds none,
    // giving five items.
    EXPECT_EQ(read.itemsRead, 5);
    EXPECT_EQ(project.ArrWindows[0].ItemsCount(), 4);
    // The fifth item of the first window keeps its full Location text.
    EXPECT_EQ(project.ArrWindows[0].ArrItems[4].Location, QStringLiteral("Small||||Large||||"));
}
