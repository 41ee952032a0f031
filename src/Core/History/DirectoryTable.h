#pragma once

// The folder map of an index as a table with integer parent and child links, shared by the burst
// detector and the growing-fastest figures.

#include "Core/Index/IndexRecords.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qm {

class DirectoryTable {
public:
    DirectoryTable() = default;
    // Keeps a (shared, never modified) copy of the map, so the table owns what it points into.
    explicit DirectoryTable(const DirectoryRecords& directories);

    int size() const { return int(m_paths.size()); }
    const DirectoryRecords& source() const { return m_source; }
    const QStringList& paths() const { return m_paths; }
    const DirectoryAggregate& aggregate(int i) const { return *m_aggregates[std::size_t(i)]; }
    const std::vector<int>& parent() const { return m_parent; }
    const std::vector<std::vector<int>>& children() const { return m_children; }
    const std::vector<int>& roots() const { return m_roots; }
    // Every index, shortest path (UTF-8 bytes) first; equal lengths in table order.
    const std::vector<int>& order() const { return m_order; }
    // -1 when the path is not in the table.
    // -1 when the path is not in the table. Entries are numbered in the map's iteration order, so the
    // map's own index finds them.
    int indexOf(QStringView path) const { return int(m_source.positionOf(path)); }
    int indexOf(const QString& path) const { return indexOf(QStringView(path)); }

    // Per entry, the sum over the folder and everything below it.
    template <typename T>
    std::vector<T> rolledUp(std::vector<T> values) const
    {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
            const int p = m_parent[std::size_t(*it)];
            if (p >= 0)
                values[std::size_t(p)] += values[std::size_t(*it)];
        }
        return values;
    }

private:
    DirectoryRecords m_source;
    QStringList m_paths;
    std::vector<const DirectoryAggregate*> m_aggregates;
    std::vector<int> m_parent;
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_roots;
    std::vector<int> m_order;
};

} // namespace qm
