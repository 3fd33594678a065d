#pragma once

#include "model/GlobalValuesU.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace kivo {

// The names under which the window itself takes items.
inline constexpr const char* kSurfaceName = "Panel10";
inline constexpr const char* kProgramFormName = "ProgramForm";

// The widgets made for the items of one window, in the window's item order.
struct WindowItemWidgets
{
    struct Placed
    {
        int index = -1; // position in the window's ArrItems
        QWidget* widget = nullptr;
        QString container; // where it went: kSurfaceName, a container item's name or a
                           // tab's internal name
    };

    std::vector<Placed> placed;
    // Item name -> widget. Our own map: item names need not suit the platform's object names.
    QHash<QString, QWidget*> byName;
    // Container name -> the widget its items go into (the surface under kSurfaceName).
    QHash<QString, QWidget*> containers;

    QWidget* widget(const QString& name) const { return byName.value(name); }
};

// Turns items into the widgets that show them. The designer shows its windows and the built
// program shows its windows with these same widgets, so a program looks as it was designed.
// Nothing here knows of selection or of events: the designer and the runtime add those.
class ItemWidgetFactory
{
public:
    // Whether items of the kind are shown by a widget. Main menu entries, tray menu entries,
    // the program items and unknown codes are not.
    static bool hasWidget(int itemType);
    // Panel, Group Box and Page Control take other items.
    static bool isContainer(int itemType);

    // Makes the widget that shows the item as a child of parent, at the item's position and
    // size, with its font, hint, alignment and content. The widget's object name is the
    // item's name. nullptr for kinds without a widget.
    static QWidget* create(const TItem& item, QWidget* parent);

    // The parts of a container item's widget that take other items, each under the name those
    // items carry as ParentName: a Panel or Group Box offers itself under its item name, a
    // Page Control each tab page under the tab's internal name. Empty for other kinds.
    static QList<std::pair<QString, QWidget*>> childAreas(const TItem& item, QWidget* widget);
    // The widget into which an item with that ParentName goes, for a container item's widget
    // made by create(); nullptr when the container offers no such part.
    static QWidget* containerFor(const TItem& containerItem, QWidget* widget,
                                 const QString& parentName);

    // Makes the widgets of every item of the window on the surface, in item order. An item
    // goes into the container its ParentName names when that container was made before it;
    // otherwise (a container later in the list, a deleted one, a misspelt name) it goes onto
    // the surface, so that no item is lost. "___N_k" names are found through the tab that
    // carries the name, or else as tab k of the N-th Page Control.
    static WindowItemWidgets buildWindow(const TWindow& window, QWidget* surface);

    // Whether a ParentName means the window itself.
    static bool isSurfaceName(const QString& parentName);
};

} // namespace kivo
