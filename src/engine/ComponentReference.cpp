/*
 * Splits a component reference into window and item and joins it back, and puts caller-given
 * values in place of bracketed references in a text. Parsing checks for kProgramFormReference
 * before splitting, and requires both the window and the item to be non-empty. Substitution scans
 * left to right and resumes after each closing pair, so values already put in are never scanned
 * again. The two-argument overload passes no programValue, so "[[=Name]]" is then tried as a
 * component reference.
 */
#include "engine/ComponentReference.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"

namespace kivo {

namespace {

const QString kOpen = QStringLiteral("[[");
const QString kClose = QStringLiteral("]]");

} // namespace

QString ComponentReference::text() const
{
    if (programTitle)
        return QString::fromLatin1(kProgramFormReference);
    return window + QLatin1Char('.') + item;
}

std::optional<ComponentReference> parseComponentReference(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String(kProgramFormReference))
        return ComponentReference{{}, {}, true};
    ComponentReference reference;
    if (!splitComponentReference(trimmed, reference.window, reference.item) ||
        reference.window.isEmpty() || reference.item.isEmpty())
        return std::nullopt;
    return reference;
}

QString substituteReferences(
    const QString& text,
    const std::function<std::optional<QString>(const ComponentReference&)>& currentValue)
{
    return substituteReferences(text, currentValue, nullptr);
}

QString substituteReferences(
    const QString& text,
    const std::function<std::optional<QString>(const ComponentReference&)>& currentValue,
    const std::function<std::optional<QString>(const QString&)>& programValue)
{
    // With no opening pair there is nothing to replace, so the text is returned without building a
    // copy.
    if (!text.contains(kOpen))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(kOpen, position);
        // An opening with no closing pair after it ends the scan; the rest of the text from
        // position is appended unchanged after the loop.
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(kClose, open + kOpen.size());
        if (close < 0)
            break;
        result += QStringView(text).mid(position, open - position);
        // "[[[[A.B]]" keeps its extra brackets: the reference is the innermost opening.
        const qsizetype inner = text.lastIndexOf(kOpen, close - kOpen.size());
        // For "[[[[A.B]]": open 0, close 7, inner 2, so "[[" is copied here and the name becomes
        // "A.B".
        result += QStringView(text).mid(open, inner - open);
        const QString name = text.mid(inner + kOpen.size(), close - inner - kOpen.size());
        std::optional<QString> value;
        // The "=" form is tried only when a programValue function was given; the name after "=" is
        // trimmed.
        if (programValue && name.startsWith(QLatin1Char('=')))
            value = programValue(name.mid(1).trimmed());
        else if (const auto reference = parseComponentReference(name))
            value = currentValue(*reference);
        if (value)
            result += *value;
        else
            result += QStringView(text).mid(inner, close + kClose.size() - inner);
        position = close + kClose.size();
    }
    result += QStringView(text).mid(position);
    return result;
}

} // namespace kivo
