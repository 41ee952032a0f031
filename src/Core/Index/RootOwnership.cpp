/*
 * Sorts the roots once, at construction, so that owner() can stop at the first covering root of a
 * linear scan.
 */
#include "Core/Index/RootOwnership.h"

#include <algorithm>

namespace qm {

RootOwnership::RootOwnership(const QList<IndexRoot>& roots) : m_roots(roots)
{
    std::stable_sort(m_roots.begin(), m_roots.end(), [](const IndexRoot& a, const IndexRoot& b) {
        // With roots /data and /data/photos, a path inside /data/photos meets the longer root
        // first.
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        return a.volume.isMounted && !b.volume.isMounted;
    });
}

const IndexRoot* RootOwnership::owner(QStringView path) const
{
    for (const IndexRoot& r : m_roots)
        if (IndexScope::covers(r.path, path))
            return &r;
    return nullptr;
}

} // namespace qm
