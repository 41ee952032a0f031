#pragma once

// Gathers texts that are kept for long (a dashboard's paths, the last-used table's keys) into one
// block. Texts made one by one among many more that are dropped again end up one or two to a page
// across megabytes of otherwise free heap, each keeping its page resident for as long as it is
// kept; decoded from a file, they sit between the decoder's own blocks the same way. Packed, they
// take one block and the pages they sat on go back to the system (ProcessMemory::returnFreed).
// Equal texts share one copy after. A packed string is an ordinary QString: changing one copies it
// out first. Any thread, on strings no other thread holds meanwhile; never fails (a string with no
// block of its own, a literal or an empty one, is left as it is).

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace qm {

class KeptTexts {
public:
    // Remembers `text` to be packed; it must live until pack().
    void add(QString& text);
    // Copies every remembered text into one block and points each string at its copy.
    void pack();

private:
    std::vector<QString*> m_texts;
};

// The keys of a table kept for long: a table's keys cannot change in place, so its entries are
// taken out while their keys are packed and the table is made again on the packed keys. A table
// shared with another value is left alone, so that packing never copies a table.
template <typename Value>
class KeptKeys {
public:
    KeptKeys(QHash<QString, Value>& table, KeptTexts& texts)
        : m_table(table)
    {
        if (!table.isDetached())
            return;
        m_entries.reserve(std::size_t(table.size()));
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            m_entries.emplace_back(it.key(), it.value());
        for (auto& entry : m_entries)
            texts.add(entry.first);
    }

    // The entries taken out, whose values' own texts may be added too before pack().
    std::vector<std::pair<QString, Value>>& entries() { return m_entries; }

    // Once the texts are packed: the table made again on them.
    void restore()
    {
        if (m_entries.empty())
            return;
        QHash<QString, Value> packed;
        packed.reserve(qsizetype(m_entries.size()));
        for (auto& [key, value] : m_entries)
            packed.insert(std::move(key), std::move(value));
        m_table = std::move(packed);
        m_entries.clear();
    }

private:
    QHash<QString, Value>& m_table;
    std::vector<std::pair<QString, Value>> m_entries;
};

} // namespace qm
