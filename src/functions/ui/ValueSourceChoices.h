#pragma once

#include <QList>
#include <QString>

namespace kivo {

class TProject;

// One line of a value-source dialog's component list: what the user reads and the component
// reference that is stored.
struct ComponentChoice
{
    QString text;
    QString reference;

    bool operator==(const ComponentChoice&) const = default;
};

// The items a slot of the given value kind (TValueKind) can read from: kind by kind, windows in
// project order, items in window order. Text kinds end with the program's title
// (kProgramTitleCaption, stored as kProgramFormReference).
QList<ComponentChoice> componentChoicesFor(const TProject& project, int valueKind);

} // namespace kivo
