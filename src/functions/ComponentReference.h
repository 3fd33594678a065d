#pragma once

#include <QString>

#include <vector>

namespace kivo {

class TProject;

// Steps name an item together with its window as "Window.Item".
QString componentReference(const QString& windowName, const QString& itemName);
// Splits a reference at its first full stop; false when there is none.
bool splitComponentReference(const QString& reference, QString& windowName, QString& itemName);

// One item of the project as the lists of the functions dialogs show it.
struct TComponentRef
{
    int windowIndex = -1;
    int itemIndex = -1;
    int itemType = 0;
    QString windowName;
    QString itemName;

    QString reference() const { return componentReference(windowName, itemName); }
};

// The items of the given kinds, kind by kind in the order given, windows in project order and
// items in window order: the order of every component list of the builder.
std::vector<TComponentRef> itemsOfKinds(const TProject& project, const std::vector<int>& kinds);

// The items of the given kinds in project order: windows in project order, items in window
// order, whatever their kind.
std::vector<TComponentRef> itemsInProjectOrder(const TProject& project,
                                               const std::vector<int>& kinds);

// The index of the item with that name in window `windowIndex`, -1 when the window or the
// item does not exist.
int findItemIndex(const TProject& project, int windowIndex, const QString& itemName);
// The index of the window with that name, -1 for none.
int findWindowIndex(const TProject& project, const QString& windowName);

} // namespace kivo
