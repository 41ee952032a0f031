#pragma once

#include "GitState.h"

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace qm {

// The result of one complete read of a working copy. `statusKnown` is false when the status
// command failed (a deadline, git refusing a repository it does not trust, output it could not
// give): then `states` is empty because nothing is known, not because nothing changed.
struct GitSnapshot {
    QString root;                  // top folder, symbolic links resolved
    std::optional<QString> branch; // abbreviated HEAD; none when that command failed
    QHash<QString, GitState> states; // absolute path -> state
    bool statusKnown = true;
    bool operator==(const GitSnapshot&) const = default;
};

// Recent reads by repository top folder, so that moving between folders of one repository within a
// few seconds costs a look-up instead of two git processes. A refused repository is remembered as
// an entry without snapshot. Entries live `timeToLive` seconds of monotonic time; at most
// `maxEntries` are kept (the oldest goes first). Any thread: every call holds the lock throughout.
class GitSnapshotCache {
public:
    static constexpr double timeToLive = 5.0;
    static constexpr int maxEntries = 16;

    using Clock = std::function<double()>; // seconds of monotonic time
    explicit GitSnapshotCache(Clock clock = {});

    static GitSnapshotCache& shared();

    // Nothing: no fresh entry. A value holding nothing: a fresh refusal. Otherwise the snapshot.
    std::optional<std::optional<GitSnapshot>> lookup(const QString& root);
    void store(const std::optional<GitSnapshot>& snapshot, const QString& root);
    void clear();
    int size() const;

private:
    struct Entry {
        double at = 0;
        std::optional<GitSnapshot> snapshot;
    };
    Clock m_clock;
    mutable std::mutex m_lock;
    QHash<QString, Entry> m_entries;
};

} // namespace qm
