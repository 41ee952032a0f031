#include "GitSnapshotCache.h"

#include <QElapsedTimer>

namespace qm {

GitSnapshotCache::GitSnapshotCache(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            static QElapsedTimer uptime = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return uptime.nsecsElapsed() / 1e9;
        };
    }
}

GitSnapshotCache& GitSnapshotCache::shared()
{
    static GitSnapshotCache cache;
    return cache;
}

std::optional<std::optional<GitSnapshot>> GitSnapshotCache::lookup(const QString& root)
{
    std::lock_guard guard(m_lock);
    const auto it = m_entries.find(root);
    if (it == m_entries.end())
        return std::nullopt;
    if (m_clock() - it->at < timeToLive)
        return it->snapshot;
    m_entries.erase(it);
    return std::nullopt;
}

void GitSnapshotCache::store(const std::optional<GitSnapshot>& snapshot, const QString& root)
{
    std::lock_guard guard(m_lock);
    const double now = m_clock();
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = now - it->at >= timeToLive ? m_entries.erase(it) : std::next(it);
    m_entries.remove(root);
    if (m_entries.size() >= maxEntries) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->at < oldest->at)
                oldest = it;
        m_entries.erase(oldest);
    }
    m_entries.insert(root, Entry{now, snapshot});
}

void GitSnapshotCache::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

int GitSnapshotCache::size() const
{
    std::lock_guard guard(m_lock);
    return int(m_entries.size());
}

} // namespace qm
