/*
 * Keeps watches in a vector sorted by descriptor, their names in one shared byte buffer, and a
 * hash lookup by parent and name that is probed slot by slot. Slots hold row indexes, so an
 * insertion that shifts rows has to end in rebuild(), which packs the rows and links them again.
 * Removing a watch leaves a dead row and a `removed` slot behind; insert() rebuilds before the
 * lookup would pass half full, remove() once dead rows outnumber live ones. path() climbs from
 * parent to parent through rowOf().
 */
#include "Platform/WatchTable.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>

namespace qm {

int WatchTable::rowOf(int wd) const
{
    const auto at = std::lower_bound(m_rows.cbegin(), m_rows.cend(), wd, [](const Row& row, int v) { return row.wd < v; });
    if (at == m_rows.cend() || at->wd != wd || !at->alive())
        return -1;
    return int(at - m_rows.cbegin());
}

std::size_t WatchTable::hashOf(int parent, QByteArrayView name)
{
    // find(), link() and slotOf() all start probing from this value, so the seed has to stay the
    // same for the life of the lookup.
    return qHashMulti(0, parent, name);
}

int WatchTable::find(int parent, QByteArrayView name) const
{
    if (m_slots.empty())
        return -1;
    // The slot count is a power of two, so the mask wraps the probe round. insert() leaves at
    // least half the slots `empty`, which is what ends the loop for a name that is not there.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hashOf(parent, name) & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = m_slots[at];
        if (slot == empty)
            return -1;
        // A row may have been placed further on while this slot was taken; stopping here would
        // lose it.
        if (slot == removed)
            continue;
        const Row& row = m_rows[slot - 1];
        if (row.parent == parent && nameOf(row) == name)
            return row.wd;
    }
}

bool WatchTable::hasChildren(int wd) const
{
    const int row = rowOf(wd);
    return row >= 0 && m_rows[std::size_t(row)].children > 0;
}

void WatchTable::link(std::uint32_t row)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hashOf(m_rows[row].parent, nameOf(m_rows[row])) & mask;
    while (m_slots[at] != empty && m_slots[at] != removed)
        at = (at + 1) & mask;
    // A reused `removed` slot is already counted in m_used.
    if (m_slots[at] == empty)
        ++m_used;
    m_slots[at] = row + 1;
}

// The row must be linked and its name length still intact: the probe does not stop at an `empty`
// slot.
std::size_t WatchTable::slotOf(std::uint32_t row) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hashOf(m_rows[row].parent, nameOf(m_rows[row])) & mask;
    while (m_slots[at] != row + 1)
        at = (at + 1) & mask;
    return at;
}

// Packs the live rows and their names (keeping their order) and links them again in a lookup with
// room for `live` watches at most half full.
void WatchTable::rebuild(std::size_t live)
{
    if (m_deadBytes > 0 || std::size_t(m_live) != m_rows.size()) {
        std::vector<char> names;
        names.reserve(m_names.size() - m_deadBytes);
        std::size_t kept = 0;
        for (const Row& row : m_rows) {
            if (!row.alive())
                continue;
            Row moved = row;
            moved.nameAt = std::uint32_t(names.size());
            names.insert(names.end(), m_names.begin() + row.nameAt, m_names.begin() + row.nameAt + row.length);
            // Rows are packed in place: `kept` never runs ahead of the row being read.
            m_rows[kept++] = moved;
        }
        m_rows.resize(kept);
        m_names = std::move(names);
        m_deadBytes = 0;
    }
    // Doubling from 16 keeps the size a power of two: 8 watches fit in 16 slots, 9 need 32.
    std::size_t capacity = 16;
    while (capacity < live * 2)
        capacity *= 2;
    m_slots.assign(capacity, empty);
    m_used = 0;
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        link(std::uint32_t(row));
}

void WatchTable::insert(int wd, int parent, QByteArrayView name)
{
    // `removed` slots count as used, so they bring on a rebuild too. With 16 slots and 8 used, 9 *
    // 2 = 18 is over 16; if all 8 are live, rebuild(16) makes 32 slots. The first insert finds no
    // slots and gets 16.
    if ((m_used + 1) * 2 > m_slots.size())
        rebuild(std::max<std::size_t>(std::size_t(m_live) + 1, std::size_t(m_live) * 2));
    Row row;
    row.wd = wd;
    row.parent = parent;
    row.nameAt = std::uint32_t(m_names.size());
    row.length = std::uint32_t(name.size());
    m_names.insert(m_names.end(), name.begin(), name.end());
    std::uint32_t at = std::uint32_t(m_rows.size());
    if (m_rows.empty() || m_rows.back().wd < wd) {
        m_rows.push_back(row);
    } else {
        // The kernel's descriptors went round: the rows after this one move up, so the lookup is made again.
        const auto place = std::lower_bound(m_rows.begin(), m_rows.end(), wd, [](const Row& r, int v) { return r.wd < v; });
        at = std::uint32_t(place - m_rows.begin());
        if (place != m_rows.end() && place->wd == wd) {
            *place = row;   // the dead row of an earlier watch with this descriptor (its name stays dead)
        } else {
            m_rows.insert(place, row);
            rebuild(std::size_t(m_live) + 1);
            // rebuild() has linked the new row along with the rest; linking it again would give it
            // a second slot.
            at = Row::dead;
        }
    }
    if (at != Row::dead)
        link(at);
    ++m_live;
    if (const int up = rowOf(parent); up >= 0)
        ++m_rows[std::size_t(up)].children;
}

void WatchTable::remove(int wd)
{
    const int found = rowOf(wd);
    if (found < 0)
        return;
    Row& row = m_rows[std::size_t(found)];
    // The slot is looked up before the length is overwritten, as the hash is taken from the name.
    m_slots[slotOf(std::uint32_t(found))] = removed;
    m_deadBytes += row.length;
    const int parent = row.parent;
    row.length = Row::dead;
    row.children = 0;
    --m_live;
    if (const int up = rowOf(parent); up >= 0)
        --m_rows[std::size_t(up)].children;
    // Small tables are left alone. With 65 rows, the 33rd dead one leaves 32 live and starts the
    // packing. `row` must not be used after it, since rows move.
    if (m_rows.size() > 64 && m_rows.size() - std::size_t(m_live) > std::size_t(m_live))
        rebuild(std::size_t(m_live));
}

void WatchTable::squeeze()
{
    // Packing comes first, so that shrinking also gives back what the dead rows and names took.
    rebuild(std::size_t(m_live));
    m_rows.shrink_to_fit();
    m_names.shrink_to_fit();
}

QByteArray WatchTable::path(int wd) const
{
    QVarLengthArray<const Row*, 16> chain;
    for (int at = wd;;) {
        const int found = rowOf(at);
        if (found < 0)
            return {};
        const Row& row = m_rows[std::size_t(found)];
        chain.append(&row);
        if (row.parent < 0)
            break;
        at = row.parent;
    }
    QByteArray out;
    // The chain runs from the folder up to its top, so it is read backwards: "/data" and "b" give
    // "/data/b". A top folder "/" already ends in a slash and gets no second one.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        if (i != chain.size() - 1 && !out.endsWith('/'))
            out.append('/');
        out.append(nameOf(*chain[i]));
    }
    return out;
}

qint64 WatchTable::heldBytes() const
{
    return qint64(m_rows.capacity() * sizeof(Row) + m_names.capacity() + m_slots.capacity() * sizeof(std::uint32_t));
}

} // namespace qm
