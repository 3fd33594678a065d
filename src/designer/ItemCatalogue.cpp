/*
 * Holds the fixed tables of placeable item kinds, toolbox categories and Tools menu entries, each
 * built once on first use into a function-local static whose reference callers may keep.
 * categories() is derived from kinds() by matching category names, so both follow the kinds'
 * order. fillDefaults seeds a new item from its kind's size and from per-kind captions, lists and
 * pictures, using the tab naming helpers for page controls. DefaultItemName proposes the next
 * numbered name from the existing items.
 */
#include "designer/ItemCatalogue.h"

#include "model/ColorText.h"
#include "model/GlobalFunctionsU.h"
#include "platform/Folders.h"
#include "reporting/Guard.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kNameCallSite = 187;
// Characters 5 to 24 of a name: the part after "Item" that may carry its number.
constexpr int kNamePrefixLength = 4;
constexpr int kNameNumberLength = 20;

// List values: every entry, the last included, is followed by a four-bar separator, the same form
// pageControlCaption builds.
const char* const kListA = "Option 1||||Option 2||||Option 3||||";
const char* const kListC = "fIdea 1||||fIdea 2||||fIdea 3||||";
const char* const kListD = "Text Line 1||||Text Line 2||||Text Line 3||||";

// A picture beside the builder, written as the full native path like every stored path.
QString builderPicture(const char* name)
{
    return QDir::toNativeSeparators(Folders::dataFile(QString::fromLatin1(name)));
}

// The arguments go into TItemKind by aggregate initialisation, so their order must follow the
// struct's fields: code, names, category, tools caption, panel title, default size and the two
// picture numbers.
TItemKind makeKind(int code, const char* typeName, const char* label, const char* category,
                   const char* tools, const char* title, int width, int height, int highlight,
                   int normal)
{
    return {code,
            QString::fromLatin1(typeName),
            QString::fromLatin1(label),
            QString::fromLatin1(category),
            QString::fromLatin1(tools),
            QString::fromLatin1(title),
            width,
            height,
            highlight,
            normal};
}

std::vector<TItemKind> makeKinds()
{
    // The order of this list is the toolbox order, and makeCategories keeps it within each
    // category. Kinds with an empty tools caption have no Tools menu entry.
    return {
        makeKind(kItemButton, "Button", "Button", "Basic", "Button", "Button Attributes", 75, 25, 5,
                 6),
        makeKind(kItemImage, "Image", "Image", "Basic", "Image", "Image Attributes", 145, 105, 7,
                 8),
        makeKind(kItemLabel, "Label", "Label", "Basic", "Text Label", "Label Attributes", 43, 13, 9,
                 10),
        makeKind(kItemTextField, "Text Field", "Text Field", "Basic", "Text Field",
                 "Text Field Attributes", 121, 21, 11, 12),
        makeKind(kItemTextBox, "Text Box", "Text Box", "Basic", "Text Box", "Text Box Attributes",
                 201, 109, 13, 14),
        makeKind(kItemCheckBox, "Check Box", "Check Box", "Basic", "Check Box",
                 "Check Box Attributes", 81, 17, 15, 16),
        makeKind(kItemRadioGroup, "Radio Button Group", "Radio Button", "Basic",
                 "Radio Button Group", "Radio Button Attributes", 185, 105, 17, 18),
        makeKind(kItemCheckList, "Check List Box", "Check Box List", "Basic", "Check List",
                 "Check Box List Attributes", 193, 81, 19, 20),
        makeKind(kItemDropDown, "Drop Down Menu", "Drop Down Menu", "Basic", "Drop Down Menu",
                 "Drop Down Menu Attributes", 145, 21, 21, 22),
        makeKind(kItemNumberSelector, "Number Field", "Number Field", "Basic", "Number Field",
                 "Number Field Attributes", 121, 22, 23, 24),
        makeKind(kItemTextList, "Text List Box", "List Box", "Basic", "Text List",
                 "List Box Attributes", 193, 89, 25, 26),
        makeKind(kItemDataGrid, "Data Grid", "Text Grid", "Database", "", "Data grid Attributes",
                 320, 120, 81, 82),
        makeKind(kItemDBGrid, "DB Grid", "DB Grid", "Database", "", "DB Grid Attributes", 320, 120,
                 91, 92),
        makeKind(kItemDBNavigator, "DB Navigator", "DB Navigator", "Database", "",
                 "DB Navigator Attributes", 240, 25, 93, 94),
        makeKind(kItemPageControl, "Page Control", "Page Control", "Containers", "Tab Menu",
                 "Page Control Attributes", 233, 145, 42, 43),
        makeKind(kItemPanel, "Panel", "Panel", "Containers", "Panel", "Panel Attributes", 185, 91,
                 44, 45),
        makeKind(kItemGroupBox, "Group Box", "Group Box", "Containers", "", "Group Box Attributes",
                 201, 105, 95, 96),
        makeKind(kItemDateSelector, "Date Selector", "Date Selector", "Interactive", "",
                 "Date Selector Attributes", 137, 21, 89, 90),
        makeKind(kItemCalendar, "Calendar", "Calendar", "Interactive", "Date Selector",
                 "Calendar Attributes", 225, 178, 46, 47),
        makeKind(kItemWebBrowser, "Web Browser", "Web Browser", "Interactive", "Web Browser",
                 "Web Browser Attributes", 258, 105, 48, 49),
        makeKind(kItemMediaPlayer, "Media Player", "Media Player", "Interactive", "Media Player",
                 "Media Player Attributes", 354, 170, 50, 51),
        makeKind(kItemFlashPlayer, "Flash Player", "Flash", "Interactive", "Flash Player",
                 "Flash Player Attributes", 354, 170, 52, 53),
        makeKind(kItemImageButton, "Image Button", "Image Button", "Interactive", "Image Button",
                 "Image Button Attributes", 120, 53, 54, 55),
        makeKind(kItemTrackBar, "Track Bar", "Track Bar", "Interactive", "", "Track Bar Attributes",
                 264, 17, 56, 57),
    };
}

std::vector<TToolsMenuEntry> makeToolsMenu()
{
    // separator marks a menu separator after the entry.
    const auto entry = [](const char* caption, int kind, bool separator = false) {
        return TToolsMenuEntry{QString::fromLatin1(caption), kind, separator};
    };
    // Menu order is set here, independent of the toolbox order of makeKinds; not every kind
    // appears.
    return {
        entry("Button", kItemButton),
        entry("Image", kItemImage),
        entry("Image Button", kItemImageButton),
        entry("Text Label", kItemLabel, true),
        entry("Text Field", kItemTextField),
        entry("Text List", kItemTextList),
        entry("Text Box", kItemTextBox, true),
        entry("Check Box", kItemCheckBox),
        entry("Check List", kItemCheckList, true),
        entry("Drop Down Menu", kItemDropDown, true),
        entry("Panel", kItemPanel),
        entry("Tab Menu", kItemPageControl, true),
        entry("Radio Button Group", kItemRadioGroup),
        entry("Number Field", kItemNumberSelector, true),
        entry("Date Selector", kItemCalendar),
        entry("Web Browser", kItemWebBrowser, true),
        entry("Media Player", kItemMediaPlayer),
        entry("Flash Player", kItemFlashPlayer),
    };
}

std::vector<TToolboxCategory> makeCategories()
{
    // The category order is fixed by this list; a kind whose category matches none of the four is
    // left out of the toolbox.
    std::vector<TToolboxCategory> categories;
    for (const char* name : {"Basic", "Database", "Containers", "Interactive"})
        categories.push_back({QString::fromLatin1(name), {}});
    // Calls kinds(), so the kinds table is built first if it does not exist yet.
    for (const TItemKind& kind : ItemCatalogue::kinds()) {
        for (TToolboxCategory& category : categories) {
            if (category.name == kind.category)
                category.kinds.push_back(kind.code);
        }
    }
    return categories;
}

} // namespace

const std::vector<TItemKind>& ItemCatalogue::kinds()
{
    // Built on the first call. C++ runs this initialisation once even with concurrent callers, and
    // the vector lives until exit, so returned references and pointers into it stay valid.
    static const std::vector<TItemKind> kinds = makeKinds();
    return kinds;
}

const TItemKind* ItemCatalogue::kind(int code)
{
    const auto& all = kinds();
    // A linear search over the few kinds; codes without an entry, such as the window's, find
    // nothing.
    const auto found =
        std::find_if(all.begin(), all.end(), [code](const TItemKind& k) { return k.code == code; });
    return found == all.end() ? nullptr : &*found;
}

const std::vector<TToolboxCategory>& ItemCatalogue::categories()
{
    static const std::vector<TToolboxCategory> categories = makeCategories();
    return categories;
}

const std::vector<TToolsMenuEntry>& ItemCatalogue::toolsMenu()
{
    static const std::vector<TToolsMenuEntry> menu = makeToolsMenu();
    return menu;
}

bool ItemCatalogue::isContainer(int code)
{
    // Fixed codes; the catalogue's category field is not consulted, though these three are exactly
    // its Containers.
    return code == kItemPageControl || code == kItemPanel || code == kItemGroupBox;
}

QString ItemCatalogue::tabName(int pageControlNumber, int tab)
{
    // Page control 3, tab 0 gives "___3_0"; parseTabName reverses it.
    return QStringLiteral("___%1_%2").arg(pageControlNumber).arg(tab);
}

bool ItemCatalogue::takesItemFont(int code)
{
    // Kinds not listed, such as Image, Image Button, DB Navigator and the interactive ones, return
    // false.
    switch (code) {
    case kItemButton:
    case kItemLabel:
    case kItemTextField:
    case kItemTextBox:
    case kItemCheckBox:
    case kItemRadioGroup:
    case kItemCheckList:
    case kItemDropDown:
    case kItemNumberSelector:
    case kItemTextList:
    case kItemDataGrid:
    case kItemPageControl:
    case kItemPanel:
    case kItemGroupBox:
    case kItemDBGrid:
        return true;
    default:
        return false;
    }
}

bool ItemCatalogue::parseTabName(const QString& name, int& pageControlNumber, int& tab)
{
    // Example: "___3_0" leaves "3_0", the separator sits at 1, and the parts give 3 and 0. A
    // missing separator or one at 0 rejects the name, and "___3_" or "___3_1_2" fail because the
    // tab part does not convert.
    static const QLatin1String prefix("___");
    if (!name.startsWith(prefix))
        return false;
    const QString rest = name.mid(prefix.size());
    const qsizetype separator = rest.indexOf(QLatin1Char('_'));
    if (separator <= 0)
        return false;
    bool okNumber = false;
    bool okTab = false;
    const int number = rest.left(separator).toInt(&okNumber);
    const int tabNumber = rest.mid(separator + 1).toInt(&okTab);
    if (!okNumber || !okTab)
        return false;
    // The outputs are written only on success, so a rejected name leaves the caller's values as
    // they were.
    pageControlNumber = number;
    tab = tabNumber;
    return true;
}

QString ItemCatalogue::pageControlCaption(int pageControlNumber)
{
    QString caption;
    // Visible titles count from 1 and internal tab numbers from 0: for page control 3 the caption
    // is Tab1, ___3_0, Tab2, ___3_1, Tab3, ___3_2, each followed by the separator.
    for (int tab = 0; tab < 3; ++tab) {
        caption += QStringLiteral("Tab%1||||").arg(tab + 1);
        caption += tabName(pageControlNumber, tab) + QStringLiteral("||||");
    }
    return caption;
}

QDate ItemCatalogue::calendarDefaultDate()
{
    return {2011, 1, 11};
}

QString ItemCatalogue::shortDate(const QDate& date)
{
    // Uses the system locale, so the caption text depends on the machine's settings.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

void ItemCatalogue::fillDefaults(TItem& item, int code, int pageControlNumber)
{
    // Only the fields assigned here are reset; the others, including Caption and Location for
    // kinds without a case below, keep what the item held.
    item.ItemType = code;
    item.Visual = true;
    item.PackageName = QString::fromLatin1(kStandardPackage);
    item.ClassName.clear();
    item.UnitName.clear();
    item.ItemName.clear();
    item.Hint.clear();
    item.Align = 0;
    item.Font.Size = 8;
    // Codes without a kind keep whatever size the item already had.
    if (const TItemKind* k = kind(code)) {
        item.Width = k->width;
        item.Height = k->height;
    }

    switch (code) {
    case kItemButton:
        item.Caption = QStringLiteral("My Button");
        break;
    case kItemImage:
        item.Location = builderPicture("1.jpg");
        break;
    case kItemLabel:
        item.Caption = QStringLiteral("My Label");
        break;
    case kItemRadioGroup:
        item.Caption = QStringLiteral("Select One");
        item.Location = QString::fromLatin1(kListA);
        break;
    case kItemCheckBox:
        item.Caption = QStringLiteral("Check Box");
        break;
    case kItemTextBox:
        item.Caption = QStringLiteral("My Text");
        item.Location = QStringLiteral("2");
        break;
    case kItemDropDown:
        item.Caption = QString::fromLatin1(kListA);
        break;
    case kItemPageControl:
        item.Caption = pageControlCaption(pageControlNumber);
        break;
    case kItemCheckList:
        item.Caption = QString::fromLatin1(kListC);
        break;
    case kItemTextField:
        item.Caption = QStringLiteral("My Text");
        break;
    case kItemCalendar:
        // A new Calendar always shows the fixed default date, while a Date Selector below shows
        // the current day.
        item.Caption = shortDate(calendarDefaultDate());
        break;
    case kItemTextList:
        item.Caption = QString::fromLatin1(kListD);
        break;
    case kItemMediaPlayer:
        item.Caption = QStringLiteral("0");
        item.Volume = 100;
        item.AutoPlay = true;
        item.RepeatPlayBack = false;
        item.ScreenForAudio = false;
        item.MouseDownLocation = QStringLiteral("0");
        break;
    case kItemImageButton:
        item.MouseOffLocation = builderPicture("a.jpg");
        item.MouseOnLocation = builderPicture("b.jpg");
        item.MouseDownLocation = builderPicture("c.jpg");
        break;
    case kItemTrackBar:
        item.Volume = 20;
        item.AutoPlay = true;
        item.MouseOffLocation = builderPicture("3.jpg");
        item.MouseOnLocation = builderPicture("2.jpg");
        item.MouseDownLocation = builderPicture("4.jpg");
        break;
    case kItemPanel:
        item.Caption = QStringLiteral("Panel");
        item.Location = ColorToText(kClBtnFace);
        item.Index = 1;
        break;
    case kItemDateSelector:
        item.Caption = shortDate(QDate::currentDate());
        break;
    case kItemGroupBox:
        item.Caption = QStringLiteral("Group Box");
        item.Location = ColorToText(kClBtnFace);
        break;
    default:
        break;
    }
}

QString DefaultItemName(const TWindow& window)
{
    QString name;
    // The search runs inside guarded, which receives kNameCallSite; name is filled in by the
    // lambda.
    guarded(kNameCallSite, [&] {
        qint64 best = 0;
        for (const TItem& item : window.ArrItems) {
            // The first four characters are skipped whatever they are, so "Btn12" yields "2".
            const QString rest = item.Name.mid(kNamePrefixLength, kNameNumberLength);
            bool converts = false;
            // A rest that IsNumber rejects or toInt cannot convert counts as ItemsCount() instead.
            int value = IsNumber(rest) ? rest.toInt(&converts) : 0;
            if (!converts)
                value = window.ItemsCount();
            best = std::max<qint64>(best, value);
        }
        // Example: the names Item3, Item7 and Button in a window whose ItemsCount() is 2 give 3, 7
        // and 2, so Item8; a window with no items gives Item1. The qint64 keeps the addition from
        // overflowing at the int limit.
        name = QStringLiteral("Item") + QString::number(best + 1);
    });
    return name;
}

} // namespace kivo
