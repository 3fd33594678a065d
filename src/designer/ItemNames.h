#pragma once

#include "model/GlobalValuesU.h"

#include <QString>

namespace kivo {

// What the name field makes of a name typed for an item.
enum class NameCheck { Accepted, Duplicate, BadCharacters };

inline constexpr const char* kBadNameMessage = "Only alpha-numeric characters are allowed.";

// A name is refused when another item of the same window has exactly that name (other
// windows do not matter: the runtime finds items through their window), or when it holds
// anything but letters, digits, "_" and "-".
NameCheck checkItemName(const TWindow& window, int index, const QString& name);
// The message for a name that another item of the window already has.
QString duplicateNameMessage(const QString& name);

// Gives the item at index its new name. A Panel or Group Box takes the items inside it along
// (their ParentName), and the window's container registry follows, so that the next rendering
// still finds the container of every item.
void renameItem(TWindow& window, int index, const QString& newName);

} // namespace kivo
