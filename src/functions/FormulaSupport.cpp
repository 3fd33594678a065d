/*
 * Supplies the builder's formula preview with values as they stand at design time.
 * programValueNames gathers the names written by Set Program Value steps in the items of every
 * window and in the tray, program and timer items. DesignerFormulaEnvironment indexes items once,
 * at construction, by "Window.Item" and answers item references from that index. Date items become
 * day numbers, and other items' shown text becomes a formula value.
 */
#include "functions/FormulaSupport.h"

#include "functions/ActionCatalogue.h"
#include "model/GlobalValuesU.h"
#include "model/ItemU.h"

#include <QLocale>
#include <QSet>

namespace kivo {

namespace {

template <typename Visit> void forEachItem(const TProject& project, Visit visit)
{
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems)
            visit(window, item);
    }
}

double dateNumber(const QDate& date)
{
    // Counts days from the epoch in the code: that day gives 0, the next day 1, and earlier days
    // are negative.
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

QStringList programValueNames(const TProject& project)
{
    QSet<QString> names;
    const auto collect = [&names](const TItem& item) {
        for (const TKivoAction& action : item.Actions) {
            // The -1 default keeps actions that have no ActionID out.
            if (action.ParamsI.value(QStringLiteral("ActionID"), -1) != kActionSetProgramValue)
                continue;
            const QString name = action.ParamsS.value(QStringLiteral("Param13")).trimmed();
            if (!name.isEmpty())
                names.insert(name);
        }
    };
    forEachItem(project, [&](const TWindow&, const TItem& item) { collect(item); });
    for (const TItem* item : {&project.TrayItem, &project.ProgramItem, &project.TimerItem})
        collect(*item);
    // QSet drops repeats; the sort ignores case, but names that differ only in case both stay.
    QStringList sorted(names.begin(), names.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QString designerItemValue(const TItem& item)
{
    switch (item.ItemType) {
    case kItemNumberSelector:
        return QString::number(item.Index);
    case kItemTrackBar:
        return QString::number(item.Volume);
    default:
        return item.Caption;
    }
}

DesignerFormulaEnvironment::DesignerFormulaEnvironment(const TProject& project)
{
    forEachItem(project, [this](const TWindow& window, const TItem& item) {
        // Keys are built from untrimmed names; a later window and item with the same pair replace
        // the earlier one.
        m_items.insert(window.Name + QLatin1Char('.') + item.Name, &item);
    });
    // The title of the first window, or the project's title when there are no windows; it answers
    // the program form reference.
    m_title = project.ArrWindows.empty() ? project.Title : project.ArrWindows.front().Title;
}

formula::FormulaValue DesignerFormulaEnvironment::itemValue(const QString& reference)
{
    using formula::FormulaValue;
    if (reference.trimmed() == QLatin1String(kProgramFormReference))
        return FormulaValue::text(m_title);
    const TItem* item = m_items.value(reference.trimmed());
    if (!item)
        return FormulaValue::error(formula::FormulaError::BadReference);
    if (item->ItemType == kItemDateSelector || item->ItemType == kItemCalendar) {
        QDate date = QLocale::system().toDate(item->Caption.trimmed(), QLocale::ShortFormat);
        // Two-digit years that are read into the 1900s move on a century: 1930 becomes 2030, while
        // 1950 and later stay.
        if (date.isValid() && date.year() < 1950)
            date = date.addYears(100);
        // A date item without a date shows today.
        return FormulaValue::number(dateNumber(date.isValid() ? date : QDate::currentDate()));
    }
    // Other kinds are read through their designer text, using the system's decimal separator.
    return formula::valueFromItemText(designerItemValue(*item),
                                      QLocale::system().decimalPoint().at(0));
}

formula::FormulaValue DesignerFormulaEnvironment::programValue(const QString&)
{
    return {};
}

} // namespace kivo
