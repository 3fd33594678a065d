#pragma once

#include "engine/Conditions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

class TProject;

// The item name a database condition stores instead of an item.
inline constexpr const char* kDatabaseConditionItem = "_db_";

// One line of the condition list: its kind (ConditionKind), the item it looks at and what the user
// reads.
struct ConditionLine
{
    int kind = kNoCondition;
    QString itemName;
    QString text;

    bool operator==(const ConditionLine&) const = default;
};

// The conditions a step can use in this project: item kind by item kind, windows in project
// order and items in window order, then the formula condition, the database condition last.
QList<ConditionLine> conditionLines(const TProject& project);

// The component references a database value can be compared with: every Text Box, Text Field
// and Number Field.
QStringList databaseCompareChoices(const TProject& project);

// Kinds that compare a text ("Includes The Text:") and the one that compares a number.
bool conditionHasText(int kind);
bool conditionHasNumber(int kind);

} // namespace kivo
