/*
 * Keeps probed facts in a hash beside a deque holding the order of storing; remember() changes
 * both together, so a key stands once in each.
 */
#include "Core/Media/MediaFactsCache.h"

#include <algorithm>

namespace qm {

const MediaInfo* MediaFactsCache::find(const Key& key) const
{
    const auto it = m_facts.constFind(key);
    // The pointer leads into the hash, so a later remember() can invalidate it.
    return it == m_facts.constEnd() ? nullptr : &*it;
}

void MediaFactsCache::remember(const Key& key, const MediaInfo& info)
{
    if (!m_facts.contains(key)) {
        // A new version of the file: one older version of it goes.
        const auto older = std::find_if(m_recency.begin(), m_recency.end(), [&](const Key& k) { return k.path == key.path; });
        if (older != m_recency.end()) {
            m_facts.remove(*older);
            m_recency.erase(older);
        }
    } else {
        m_recency.erase(std::find(m_recency.begin(), m_recency.end(), key));
    }
    m_recency.push_back(key);
    m_facts.insert(key, info);
    // The 6,001st entry removes 1,501 at once, so the next 1,500 need no trimming.
    if (qsizetype(m_recency.size()) > limit) {
        while (qsizetype(m_recency.size()) > trimmedTo) {
            m_facts.remove(m_recency.front());
            m_recency.pop_front();
        }
    }
}

} // namespace qm
