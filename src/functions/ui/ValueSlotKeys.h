#pragma once

#include <QString>

namespace kivo {

// The key of parameter `param` (1 to 16) in the series of value slot `slot` (1 to 7): slot 1
// has no suffix, slots 2 to 7 the letters "b" to "g".
inline QString valueSlotKey(int slot, int param)
{
    const QString suffix = slot <= 1 ? QString() : QString(QChar(u'a' + (slot - 1)));
    return QStringLiteral("Param%1").arg(param) + suffix;
}

} // namespace kivo
