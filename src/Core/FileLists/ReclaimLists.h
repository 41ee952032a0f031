#pragma once

// The file lists behind the reclaimable card's rows, and the dashboard's memory of paths that left
// the disk through a file-list sheet. A list is built once per row, volume and snapshot build time
// and then served from a cache (emptied whole once it holds more than 16 lists); the hidden paths
// (moved to the Trash or found missing since the current snapshot was built) are left out of every
// list built from that snapshot, here and by the health and kind lists, until a snapshot with
// another build time is seen.
//
// Main thread only, without locks; the static `make` and texts are pure and run on any thread (the
// sheets build their lists on the pool). Nothing here fails: a row without items gives an empty list.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/FileLists/FileList.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

namespace qm {

class ReclaimLists {
public:
    using Format = std::function<QString(qint64)>;

    static ReclaimLists& shared();

    // The list of `row` of `snapshot`, built or cached, without hidden paths.
    FilteredFileList list(const ReclaimRow& row, const DashboardSnapshot& snapshot, const Format& format);
    // The list named `id` ("health.huge", "kind.image") of `snapshot`: `make`'s answer, kept under the
    // same key rule and bound as the rows' lists, without hidden paths.
    FilteredFileList cached(const QString& id, const DashboardSnapshot& snapshot,
                            const std::function<FilteredFileList()>& make);
    // The list cached under `key` (see key()); none when it is not cached.
    std::optional<FilteredFileList> find(const QString& key) const;
    // Keeps `built` under `key`, without hidden paths (the cache emptied first when full), and
    // returns what it kept: for lists built elsewhere (FileListLoader builds them on the pool).
    FilteredFileList store(const QString& key, const FilteredFileList& built);
    // Drops the hidden paths (and the cache) when `snapshot` was built at another time than they.
    void forgetHiddenIfStale(const DashboardSnapshot& snapshot);
    // `list` without hidden paths; a present total drops by the items removed, never below the rest.
    FilteredFileList withoutHidden(const FilteredFileList& list) const;
    // Paths that left the disk: hidden from now on; the cache is emptied even when `paths` is empty.
    void hide(const QSet<QString>& paths);

    const QSet<QString>& hidden() const { return m_hidden; }
    qsizetype cachedLists() const { return m_cache.size(); }

    // "category|volume|builtAt", the build time in its shortest round-trip decimal form.
    static QString key(ReclaimCategory category, const DashboardSnapshot& snapshot);
    static QString key(const QString& name, const DashboardSnapshot& snapshot);
    static QString title(ReclaimCategory category);
    static QString note(ReclaimCategory category, const DashboardSnapshot& snapshot);
    static std::optional<QString> detail(const ReclaimItem& item);
    static FilteredFileList make(const ReclaimRow& row, const DashboardSnapshot& snapshot, const Format& format);

    static constexpr int cacheLimit = 16;

private:
    FilteredFileList cachedUnder(const QString& key, const std::function<FilteredFileList()>& make);

    QHash<QString, FilteredFileList> m_cache;
    QSet<QString> m_hidden;
    std::optional<Instant> m_hiddenFor;
};

} // namespace qm
