#pragma once

#include "formula/Formula.h"

#include <QHash>
#include <QStringList>

namespace kivo {

class TItem;
class TProject;

// The names of the program values a project sets ("Set a Program Value" steps), sorted, each
// once.
QStringList programValueNames(const TProject& project);

// An item's value as the designer shows it before the program runs: a text field's or label's
// text, a number field's number, a track bar's position, a date selector's date.
QString designerItemValue(const TItem& item);

// What the builder's formula preview evaluates against: the designer's items, and program values
// that are empty (they only get values while the program runs). NOW() is the real clock.
class DesignerFormulaEnvironment : public formula::FormulaEnvironment
{
public:
    explicit DesignerFormulaEnvironment(const TProject& project);

    formula::FormulaValue itemValue(const QString& reference) override;
    formula::FormulaValue programValue(const QString& name) override;

private:
    QHash<QString, const TItem*> m_items; // by "Window.Item"
    QString m_title;
};

} // namespace kivo
