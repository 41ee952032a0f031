#pragma once

// Packed file lists out of the heap. Once a load or a walk has packed its records' lists, `map`
// writes their blocks into a file of the program's own folder that has no name (PrivateCopy), maps
// it read-only and points each list into the mapping: a list reads exactly as before, a changed one
// unpacks into the heap, copies share the mapped block. A mapping stays while any list points into
// it and goes with the last. Its pages are the file's: only those read since are resident, and
// `letPagesGo` gives them up once the index is quiet again (a dashboard built, a save done).
//
// Any thread: `map` with the lists its caller alone holds (no other thread reads or copies them
// meanwhile); `letPagesGo` and `figures` at any time. When the file cannot be made or written (no
// such folder, read-only, no room), `map` moves nothing and the lists stay in the heap: only memory
// is lost. Unpacked lists (a figure no packed row holds) and mapped ones stay where they are.
//
// Packed blocks are not heap either before they are mapped: they are carved from chunks of their
// own (see FileListStore.cpp), so that moving them out gives whole chunks back to the system.

#include "Core/Index/FileList.h"
#include "Core/Index/IndexRecords.h"

#include <QString>

#include <cstdint>
#include <span>

namespace qm {

struct StorageSnapshot;

class FileListStore {
public:
    // Moves the packed heap blocks of `lists` into one new mapping; returns how many lists point
    // into it (none: nothing changed).
    static qsizetype map(std::span<FileList* const> lists, const QString& folder);
    // The same for every list of `snapshot`'s records (the totals' own lists are left in the heap),
    // and of a walk's records.
    static qsizetype map(StorageSnapshot& snapshot, const QString& folder);
    static qsizetype map(DirectoryRecords& records, const QString& folder);
    // Lets go of every mapping's pages read since (the file gives them back when read again).
    static void letPagesGo();

    struct Figures {
        int mappings = 0;
        std::uint64_t bytes = 0;   // their files' bytes
    };
    static Figures figures();

private:
    friend class FileList;
    // A list copied from one pointing into a mapping, and one gone.
    static void join(const FileList::Data* block);
    static void leave(const FileList::Data* block);
    // Room for a packed block of `bytes` in this thread's chunk (null: too large, or no chunk could
    // be had, and the heap holds it), and a block of a chunk gone.
    static void* chunkSpace(std::size_t bytes);
    static void dropFromChunk(void* block);
};

} // namespace qm
