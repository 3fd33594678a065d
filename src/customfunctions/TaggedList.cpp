/*
 * Pulls tagged values out of a response text written as key[[[value]]]. take finds the first entry
 * for a key, returns its value and cuts the whole entry from the text, so a second take of the
 * same key reaches the next entry. hasEntries tells whether an opened entry still closes.
 */
#include "customfunctions/TaggedList.h"

#include <utility>

namespace kivo {

namespace {

constexpr QLatin1StringView kOpen("[[[");
constexpr QLatin1StringView kClose("]]]");

} // namespace

TaggedList::TaggedList(QString response) : m_text(std::move(response)) {}

QString TaggedList::take(const QString& key)
{
    if (key.isEmpty())
        return {};
    const qsizetype start = m_text.indexOf(key + kOpen);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + key.size() + kOpen.size();
    const qsizetype close = m_text.indexOf(kClose, valueStart);
    // An entry that never closes has no value; it stays, harmless, in the text.
    if (close < 0)
        return {};
    QString value = m_text.mid(valueStart, close - valueStart);
    m_text.remove(start, close + kClose.size() - start);
    return value;
}

bool TaggedList::hasEntries() const
{
    const qsizetype open = m_text.indexOf(kOpen);
    return open > 0 && m_text.indexOf(kClose, open + kOpen.size()) >= 0;
}

} // namespace kivo
