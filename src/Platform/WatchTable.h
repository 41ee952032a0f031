#pragma once

// The folders a file-event stream watches: each kept as its parent's watch and its own name (a top
// folder by its whole path), never as a whole path, in one flat table. A home has hundreds of
// thousands of folders: a watch costs a 20-byte row, its name's bytes and two 32-bit slots of the
// lookup by (parent, name). Rows are kept in the order of their watch descriptors, which the kernel
// hands out rising, so adding a watch appends and finding one is a binary search. A removed watch
// leaves a dead row; the rows and names are packed again once the dead outweigh the live.
//
// Not thread-safe: the stream's own thread owns it. Nothing here fails but allocation.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace qm {

class WatchTable {
public:
    // The watch of `name` in the folder watched as `parent` (-1: a top folder by its whole path), or -1.
    int find(int parent, QByteArrayView name) const;
    bool contains(int wd) const { return rowOf(wd) >= 0; }
    int size() const { return m_live; }
    bool hasChildren(int wd) const;

    // Adds the watch `wd` (not in the table yet) of `name` in the folder watched as `parent`.
    void insert(int wd, int parent, QByteArrayView name);
    // Drops the watch `wd`; the watches below it keep their rows until they are dropped themselves.
    void remove(int wd);
    // Gives back the room grown into ahead of need (after a walk added many watches at once).
    void squeeze();

    // The folder's whole path, or nothing when a folder above it is no longer watched.
    QByteArray path(int wd) const;

    template <typename F>
    void forEachWatch(const F& visit) const
    {
        for (const Row& row : m_rows) {
            if (row.alive())
                visit(row.wd);
        }
    }

    // The bytes the table holds (rows, names, lookup), for the memory figures.
    qint64 heldBytes() const;

private:
    struct Row {
        std::int32_t wd = 0;
        std::int32_t parent = -1;
        std::uint32_t nameAt = 0;
        std::uint32_t length = dead;   // of the name; `dead` once the watch was removed
        std::int32_t children = 0;
        static constexpr std::uint32_t dead = 0xffffffffu;
        bool alive() const { return length != dead; }
    };
    static constexpr std::uint32_t empty = 0;
    static constexpr std::uint32_t removed = 0xffffffffu;

    int rowOf(int wd) const;
    QByteArrayView nameOf(const Row& row) const { return QByteArrayView(m_names.data() + row.nameAt, row.length); }
    static std::size_t hashOf(int parent, QByteArrayView name);
    void link(std::uint32_t row);
    std::size_t slotOf(std::uint32_t row) const;
    void rebuild(std::size_t live);

    std::vector<Row> m_rows;          // by rising descriptor, dead rows included
    std::vector<char> m_names;
    std::vector<std::uint32_t> m_slots;   // row + 1; `empty`, or `removed` where a row was unlinked
    std::size_t m_used = 0;           // slots not empty
    int m_live = 0;
    std::size_t m_deadBytes = 0;
};

} // namespace qm
