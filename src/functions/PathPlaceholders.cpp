/*
 * Holds the fixed placeholder menu as a function-local static built on the first call, so every
 * caller receives a reference to the same five entries in the same order.
 */
#include "functions/PathPlaceholders.h"

namespace kivo {

const std::vector<TPathPlaceholder>& pathPlaceholderMenu()
{
    static const std::vector<TPathPlaceholder> entries = {
        {QStringLiteral("My Documents Folder"), QStringLiteral("[My Documents]\\")},
        {QStringLiteral("All Users Documents Folder"), QStringLiteral("[All Users Documents]\\")},
        {QStringLiteral("Program Files Folder"), QStringLiteral("[Program Files]\\")},
        {QStringLiteral("Program's Folder"), QStringLiteral("[Program Folder]\\")},
        {QStringLiteral("Desktop"), QStringLiteral("[Desktop]\\")},
    };
    return entries;
}

} // namespace kivo
