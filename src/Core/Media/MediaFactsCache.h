#pragma once

#include "Models/MediaInfo.h"

#include <QHash>
#include <QString>

#include <deque>
#include <optional>

namespace qm {

// The media probe's memory of facts per file version (path, modification time, size). Bounded by
// store order: past 6,000 versions it drops the oldest stored until 4,500 remain; storing a new
// version of a file drops one older version of it. Reading does not count as use. One thread.
class MediaFactsCache {
public:
    struct Key {
        QString path;
        double modified = 0; // seconds since 1970, nanoseconds as the fraction; 0 when unreadable
        qint64 size = 0;
        bool operator==(const Key&) const = default;
    };

    static constexpr qsizetype limit = 6000;
    static constexpr qsizetype trimmedTo = 4500;

    const MediaInfo* find(const Key& key) const;
    void remember(const Key& key, const MediaInfo& info);
    qsizetype size() const { return m_facts.size(); }
    bool contains(const Key& key) const { return m_facts.contains(key); }

private:
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.path, key.modified, key.size); }
    QHash<Key, MediaInfo> m_facts;
    std::deque<Key> m_recency; // oldest stored first
};

} // namespace qm
