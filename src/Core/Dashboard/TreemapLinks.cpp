/*
 * Keeps a hash table from path text to row number, using linear probing over a power-of-two bucket
 * count. Adding a new path appends a row and stores its number plus one in a bucket; a lookup
 * hashes the path, probes for the row, and can follow its parent or landing row to another node.
 * Paths are read through the node pointers, so the nodes must stay alive and in place while the
 * table is used.
 */
#include "Core/Dashboard/TreemapLinks.h"

#include "Core/Dashboard/FolderNode.h"
#include "Core/Dashboard/PathIndex.h"

namespace qm {

void TreemapLinks::reserve(qsizetype nodes)
{
    m_rows.reserve(std::size_t(nodes));
    // At least two buckets for each expected node, rounded up to a power of two so that a mask can
    // wrap the index: 20 nodes need 40, which gives 64.
    std::size_t capacity = 16;
    while (capacity < std::size_t(nodes) * 2)
        capacity *= 2;
    if (capacity <= m_buckets.size())
        return;
    // A bucket's position depends on the mask, so a new size means placing every row again. Row
    // numbers and links stay as they were.
    m_buckets.assign(capacity, 0);
    m_mask = capacity - 1;
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        place(std::uint32_t(row), PathIndex::hashOf(m_rows[row].node->path));
}

const QString& TreemapLinks::path(int row) const
{
    return m_rows[std::size_t(row)].node->path;
}

int TreemapLinks::lookup(QStringView path, std::size_t hash) const
{
    if (m_buckets.empty())
        return none;
    // The probe ends because add keeps at least half of the buckets empty.
    for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
        const std::uint32_t slot = m_buckets[at];
        if (slot == 0)
            return none;
        if (QStringView(m_rows[slot - 1].node->path) == path)
            return int(slot - 1);
    }
}

int TreemapLinks::find(QStringView path) const
{
    return lookup(path, PathIndex::hashOf(path));
}

void TreemapLinks::place(std::uint32_t row, std::size_t hash)
{
    std::size_t at = hash & m_mask;
    while (m_buckets[at] != 0)
        at = (at + 1) & m_mask;
    m_buckets[at] = row + 1;
}

void TreemapLinks::grow()
{
    reserve(std::max<qsizetype>(16, size() * 2));
}

int TreemapLinks::add(const FolderNode& node)
{
    const std::size_t hash = PathIndex::hashOf(node.path);
    if (const int row = lookup(node.path, hash); row != none) {
        // Links are row numbers, so those pointing here now lead to the new node, and the row
        // keeps its own parent and landing.
        m_rows[std::size_t(row)].node = &node;
        return row;
    }
    // Counts the row about to be added: with 16 buckets the ninth gives 18 > 16, so the table
    // grows before the row is placed.
    if ((m_rows.size() + 1) * 2 > m_buckets.size())
        grow();
    const auto row = std::uint32_t(m_rows.size());
    m_rows.push_back(Row{&node, none, none});
    place(row, hash);
    return int(row);
}

void TreemapLinks::setParent(QStringView path, QStringView parent)
{
    const int row = find(path);
    const int to = find(parent);
    if (row != none && to != none)
        setParent(row, to);
}

void TreemapLinks::setLanding(QStringView path, QStringView target)
{
    const int row = find(path);
    const int to = find(target);
    if (row != none && to != none)
        setLanding(row, to);
}

void TreemapLinks::unlinkParent(QStringView path)
{
    if (const int row = find(path); row != none)
        setParent(row, none);
}

const FolderNode* TreemapLinks::nodeAt(QStringView path) const
{
    const int row = find(path);
    return row == none ? nullptr : &node(row);
}

const QString* TreemapLinks::parentOf(QStringView path) const
{
    const int row = find(path);
    return row == none || parent(row) == none ? nullptr : &this->path(parent(row));
}

const QString* TreemapLinks::landingOf(QStringView path) const
{
    const int row = find(path);
    return row == none || landing(row) == none ? nullptr : &this->path(landing(row));
}

} // namespace qm
