// The widgets that show items, shared by the designer and the built programs.

#include "itemwidgets/ItemWidgetFactory.h"
#include "itemwidgets/ItemWidgetAlignLayout.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetMediaPlayer.h"
#include "itemwidgets/ItemWidgetNavigator.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "itemwidgets/ItemWidgetValues.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "itemwidgets/ItemWidgetDbGrid.h"
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <climits>
#include <memory>

// Checks ItemWidgetFactory and the helpers beside it on widgets made under a plain QWidget
// surface, with no running program. makeItem gives a visual item at a fixed place, changed adjusts
// a copy within one expression, and shownBy reads any created widget back as text, entries,
// selection and details, so a single table row can describe each kind. The other tests cover
// picture loading, image button states, building a whole window into its containers, docking, font
// mapping, date reading, typed-text filters and long texts. initTestCase writes the picture files
// the tests load.
Q_DECLARE_METATYPE(kivo::TItem)

namespace kivo {
namespace {

// The kind has no selection to check.
constexpr int kAnySelection = -2;

TItem makeItem(int type, const QString& caption = {}, const QString& location = {}, int index = 0)
{
    TItem item;
    item.ItemType = type;
    item.Name = QStringLiteral("Item1");
    item.X = 4;
    item.Y = 6;
    // 160 × 90 at (4, 6); createsTheWidgetOfEachKind expects exactly this geometry for every kind
    // except labels.
    item.Width = 160;
    item.Height = 90;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ParentName = QString::fromLatin1(kSurfaceName);
    item.Font.Size = 8;
    item.Caption = caption;
    item.Location = location;
    item.Index = index;
    return item;
}

template <typename Change> TItem changed(TItem item, Change change)
{
    // Works on the copy taken by value, so a row can start from makeItem and change a field within
    // one expression.
    change(item);
    return item;
}

// What a widget shows, in the terms of the table below.
struct Shown
{
    QString text;
    QStringList entries;
    // Stays kAnySelection for kinds with no selection, so their rows expect kAnySelection.
    int selection = kAnySelection;
    // Flags and values in a fixed order for each kind; they are compared as a list, so the order
    // matters.
    QStringList details;
};

QString colorDetail(const QColor& color)
{
    return QStringLiteral("background=") + color.name();
}

// The casts go from the specific classes to the general ones and the first match decides, so an
// ItemImageButton is read before the plain QAbstractButton branch.
Shown shownBy(const QWidget* widget)
{
    Shown shown;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        shown.text = edit->text();
        if (edit->echoMode() == QLineEdit::Password)
            shown.details << QStringLiteral("password");
        if (edit->isReadOnly())
            shown.details << QStringLiteral("readOnly");
    } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        shown.text = box->toPlainText();
        // Only a bar that is always on counts, so an item without bars adds nothing here.
        if (box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            shown.details << QStringLiteral("vertical");
        if (box->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
            shown.details << QStringLiteral("horizontal");
        if (box->isReadOnly())
            shown.details << QStringLiteral("readOnly");
    } else if (const auto* spin = qobject_cast<const ItemNumberField*>(widget)) {
        // A field whose range is INT_MIN..INT_MAX is reported as unlimited.
        shown.details
            << QStringLiteral("value=%1").arg(spin->value())
            << (spin->minimum() == INT_MIN && spin->maximum() == INT_MAX
                    ? QStringLiteral("unlimited")
                    : QStringLiteral("range=%1..%2").arg(spin->minimum()).arg(spin->maximum()));
    } else if (const auto* date = qobject_cast<const QDateEdit*>(widget)) {
        shown.details << date->date().toString(Qt::ISODate);
    } else if (const auto* calendar = qobject_cast<const QCalendarWidget*>(widget)) {
        shown.details << calendar->selectedDate().toString(Qt::ISODate);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            shown.entries << combo->itemText(i);
        shown.selection = combo->currentIndex();
        if (combo->isEditable())
            shown.details << QStringLiteral("editable");
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
        QString states;
        for (int row = 0; row < list->count(); ++row) {
            shown.entries << list->item(row)->text();
            // Only rows that have a check state add a letter, t for checked and f otherwise; plain
            // text lists add no detail.
            if (list->item(row)->data(Qt::CheckStateRole).isValid())
                states += list->item(row)->checkState() == Qt::Checked ? u't' : u'f';
        }
        if (!states.isEmpty())
            shown.details << states;
    } else if (const auto* records = qobject_cast<const ItemDbGrid*>(widget)) {
        // A db grid is read through its model, as rows × columns plus the column headers.
        const QAbstractItemModel* model = records->model();
        shown.details << QStringLiteral("%1x%2").arg(model->rowCount()).arg(model->columnCount());
        for (int column = 0; column < model->columnCount(); ++column)
            shown.entries << model->headerData(column, Qt::Horizontal).toString();
    } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        shown.details << QStringLiteral("%1x%2").arg(table->rowCount()).arg(table->columnCount());
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem* header = table->horizontalHeaderItem(column))
                shown.entries << header->text();
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem* cell = table->item(row, column);
                // Empty cells are left out, so the details list only filled cells, as
                // row,column=text.
                if (cell && !cell->text().isEmpty())
                    shown.details
                        << QStringLiteral("%1,%2=%3").arg(row).arg(column).arg(cell->text());
            }
        }
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            shown.entries << tabs->tabText(i);
            // The object names of the page widgets show which container each tab is.
            shown.details << tabs->widget(i)->objectName();
        }
        shown.selection = tabs->currentIndex();
    } else if (const auto* navigator = qobject_cast<const ItemNavigator*>(widget)) {
        shown.details << QStringLiteral("%1 buttons").arg(navigator->buttons().size());
    } else if (const auto* player = qobject_cast<const ItemMediaPlayer*>(widget)) {
        shown.text = player->source();
        // Reports the object name of the player's screen, for example Item1_ for an item named
        // Item1.
        shown.details << player->screen()->objectName();
    } else if (const auto* placeholder = qobject_cast<const ItemPlaceholder*>(widget)) {
        shown.text = placeholder->source();
    } else if (const auto* imageButton = qobject_cast<const ItemImageButton*>(widget)) {
        // Only the mouse-off picture is looked at.
        if (!imageButton->picture(ItemImageButton::State::MouseOff).isNull())
            shown.details << QStringLiteral("picture");
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        shown.text = button->text();
        if (button->isChecked())
            shown.details << QStringLiteral("checked");
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        shown.text = label->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        shown.text = group->title();
        const QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
        // Any radio buttons set the selection to -1 until a checked one is found; a group without
        // radio buttons keeps kAnySelection.
        if (!radios.isEmpty())
            shown.selection = -1;
        for (qsizetype i = 0; i < radios.size(); ++i) {
            shown.entries << radios[i]->text();
            if (radios[i]->isChecked())
                shown.selection = static_cast<int>(i);
        }
        // Only an ItemGroupBox has a background colour to report; a plain QGroupBox adds nothing.
        if (const auto* colored = qobject_cast<const ItemGroupBox*>(widget))
            shown.details << colorDetail(colored->background());
    } else if (const auto* panel = qobject_cast<const ItemPanel*>(widget)) {
        shown.text = panel->caption();
        shown.details << QStringLiteral("border=%1").arg(panel->border())
                      << colorDetail(panel->background());
    } else if (const auto* picture = qobject_cast<const ItemPicture*>(widget)) {
        if (!picture->picture().isNull())
            shown.details << QStringLiteral("picture");
    } else if (const auto* bar = qobject_cast<const ItemTrackBar*>(widget)) {
        shown.details << QStringLiteral("value=%1").arg(bar->value());
    }
    return shown;
}

QImage solidPicture(const QColor& color)
{
    // A small solid image, whose colour centreColour later finds in the middle of an image button.
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QColor centreColour(QWidget* widget)
{
    // Grabs the widget as drawn, so the colour comes from the painting and not from a stored
    // picture.
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

class ItemWidgetFactoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void createsTheWidgetOfEachKind_data();
    void createsTheWidgetOfEachKind();
    void loadsPicturesByExtension_data();
    void loadsPicturesByExtension();
    void switchesImageButtonPictures();
    void buildsWindowIntoContainers();
    void docksAlignedItems();
    void mapsFonts_data();
    void mapsFonts();
    void readsShortDates_data();
    void readsShortDates();
    void filtersTypedText_data();
    void filtersTypedText();
    void holdsLongTextsWhole_data();
    void holdsLongTextsWhole();

private:
    QString picture(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

void ItemWidgetFactoryTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Three different colours tell the image button's off, on and down pictures apart.
    QVERIFY(solidPicture(Qt::red).save(picture("off.png")));
    QVERIFY(solidPicture(Qt::green).save(picture("on.png")));
    QVERIFY(solidPicture(Qt::blue).save(picture("down.png")));
    // The same content is saved under .jpeg and under .JPG, and PNG data under a .gif name, to
    // separate what the extension decides from what the content decides.
    QVERIFY(solidPicture(Qt::yellow).save(picture("photo.jpeg"), "JPEG"));
    QVERIFY(solidPicture(Qt::yellow).save(picture("photo.JPG"), "JPEG"));
    QVERIFY(solidPicture(Qt::cyan).save(picture("really-a-png.gif"), "PNG"));
    QFile broken(picture("broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A PNG signature followed by text, so the file exists but cannot be decoded.
    broken.write("\x89PNG but nothing after");
}

void ItemWidgetFactoryTest::createsTheWidgetOfEachKind_data()
{
    QTest::addColumn<TItem>("item");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("details");

    // Each entry is followed by the separator ||||, the last one included.
    const QString listA = QStringLiteral("Option 1||||Option 2||||Option 3||||");
    const QStringList optionsA{QStringLiteral("Option 1"), QStringLiteral("Option 2"),
                               QStringLiteral("Option 3")};
    const QString good = picture("off.png");
    const QString missing = picture("missing.png");

    // The & stays in the text; the row checks the button text exactly as stored.
    QTest::newRow("button") << makeItem(kItemButton, QStringLiteral("&Save")) << "QPushButton"
                            << "&Save" << QStringList() << kAnySelection << QStringList();
    // A picture that loads adds the picture detail; a missing one, in the next row, adds nothing
    // and still gives an ItemPicture.
    QTest::newRow("image") << makeItem(kItemImage, {}, good) << "kivo::ItemPicture"
                           << "" << QStringList() << kAnySelection << QStringList{"picture"};
    QTest::newRow("image, missing picture")
        << makeItem(kItemImage, {}, missing) << "kivo::ItemPicture"
        << "" << QStringList() << kAnySelection << QStringList();
    // The row name expects the markup to be shown as text; the comparison checks that the caption
    // reaches the label unchanged.
    QTest::newRow("label, markup shown as text")
        << makeItem(kItemLabel, QStringLiteral("<b>Total</b>")) << "QLabel"
        << "<b>Total</b>" << QStringList() << kAnySelection << QStringList();
    // Index 3 checks the third button, which reads back as selection 2; index 0 in the next row
    // leaves none checked and reads -1.
    QTest::newRow("radio group, third checked")
        << makeItem(kItemRadioGroup, QStringLiteral("Select One"), listA, 3) << "QGroupBox"
        << "Select One" << optionsA << 2 << QStringList();
    QTest::newRow("radio group, none checked")
        << makeItem(kItemRadioGroup, QStringLiteral("Select One"), listA, 0) << "QGroupBox"
        << "Select One" << optionsA << -1 << QStringList();
    // AutoPlay set to true makes the check box start checked.
    QTest::newRow("check box, checked by default")
        << changed(makeItem(kItemCheckBox, QStringLiteral("Agree")),
                   [](TItem& item) { item.AutoPlay = true; })
        << "QCheckBox"
        << "Agree" << QStringList() << kAnySelection << QStringList{"checked"};
    // Location 0 gives only a vertical bar; CRLF breaks become newlines and the trailing break is
    // dropped, so one\r\ntwo\r\n reads one\ntwo.
    QTest::newRow("text box, vertical bar, read only")
        << changed(makeItem(kItemTextBox, QStringLiteral("one\r\ntwo\r\n"), QStringLiteral("0")),
                   [](TItem& item) { item.ReadOnly = true; })
        << "QPlainTextEdit"
        << "one\ntwo" << QStringList() << kAnySelection << QStringList{"vertical", "readOnly"};
    // Location 2 gives both bars.
    QTest::newRow("text box, both bars")
        << makeItem(kItemTextBox, QStringLiteral("My Text"), QStringLiteral("2"))
        << "QPlainTextEdit"
        << "My Text" << QStringList() << kAnySelection << QStringList{"vertical", "horizontal"};
    // The drop-down index counts from 1: index 2 selects Option 2, which reads back as current
    // index 1.
    QTest::newRow("drop down, second entry") << makeItem(kItemDropDown, listA, {}, 2) << "QComboBox"
                                             << "" << optionsA << 1 << QStringList();
    // Index 9 is past the three entries, so nothing is selected.
    QTest::newRow("drop down, selection past the end")
        << makeItem(kItemDropDown, listA, {}, 9) << "QComboBox"
        << "" << optionsA << -1 << QStringList();
    // Without a trailing separator the last text, Blue, is still an entry, and index 2 selects it.
    QTest::newRow("drop down, last separator lost")
        << makeItem(kItemDropDown, QStringLiteral("Red||||Blue"), {}, 2) << "QComboBox"
        << "" << QStringList{QStringLiteral("Red"), QStringLiteral("Blue")} << 1 << QStringList();
    // Each tab text is followed by the name of its page; index 3 selects the third tab, which
    // reads back as current index 2.
    QTest::newRow("page control, third tab")
        << makeItem(kItemPageControl,
                    QStringLiteral("Tab1||||___2_0||||Tab2||||___2_1||||Tab3||||___2_2||||"), {}, 3)
        << "QTabWidget"
        << "" << QStringList{QStringLiteral("Tab1"), QStringLiteral("Tab2"), QStringLiteral("Tab3")}
        << 2 << QStringList{"___2_0", "___2_1", "___2_2"};
    // A leading t or f sets the check state and is cut from the text; Idea 3 has neither and
    // starts unchecked, which gives tff.
    QTest::newRow("check list") << makeItem(kItemCheckList,
                                            QStringLiteral("tIdea 1||||fIdea 2||||Idea 3||||"))
                                << "QListWidget"
                                << ""
                                << QStringList{QStringLiteral("Idea 1"), QStringLiteral("Idea 2"),
                                               QStringLiteral("Idea 3")}
                                << kAnySelection << QStringList{"tff"};
    // TextType 3 makes a password field.
    QTest::newRow("text field, password")
        << changed(makeItem(kItemTextField, QStringLiteral("secret")),
                   [](TItem& item) { item.TextType = 3; })
        << "QLineEdit"
        << "secret" << QStringList() << kAnySelection << QStringList{"password"};
    // MaxLimit 4 cuts abcdef to abcd.
    QTest::newRow("text field, read only, max length")
        << changed(makeItem(kItemTextField, QStringLiteral("abcdef")),
                   [](TItem& item) {
                       item.ReadOnly = true;
                       item.MaxLimit = 4;
                   })
        << "QLineEdit"
        << "abcd" << QStringList() << kAnySelection << QStringList{"readOnly"};
    // Index 5 is the starting value, and the limits become the spin box range.
    QTest::newRow("number selector, limits")
        << changed(makeItem(kItemNumberSelector, {}, {}, 5),
                   [](TItem& item) {
                       item.MinLimit = 1;
                       item.MaxLimit = 12;
                   })
        << "kivo::ItemNumberField"
        << "" << QStringList() << kAnySelection << QStringList{"value=5", "range=1..12"};
    // Limits left equal give the full int range, so a negative value such as -40 is kept.
    QTest::newRow("number selector, equal limits are no limits")
        << makeItem(kItemNumberSelector, {}, {}, -40) << "kivo::ItemNumberField"
        << "" << QStringList() << kAnySelection << QStringList{"value=-40", "unlimited"};
    // Limits given the wrong way round, 10 and 0, are swapped to 0..10, and 50 is clamped to 10.
    QTest::newRow("number selector, value outside the limits")
        << changed(makeItem(kItemNumberSelector, {}, {}, 50),
                   [](TItem& item) {
                       item.MinLimit = 10;
                       item.MaxLimit = 0;
                   })
        << "kivo::ItemNumberField"
        << "" << QStringList() << kAnySelection << QStringList{"value=10", "range=0..10"};
    // Day-first text; readsShortDates covers the forms that are accepted.
    QTest::newRow("calendar") << makeItem(kItemCalendar, QStringLiteral("31/12/2020"))
                              << "QCalendarWidget"
                              << "" << QStringList() << kAnySelection << QStringList{"2020-12-31"};
    // Text that cannot be read leaves the calendar on the fixed date this row expects.
    QTest::newRow("calendar, unreadable date")
        << makeItem(kItemCalendar, QStringLiteral("someday")) << "QCalendarWidget"
        << "" << QStringList() << kAnySelection << QStringList{"2011-01-11"};
    // A doubled separator makes an empty entry between a and c, and the trailing one adds none.
    QTest::newRow("text list") << makeItem(kItemTextList, QStringLiteral("a||||||||c||||"))
                               << "QListWidget"
                               << ""
                               << QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}
                               << kAnySelection << QStringList();
    // The web browser and the flash player become placeholders that only hold their Location as
    // source.
    QTest::newRow("web browser") << makeItem(kItemWebBrowser, {},
                                             QStringLiteral("http://127.0.0.1/start"))
                                 << "kivo::ItemPlaceholder"
                                 << "http://127.0.0.1/start" << QStringList() << kAnySelection
                                 << QStringList();
    // The player's source is its Location.
    QTest::newRow("media player") << makeItem(kItemMediaPlayer, QStringLiteral("0"),
                                              QStringLiteral("/music/song.mp3"))
                                  << "kivo::ItemMediaPlayer"
                                  << "/music/song.mp3" << QStringList() << kAnySelection
                                  << QStringList{"Item1_"};
    QTest::newRow("flash player") << makeItem(kItemFlashPlayer, {}, QStringLiteral("movie.swf"))
                                  << "kivo::ItemPlaceholder"
                                  << "movie.swf" << QStringList() << kAnySelection << QStringList();
    // Only the mouse-off picture is given, which is enough for the picture detail.
    QTest::newRow("image button") << changed(makeItem(kItemImageButton),
                                             [&](TItem& item) { item.MouseOffLocation = good; })
                                  << "kivo::ItemImageButton"
                                  << "" << QStringList() << kAnySelection << QStringList{"picture"};
    // Volume 150 is clamped to 100.
    QTest::newRow("track bar, position past the end")
        << changed(makeItem(kItemTrackBar), [](TItem& item) { item.Volume = 150; })
        << "kivo::ItemTrackBar"
        << "" << QStringList() << kAnySelection << QStringList{"value=100"};
    // Location holds the colour, clRed here, read as #ff0000; the index is the border, 0 here.
    QTest::newRow("panel, no border, named colour")
        << makeItem(kItemPanel, QStringLiteral("Panel"), QStringLiteral("clRed"), 0)
        << "kivo::ItemPanel"
        << "Panel" << QStringList() << kAnySelection
        << QStringList{"border=0", "background=#ff0000"};
    // A colour that cannot be read falls back to #f0f0f0; index 2 gives border 2.
    QTest::newRow("panel, unreadable colour")
        << makeItem(kItemPanel, QStringLiteral("Panel"), QStringLiteral("sky blue"), 2)
        << "kivo::ItemPanel"
        << "Panel" << QStringList() << kAnySelection
        << QStringList{"border=2", "background=#f0f0f0"};
    // Content set through GetContentFromGrid is what the grid shows, and the caption does not
    // appear; each cell shows up at its row,column.
    QTest::newRow("data grid") << changed(makeItem(kItemDataGrid, QStringLiteral("ignored||||")),
                                          [](TItem& item) {
                                              item.GetContentFromGrid(
                                                  {{QStringLiteral("Name"), QStringLiteral("Qty")},
                                                   {QStringLiteral("Tea"), QStringLiteral("4")}});
                                          })
                               << "QTableWidget"
                               << "" << QStringList() << kAnySelection
                               << QStringList{"2x2", "0,0=Name", "0,1=Qty", "1,0=Tea", "1,1=4"};
    // Without content the grid is 5 × 5 with no filled cells.
    QTest::newRow("data grid, no content")
        << makeItem(kItemDataGrid) << "QTableWidget"
        << "" << QStringList() << kAnySelection << QStringList{"5x5"};
    QTest::newRow("date selector")
        << makeItem(kItemDateSelector, QStringLiteral("2020-02-29")) << "QDateEdit"
        << "" << QStringList() << kAnySelection << QStringList{"2020-02-29"};
    // The caption entries become column headers and there are no rows, which gives 0x2.
    QTest::newRow("db grid") << makeItem(kItemDBGrid, QStringLiteral("Name||||Age||||"))
                             << "kivo::ItemDbGrid"
                             << "" << QStringList{QStringLiteral("Name"), QStringLiteral("Age")}
                             << kAnySelection << QStringList{"0x2"};
    // A navigator is built with 10 buttons.
    QTest::newRow("db navigator") << makeItem(kItemDBNavigator) << "kivo::ItemNavigator"
                                  << "" << QStringList() << kAnySelection
                                  << QStringList{"10 buttons"};
    // $00FFEEDD is read from its last pair of digits back: DD, EE, FF give #ddeeff.
    QTest::newRow("group box") << makeItem(kItemGroupBox, QStringLiteral("Group Box"),
                                           QStringLiteral("$00FFEEDD"))
                               << "kivo::ItemGroupBox"
                               << "Group Box" << QStringList() << kAnySelection
                               << QStringList{"background=#ddeeff"};
    // The listed kinds and 999 must give no widget; the empty class name tells the test function
    // so.
    for (const int kind :
         std::initializer_list<int>{kItemWindow, kItemMenuItem, kItemProgram, kItemTrayMenuEntry,
                                    kItemTray, kItemTimer, 999}) {
        QTest::addRow("no widget for kind %d", kind)
            << makeItem(kind, QStringLiteral("x")) << ""
            << "" << QStringList() << kAnySelection << QStringList();
    }
}

void ItemWidgetFactoryTest::createsTheWidgetOfEachKind()
{
    QFETCH(TItem, item);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(int, selection);
    QFETCH(QStringList, details);

    QWidget surface;
    surface.resize(400, 300);
    QWidget* widget = ItemWidgetFactory::create(item, &surface);
    // hasWidget must agree with create for every row, including the rows with no widget.
    QCOMPARE(ItemWidgetFactory::hasWidget(item.ItemType), !className.isEmpty());
    if (className.isEmpty()) {
        QVERIFY(!widget);
        return;
    }
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget(), &surface);
    QCOMPARE(widget->objectName(), item.Name);
    // Labels are left out of the geometry check; every other kind must sit at the item's X, Y,
    // Width and Height.
    if (item.ItemType != kItemLabel)
        QCOMPARE(widget->geometry(), QRect(item.X, item.Y, item.Width, item.Height));

    // Every part is compared, so a row that expects nothing in a part also fails when the widget
    // shows something there.
    const Shown shown = shownBy(widget);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.entries, entries);
    QCOMPARE(shown.selection, selection);
    QCOMPARE(shown.details, details);
}

void ItemWidgetFactoryTest::loadsPicturesByExtension_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loads");
    QTest::newRow("png") << "off.png" << true;
    QTest::newRow("jpg in capitals") << "photo.JPG" << true;
    // The extension decides: .jpeg is refused although the same JPEG data loads under .JPG, and
    // the upper-case JPG shows that case does not matter.
    QTest::newRow("jpeg is no picture extension") << "photo.jpeg" << false;
    // Once the extension is accepted, the decoder follows the content, so PNG data named .gif
    // loads.
    QTest::newRow("content decides the decoder") << "really-a-png.gif" << true;
    QTest::newRow("broken file") << "broken.png" << false;
    QTest::newRow("missing file") << "nothing.png" << false;
    QTest::newRow("no path") << "" << false;
}

void ItemWidgetFactoryTest::loadsPicturesByExtension()
{
    QFETCH(QString, file);
    QFETCH(bool, loads);
    // An empty row passes an empty path, not the directory.
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    QCOMPARE(!loadItemPicture(path).isNull(), loads);
}

void ItemWidgetFactoryTest::switchesImageButtonPictures()
{
    QWidget surface;
    TItem item = makeItem(kItemImageButton);
    item.MouseOffLocation = picture("off.png");
    item.MouseOnLocation = picture("on.png");
    item.MouseDownLocation = picture("down.png");
    // Each state has its own file: off is red, on is green, down is blue.
    auto* button = qobject_cast<ItemImageButton*>(ItemWidgetFactory::create(item, &surface));
    QVERIFY(button);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));

    // Wherever the pointer is, it is not over the button now.
    QEvent away(QEvent::Leave);
    // A Leave event puts the button in a known off state wherever the real pointer is.
    QApplication::sendEvent(button, &away);
    QCOMPARE(button->shownState(), ItemImageButton::State::MouseOff);
    QCOMPARE(centreColour(button), QColor(Qt::red));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    QCOMPARE(button->shownState(), ItemImageButton::State::MouseOn);
    QCOMPARE(centreColour(button), QColor(Qt::green));
    // A press shows the down picture, and a release while still over the button returns to the on
    // picture.
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(centreColour(button), QColor(Qt::blue));
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(centreColour(button), QColor(Qt::green));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    // Leaving returns to the off picture.
    QCOMPARE(centreColour(button), QColor(Qt::red));

    // Without pictures the button is still drawn, as a plain one.
    TItem bare = makeItem(kItemImageButton);
    bare.MouseOffLocation = picture("missing.png");
    QWidget* plain = ItemWidgetFactory::create(bare, &surface);
    QVERIFY(plain);
    const QImage shot = plain->grab().toImage();
    // A non-zero alpha at the centre means the plain button painted there.
    QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2).alpha() > 0);
}

void ItemWidgetFactoryTest::buildsWindowIntoContainers()
{
    TWindow window;
    auto add = [&window](TItem item, const QString& name, const QString& parent) {
        item.Name = name;
        item.ParentName = parent;
        window.ArrItems.push_back(item);
    };
    // BeforePanel names Box, which is not built yet at that point in the list, so it lands on the
    // surface.
    add(makeItem(kItemButton), QStringLiteral("BeforePanel"), QStringLiteral("Box"));
    add(makeItem(kItemPanel), QStringLiteral("Box"), QStringLiteral("ProgramForm"));
    add(makeItem(kItemLabel, QStringLiteral("in box")), QStringLiteral("InBox"),
        QStringLiteral("Box"));
    add(makeItem(kItemGroupBox), QStringLiteral("Group"), QStringLiteral("Box"));
    add(makeItem(kItemCheckBox), QStringLiteral("InGroup"), QStringLiteral("Group"));
    // Tabs names Panel10 as its parent and lands on the surface, so Panel10 is the surface's own
    // name here.
    add(makeItem(kItemPageControl, QStringLiteral("A||||___0_0||||B||||___0_1||||")),
        QStringLiteral("Tabs"), QStringLiteral("Panel10"));
    // ___0_1 is the second page of the first page control, so OnB goes into tab B.
    add(makeItem(kItemTextField), QStringLiteral("OnB"), QStringLiteral("___0_1"));
    // Tab names that no longer match their page control's number (an earlier one was deleted)
    // are found through the tab that carries them...
    add(makeItem(kItemPageControl, QStringLiteral("C||||___5_0||||D||||___5_1||||")),
        QStringLiteral("MoreTabs"), QStringLiteral(""));
    add(makeItem(kItemButton), QStringLiteral("OnD"), QStringLiteral("___5_1"));
    // ...and by number when no tab carries them.
    add(makeItem(kItemButton), QStringLiteral("OnSecondOfSecond"), QStringLiteral("___1_1"));
    // There is no tab 7, so this item falls back to the surface.
    add(makeItem(kItemButton), QStringLiteral("NoSuchTab"), QStringLiteral("___1_7"));
    // A menu item has no widget, so it is left out of placed and cannot be looked up.
    add(makeItem(kItemMenuItem), QStringLiteral("MenuEntry"), QStringLiteral("Panel10"));
    // An unknown parent name sends the item to the surface; the odd name itself is accepted.
    add(makeItem(kItemButton), QStringLiteral("1-odd name"), QStringLiteral("Nowhere"));

    QWidget surface;
    // buildWindow returns the widgets in placed, in list order, and lets them be found by name.
    const WindowItemWidgets built = ItemWidgetFactory::buildWindow(window, &surface);
    auto* tabs = qobject_cast<QTabWidget*>(built.widget(QStringLiteral("Tabs")));
    auto* moreTabs = qobject_cast<QTabWidget*>(built.widget(QStringLiteral("MoreTabs")));
    QVERIFY(tabs && moreTabs);

    const std::vector<std::pair<QString, QWidget*>> expectedParents{
        {QStringLiteral("BeforePanel"), &surface},
        {QStringLiteral("Box"), &surface},
        {QStringLiteral("InBox"), built.widget(QStringLiteral("Box"))},
        {QStringLiteral("Group"), built.widget(QStringLiteral("Box"))},
        {QStringLiteral("InGroup"), built.widget(QStringLiteral("Group"))},
        {QStringLiteral("Tabs"), &surface},
        {QStringLiteral("OnB"), tabs->widget(1)},
        {QStringLiteral("MoreTabs"), &surface},
        {QStringLiteral("OnD"), moreTabs->widget(1)},
        {QStringLiteral("OnSecondOfSecond"), moreTabs->widget(1)},
        {QStringLiteral("NoSuchTab"), &surface},
        {QStringLiteral("1-odd name"), &surface},
    };
    // Twelve placed entries: the thirteen items less the menu entry.
    QCOMPARE(built.placed.size(), expectedParents.size());
    for (size_t i = 0; i < expectedParents.size(); ++i) {
        const auto& [name, parent] = expectedParents[i];
        QWidget* widget = built.widget(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(built.placed[i].widget, widget);
        QVERIFY2(widget->parentWidget() == parent, qPrintable(name));
    }
    QVERIFY(!built.widget(QStringLiteral("MenuEntry")));
    // placed records the container actually used: the tab name for OnB, ___5_1 for the item that
    // named ___1_1, and Panel10 for BeforePanel, whose named container did not exist yet.
    QCOMPARE(built.placed[6].container, QStringLiteral("___0_1"));
    QCOMPARE(built.placed[9].container, QStringLiteral("___5_1"));
    QCOMPARE(built.placed[0].container, QStringLiteral("Panel10"));
    // index keeps the item's position in ArrItems, so the last placed item has index 12 even
    // though the menu entry before it was skipped.
    QCOMPARE(built.placed.back().index, static_cast<int>(window.ArrItems.size()) - 1);
}

void ItemWidgetFactoryTest::docksAlignedItems()
{
    QWidget surface;
    surface.resize(300, 200);
    // One button, with its alignment and the geometry it is created with.
    struct Docked
    {
        const char* name;
        int align;
        QRect placed;
    };
    // Worked on a 300 × 200 surface: top items go by Y, so FirstTop (y 10, height 30) takes rows
    // 0..30 and SecondTop (height 20) takes 30..50; Bottom takes 175..200; Left and Right share
    // the 125 rows in between at widths 40 and 50; Plane fills the 210 × 125 middle; Free keeps
    // its own place.
    const std::vector<Docked> docked{
        {"SecondTop", kAlignTop, QRect(0, 50, 10, 20)},
        {"FirstTop", kAlignTop, QRect(0, 10, 10, 30)},
        {"Bottom", kAlignBottom, QRect(0, 0, 10, 25)},
        {"Left", kAlignLeft, QRect(0, 0, 40, 10)},
        {"Right", kAlignRight, QRect(0, 0, 50, 10)},
        {"Plane", kAlignClient, QRect(0, 0, 10, 10)},
        {"Free", kAlignNone, QRect(5, 5, 30, 30)},
    };
    for (const Docked& entry : docked) {
        TItem item = makeItem(kItemButton);
        item.Name = QString::fromLatin1(entry.name);
        item.Align = entry.align;
        item.X = entry.placed.x();
        item.Y = entry.placed.y();
        item.Width = entry.placed.width();
        item.Height = entry.placed.height();
        QVERIFY(ItemWidgetFactory::create(item, &surface));
    }
    auto geometryOf = [&surface](const char* name) {
        // findChild by object name works because create names each widget after its item.
        return surface.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    };
    QCOMPARE(geometryOf("FirstTop"), QRect(0, 0, 300, 30));
    QCOMPARE(geometryOf("SecondTop"), QRect(0, 30, 300, 20));
    QCOMPARE(geometryOf("Bottom"), QRect(0, 175, 300, 25));
    QCOMPARE(geometryOf("Left"), QRect(0, 50, 40, 125));
    QCOMPARE(geometryOf("Right"), QRect(250, 50, 50, 125));
    QCOMPARE(geometryOf("Plane"), QRect(40, 50, 210, 125));
    QCOMPARE(geometryOf("Free"), QRect(5, 5, 30, 30));
    // The alignment given at creation can be read back from the widget.
    QCOMPARE(AlignLayout::alignOf(surface.findChild<QWidget*>(QStringLiteral("Bottom"))),
             int(kAlignBottom));

    // Docked items follow their container.
    surface.resize(400, 300);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    // At 400 × 300, Bottom moves to y 275, the middle becomes 225 high, Plane widens to 310 and
    // Right moves to x 350.
    QCOMPARE(geometryOf("Bottom"), QRect(0, 275, 400, 25));
    QCOMPARE(geometryOf("Plane"), QRect(40, 50, 310, 225));
    QCOMPARE(geometryOf("Right"), QRect(350, 50, 50, 225));

    // Released, an item stays where docking left it and no longer follows.
    QWidget* plane = surface.findChild<QWidget*>(QStringLiteral("Plane"));
    // kAlignNone releases Plane; the items still docked keep following, with Right at x 450 once
    // the width is 500.
    AlignLayout::setAlign(plane, kAlignNone);
    surface.resize(500, 300);
    QTRY_COMPARE(geometryOf("Right"), QRect(450, 50, 50, 225));
    // Plane keeps the 310 × 225 it had when it was released.
    QCOMPARE(plane->geometry(), QRect(40, 50, 310, 225));

    // Inside a bordered panel, docked items keep clear of the bevel.
    TItem panelItem = makeItem(kItemPanel, {}, {}, kPanelBorderRaised);
    QWidget* panel = ItemWidgetFactory::create(panelItem, &surface);
    TItem top = makeItem(kItemButton);
    top.Align = kAlignTop;
    top.Height = 20;
    // One pixel is kept clear on each side: x and y are 1, and the width is two less than the
    // panel's.
    QCOMPARE(ItemWidgetFactory::create(top, panel)->geometry(),
             QRect(1, 1, panelItem.Width - 2, 20));
}

void ItemWidgetFactoryTest::mapsFonts_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("looksLike");

    // Each row gives the stored family, point size and style bits, and expects a pixel size and a
    // look; an empty name with size 0 maps like MS Sans Serif 8.
    QTest::newRow("default") << "" << 0 << 0 << 11 << "sans";
    QTest::newRow("MS Sans Serif 8") << "MS Sans Serif" << 8 << 0 << 11 << "sans";
    QTest::newRow("Tahoma 10 bold underlined")
        << "Tahoma" << 10 << (kFontBold | kFontUnderline) << 13 << "sans";
    QTest::newRow("Courier New") << "Courier New" << 9 << int(kFontStrikeOut) << 12 << "mono";
    // The lower-case name still maps to a serif family.
    QTest::newRow("Times New Roman italic")
        << "times new roman" << 12 << int(kFontItalic) << 16 << "serif";
    // An unknown family falls back to a sans family.
    QTest::newRow("unknown family") << "Nonexistent Grotesk" << 8 << 0 << 11 << "sans";
}

void ItemWidgetFactoryTest::mapsFonts()
{
    QFETCH(QString, storedName);
    QFETCH(int, points);
    QFETCH(int, style);
    QFETCH(int, pixels);
    QFETCH(QString, looksLike);

    const QFont font = itemFont(TFont_{storedName, points, 0, style});
    const QFontInfo shown(font);
    // The family is one that is really installed, not a stand-in the system picks.
    QVERIFY2(QFontDatabase::families().contains(font.family()), qPrintable(font.family()));
    // Font info names the foundry too when a family comes from more than one.
    QCOMPARE(shown.family().section(QStringLiteral(" ["), 0, 0), font.family());
    QCOMPARE(shown.pixelSize(), pixels);
    QCOMPARE(shown.bold(), bool(style & kFontBold));
    QCOMPARE(shown.italic(), bool(style & kFontItalic));
    QCOMPARE(font.underline(), bool(style & kFontUnderline));
    QCOMPARE(font.strikeOut(), bool(style & kFontStrikeOut));

    // A mono look is checked by fixed pitch; a serif look only by Serif or Roman in the family
    // name.
    QCOMPARE(shown.fixedPitch(), looksLike == QLatin1String("mono"));
    const bool serifName = font.family().contains(QLatin1String("Serif")) ||
                           font.family().contains(QLatin1String("Roman"));
    QCOMPARE(serifName, looksLike == QLatin1String("serif"));
}

void ItemWidgetFactoryTest::readsShortDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day first") << "31/12/2020"
                               << "2020-12-31";
    // 31 cannot be a month, so the month-first reading is the one taken.
    QTest::newRow("month first") << "12/31/2020"
                                 << "2020-12-31";
    QTest::newRow("ISO") << "2020-12-31"
                         << "2020-12-31";
    QTest::newRow("dotted") << "31.12.2020"
                            << "2020-12-31";
    // The two-digit year 20 reads as 2020.
    QTest::newRow("two-digit year") << "31/12/20"
                                    << "2020-12-31";
    // Blanks around the text are ignored, and 29 February exists because 2024 is a leap year.
    QTest::newRow("blanks around") << "  29/2/2024 "
                                   << "2024-02-29";
    // Neither order gives a real date, so the result is invalid.
    QTest::newRow("no such day") << "31/31/2020"
                                 << "";
    QTest::newRow("not a date") << "tomorrow"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void ItemWidgetFactoryTest::readsShortDates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // An invalid QDate prints as an empty ISO string, which is how the failing rows expect
    // nothing.
    QCOMPARE(parseShortDate(text).toString(Qt::ISODate), expected);
}

void ItemWidgetFactoryTest::filtersTypedText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("textType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // TextType 0 lets every character through.
    QTest::newRow("field, all characters") << int(kItemTextField) << 0 << "ab1-_.?"
                                           << "ab1-_.?";
    // TextType 1 keeps letters, digits, space, # and ' and drops -, _ and ?.
    QTest::newRow("field, letters and numbers") << int(kItemTextField) << 1 << "aB1-_ #?'"
                                                << "aB1 #'";
    // TextType 2 keeps digits, space, % and $ and drops letters and the comma.
    QTest::newRow("field, numbers") << int(kItemTextField) << 2 << "a1b2 %$,"
                                    << "12 %$";
    // TextType 3, the password type, is not filtered.
    QTest::newRow("field, password takes anything") << int(kItemTextField) << 3 << "p@ss-1"
                                                    << "p@ss-1";
    // The text box applies the same filters as the field.
    QTest::newRow("box, numbers") << int(kItemTextBox) << 2 << "x9y8"
                                  << "98";
    QTest::newRow("box, letters and numbers") << int(kItemTextBox) << 1 << "a-b"
                                              << "ab";
}

void ItemWidgetFactoryTest::filtersTypedText()
{
    QFETCH(int, kind);
    QFETCH(int, textType);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QWidget surface;
    TItem item = makeItem(kind);
    item.TextType = textType;
    QWidget* widget = ItemWidgetFactory::create(item, &surface);
    QVERIFY(widget);
    // Shown and exposed so that the key clicks reach the widget.
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QTest::keyClicks(widget, typed);
    const QString text = kind == kItemTextField
                             ? qobject_cast<QLineEdit*>(widget)->text()
                             : qobject_cast<QPlainTextEdit*>(widget)->toPlainText();
    QCOMPARE(text, expected);

    // Pasting is never filtered.
    QGuiApplication::clipboard()->setText(QStringLiteral("x-y"));
    // Reading the text back detects a platform with no working clipboard, where the paste part is
    // skipped.
    if (QGuiApplication::clipboard()->text() != QLatin1String("x-y"))
        QSKIP("This platform has no clipboard to paste from.");
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    const QString pasted = kind == kItemTextField
                               ? qobject_cast<QLineEdit*>(widget)->text()
                               : qobject_cast<QPlainTextEdit*>(widget)->toPlainText();
    // The pasted x-y keeps its dash, even where typing would filter it out, and lands after the
    // typed text.
    QCOMPARE(pasted, expected + QStringLiteral("x-y"));
}

// A text held by an item is never cut short behind the user's back: Max Length 0 means no
// limit, and no widget keeps a default limit of its own (a line edit's is 32,767).
void ItemWidgetFactoryTest::holdsLongTextsWhole_data()
{
    QTest::addColumn<TItem>("item");
    QTest::addColumn<int>("length");
    // Builds numbered lines up to the length, cuts the text to exactly that many characters and
    // turns newlines into spaces, so single-line widgets hold the same count as the others.
    const auto longText = [](qsizetype length) {
        QString text;
        text.reserve(length);
        while (text.size() < length)
            text += QStringLiteral("line %1 of a long file\n").arg(text.size());
        text.truncate(length);
        return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    const QString hundredThousand = longText(100000);
    // A trailing separator makes the whole long text a single entry of a list or drop down.
    const QString tail = QStringLiteral("||||");
    QTest::newRow("text field, max length 0")
        << makeItem(kItemTextField, hundredThousand) << 100000;
    // A negative MaxLimit is treated like 0, meaning no limit.
    QTest::newRow("text field, negative max length")
        << changed(makeItem(kItemTextField, hundredThousand),
                   [](TItem& item) { item.MaxLimit = -1; })
        << 100000;
    QTest::newRow("text box") << makeItem(kItemTextBox, hundredThousand) << 100000;
    QTest::newRow("label") << makeItem(kItemLabel, hundredThousand) << 100000;
    QTest::newRow("text list") << makeItem(kItemTextList, hundredThousand + tail) << 100000;
    QTest::newRow("check list") << makeItem(kItemCheckList, hundredThousand + tail) << 100000;
    // Index 1 selects that single entry.
    QTest::newRow("drop down") << makeItem(kItemDropDown, hundredThousand + tail, {}, 1) << 100000;
}

void ItemWidgetFactoryTest::holdsLongTextsWhole()
{
    QFETCH(TItem, item);
    QFETCH(int, length);
    QWidget surface;
    QWidget* widget = ItemWidgetFactory::create(item, &surface);
    QVERIFY(widget);
    QString held;
    // Labels are read through labelText, lists through their first row, and the rest through
    // shownBy's first entry or, when there is none, its text.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        held = labelText(label);
    else if (const auto* list = qobject_cast<const QListWidget*>(widget))
        held = list->item(0)->text();
    else
        held = shownBy(widget).entries.value(0, shownBy(widget).text);
    QCOMPARE(held.size(), length);

    // What a step or a script puts into a text field later is held whole as well: ten
    // megabytes, as a file loaded into the field would be.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // 10 << 20 is 10,485,760 characters, far above the 32,767 a line edit allows by default.
        const QString tenMegabytes(10 << 20, QLatin1Char('x'));
        edit->setText(tenMegabytes);
        QCOMPARE(edit->text().size(), tenMegabytes.size());
    }
}

} // namespace kivo

QTEST_MAIN(kivo::ItemWidgetFactoryTest)
#include "ItemWidgetFactoryTest.moc"
