#pragma once

#include "Core/Sources/LastUsedStore.h"
#include "Platform/Volumes.h"

#include <functional>

namespace qm {

// Last-used dates on Linux: a file's access time (statx, the link itself when the path is a link),
// or the date the desktop's recent-files list ("recently-used.xbel" in the data folder) gives it
// when that is later. On a mount with "noatime" the access time says nothing about use, so there
// only the recent-files list can give a date; with neither the answer has no date, never a wrong
// one. (Under the usual "relatime" the access time moves at most once a day, which is fine for
// "unopened for months".) Stateless apart from its two sources; any thread.
class AccessTimeProvider : public LastUsedProvider {
public:
    struct Sources {
        std::function<QList<Volumes::Mount>()> mounts;   // unset: the system's mount table
        std::function<QString()> recentList;              // path of the xbel file; unset: the desktop's
    };
    explicit AccessTimeProvider(Sources sources = {});

    // Paths asked at a time by the program's store. Each batch reads the mount table and the
    // recent list once, then costs a statx a path, on inodes the index's walk has usually just
    // read: far cheaper than a query to a search service, so batches are larger than the store's
    // default. A first index's 5,000 large files are two batches and one breath, not 25 batches,
    // 25 readings of the recent list and 2.4 s of breaths.
    static constexpr int batchSize = 2500;

    Answers lastUsed(const QStringList& paths) override;

    // path -> the latest of each bookmark's "modified" and "visited" dates, for the local files of
    // an xbel document that are among `wanted`.
    static QHash<QString, Instant> readRecentList(const QByteArray& xbel, const QSet<QString>& wanted);
    // Whether a mount's options switch access times off.
    static bool recordsNoAccessTimes(const QString& options);

private:
    Sources m_sources;
};

} // namespace qm
