/*
 * Drives the item toolbar the way a user would, with mouse clicks, keystrokes, hovers, thumb drags
 * and wheel turns, then checks what it shows. Each test function gets a new toolbar at the top of
 * a host column whose only other child is a line edit, and the toolbar is told to hand focus to
 * that line edit when its search is cleared. Results are read back through the toolbar's
 * categories, elements and panels: which headers and elements are visible, how tall the strip
 * holding them is, and where that strip sits inside the scrolling area. Strip heights are checked
 * against 22 pixels per shown header plus 26 per shown element.
 */
#include "designer/ui/ItemToolBarU.h"
#include "model/ItemU.h"
#include "platform/Folders.h"
#include "reporting/ErrorReport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace kivo;

namespace {

// The eleven Basic elements in the toolbar's own order. Expected lists are compared in this order
// because shownElements walks the categories and their elements as they are stored.
const QStringList kBasicElements = {
    "Button",       "Image",          "Label",          "Text Field",   "Text Box", "Check Box",
    "Radio Button", "Check Box List", "Drop Down Menu", "Number Field", "List Box"};
// Interactive's seven elements, which are the only ones shown right after the search is cleared in
// clearButtonShowsEverythingWithInteractiveOpen.
const QStringList kInteractiveElements = {"Date Selector", "Calendar", "Web Browser",
                                          "Media Player",  "Flash",    "Image Button",
                                          "Track Bar"};
// All four headers in display order; with no search active, each of them is shown.
const QStringList kAllHeaders = {"Basic", "Database", "Containers", "Interactive"};

// Loads a numbered picture from the build's bin folder as RGB888, the same format the label
// pixmaps are converted to, so the comparisons test pixels rather than formats.
QImage binPicture(int number)
{
    return QImage(Folders::binFile(QString::number(number) + QStringLiteral(".png")))
        .convertToFormat(QImage::Format_RGB888);
}

} // namespace

// QTest runs each slot below between init() and cleanup(), so every test starts from a newly built
// toolbar and host.
class ItemToolBarTest : public QObject
{
    Q_OBJECT

private:
    // Owns the host column. The toolbar and the name field are its children and are destroyed with
    // it, so the two raw pointers are valid only between init() and cleanup().
    std::unique_ptr<QWidget> m_host;
    TItemToolBar* m_toolbar = nullptr;
    QLineEdit* m_nameField = nullptr;

    // isVisibleTo checks hidden flags up to the toolbar, not screen geometry, so elements of a
    // closed category drop out while elements merely scrolled out of the area still count.
    QStringList shownElements() const
    {
        QStringList shown;
        for (const auto& category : m_toolbar->categories())
            for (const auto& element : category->elements)
                if (element->image->isVisibleTo(m_toolbar))
                    shown << element->itemname;
        return shown;
    }

    // The same walk over the category headers, giving header names in category order.
    QStringList shownHeaders() const
    {
        QStringList shown;
        for (const auto& category : m_toolbar->categories())
            if (category->groupimage->isVisibleTo(m_toolbar))
                shown << category->groupname;
        return shown;
    }

    // (100, 11) is half-way down a 22-pixel header.
    void clickHeader(const QString& name)
    {
        QTest::mouseClick(m_toolbar->category(name)->groupimage, Qt::LeftButton, {},
                          QPoint(100, 11));
    }

    // Types into the search box the way a user does: click into it, then key by key.
    void typeSearch(const QString& text)
    {
        // Waiting for focus keeps the key clicks from arriving before the box can take them.
        QTest::mouseClick(m_toolbar->searchBox(), Qt::LeftButton);
        QTRY_VERIFY(m_toolbar->searchBox()->hasFocus());
        QTest::keyClicks(m_toolbar->searchBox(), text);
    }

    // Presses the thumb 5 pixels in and half-way down, moves it dy pixels, and releases there. The
    // tests pass ±1000 so the drag runs past either end of the track.
    void dragThumb(int dy)
    {
        QLabel* thumb = m_toolbar->scroller();
        const QPoint grab(5, thumb->height() / 2);
        QTest::mousePress(thumb, Qt::LeftButton, {}, grab);
        QTest::mouseMove(thumb, grab + QPoint(0, dy));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, grab + QPoint(0, dy));
    }

private Q_SLOTS:
    void initTestCase()
    {
        setReportDelivery(false);
        Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR));
        // Stops the run early if the overridden build folder has no pictures, rather than letting
        // every picture comparison fail on its own.
        QVERIFY(!binPicture(0).isNull());
    }

    // Zero margins and a stretch of 1 give the toolbar the host's full width and all the height
    // the line edit below it does not take.
    void init()
    {
        m_host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_host.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_toolbar = new TItemToolBar(m_host.get());
        column->addWidget(m_toolbar, 1);
        m_nameField = new QLineEdit(m_host.get());
        column->addWidget(m_nameField);
        // Clearing the search moves focus here; the tests confirm it with m_nameField->hasFocus().
        m_toolbar->setClearFocusTarget(m_nameField);
        m_host->resize(220, 600);
        m_host->show();
        // An active window is needed for clicks and key clicks to reach focusable widgets.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    }

    // Destroying the host also destroys both children; m_toolbar and m_nameField dangle until the
    // next init().
    void cleanup() { m_host.reset(); }

    // Both button rows give the same list, so matching ignores case. The spaces row matches only
    // Date Selector while the box keeps the text exactly as typed. The last row shows that leaving
    // an empty box restores the default view.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("erasedAndLeft");
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("boxText");

        const QStringList boxes = {"Text Box", "Check Box", "Check Box List", "List Box",
                                   "Group Box"};
        const QStringList buttons = {"Button", "Radio Button", "Image Button"};
        QTest::newRow("box") << "box" << false << boxes << QStringList{"Basic", "Containers"}
                             << "box";
        QTest::newRow("BUTTON") << "BUTTON" << false << buttons
                                << QStringList{"Basic", "Interactive"} << "BUTTON";
        QTest::newRow("button") << "button" << false << buttons
                                << QStringList{"Basic", "Interactive"} << "button";
        QTest::newRow("spaces around") << "  date " << false << QStringList{"Date Selector"}
                                       << QStringList{"Interactive"} << "  date ";
        // With no match, every header hides as well, leaving a strip of height 0.
        QTest::newRow("nothing matches")
            << "zzz" << false << QStringList{} << QStringList{} << "zzz";
        // Emptying the box and leaving it puts the prompt back; neither undoes the search.
        QTest::newRow("erased after box")
            << "box" << true << boxes << QStringList{"Basic", "Containers"} << "<search>";
        QTest::newRow("prompt back without typing")
            << "" << true << kBasicElements << kAllHeaders << "<search>";
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(bool, erasedAndLeft);
        QFETCH(QStringList, elements);
        QFETCH(QStringList, headers);
        QFETCH(QString, boxText);

        typeSearch(typed);
        // The clear button shows only once something has been typed, so the empty row leaves it
        // hidden.
        QVERIFY(m_toolbar->clearButton()->isVisible() == !typed.isEmpty());
        if (erasedAndLeft) {
            // Select-all then Backspace empties the box in one keystroke and hides the clear
            // button at once. Focus then moves to the name field, which counts as leaving the box.
            m_toolbar->searchBox()->selectAll();
            QTest::keyClick(m_toolbar->searchBox(), Qt::Key_Backspace);
            QVERIFY(m_toolbar->clearButton()->isHidden());
            m_nameField->setFocus();
            QTRY_VERIFY(m_nameField->hasFocus());
        }

        QCOMPARE(shownElements(), elements);
        QCOMPARE(shownHeaders(), headers);
        QCOMPARE(m_toolbar->searchBox()->text(), boxText);
        QCOMPARE(m_toolbar->clearButton()->isVisible(), !erasedAndLeft);
        // The strip holds exactly what is shown.
        const int expectedHeight = int(headers.size()) * 22 + int(elements.size()) * 26;
        // Worked example for the box row: 2 headers and 5 elements give 2*22 + 5*26 = 174 pixels.
        QCOMPARE(m_toolbar->toolsPanel()->height(), expectedHeight);
    }

    void searchBoxEndsWithTheList_data()
    {
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("main window column") << 216;
        QTest::newRow("wider") << 260;
        QTest::newRow("much wider") << 320;
    }

    // For each width, the search row must start and end exactly with the list area, and the box
    // and clear button must lie inside it.
    void searchBoxEndsWithTheList()
    {
        QFETCH(int, columnWidth);
        m_host->resize(columnWidth, 600);
        // QTRY_COMPARE waits for the layout to pass the new width down to the toolbar.
        QTRY_COMPARE(m_toolbar->width(), columnWidth);
        typeSearch(QStringLiteral("box"));
        QVERIFY(m_toolbar->clearButton()->isVisible());

        // Returns [left, right) in toolbar coordinates, so widgets with different parents can be
        // compared.
        const auto span = [this](QWidget* widget) {
            const QPoint left = widget->mapTo(m_toolbar, QPoint(0, 0));
            return std::pair{left.x(), left.x() + widget->width()};
        };
        const auto [listLeft, listRight] = span(m_toolbar->mainPanel());
        const auto [rowLeft, rowRight] = span(m_toolbar->searchBox()->parentWidget());
        QCOMPARE(rowLeft, listLeft);
        QCOMPARE(rowRight, listRight);
        QVERIFY(rowRight <= columnWidth);
        for (QWidget* part : {static_cast<QWidget*>(m_toolbar->searchBox()),
                              static_cast<QWidget*>(m_toolbar->clearButton())}) {
            const auto [left, right] = span(part);
            QVERIFY2(left >= listLeft && right <= listRight, qPrintable(part->objectName()));
        }
    }

    void clearButtonShowsEverythingWithInteractiveOpen()
    {
        typeSearch(QStringLiteral("box"));
        QTest::mouseClick(m_toolbar->clearButton(), Qt::LeftButton);

        // Clearing restores the prompt, hides the clear button and hands focus to the name field.
        // All headers return, but only Interactive is left open.
        QCOMPARE(m_toolbar->searchBox()->text(), QStringLiteral("<search>"));
        QVERIFY(m_toolbar->clearButton()->isHidden());
        QTRY_VERIFY(m_nameField->hasFocus());
        QCOMPARE(shownHeaders(), kAllHeaders);
        QCOMPARE(shownElements(), kInteractiveElements);
        // Every element passes again: opening "Basic" lists all eleven.
        clickHeader(QStringLiteral("Basic"));
        QCOMPARE(shownElements(), kBasicElements + kInteractiveElements);
    }

    void headersOpenAndCloseTheStrip()
    {
        // Every category is closed, then the rebuild and tracker update are called before anything
        // is read. Four headers alone give 4*22 = 88 pixels; nothing overflows, so the thumb is
        // hidden and the strip sits at the top.
        m_toolbar->CloseAllCategories();
        m_toolbar->RebuildToolbarByVisibility();
        m_toolbar->UpdateTracker();
        QCOMPARE(m_toolbar->toolsPanel()->height(), 4 * 22);
        QVERIFY(m_toolbar->scroller()->isHidden());
        QCOMPARE(m_toolbar->toolsPanel()->y(), 0);

        TItemCategory* database = m_toolbar->category(QStringLiteral("Database"));
        // The closed picture is kept to prove that opening swaps the header picture.
        const QImage closedHeader = database->groupimage->pixmap().toImage();
        // Opening Database adds its three elements: 88 + 3*26 = 166 pixels.
        clickHeader(QStringLiteral("Database"));
        QVERIFY(database->opened());
        QCOMPARE(shownElements(), (QStringList{"Text Grid", "DB Grid", "DB Navigator"}));
        QCOMPARE(m_toolbar->toolsPanel()->height(), 4 * 22 + 3 * 26);
        QVERIFY(database->groupimage->pixmap().toImage() != closedHeader);

        // The name is written on the picture in white, left of the picture's own chevron space.
        const QImage header =
            database->groupimage->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
        // The scan is in logical pixels scaled by the pixmap's ratio. At ratio 2 it covers x 54 to
        // 179 and y 6 to 35, and more than ten near-white pixels count as drawn text.
        const qreal ratio = database->groupimage->pixmap().devicePixelRatio();
        int white = 0;
        for (int x = int(27 * ratio); x < int(90 * ratio); ++x)
            for (int y = int(3 * ratio); y < int(18 * ratio); ++y)
                white += header.pixelColor(x, y).lightness() > 240;
        QVERIFY(white > 10);

        // A second click on the same header closes it again.
        clickHeader(QStringLiteral("Database"));
        QCOMPARE(m_toolbar->toolsPanel()->height(), 4 * 22);

        // The relayouts after start-up and after every drop leave every category as the user
        // left it.
        const QStringList shown = shownElements();
        m_toolbar->relayoutAfterStartup();
        QCOMPARE(shownElements(), shown);
        m_toolbar->relayout();
        QCOMPARE(shownElements(), shown);
    }

    void thumbScrollsTheStripEndToEnd()
    {
        // Basic starts open, so with the other three opened all 24 elements show: 88 + 24*26 = 712
        // pixels. That is taller than the area, which brings up a thumb shorter than the area.
        for (const char* name : {"Database", "Containers", "Interactive"})
            clickHeader(QString::fromLatin1(name));
        QWidget* strip = m_toolbar->toolsPanel();
        QWidget* area = m_toolbar->mainPanel();
        QCOMPARE(strip->height(), 4 * 22 + 24 * 26);
        QVERIFY(strip->height() > area->height());
        QVERIFY(m_toolbar->scroller()->isVisible());
        QVERIFY(m_toolbar->scroller()->height() < area->height());

        QLabel* last = m_toolbar->element(QStringLiteral("Track Bar"))->image;
        // Dragging far past the bottom must scroll until Track Bar, the last element, lies wholly
        // inside the area.
        dragThumb(1000);
        const QRect lastInArea(last->mapTo(area, QPoint(0, 0)), last->size());
        QVERIFY2(area->rect().contains(lastInArea), "the last element is in view");
        QVERIFY(strip->y() < 0);

        // Dragging far past the top must return the strip exactly to y 0.
        dragThumb(-1000);
        QCOMPARE(strip->y(), 0);

        // The wheel turned anywhere over the column (Qt hands it up from the element).
        const QPointF at(100, 100);
        // An angle delta of (0, -120) is one wheel notch downward, which must move the strip up.
        QWheelEvent down(at, m_toolbar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_toolbar, &down);
        QVERIFY(strip->y() < 0);
    }

    void hoverShowsTheHighlightPicture()
    {
        QLabel* button = m_toolbar->element(QStringLiteral("Button"))->image;
        QLabel* image = m_toolbar->element(QStringLiteral("Image"))->image;
        QCOMPARE(button->pixmap().toImage().convertToFormat(QImage::Format_RGB888), binPicture(6));

        // Hovering an element swaps its picture for another numbered picture. Moving on to a
        // second element swaps that element's picture and puts the first one's back.
        QTest::mouseMove(button, QPoint(100, 13));
        QTRY_COMPARE(button->pixmap().toImage().convertToFormat(QImage::Format_RGB888),
                     binPicture(5));
        QTest::mouseMove(image, QPoint(100, 13));
        QTRY_COMPARE(image->pixmap().toImage().convertToFormat(QImage::Format_RGB888),
                     binPicture(7));
        QCOMPARE(button->pixmap().toImage().convertToFormat(QImage::Format_RGB888), binPicture(6));
    }

    void clickRequestsPlacement_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("itemType");
        QTest::newRow("Button") << "Button" << int(kItemButton);
        QTest::newRow("Date Selector places a Date Selector")
            << "Date Selector" << int(kItemDateSelector);
        QTest::newRow("Calendar") << "Calendar" << int(kItemCalendar);
        QTest::newRow("Text Grid") << "Text Grid" << int(kItemDataGrid);
        QTest::newRow("Group Box") << "Group Box" << int(kItemGroupBox);
    }

    // The label is typed into the search so its element is shown whatever category it sits in. One
    // click must then emit exactly one placementRequested whose first argument is the item kind;
    // the Text Grid row shows that the label and the kind constant need not share a name.
    void clickRequestsPlacement()
    {
        QFETCH(QString, label);
        QFETCH(int, itemType);
        typeSearch(label);
        QSignalSpy placements(m_toolbar, &TItemToolBar::placementRequested);
        QLabel* image = m_toolbar->element(label)->image;
        QVERIFY(image->isVisible());
        // (100, 13) is half-way down a 26-pixel element row.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(100, 13));
        QCOMPARE(placements.size(), 1);
        QCOMPARE(placements.at(0).at(0).toInt(), itemType);
    }
};

// QTEST_MAIN creates the QApplication that widget tests need and runs the private slots in
// declaration order.
QTEST_MAIN(ItemToolBarTest)
#include "ItemToolBarTest.moc"
