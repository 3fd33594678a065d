/*
 * Turns the items of a window into the Qt widgets that show them. makeWidget picks one builder per
 * item kind, and each builder reads the item's own fields, such as Caption, Location and Index,
 * each kind in its own way. create then gives every widget its name, geometry, font, hint, label
 * fitting and alignment. buildWindow walks the window's items in order and puts each widget into
 * the container its ParentName names, when that container is already made. The `containers` map
 * and the list of page controls grow as the walk goes on, so a container only takes items listed
 * after it.
 */
#include "itemwidgets/ItemWidgetFactory.h"

#include "database/PasswordMarker.h"

#include "designer/Arrange.h"
#include "designer/ItemCatalogue.h"

#include "itemwidgets/ItemWidgetAlignLayout.h"
#include "itemwidgets/ItemWidgetDbGrid.h"
#include "itemwidgets/ItemWidgetImageButton.h"
#include "itemwidgets/ItemWidgetInputFilter.h"
#include "itemwidgets/ItemWidgetLongText.h"
#include "itemwidgets/ItemWidgetMediaPlayer.h"
#include "itemwidgets/ItemWidgetNavigator.h"
#include "itemwidgets/ItemWidgetNumberField.h"
#include "itemwidgets/ItemWidgetPanel.h"
#include "itemwidgets/ItemWidgetPicture.h"
#include "itemwidgets/ItemWidgetPlaceholder.h"
#include "itemwidgets/ItemWidgetTrackBar.h"
#include "itemwidgets/ItemWidgetValues.h"
#include "model/ColorText.h"
#include "model/DecimalNumbers.h"
#include "model/EmbeddedFiles.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <limits>

namespace kivo {

namespace {

// The first row of a Data Grid is its header row, filled with this colour.
const QColor kGridHeaderColor(230, 237, 246);
// Height of every Data Grid row in pixels; it is also the height the header row is painted into.
constexpr int kGridRowHeight = 18;
constexpr int kGridHeaderTextOffset = 2;
constexpr int kGridColumnWidth = 55;
// Top of the track bar's range: a Volume of 150 shows as 100 and -5 shows as 0.
constexpr int kTrackBarMaximum = 100;

// Text Box scroll bar choices of TItem::Location.
enum TScrollBars : int { kScrollVertical = 0, kScrollHorizontal = 1, kScrollBoth = 2 };

// Location holds a colour as text; when it is empty or cannot be read, the widget gets the
// fallback, which is the button face colour for both Panel and Group Box.
QColor containerColor(const QString& location, const QColor& fallback)
{
    bool ok = false;
    const TColor color = TextToColor(location.trimmed(), &ok);
    return ok ? toQColor(color) : fallback;
}

// Draws the first row of a Data Grid as its header row.
class GridHeaderDelegate : public LongTextDelegate
{
public:
    using LongTextDelegate::LongTextDelegate;

    // The header cells are filled and their text set 2 pixels in from the cell's top-left
    // corner, as the grids of these programs have always drawn them; other rows are drawn as
    // usual.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.row() != 0) {
            LongTextDelegate::paint(painter, option, index);
            return;
        }
        // The painter is shared with the other cells, so its pen and font are saved here and
        // restored afterwards.
        painter->save();
        painter->fillRect(option.rect, kGridHeaderColor);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        // Only the left and top edges move: a 55x18 cell at (0,0) gives a 53x16 text area at
        // (2,2).
        const QRect text = option.rect.adjusted(kGridHeaderTextOffset, kGridHeaderTextOffset, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          shownPartOfText(index.data(Qt::DisplayRole).toString()));
        painter->restore();
    }
};

QWidget* makeRadioGroup(const TItem& item, QWidget* parent)
{
    auto* group = new QGroupBox(item.Caption, parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(8, 2, 4, 2);
    column->setSpacing(0);
    auto* buttons = new QButtonGroup(group);
    const QStringList options = splitItemList(item.Location);
    // When the value this gives matches no option's position, for example -1, every button starts
    // unchecked.
    const int checked = rowFromIndex(item.Index, static_cast<int>(options.size()));
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(options[i], group);
        radio->setChecked(i == checked);
        // A button's id is its option's position, so the group's checked id is the chosen option's
        // number.
        buttons->addButton(radio, static_cast<int>(i));
        // Options share the height of the group evenly, as they always have in these programs.
        column->addWidget(radio, 1);
    }
    return group;
}

QWidget* makeTextBox(const TItem& item, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    QString text = item.Caption;
    // Line breaks are made uniform before the last one is cut, so "a\r\nb\r\n" is shown as "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Stored lines each end with a line break; the last one starts no further line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    edit->setPlainText(text);
    edit->setReadOnly(item.ReadOnly);
    bool isNumber = false;
    // Location holds the scroll bar choice as a number. Text that is not a number leaves the
    // edit's default scroll bars and wrapping. A number outside 0..2, such as 3, turns both bars
    // off and keeps wrapping on.
    const int scrollBars = item.Location.trimmed().toInt(&isNumber);
    if (isNumber) {
        const bool vertical = scrollBars == kScrollVertical || scrollBars == kScrollBoth;
        const bool horizontal = scrollBars == kScrollHorizontal || scrollBars == kScrollBoth;
        edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
        // Lines wrap unless there is a horizontal scroll bar to reach their ends.
        edit->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    // The filter is a child of the edit, so it is deleted with the edit.
    if (item.TextType == kTextLettersAndDigits || item.TextType == kTextDigits)
        edit->installEventFilter(new TextInputFilter(item.TextType, edit));
    return edit;
}

QWidget* makeTextField(const TItem& item, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Max Length 0 means no limit; a line edit would otherwise cut every text it is given at
    // its own default of 32,767 characters, without a word.
    edit->setMaxLength(item.MaxLimit > 0 ? item.MaxLimit : std::numeric_limits<int>::max());
    // Generated login areas of earlier versions mark their password field by this text: it is
    // a password field, shown empty.
    const bool marked = item.Caption == QLatin1String(kPasswordCaption);
    // A marked field is shown empty, so the marker text itself is never shown as the password.
    edit->setText(marked ? QString() : item.Caption);
    edit->setReadOnly(item.ReadOnly);
    // The cursor goes to the start, so a text longer than the field shows its beginning.
    edit->setCursorPosition(0);
    if (item.TextType == kTextPassword || marked) {
        edit->setEchoMode(QLineEdit::Password);
        // These programs have always masked passwords with asterisks.
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    } else if (item.TextType == kTextLettersAndDigits || item.TextType == kTextDigits) {
        edit->installEventFilter(new TextInputFilter(item.TextType, edit));
    }
    return edit;
}

QWidget* makeDropDown(const TItem& item, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    const QStringList entries = splitItemList(item.Caption);
    combo->addItems(entries);
    // The index that rowFromIndex returns is passed unchanged; an index of -1 leaves no entry
    // selected.
    combo->setCurrentIndex(rowFromIndex(item.Index, static_cast<int>(entries.size())));
    return combo;
}

QWidget* makePageControl(const TItem& item, QWidget* parent)
{
    auto* tabs = new QTabWidget(parent);
    for (const TabEntry& tab : splitTabList(item.Caption)) {
        auto* page = new QWidget(tabs);
        // The internal name is later the container name that childAreas offers for this page, and
        // items name it as their ParentName.
        page->setObjectName(tab.internalName);
        tabs->addTab(page, tab.caption);
    }
    const int current = rowFromIndex(item.Index, tabs->count());
    // A negative result still shows the first tab.
    tabs->setCurrentIndex(std::max(current, 0));
    return tabs;
}

QWidget* makeCheckList(const TItem& item, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new LongTextDelegate(list));
    for (const CheckListEntry& entry : splitCheckList(item.Caption)) {
        auto* row = new QListWidgetItem(entry.text, list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

QWidget* makeNumberSelector(const TItem& item, QWidget* parent)
{
    // ItemNumberField is taken as a spin box of this program; the order of the calls below keeps
    // the value from being clamped by the range or rounded by the old decimals.
    auto* spin = new ItemNumberField(parent);
    // Decimals first: setting them rounds the range and the value.
    spin->setDecimals(numberFieldDecimals(item));
    // Equal limits (a new item has 0 and 0) mean the number is not limited.
    if (item.MinLimit == item.MaxLimit)
        spin->setRange(INT_MIN, INT_MAX);
    else
        spin->setRange(std::min(item.MinLimit, item.MaxLimit),
                       std::max(item.MinLimit, item.MaxLimit));
    // For this kind, Index holds the number shown.
    spin->setValue(item.Index);
    return spin;
}

QWidget* makeCalendar(const TItem& item, QWidget* parent)
{
    auto* calendar = new QCalendarWidget(parent);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate date = parseShortDate(item.Caption);
    // A caption that is not a valid short date gets calendarDefaultDate instead.
    calendar->setSelectedDate(date.isValid() ? date : calendarDefaultDate());
    return calendar;
}

QWidget* makeTextList(const TItem& item, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new LongTextDelegate(list));
    list->addItems(splitItemList(item.Caption));
    return list;
}

QWidget* makeDataGrid(const TItem& item, QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    // Both headers are hidden because the header row is drawn as row 0 by GridHeaderDelegate.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    // A minimum of 1 lets rows be made as thin as one pixel.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);

    // Caption entries are header cells, put in the first row left to right; stored cells
    // written afterwards take their place.
    QStringList headers;
    for (const QString& entry : splitItemList(item.Caption)) {
        if (!entry.isEmpty())
            headers.append(entry);
    }
    // The headers first size the grid; setRowCount and setColumnCount below then resize it to the
    // stored grid, which keeps or drops the header cells by its own size.
    if (!headers.isEmpty()) {
        grid->setRowCount(1);
        grid->setColumnCount(static_cast<int>(headers.size()));
        for (qsizetype column = 0; column < headers.size(); ++column)
            grid->setItem(0, static_cast<int>(column), new QTableWidgetItem(headers[column]));
    }
    TextGrid cells;
    item.SetContentToGrid(cells);
    const int rows = static_cast<int>(cells.size());
    // The column count comes from the first stored row alone.
    const int columns = rows > 0 ? static_cast<int>(cells.front().size()) : 0;
    grid->setRowCount(rows);
    grid->setColumnCount(columns);
    // Only cells with text get an item, so a large grid of empty cells costs next to nothing.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString& text = cells[size_t(row)][size_t(column)];
            // An empty stored cell removes any header item in that place; takeItem gives nullptr
            // where there is no item, and deleting that does nothing.
            if (text.isEmpty())
                delete grid->takeItem(row, column);
            else
                grid->setItem(row, column, new QTableWidgetItem(text));
        }
    }
    grid->setItemDelegate(new GridHeaderDelegate(grid));
    return grid;
}

QWidget* makeDBGrid(const TItem& item, QWidget* parent)
{
    auto* grid = new ItemDbGrid(parent);
    // The grid starts with Caption's entries as its column titles and no rows; its records are
    // appended later through records().
    grid->records()->reset(splitItemList(item.Caption));
    return grid;
}

QWidget* makeDateSelector(const TItem& item, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    const QDate date = parseShortDate(item.Caption);
    // Unlike the Calendar, which falls back to calendarDefaultDate, a Date Selector without a
    // valid date shows today.
    edit->setDate(date.isValid() ? date : QDate::currentDate());
    return edit;
}

QWidget* makeWidget(const TItem& item, QWidget* parent)
{
    switch (item.ItemType) {
    case kItemButton:
        return new QPushButton(item.Caption, parent);
    case kItemImage: {
        auto* picture = new ItemPicture(parent);
        // The init-capture copies Location, so the callback does not depend on the item outliving
        // this call.
        applyPictures(picture, {item.Location}, [picture, path = item.Location] {
            picture->setPicture(loadItemPicture(path));
        });
        return picture;
    }
    case kItemLabel: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        setLabelShownText(label, item.Caption);
        return label;
    }
    case kItemRadioGroup:
        return makeRadioGroup(item, parent);
    case kItemCheckBox: {
        auto* check = new QCheckBox(item.Caption, parent);
        // For a check box, AutoPlay holds whether it starts checked.
        check->setChecked(item.AutoPlay);
        return check;
    }
    case kItemTextBox:
        return makeTextBox(item, parent);
    case kItemDropDown:
        return makeDropDown(item, parent);
    case kItemPageControl:
        return makePageControl(item, parent);
    case kItemCheckList:
        return makeCheckList(item, parent);
    case kItemTextField:
        return makeTextField(item, parent);
    case kItemNumberSelector:
        return makeNumberSelector(item, parent);
    case kItemCalendar:
        return makeCalendar(item, parent);
    case kItemTextList:
        return makeTextList(item, parent);
    case kItemWebBrowser: {
        auto* page = new ItemPlaceholder(ItemPlaceholder::Kind::WebPage, parent);
        page->setSource(item.Location);
        return page;
    }
    case kItemMediaPlayer: {
        auto* player = new ItemMediaPlayer(parent);
        player->setSource(item.Location);
        // The screen is named after the item with "_" appended, so it does not share the player's
        // own object name, which create sets to item.Name.
        player->screen()->setObjectName(item.Name + QLatin1Char('_'));
        return player;
    }
    case kItemFlashPlayer: {
        auto* movie = new ItemPlaceholder(ItemPlaceholder::Kind::Movie, parent);
        movie->setSource(item.Location);
        // The movie is written out of a built program's document once it is to be played.
        applyPictures(movie, {item.Location}, [path = item.Location] {
            if (!EmbeddedFiles::ensure(path))
                qWarning("Cannot write the movie %s out of the program", qPrintable(path));
        });
        return movie;
    }
    case kItemImageButton: {
        auto* button = new ItemImageButton(parent);
        applyPictures(
            button, {item.MouseOffLocation, item.MouseOnLocation, item.MouseDownLocation},
            [button, off = item.MouseOffLocation, on = item.MouseOnLocation,
             down = item.MouseDownLocation] {
                button->setPicture(ItemImageButton::State::MouseOff, loadItemPicture(off));
                button->setPicture(ItemImageButton::State::MouseOn, loadItemPicture(on));
                button->setPicture(ItemImageButton::State::MouseDown, loadItemPicture(down));
            });
        return button;
    }
    case kItemTrackBar: {
        auto* bar = new ItemTrackBar(parent);
        applyPictures(bar, {item.MouseOffLocation, item.MouseOnLocation, item.MouseDownLocation},
                      [bar, off = item.MouseOffLocation, on = item.MouseOnLocation,
                       down = item.MouseDownLocation] {
                          bar->setPictures(loadItemPicture(off), loadItemPicture(on),
                                           loadItemPicture(down));
                      });
        // Volume is clamped to 0..kTrackBarMaximum before it is set.
        bar->setValue(std::clamp(item.Volume, 0, kTrackBarMaximum));
        return bar;
    }
    case kItemPanel: {
        auto* panel = new ItemPanel(parent);
        panel->setCaption(item.Caption);
        // For a Panel, Index holds the border choice.
        panel->setBorder(item.Index);
        panel->setBackground(containerColor(item.Location, toQColor(kClBtnFace)));
        return panel;
    }
    case kItemDataGrid:
        return makeDataGrid(item, parent);
    case kItemDateSelector:
        return makeDateSelector(item, parent);
    case kItemDBGrid:
        return makeDBGrid(item, parent);
    case kItemDBNavigator:
        return new ItemNavigator(parent);
    case kItemGroupBox: {
        auto* group = new ItemGroupBox(parent);
        group->setTitle(item.Caption);
        group->setBackground(containerColor(item.Location, toQColor(kClBtnFace)));
        return group;
    }
    // The kinds handled above must match those in hasWidget. A kind listed only in hasWidget makes
    // create return nullptr, which buildWindow skips.
    default:
        return nullptr;
    }
}

void applyFont(const TItem& item, QWidget* widget)
{
    // Kinds that take no item font get a default TFont_, so their font and colour come from its
    // default values.
    const TFont_ font = ItemCatalogue::takesItemFont(item.ItemType) ? item.Font : TFont_{};
    widget->setFont(itemFont(font));
    const QColor color = itemFontColor(font);
    // An invalid colour leaves the widget's palette as it is.
    if (!color.isValid())
        return;
    QPalette palette = widget->palette();
    // These three roles cover plain text on frames and labels, editable text, and button captions.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

// A label is as large as its text, as labels in these programs size themselves to it; a width
// the user made larger stays, so that a new caption does not undo it.
void fitLabel(const TItem& item, QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    // Labels with an alignment keep the size the item gives them.
    if (!label || item.Align != kAlignNone)
        return;
    const QSize fitted = Arrange::fittedLabelSize(label->sizeHint());
    // For example, a fitted width of 40 and an item width of 60 give 60, and a fitted width of 80
    // gives 80. The height is always the fitted height.
    label->resize(std::max(fitted.width(), item.Width), fitted.height());
}

} // namespace

bool ItemWidgetFactory::hasWidget(int itemType)
{
    switch (itemType) {
    case kItemButton:
    case kItemImage:
    case kItemLabel:
    case kItemRadioGroup:
    case kItemCheckBox:
    case kItemTextBox:
    case kItemDropDown:
    case kItemPageControl:
    case kItemCheckList:
    case kItemTextField:
    case kItemNumberSelector:
    case kItemCalendar:
    case kItemTextList:
    case kItemWebBrowser:
    case kItemMediaPlayer:
    case kItemFlashPlayer:
    case kItemImageButton:
    case kItemTrackBar:
    case kItemPanel:
    case kItemDataGrid:
    case kItemDateSelector:
    case kItemDBGrid:
    case kItemDBNavigator:
    case kItemGroupBox:
        return true;
    default:
        return false;
    }
}

bool ItemWidgetFactory::isContainer(int itemType)
{
    // A Page Control counts as a container, but its items go into its tab pages, not into the tab
    // widget; see childAreas.
    return itemType == kItemPanel || itemType == kItemGroupBox || itemType == kItemPageControl;
}

bool ItemWidgetFactory::isSurfaceName(const QString& parentName)
{
    const QString name = parentName.trimmed();
    // An empty or blank ParentName also means the window.
    return name.isEmpty() || name == QLatin1String(kSurfaceName) ||
           name == QLatin1String(kProgramFormName);
}

QWidget* ItemWidgetFactory::create(const TItem& item, QWidget* parent)
{
    QWidget* widget = makeWidget(item, parent);
    if (!widget)
        return nullptr;
    widget->setObjectName(item.Name);
    // Negative sizes become 0.
    widget->setGeometry(item.X, item.Y, std::max(item.Width, 0), std::max(item.Height, 0));
    applyFont(item, widget);
    // A hint of blanks only sets no tooltip; any other hint is set as written, blanks included.
    if (!item.Hint.trimmed().isEmpty())
        widget->setToolTip(item.Hint);
    // This runs after setGeometry, so a fitted label's height replaces the item's height.
    fitLabel(item, widget);
    AlignLayout::setAlign(widget, item.Align);
    return widget;
}

QList<std::pair<QString, QWidget*>> ItemWidgetFactory::childAreas(const TItem& item,
                                                                  QWidget* widget)
{
    QList<std::pair<QString, QWidget*>> areas;
    if (!widget)
        return areas;
    // The qobject_cast guards against a Page Control item whose widget is not a tab widget.
    if (item.ItemType == kItemPanel || item.ItemType == kItemGroupBox) {
        areas.append({item.Name, widget});
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget);
               tabs && item.ItemType == kItemPageControl) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            // A tab without an internal name offers no area by name; buildWindow reaches it only
            // by its page and tab numbers.
            if (!page->objectName().isEmpty())
                areas.append({page->objectName(), page});
        }
    }
    return areas;
}

QWidget* ItemWidgetFactory::containerFor(const TItem& containerItem, QWidget* widget,
                                         const QString& parentName)
{
    // When two areas share a name, the first one wins.
    for (const auto& [name, area] : childAreas(containerItem, widget)) {
        if (name == parentName)
            return area;
    }
    return nullptr;
}

WindowItemWidgets ItemWidgetFactory::buildWindow(const TWindow& window, QWidget* surface)
{
    WindowItemWidgets result;
    const QString surfaceName = QString::fromLatin1(kSurfaceName);
    // Both window names map to the surface. Since names are only added when absent, a container
    // item named like either one never takes the name over.
    result.containers.insert(surfaceName, surface);
    result.containers.insert(QString::fromLatin1(kProgramFormName), surface);
    // Page controls in the order they were made, for tab names that only their numbers find.
    std::vector<QTabWidget*> pageControls;

    for (size_t index = 0; index < window.ArrItems.size(); ++index) {
        const TItem& item = window.ArrItems[index];
        if (!hasWidget(item.ItemType))
            continue;

        QWidget* parent = surface;
        QString container = surfaceName;
        const QString parentName = item.ParentName.trimmed();
        if (!isSurfaceName(parentName)) {
            int pageNumber = 0;
            int tabNumber = 0;
            // value() gives nullptr for an unknown name, which moves the lookup on to tab numbers.
            if (QWidget* named = result.containers.value(parentName)) {
                parent = named;
                container = parentName;
            } else if (ItemCatalogue::parseTabName(parentName, pageNumber, tabNumber) &&
                       pageNumber >= 0 && size_t(pageNumber) < pageControls.size() &&
                       tabNumber >= 0 && tabNumber < pageControls[size_t(pageNumber)]->count()) {
                parent = pageControls[size_t(pageNumber)]->widget(tabNumber);
                // The container is recorded under the tab's internal name when it has one, so it
                // matches the name used for that tab in `containers`.
                container = parent->objectName().isEmpty() ? parentName : parent->objectName();
            }
        }

        QWidget* widget = create(item, parent);
        if (!widget)
            continue;
        // index is the item's position in ArrItems, so items without a widget leave gaps in the
        // indices stored here.
        result.placed.push_back({static_cast<int>(index), widget, container});
        // With duplicate item names, byName keeps the first widget.
        if (!result.byName.contains(item.Name))
            result.byName.insert(item.Name, widget);
        if (item.ItemType == kItemPageControl)
            pageControls.push_back(qobject_cast<QTabWidget*>(widget));
        for (const auto& [name, area] : childAreas(item, widget)) {
            // The first container of a name keeps it; the window's own names are never taken.
            if (!result.containers.contains(name))
                result.containers.insert(name, area);
        }
    }
    return result;
}

} // namespace kivo
