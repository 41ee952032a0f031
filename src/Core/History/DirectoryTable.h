#pragma once

// The folder map of an index as a table with integer parent and child links, shared by the burst
// detector and the growing-fastest figures. Its arrays (a few per folder; 200,000 folders are some
// megabytes each) live in large pages (Platform/LargePageMemory.h), the children of all folders in one
// array. Built on any thread, read by any number; fails only as allocating fails.

#include "Core/Index/IndexRecords.h"
#include "Platform/LargePageMemory.h"

#include <QString>

#include <span>
#include <vector>

namespace qm {

class DirectoryTable {
public:
    DirectoryTable() = default;
    // Keeps a (shared, never modified) copy of the map, so the table owns what it points into.
    explicit DirectoryTable(const DirectoryRecords& directories);

    using Column = LargePageMemory::Vector<int>;

    int size() const { return int(m_entries.size()); }
    const DirectoryRecords& source() const { return m_source; }
    const QString& path(int i) const { return *m_entries[std::size_t(i)].path; }
    const DirectoryAggregate& aggregate(int i) const { return *m_entries[std::size_t(i)].record; }
    const Column& parent() const { return m_parent; }
    // Children in table order.
    std::span<const int> children(int i) const
    {
        return {m_children.data() + m_firstChild[std::size_t(i)],
                std::size_t(m_firstChild[std::size_t(i) + 1] - m_firstChild[std::size_t(i)])};
    }
    const std::vector<int>& roots() const { return m_roots; }
    // Every index, shortest path (UTF-8 bytes) first; equal lengths in table order.
    const Column& order() const { return m_order; }
    // -1 when the path is not in the table. Entries are numbered in the map's iteration order, so the
    // map's own index finds them.
    int indexOf(QStringView path) const { return int(m_source.positionOf(path)); }
    int indexOf(const QString& path) const { return indexOf(QStringView(path)); }

    // Per entry, the sum over the folder and everything below it.
    template <typename Values>
    Values rolledUp(Values values) const
    {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
            const int p = m_parent[std::size_t(*it)];
            if (p >= 0)
                values[std::size_t(p)] += values[std::size_t(*it)];
        }
        return values;
    }

private:
    struct Entry {
        const QString* path;
        const DirectoryAggregate* record;
    };
    DirectoryRecords m_source;
    LargePageMemory::Vector<Entry> m_entries;
    Column m_parent;
    Column m_firstChild;   // children of i: m_children[m_firstChild[i] .. m_firstChild[i + 1])
    Column m_children;
    std::vector<int> m_roots;
    Column m_order;
};

} // namespace qm
