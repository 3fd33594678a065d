#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace kivo {

// The list response of the service: entries key + "[[[" + value + "]]]" in any order with
// anything between them. Reads consume: taking a key removes its entry, so it cannot be found
// again (which keeps "CF_Name1" from meeting "CF_Name10" once position 1 has been read).
class TaggedList
{
public:
    explicit TaggedList(QString response);

    // The value of the first entry of `key` still in the text, removed from it; empty when there
    // is none. Only key + "[[[" counts as an entry, so a key written later in the text with more
    // digits ("CF_Name10" before "CF_Name1") is never taken for a shorter one.
    QString take(const QString& key);
    // Whether the text holds any entry at all: a page from a proxy or an error page holds none.
    bool hasEntries() const;
    // What is left of the text.
    QString remaining() const;

private:
    struct Candidates
    {
        std::vector<qsizetype> positions; // where key + "[[[" starts, in text order
        size_t next = 0;                  // those before are taken
    };

    void buildIndex();
    qsizetype findEntry(const QString& key);
    bool isLive(qsizetype begin, qsizetype end) const;
    void markTaken(qsizetype begin, qsizetype end);

    QString m_original; // the response as it came, for the index to look into
    QString m_text;     // taken entries are overwritten with a mark, never cut out
    QHash<QStringView, Candidates> m_index;
};

} // namespace kivo
