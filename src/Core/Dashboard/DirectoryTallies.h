#pragma once

// The running sums of the dashboard build's directory pass: one visit per folder record adds the
// record's kinds, extensions, ages, day and hour counts, and its recent and sizable files. Plain
// values, filled by one thread (the build's calling thread); nothing here fails. The recent files
// are kept as places in the records' lists, so the records visited must outlive the tallies.

#include "Core/Index/IndexRecords.h"

#include "Platform/LargePageMemory.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace qm {

// Per-day sums: a dense array over the days the index keeps tallies for, a hash for any others.
template <typename V>
class DayTally {
public:
    static constexpr qint64 span = 1024;
    explicit DayTally(qint64 today) : m_base(today - span + 8), m_dense(std::size_t(span)) {}

    V& operator[](qint64 day)
    {
        const qint64 i = day - m_base;
        if (i >= 0 && i < span)
            return m_dense[std::size_t(i)];
        return m_sparse[day];
    }
    V value(qint64 day) const
    {
        const qint64 i = day - m_base;
        if (i >= 0 && i < span)
            return m_dense[std::size_t(i)];
        return m_sparse.value(day, V{});
    }
    template <typename F>
    void forEach(F f) const
    {
        for (qint64 i = 0; i < span; ++i) {
            if (!(m_dense[std::size_t(i)] == V{}))
                f(m_base + i, m_dense[std::size_t(i)]);
        }
        for (auto it = m_sparse.cbegin(); it != m_sparse.cend(); ++it)
            f(it.key(), it.value());
    }

private:
    qint64 m_base;
    std::vector<V> m_dense;
    QHash<qint64, V> m_sparse;
};

// A recent file of a folder record, named by its place in the record's list: the index may hold a
// million recent files (every file copied into a home is new), and a build keeps only the newest
// few hundred, so their paths are only made for those.
struct RecentPlace {
    const FileList* list = nullptr;
    qsizetype at = 0;
    Instant touch = 0;

    FileEntry entry() const { return list->at(at); }
};

struct DirectoryTallies {
    explicit DirectoryTallies(qint64 today) : ageByDay(today), touched(today), bytesTouched(today), arrived(today) {}

    // Adds one folder record (its path is the key of the index's folder map).
    void visit(const QString& path, const DirectoryAggregate& d);

    QHash<QString, CategoryStat> kinds;
    QHash<QString, CategoryStat> extensions;
    QHash<QString, CategoryStat> userExtensions;
    DayTally<CategoryStat> ageByDay;
    QHash<QString, CategoryStat> ageBeyond;
    DayTally<qint64> touched;
    DayTally<qint64> bytesTouched;
    DayTally<qint64> arrived;
    std::array<qint64, 24> touchedByHour{};
    std::array<qint64, 24> weekendByHour{};
    CategoryStat excluded;
    CategoryStat rebuildable;
    qint64 folderCount = 0;
    qint64 emptyFiles = 0;
    // In visit order, each record's list in its own order; a million places in a home of copied files.
    LargePageMemory::Vector<RecentPlace> recent;
    // The sizable files as places in the records' lists, in visit order: the build makes entries
    // of them once, in the order it ranks them (a hundred thousand in a large home), and the
    // snapshot keeps the places.
    std::vector<std::pair<const FileList*, qsizetype>> sizablePlaces;
    // The sizable files as entries, in visit order.
    QList<FileEntry> sizableFiles() const;
    QSet<QString> nonUser;                 // sizable files outside the user's own folders
    QHash<QString, Instant> oldestKept;    // folder -> oldest of its kept recent files, when it kept all it may
};

} // namespace qm
