/*
 * Tests the clipboard round trip of designer items. copy and copyItems write the items to a data
 * file and return a marker text; paste takes that marker, as text or mime data, reads the data
 * file and builds new items for a target window. The namer callback names each item and the
 * pictures are copied to new paths. encode gives the file's bytes: a text record of CR LF lines
 * for each item, then length-prefixed file blocks, then a four-byte count of the block part. The
 * tests pin that layout and the placement of pasted items. They also check that foreign texts and
 * damaged files paste nothing and that failures are reported.
 */
#include "RichProject.h"
#include <ostream>

#include "model/ClipboardFile.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>

#include <cstdlib>
#include <string>

using namespace kivo;
using namespace kivo::test;

namespace {

// Points the temporary folder, where pasted pictures are copied to, at a folder of the test.
class ClipboardFileTest : public PrivateTempTest
{
protected:
    // Stops when the base setup failed fatally, so no fixture state is built on a temporary folder
    // that was never set up.
    void SetUp() override
    {
        PrivateTempTest::SetUp();
        if (HasFatalFailure())
            return;
        dataFile = ClipboardFile::defaultDataFile();
        window = TProject::newMainWindow();
    }

    // Copies the item as the selection of a window and pastes it into `window`.
    std::vector<TItem> copyAndPaste(const TItem& item)
    {
        // A one-window project whose only item is selected at index 0; a single copied item gives
        // the marker "kivo-data-0".
        TProject project;
        project.ArrWindows[0].ArrItems.push_back(item);
        TDesignerState state;
        state.CurrentItemIndex = 0;
        const QString marker = ClipboardFile::copy(project, state, dataFile);
        EXPECT_EQ(marker, QStringLiteral("kivo-data-0"));
        return ClipboardFile::paste(marker, window, namer, dataFile);
    }

    QString dataFile;
    TWindow window;
    // Stands in for the designer's naming rule; sees the items pasted before.
    ClipboardFile::ItemNamer namer = [](const TWindow& target) {
        return QStringLiteral("Item%1").arg(target.ArrItems.size() + 1);
    };
};

// Four bytes, lowest first: -1 gives FF FF FF FF and 4 gives 04 00 00 00, the form the file blocks
// and trailer use.
QByteArray littleEndian(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

// Sets most fields of the record to values other than their defaults, so a field written on the
// wrong line is noticed. The é in the caption must come out as the single byte E9.
TItem button()
{
    TItem item = makeItem(kItemButton, QStringLiteral("Item4"), 30, 40, 75, 25);
    item.Caption = QStringLiteral("Caf\u00e9");
    item.Hint = QStringLiteral("Tip");
    item.Font.Name = QStringLiteral("Tahoma");
    item.Font.Color = 0x123456;
    item.Font.Style = kFontBold | kFontStrikeOut;
    item.Volume = 50;
    item.RepeatPlayBack = true;
    item.ScreenForAudio = true;
    item.TextType = 1;
    item.MinLimit = -5;
    item.MaxLimit = 100;
    return item;
}

} // namespace

// Counting the button's record gives 29 lines from "---" to "100". Colour 0x123456 is written as
// $00123456, and 0x0000FF is written by name as clRed.
TEST_F(ClipboardFileTest, DataFileHoldsTwentyNineLinesPerItemThenTheBlocksAndTheirLength)
{
    TItem image = makeItem(kItemImage, QStringLiteral("Item5"), 1, 2, 3, 4);
    image.Font.Color = 0x0000FF;
    image.Location = tempPath(QStringLiteral("missing.png"));
    const QByteArray bytes = ClipboardFile::encode({button(), image});

    const QByteArray buttonText =
        "---\r\n1\r\nCaf\xe9\r\nTip\r\n\r\nItem4\r\nPanel10\r\n30\r\n40\r\n"
        "0\r\n75\r\n25\r\nTahoma\r\n$00123456\r\n8\r\nTRUE\r\nFALSE\r\n"
        "FALSE\r\nTRUE\r\n50\r\nTRUE\r\nFALSE\r\nTRUE\r\n\r\n\r\n\r\n"
        "1\r\n-5\r\n100\r\n";
    // The image's path goes on the fifth line, converted with toAnsi like the record's other
    // texts.
    const QByteArray imageText = "---\r\n2\r\n\r\n\r\n" + toAnsi(image.Location) +
                                 "\r\nItem5\r\nPanel10\r\n1\r\n2\r\n0\r\n3\r\n4\r\n\r\nclRed\r\n"
                                 "8\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\n0\r\nFALSE\r\nFALSE\r\n"
                                 "FALSE\r\n\r\n\r\n\r\n0\r\n0\r\n0\r\n";
    // The missing picture is a block of length -1 alone; the trailer counts the block part.
    EXPECT_EQ(bytes, buttonText + imageText + littleEndian(-1) + littleEndian(4));
}

// The image button's three slots and the track bar's three slots show where each field goes.
// MouseDownLocation fills the button's third slot and MouseOnLocation the track bar's second.
TEST_F(ClipboardFileTest, FileBlocksComeImagesFirstThenByKindNotByItemOrder)
{
    writeBytes(tempPath(QStringLiteral("t.png")), "TT");
    writeBytes(tempPath(QStringLiteral("b.png")), "BBB");
    writeBytes(tempPath(QStringLiteral("i.png")), "I");
    TItem trackBar = makeItem(kItemTrackBar, QStringLiteral("Item1"), 0, 0, 10, 10);
    trackBar.MouseOnLocation = tempPath(QStringLiteral("t.png"));
    TItem imageButton = makeItem(kItemImageButton, QStringLiteral("Item2"), 0, 0, 10, 10);
    imageButton.MouseDownLocation = tempPath(QStringLiteral("b.png"));
    TItem image = makeItem(kItemImage, QStringLiteral("Item3"), 0, 0, 10, 10);
    image.Location = tempPath(QStringLiteral("i.png"));

    const QByteArray bytes = ClipboardFile::encode({trackBar, imageButton, image});
    // The blocks take 5 + 15 + 14 = 34 bytes, so the trailer reads 34.
    const QByteArray blocks = littleEndian(1) + "I" +                     // Image
                              littleEndian(-1) + littleEndian(-1) +       // Image Button
                              littleEndian(3) + "BBB" +                   //
                              littleEndian(-1) + littleEndian(2) + "TT" + // Track Bar
                              littleEndian(-1);
    EXPECT_TRUE(bytes.endsWith(blocks + littleEndian(int(blocks.size()))));
}

TEST_F(ClipboardFileTest, PastedImageLiesBesideTheCopyWithANewNameAndItsOwnPicture)
{
    const QByteArray picture = readBytes(fixture(QStringLiteral("document/splash.png")));
    ASSERT_FALSE(picture.isEmpty());
    const QString picturePath = tempPath(QStringLiteral("photo.png"));
    writeBytes(picturePath, picture);
    TItem image = button();
    image.ItemType = kItemImage;
    image.Location = picturePath;
    window.ArrItems.push_back(image);

    const std::vector<TItem> pasted = copyAndPaste(image);
    ASSERT_EQ(pasted.size(), 1u);
    const TItem& item = pasted[0];
    EXPECT_EQ(item.ItemType, kItemImage);
    // Pasting moves the item ten pixels right and down, from 30,40 to 40,50, with its size
    // unchanged.
    EXPECT_EQ(std::tuple(item.X, item.Y, item.Width, item.Height), std::tuple(40, 50, 75, 25));
    EXPECT_EQ(item.Name, QStringLiteral("Item2"));
    EXPECT_NE(item.Location, picturePath);
    // A folder of its own in the private temporary folder holds it under its own name, so a
    // copy of the copy has the same name again.
    EXPECT_TRUE(item.Location.startsWith(TempFolder())) << item.Location.toStdString();
    EXPECT_EQ(QFileInfo(item.Location).fileName(), QStringLiteral("photo.png"));
    EXPECT_EQ(readBytes(item.Location), picture);
    // Everything else the file carries.
    EXPECT_EQ(item.Caption, image.Caption);
    EXPECT_EQ(item.Hint, image.Hint);
    EXPECT_EQ(item.ParentName, image.ParentName);
    EXPECT_EQ(item.Font, image.Font);
    EXPECT_EQ(std::tuple(item.Volume, item.RepeatPlayBack, item.AutoPlay, item.ScreenForAudio),
              std::tuple(50, true, false, true));
    EXPECT_EQ(std::tuple(item.TextType, item.MinLimit, item.MaxLimit), std::tuple(1, -5, 100));
    EXPECT_TRUE(item.Visual);
    EXPECT_EQ(item.PackageName, QString::fromLatin1(kStandardPackage));
}

// A flash player's file travels like a picture. Missing files paste as empty paths, and the blocks
// still pair with the right items and slots.
TEST_F(ClipboardFileTest, PicturesPairWithTheirItemsByKindAndMissingOnesPasteEmpty)
{
    const auto picture = [this](const QString& name) {
        writeBytes(tempPath(name), name.toLatin1());
        return tempPath(name);
    };
    TItem trackBar = makeItem(kItemTrackBar, QStringLiteral("Item1"), 0, 0, 10, 10);
    trackBar.MouseOffLocation = picture(QStringLiteral("off.png"));
    trackBar.MouseOnLocation = tempPath(QStringLiteral("gone.png"));
    trackBar.MouseDownLocation = picture(QStringLiteral("down.png"));
    TItem flash = makeItem(kItemFlashPlayer, QStringLiteral("Item2"), 0, 0, 10, 10);
    flash.Location = picture(QStringLiteral("movie.swf"));
    TItem imageButton = makeItem(kItemImageButton, QStringLiteral("Item3"), 0, 0, 10, 10);
    imageButton.MouseOffLocation = picture(QStringLiteral("b-off.png"));
    imageButton.MouseOnLocation = picture(QStringLiteral("b-on.png"));
    TItem image = makeItem(kItemImage, QStringLiteral("Item4"), 0, 0, 10, 10);
    image.Location = tempPath(QStringLiteral("no-such.jpg"));

    const QString marker =
        ClipboardFile::copyItems({trackBar, flash, imageButton, image}, dataFile);
    // Four items give marker number 3, where one item gave 0.
    EXPECT_EQ(marker, QStringLiteral("kivo-data-3"));
    const std::vector<TItem> pasted = ClipboardFile::paste(marker, window, namer, dataFile);
    ASSERT_EQ(pasted.size(), 4u);
    // "<empty>" tells an empty path apart from an empty file.
    const auto content = [](const QString& path) {
        return path.isEmpty() ? QByteArray("<empty>") : readBytes(path);
    };
    EXPECT_EQ(content(pasted[0].MouseOffLocation), "off.png");
    EXPECT_EQ(content(pasted[0].MouseOnLocation), "<empty>");
    EXPECT_EQ(content(pasted[0].MouseDownLocation), "down.png");
    EXPECT_EQ(content(pasted[1].Location), "movie.swf");
    EXPECT_EQ(content(pasted[2].MouseOffLocation), "b-off.png");
    EXPECT_EQ(content(pasted[2].MouseOnLocation), "b-on.png");
    EXPECT_EQ(content(pasted[2].MouseDownLocation), "<empty>");
    EXPECT_EQ(content(pasted[3].Location), "<empty>");
    // Each item is named with the ones pasted before it in view.
    EXPECT_EQ(pasted[0].Name, QStringLiteral("Item1"));
    EXPECT_EQ(pasted[3].Name, QStringLiteral("Item4"));
}

struct PlacementCase
{
    int x, y, width, height; // of the copied item, in a window of 463 x 240
    // Where the pasted copy is expected to land.
    int pastedX, pastedY;
};

// Google Test prints the parameter with this in failure messages, instead of as raw bytes.
inline void PrintTo(const PlacementCase& c, std::ostream* out)
{
    *out << "item at " << c.x << "," << c.y << " size " << c.width << "x" << c.height;
}

class PastePlacement : public ClipboardFileTest, public testing::WithParamInterface<PlacementCase>
{};

// Traced for 458,235 at 75x25: the move gives 468,245, and the limits are 463 - 75 = 388 and 240 -
// 25 = 215, so the copy lands at 388,215.
TEST_P(PastePlacement, MovesByTenAndStaysWholeInsideTheWindow)
{
    const PlacementCase c = GetParam();
    const std::vector<TItem> pasted =
        copyAndPaste(makeItem(kItemLabel, QStringLiteral("Item1"), c.x, c.y, c.width, c.height));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(std::pair(pasted[0].X, pasted[0].Y), std::pair(c.pastedX, c.pastedY));
}

// For 20,20 at 600 wide, the limit 463 - 600 is negative and is raised to 0, while y moves to 30.
// For -50,-30 the move gives -40,-20, which becomes 0,0.
INSTANTIATE_TEST_SUITE_P(ClipboardFile, PastePlacement,
                         testing::Values(PlacementCase{100, 50, 75, 25, 110, 60},
                                         // Near the right or bottom edge: ends at the window's
                                         // width or height, so the copy is seen whole.
                                         PlacementCase{378, 205, 75, 25, 388, 215},
                                         PlacementCase{458, 235, 75, 25, 388, 215},
                                         PlacementCase{459, 50, 75, 25, 388, 60},
                                         PlacementCase{100, 236, 75, 25, 110, 215},
                                         PlacementCase{500, 300, 40, 30, 423, 210},
                                         // Off the left or top edge: back to 0.
                                         PlacementCase{-50, -30, 40, 30, 0, 0},
                                         // Wider than the window: its left edge stays visible.
                                         PlacementCase{20, 20, 600, 30, 0, 30}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             // Test names may not contain '-', so -50,-30 at 40x30 becomes
                             // "AtMinus50xMinus30Size40x30".
                             const auto number = [](int n) {
                                 return (n < 0 ? "Minus" : "") + std::to_string(std::abs(n));
                             };
                             return "At" + number(info.param.x) + "x" + number(info.param.y) +
                                    "Size" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// MaxLimit is the record's last line, so its value of 100 shows that breaks inside the caption and
// hint did not shift the lines after them.
TEST_F(ClipboardFileTest, LineBreaksInTextsKeepTheRecordsLinesInPlace)
{
    const struct
    {
        QString caption;
        QString pasted;
    } cases[] = {
        {QStringLiteral("first line\r\nsecond line"), QStringLiteral("first line\r\nsecond line")},
        // Line breaks typed in our editors come back in the document's CR LF form.
        {QStringLiteral("one\ntwo\rthree"), QStringLiteral("one\r\ntwo\r\nthree")},
    };
    for (const auto& c : cases) {
        TItem textBox = button();
        textBox.ItemType = kItemTextBox;
        textBox.Caption = c.caption;
        textBox.Hint = QStringLiteral("a\r\nb");
        const std::vector<TItem> pasted = copyAndPaste(textBox);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted[0].Caption, c.pasted);
        EXPECT_EQ(pasted[0].Hint, QStringLiteral("a\r\nb"));
        EXPECT_EQ(pasted[0].ParentName, textBox.ParentName);
        EXPECT_EQ(pasted[0].MaxLimit, 100);
    }
}

TEST_F(ClipboardFileTest, TextsOfOtherProgramsPasteNothing)
{
    // A valid data file must exist first, so the pastes below fail on their marker, not on a
    // missing file.
    ASSERT_FALSE(ClipboardFile::copy(
                     [] {
                         TProject project;
                         project.ArrWindows[0].ArrItems.push_back(button());
                         return project;
                     }(),
                     [] {
                         TDesignerState state;
                         state.CurrentItemIndex = 0;
                         return state;
                     }(),
                     dataFile)
                     .isEmpty());
    const QStringList before = QDir(TempFolder()).entryList(QDir::Files);
    // The marker must be the whole text: no empty or missing number, no letters, no sign, nothing
    // before or after.
    for (const char* text : {"", "hello", "kivo-data-", "kivo-data-x", "kivo-data--1",
                             "kivo-data-0 and more", "copied: kivo-data-0"}) {
        EXPECT_TRUE(
            ClipboardFile::paste(QString::fromLatin1(text), window, namer, dataFile).empty())
            << text;
    }
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_TRUE(ClipboardFile::paste(&image, window, namer, dataFile).empty());
    // Rejected pastes copy no pictures into the temporary folder.
    EXPECT_EQ(QDir(TempFolder()).entryList(QDir::Files), before);
    // Our own marker through mime data does paste.
    EXPECT_EQ(
        ClipboardFile::paste(ClipboardFile::markerMimeData(QStringLiteral("kivo-data-0")).get(),
                             window, namer, dataFile)
            .size(),
        1u);
}

TEST_F(ClipboardFileTest, CopyTakesTheSelectionAsTheUserSeesIt)
{
    TProject project;
    project.ArrWindows.push_back(TProject::newMainWindow());
    project.ArrWindows[1].ArrItems = {button(), button()};
    project.ArrWindows[1].ArrItems[1].Caption = QStringLiteral("stored");
    TDesignerState state;
    // The selection lies on the second window, so copy must read the window that CurrentWindow
    // names.
    state.CurrentWindow = 1;

    // Nothing selected: nothing copied, the previous copy stays.
    writeBytes(dataFile, "previous");
    EXPECT_TRUE(ClipboardFile::copy(project, state, dataFile).isEmpty());
    EXPECT_EQ(readBytes(dataFile), "previous");

    state.CurrentItemIndex = 1;
    state.CurrentItem = project.ArrWindows[1].ArrItems[1];
    state.CurrentItem.Caption = QStringLiteral("being edited");
    const struct
    {
        bool beingEdited;
        QString caption;
    } cases[] = {{false, QStringLiteral("stored")}, {true, QStringLiteral("being edited")}};
    for (const auto& c : cases) {
        // While an item is being edited, the state's working copy is copied instead of the item
        // stored in the window.
        state.ItemBeingEdited = c.beingEdited;
        const std::vector<TItem> pasted = ClipboardFile::paste(
            ClipboardFile::copy(project, state, dataFile), window, namer, dataFile);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted[0].Caption, c.caption);
    }
}

TEST_F(ClipboardFileTest, FailuresAreReportedAndChangeNothing)
{
    // Collects the reports raised during this test, so their count and call sites can be checked.
    ReportCollector reports;
    const QString marker = ClipboardFile::copyItems({button()}, dataFile);
    const QByteArray good = readBytes(dataFile);

    // A copy that cannot be written keeps the previous copy and offers no marker.
    EXPECT_TRUE(ClipboardFile::copyItems({button()}, tempPath(QStringLiteral("no/such/data.pkd")))
                    .isEmpty());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].callSite, 262);

    // A damaged data file pastes nothing.
    for (const QByteArray& damaged :
         {good.left(good.size() - 2), QByteArray(good).replace("\r\n75\r\n", "\r\nxx\r\n"),
          good.left(good.size() - 4) + littleEndian(1000)}) {
        writeBytes(dataFile, damaged);
        EXPECT_TRUE(ClipboardFile::paste(marker, window, namer, dataFile).empty());
        EXPECT_EQ(reports.reports.back().callSite, 371);
    }
    // One report for the failed copy and one for each of the three damaged pastes.
    EXPECT_EQ(reports.reports.size(), 4u);
}

TEST_F(ClipboardFileTest, MarkerTravelsThroughTheSystemClipboard)
{
    // A null value means the variable was unset, and the restore at the end tells that apart from
    // an empty value.
    const QByteArray previousPlatform = qgetenv("QT_QPA_PLATFORM");
    // The offscreen platform lets QGuiApplication and its clipboard run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication needs argc and argv to stay valid for its whole lifetime.
    static int argc = 1;
    static char name[] = "test_model";
    static char* argv[] = {name, nullptr};
    {
        // The inner scope destroys the application before the environment is restored.
        QGuiApplication application(argc, argv);
        QClipboard* clipboard = QGuiApplication::clipboard();

        TProject project;
        project.ArrWindows[0].ArrItems.push_back(button());
        TDesignerState state;
        state.CurrentItemIndex = 0;
        clipboard->setMimeData(
            ClipboardFile::markerMimeData(ClipboardFile::copy(project, state, dataFile)).release());
        EXPECT_EQ(ClipboardFile::paste(clipboard->mimeData(), window, namer, dataFile).size(), 1u);

        // Another program copies something: our data file is still there but not offered.
        clipboard->setText(QStringLiteral("a line from a text editor"));
        EXPECT_TRUE(ClipboardFile::paste(clipboard->text(), window, namer, dataFile).empty());
        EXPECT_TRUE(QFileInfo::exists(dataFile));
    }
    if (previousPlatform.isNull())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", previousPlatform);
}
