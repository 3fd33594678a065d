#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace kivo {

// A string-keyed dictionary that remembers insertion order: the project document writes item
// properties, events and action parameters in the order they were added.
template <typename V> class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;

    bool contains(const QString& key) const { return m_index.contains(key); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Replaces the value of an existing key in place, appends a new one.
    void insert(const QString& key, const V& value)
    {
        auto it = m_index.constFind(key);
        if (it != m_index.cend()) {
            m_entries[*it].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }

    V value(const QString& key, const V& fallback = V()) const
    {
        auto it = m_index.constFind(key);
        return it == m_index.cend() ? fallback : m_entries[*it].second;
    }

    void remove(const QString& key)
    {
        auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return;
        m_entries.removeAt(*it);
        rebuildIndex();
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    const QList<Entry>& entries() const { return m_entries; }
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
    void rebuildIndex()
    {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
    }

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace kivo
