#pragma once

#include "model/GlobalValuesU.h"

#include <QList>
#include <QString>

namespace kivo {

// One line of a value-source dialog's component list: what the user reads and the component
// reference that is stored.
struct ComponentChoice
{
    QString text;
    QString reference;

    bool operator==(const ComponentChoice&) const = default;
};

// The stored name of the program's title and its line.
inline constexpr const char* kProgramFormReference = "ProgramForm";
inline constexpr const char* kProgramTitleText = "The Program's Title";

// Window name, ".", item name.
QString componentReference(const TWindow& window, const TItem& item);

// The items a slot of the given value kind (0 text, 1 long text, 2 file name, 3 number,
// 4 date) can read from: kind by kind, windows in project order, items in window order. Text
// kinds end with the program's title.
QList<ComponentChoice> componentChoicesFor(const TProject& project, int valueKind);

} // namespace kivo
