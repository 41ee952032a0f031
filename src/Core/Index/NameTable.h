#pragma once

// Every file and folder name under the index's roots, for the palette's file-name search: per entry
// its folder (an entry index), its kind, its modification time and whether it is hidden (its name or
// a folder above it starts with "."), in flat arrays: 20 bytes an entry plus its name's bytes, and a
// folded copy only for names that folding changes (about 40 MB a million names).
//
// Fed by the storage index's walk as it reads each folder (`Feed`, then `adopt`), or built by a walk
// of its own (`build`: links never followed, one file system per root) when no full scan is coming;
// patched folder by folder as the change follower reports changes (`refreshFolder`), saved as a cache
// file of its own and read back (`save`, `load`: opened without following links or blocking, a
// regular file only, every offset checked; a cache that does not check out is refused).
//
// The entries, and their names, are kept newest first in one store that never changes once ordered;
// the few added, removed or touched since are kept beside it and looked at apart, so that a query's
// one search of the store (sixteen bytes at a time) meets the newest matches first and stops once no
// name left can be newer than the 150 it holds: a common fragment stops after a few thousand names, a
// rare one reads the whole store, which is quick exactly because its matches are few. Once saved or
// read back, the store is a private mapping of a copy the table wrote itself (PrivateCopy), not heap:
// its pages are touched while a search or a patch runs and let go after it, so an idle table holds
// little more than what changed since it was last ordered.
//
// Threads: one table is shared between the main thread and workers; a query takes a shared lock,
// a patch or a load an exclusive one, a save a shared one and then an exclusive one to take the
// mapping. Queries are cancelled through their token. Nothing throws: an unreadable folder is left
// out, a malformed cache is refused, a store that cannot be copied stays in the heap.

#include "Core/Index/FolderNames.h"
#include "Platform/CancelToken.h"
#include "Platform/PrivateCopy.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {

class NameTable {
public:
    // Folding for comparison (case, marks, width); applied to names that are not plain ASCII.
    using Fold = std::function<QString(const QString&)>;

    struct Hit {
        QString path;
        QString name;
        QString kind;   // a FileKind raw value
        bool operator==(const Hit&) const = default;
    };

    static constexpr int inspected = 150;   // the newest matches looked at
    static constexpr int kept = 30;         // the hits returned

    explicit NameTable(Fold fold = {});

    // A table filled from another walk's folders as they are read (any thread, one folder at a time;
    // a folder outside the roots, or met before its parent, is left out), then taken by `adopt`.
    // Each walking thread appends its folders' names to a part of its own, so that the walk's threads
    // share a lock only to find a folder among those waiting and to add its subfolders there; `adopt`
    // orders the parts into one store, as ordering a table of one part would.
    class Feed {
    public:
        Feed(const QStringList& roots, Fold fold);
        ~Feed();
        void folderRead(const QString& folder, const std::vector<ListedName>& names);

    private:
        friend class NameTable;
        struct Folders;
        struct Part;
        std::uint16_t partOfThisThread();   // its number from 1 (0: none left); the lock held
        std::mutex m_mutex;
        Fold m_fold;
        std::unique_ptr<NameTable> m_table;   // the roots; null once taken
        std::vector<std::unique_ptr<Part>> m_parts;
        std::unique_ptr<Folders> m_folders;
    };
    // Replaces the table with what `feed` gathered (the feed is left empty).
    void adopt(Feed& feed);

    // Walks `roots` afresh and replaces the table; false when cancelled (the table is left as it was).
    bool build(const QStringList& roots, const CancelToken& token = {});
    // A walk that stops after `entries` names or at `deadline` (a browsed folder outside the roots);
    // what it met is kept. False when cancelled.
    bool buildBounded(const QString& folder, qint64 entries, std::chrono::steady_clock::time_point deadline,
                      const CancelToken& token = {});
    // Reads `folder` again (a folder under a root): names gone leave, new ones enter, a new subfolder
    // is walked whole. A folder outside the roots, or no longer there, drops what the table had of it.
    void refreshFolder(const QString& folder);
    // `term` trimmed, at least 2 characters: the 150 newest names holding it (folded), ranked equal,
    // prefix, contains (newest first within a rank), those still present (lstat), at most 30. Hidden
    // names only when the term starts with ".".
    QList<Hit> query(const QString& term, const CancelToken& token = {}) const;
    // Told, on the searching thread, when a query has read the mapped store, once until the next
    // `releaseStore`: its keeper lets the pages go once searches pause, so that typing does not read
    // them in again for every key. Without one each query lets them go as it ends. Set before the
    // table is shared.
    void setSearched(std::function<void()> searched);
    // Lets the mapped store's pages go (any thread; a query running meanwhile reads them back in).
    void releaseStore() const;

    // Writes the cache file; the ordered store then moves out of the heap into a private mapping of
    // a copy in the cache's folder (kept in the heap when that copy cannot be made).
    bool save(const QString& file, qint64 stamp);
    // Reads a cache written with `stamp` (through a private copy in its folder, mapped); false (and
    // the table untouched) for any other stamp, a missing, linked or malformed file.
    bool load(const QString& file, qint64 stamp);

    QStringList roots() const;
    qint64 count() const;            // live entries
    qint64 memoryBytes() const;      // the heap it holds (a mapped store is the file's, not counted)
    bool isMapped() const;           // its ordered store is a mapping

private:
    struct Entry {
        std::uint32_t parent;      // entry index of the folder; `none` for a root
        std::uint32_t nameOffset;  // into its store's names: the name, then its folded form when it has one
        std::uint16_t nameLength;
        std::uint16_t foldLength;  // 0: the name is its own folded form
        std::uint32_t modified;    // Unix seconds
        std::uint8_t kind;
        std::uint8_t flags;
    };
    static constexpr std::uint32_t none = 0xffffffffu;
    // `moved`: modified since the table was ordered, so looked at apart (see m_moved).
    enum Flag : std::uint8_t { folder = 1, hidden = 2, dead = 4, moved = 8 };

    // The ordered entries and their names, never changed once made: in the heap as ordering leaves
    // them, or in a private mapping of a file the table wrote itself (`mapped`), let go after each use.
    struct Store {
        std::vector<Entry> heapEntries;
        std::vector<char> heapNames;
        PrivateCopy mapped;
        const Entry* entries = nullptr;
        std::uint32_t count = 0;
        const char* names = nullptr;
        std::size_t nameBytes = 0;
    };
    // Lets the mapped store's pages go when a use of them ends.
    struct Releasing {
        const NameTable& table;
        ~Releasing() { table.m_base.mapped.release(); }
    };

    struct Walk;
    std::uint32_t append(std::uint32_t parent, std::string_view name, std::uint8_t kind, std::uint8_t flags,
                         std::uint32_t modified);
    std::uint32_t size() const { return m_base.count + std::uint32_t(m_added.size()); }
    // An entry as stored (its parent, name and kind never change).
    const Entry& raw(std::uint32_t index) const
    {
        return index < m_base.count ? m_base.entries[index] : m_added[index - m_base.count];
    }
    // An entry with what changed since the store was made (removed, modified).
    Entry entry(std::uint32_t index) const;
    bool isDead(std::uint32_t index) const;
    std::string_view nameOf(std::uint32_t index) const;
    std::string_view foldedOf(std::uint32_t index) const;   // the name when it is its own folded form
    void kill(std::uint32_t index);
    void touch(std::uint32_t index, std::uint32_t modified);
    bool alive(std::uint32_t index) const;
    QString pathOf(std::uint32_t index) const;
    std::uint32_t find(const QString& path) const;
    std::vector<bool> liveEntries(bool* looped = nullptr) const;
    void reorder();
    void takeFrom(NameTable& fresh);
    bool readCache(const char* bytes, std::size_t size, qint64 stamp, PrivateCopy mapped);

    Fold m_fold;
    std::function<void()> m_searched;
    mutable std::atomic<bool> m_pagesHeld{false};          // a query read the store since it was let go
    mutable std::shared_mutex m_mutex;
    Store m_base;                                          // entries [0, m_base.count): newest first
    std::vector<Entry> m_added;                            // entries added since, names in m_addedNames
    std::string m_addedNames;
    std::unordered_set<std::uint32_t> m_baseDead;          // stored entries removed since
    std::unordered_map<std::uint32_t, std::uint32_t> m_movedTimes;   // stored entries modified since: the time
    std::vector<std::uint32_t> m_moved;                    // the same, in the order met
    std::vector<std::uint32_t> m_roots;
    qint64 m_dead = 0;
    std::uint64_t m_generation = 0;                        // counts the stores made
};

} // namespace qm
