#include "service/TaggedList.h"

#include <utility>

namespace kivo {

namespace {

constexpr QLatin1StringView kOpen("[[[");
constexpr QLatin1StringView kClose("]]]");
// Marks taken text. A noncharacter, so no response can hold it (the constructor makes sure).
constexpr char16_t kTaken = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;
// Keys are short; a longer run of name characters before "[[[" is indexed by its tail only.
constexpr qsizetype kMaxIndexedKey = 64;

bool isKeyCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
}

// Keys start with a capital letter ("CustomFunctions", "CF_Name0"); only such tails are indexed.
bool isKeyStart(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isPlainKey(const QString& key)
{
    if (key.size() > kMaxIndexedKey || !isKeyStart(key.front()))
        return false;
    for (const QChar c : key) {
        if (!isKeyCharacter(c))
            return false;
    }
    return true;
}

} // namespace

TaggedList::TaggedList(QString response) : m_text(std::move(response))
{
    m_text.replace(QChar(kTaken), QChar(kReplacement));
    // The index looks into this copy, which is never written to; m_text gets its own buffer on
    // the first take.
    m_original = m_text;
    buildIndex();
}

void TaggedList::buildIndex()
{
    // Every "[[[" is filed under each tail of the name characters before it that starts with a
    // capital, so that a key is found without searching the text, also when something the
    // service wrote sits right before it ("...]]]xCF_Name0[[[").
    const QStringView text(m_original);
    for (qsizetype open = text.indexOf(kOpen); open >= 0; open = text.indexOf(kOpen, open + 1)) {
        qsizetype begin = open;
        while (begin > 0 && open - begin < kMaxIndexedKey && isKeyCharacter(text.at(begin - 1)))
            --begin;
        for (qsizetype tail = begin; tail < open; ++tail) {
            if (isKeyStart(text.at(tail)))
                m_index[text.sliced(tail, open - tail)].positions.push_back(tail);
        }
    }
}

bool TaggedList::isLive(qsizetype begin, qsizetype end) const
{
    for (qsizetype i = begin; i < end; ++i) {
        if (m_text.at(i) == QChar(kTaken))
            return false;
    }
    return true;
}

qsizetype TaggedList::findEntry(const QString& key)
{
    const qsizetype length = key.size() + kOpen.size();
    if (isPlainKey(key)) {
        const auto found = m_index.find(QStringView(key));
        if (found == m_index.end())
            return -1;
        Candidates& candidates = found.value();
        while (candidates.next < candidates.positions.size()) {
            const qsizetype start = candidates.positions[candidates.next];
            if (isLive(start, start + length))
                return start;
            ++candidates.next; // taken text stays taken
        }
        return -1;
    }
    const QString needle = key + kOpen;
    for (qsizetype start = m_text.indexOf(needle); start >= 0;
         start = m_text.indexOf(needle, start + 1)) {
        if (isLive(start, start + length))
            return start;
    }
    return -1;
}

QString TaggedList::take(const QString& key)
{
    if (key.isEmpty())
        return {};
    const qsizetype start = findEntry(key);
    if (start < 0)
        return {};
    const qsizetype valueStart = start + key.size() + kOpen.size();
    const qsizetype close = m_text.indexOf(kClose, valueStart);
    // An entry that never closes has no value; it stays, harmless, in the text.
    if (close < 0)
        return {};
    QString value = m_text.mid(valueStart, close - valueStart);
    value.remove(QChar(kTaken));
    markTaken(start, close + kClose.size());
    return value;
}

void TaggedList::markTaken(qsizetype begin, qsizetype end)
{
    // Taken entries are marked rather than cut out: cutting would move the rest of the text on
    // every read and make a long response take seconds.
    QChar* data = m_text.data();
    for (qsizetype i = begin; i < end; ++i)
        data[i] = QChar(kTaken);
}

bool TaggedList::hasEntries() const
{
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        for (const qsizetype start : it.value().positions) {
            const qsizetype valueStart = start + it.key().size() + kOpen.size();
            if (isLive(start, valueStart) && m_text.indexOf(kClose, valueStart) >= 0)
                return true;
        }
    }
    return false;
}

QString TaggedList::remaining() const
{
    QString text = m_text;
    text.remove(QChar(kTaken));
    return text;
}

} // namespace kivo
