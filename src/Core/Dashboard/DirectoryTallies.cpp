/*
 * Merges folder records into running sums, one `visit` at a time. Counts are added into maps whose
 * entries appear on first use, while recent and sizable files are noted as a list pointer and an
 * index. `sizableFiles` later follows those pointers, so the visited records must still be there,
 * unchanged, when it is called.
 */
#include "Core/Dashboard/DirectoryTallies.h"

#include <algorithm>

namespace qm {

namespace {

void addKinds(QHash<QString, CategoryStat>& into, const KindStats& from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()].add(it.value());
}

// No day is lost, as `DayTally` puts those outside its array in a hash: for a `today` of 20000 the
// array spans 18984 to 20007.
void addDays(DayTally<qint64>& into, const DayCounts& from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into[it.key()] += it.value();
}

void addHours(std::array<qint64, 24>& into, const DayCounts& from)
{
    for (auto it = from.begin(); it != from.end(); ++it) {
        // The keys are hours here; one outside 0 to 23 would index past the array, so it is
        // dropped.
        if (it.key() >= 0 && it.key() < 24)
            into[std::size_t(it.key())] += it.value();
    }
}

} // namespace

void DirectoryTallies::visit(const QString& path, const DirectoryAggregate& d)
{
    addKinds(kinds, d.byKind);
    addKinds(extensions, d.byExtension);
    for (auto it = d.ageByDay.begin(); it != d.ageByDay.end(); ++it)
        ageByDay[it.key()].add(it.value());
    addKinds(ageBeyond, d.ageBeyondWindow);
    excluded.add(d.excluded);
    const bool user = d.scope.isUser();
    if (!user) {
        for (const FileEntry& e : d.sizable)
            nonUser.insert(e.path);
    }
    if (d.rebuildable)
        rebuildable.add(d.totalFiles(), d.totalBytes());
    if (user)
        addKinds(userExtensions, d.byExtension);
    addDays(touched, d.touchedByDay);
    addDays(bytesTouched, d.bytesTouchedByDay);
    addDays(arrived, d.arrivedTouchByDay);
    addHours(touchedByHour, d.touchedByHour);
    addHours(weekendByHour, d.weekendByHour);
    folderCount += d.folderCount();
    emptyFiles += d.emptyFiles;
    if (!d.recent.isEmpty()) {
        for (qsizetype i = 0; i < d.recent.size(); ++i)
            recent.push_back({&d.recent, i, d.recent.touchAt(i)});
        // A list of 19 leaves no entry. From 20 on the whole list is scanned, so its order doesn't
        // matter.
        if (d.recent.size() >= 20) {
            Instant oldest = d.recent.touchAt(0);
            for (qsizetype i = 1; i < d.recent.size(); ++i)
                oldest = std::min(oldest, d.recent.touchAt(i));
            oldestKept.insert(path, oldest);
        }
    }
    for (qsizetype i = 0; i < d.sizable.size(); ++i)
        sizablePlaces.emplace_back(&d.sizable, i);
}

QList<FileEntry> DirectoryTallies::sizableFiles() const
{
    QList<FileEntry> files;
    files.reserve(qsizetype(sizablePlaces.size()));
    for (const auto& [list, at] : sizablePlaces)
        files.append(list->at(at));
    return files;
}

} // namespace qm
