#pragma once

#include "model/GlobalValuesU.h"

#include <QDate>
#include <QString>

#include <vector>

namespace kivo {

// One kind of item the designer offers: how it is named in the builder and what a new item
// of it starts with.
struct TItemKind
{
    int code = 0;         // TItem::ItemType
    QString typeName;     // the "Type" line of the properties area
    QString toolboxLabel; // also what the toolbox search matches
    QString category;     // toolbox category
    QString toolsCaption; // empty for kinds without a Tools menu entry
    QString panelTitle;   // title of the kind's properties panel
    int width = 0;        // default size of a new item
    int height = 0;
    int highlightPicture = -1; // toolbox pictures "bin/<n>.png"
    int normalPicture = -1;
};

// One entry of the Tools menu. The kind it places is not always the kind its caption names:
// "Date Selector" has always placed a Calendar.
struct TToolsMenuEntry
{
    QString caption;
    int kind = 0;
    bool separatorAfter = false;
};

struct TToolboxCategory
{
    QString name;
    std::vector<int> kinds; // in toolbox order
};

class ItemCatalogue
{
public:
    // Every kind that can be placed, in toolbox order.
    static const std::vector<TItemKind>& kinds();
    // The kind of a type code, or nullptr for codes that are not placed from the toolbox
    // (the window, menu entries, program items).
    static const TItemKind* kind(int code);
    // Categories in toolbox order, each with its kinds.
    static const std::vector<TToolboxCategory>& categories();
    // The Tools menu, in menu order.
    static const std::vector<TToolsMenuEntry>& toolsMenu();

    // Page Control, Panel and Group Box take other items.
    static bool isContainer(int code);

    // Fills a new item with the defaults of its kind: type, visual flag, package, size, font
    // size, caption, lists, pictures and the other per-kind values. Name, position, parent and
    // tab are the placement's business and are left as they are. pageControlNumber is the
    // number that goes into a new Page Control's internal tab names.
    static void fillDefaults(TItem& item, int code, int pageControlNumber);

    // A new Page Control's caption: three tabs with their internal names "___N_k".
    static QString pageControlCaption(int pageControlNumber);
    // The internal name of tab k of page control N.
    static QString tabName(int pageControlNumber, int tab);
    // "___N_k" as its numbers; false for any other name.
    static bool parseTabName(const QString& name, int& pageControlNumber, int& tab);

    // The kinds whose text font the user can change (their panels have a "Font" line); the
    // others always show the default font.
    static bool takesItemFont(int code);

    // The date a new Calendar shows, and how dates are written into captions.
    static QDate calendarDefaultDate();
    static QString shortDate(const QDate& date);
};

// "Item" followed by one more than the largest number found after the first four characters
// of the window's item names; names whose rest is no number count as the window's last index.
QString DefaultItemName(const TWindow& window);

} // namespace kivo
