#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace kivo {

// A string-keyed dictionary that remembers insertion order: the project document writes item
// properties, events and action parameters in the order they were added.
//
// Copies share their key index until one of them adds or removes a key. Thousands of actions
// carry the same fixed key set, so they all use one index and a copy costs almost nothing.
template <typename V> class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    bool contains(const QString& key) const { return m_index && m_index->contains(key); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Replaces the value of an existing key in place, appends a new one.
    void insert(const QString& key, const V& value)
    {
        if (m_index) {
            auto it = m_index->constFind(key);
            if (it != m_index->cend()) {
                m_entries[*it].second = value;
                return;
            }
        }
        ownIndex().insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    V value(const QString& key, const V& fallback = V()) const
    {
        if (!m_index)
            return fallback;
        auto it = m_index->constFind(key);
        return it == m_index->cend() ? fallback : m_entries[*it].second;
    }

    void remove(const QString& key)
    {
        if (!contains(key))
            return;
        m_entries.removeAt(m_index->value(key));
        rebuildIndex();
    }

    void clear()
    {
        m_entries.clear();
        m_index.reset();
    }

    const QList<Entry>& entries() const { return m_entries; }

    // Whether both hold the same keys in the same order because one is a copy of the other, so
    // that values can be set by position (reading thousands of actions looks up no key then).
    bool sharesKeysWith(const OrderedMap& other) const
    {
        return m_index && m_index == other.m_index;
    }
    void setValueAt(qsizetype position, const V& value) { m_entries[position].second = value; }
    QStringList keys() const
    {
        QStringList result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            result.append(entry.first);
        return result;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

private:
    using Index = QHash<QString, qsizetype>;

    Index& ownIndex()
    {
        if (!m_index)
            m_index = std::make_shared<Index>();
        else if (m_index.use_count() > 1)
            m_index = std::make_shared<Index>(*m_index);
        return *m_index;
    }

    void rebuildIndex()
    {
        auto index = std::make_shared<Index>();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            index->insert(m_entries[i].first, i);
        m_index = std::move(index);
    }

    QList<Entry> m_entries;
    std::shared_ptr<Index> m_index;
};

} // namespace kivo
