/*
 * Supplies the shared fallback service that refuses orders, and the generator of new order
 * identifiers.
 */
#include "functions/CustomFunctionOrder.h"

#include <QRandomGenerator>
#include <QStringList>

namespace kivo {

CustomFunctionService& noCustomFunctionService()
{
    static NoCustomFunctionService none;
    return none;
}

QString newCustomFunctionGuid()
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(QRandomGenerator::global()->bounded(100000)));
    return parts.join(QLatin1Char('-'));
}

} // namespace kivo
