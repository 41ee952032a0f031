/*
 * Turns a flat list of files into groups ready for display. `group` buckets the files by parent
 * folder, walks each bucket from newest to oldest, cuts it wherever the time gap is too wide, and
 * hands each run to `make`, which works out totals, dominant kind, label and id. `label` shortens
 * the folder path against the home folder first and the mount point second. The functions share no
 * state, so each result depends on the arguments alone.
 */
#include "Core/Dashboard/RecentGrouping.h"

#include "Core/Index/IndexScope.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <map>

namespace qm::RecentGrouping {

QString folderOf(const QString& path)
{
    return IndexScope::parentPath(path);
}

namespace {

FileKind kindOf(const FileEntry& e)
{
    return FileKind::fromRawValue(e.kind).value_or(FileKind::other);
}

QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The part of `folder` below `base`, or nothing when `base` does not qualify or does not hold it.
std::optional<QString> relative(const QString& folder, const QString& base)
{
    // An empty base would match any absolute path, since its first character is a slash; refusing
    // "/" sends folders of the root volume to the last-component fallback in `label`.
    if (base.isEmpty() || base == QLatin1String("/"))
        return std::nullopt;
    if (folder == base)
        return QString();
    // The slash test keeps siblings out: with base /home/al, /home/al/Docs gives Docs, but
    // /home/alice has an 'i' at index 8 and is refused.
    if (folder.size() > base.size() && folder.startsWith(base) && folder[base.size()] == QLatin1Char('/'))
        return folder.mid(base.size() + 1);
    return std::nullopt;
}

} // namespace

QString label(const QString& folder, const QString& home, const QString& mountPoint)
{
    if (auto rel = relative(folder, home))
        return rel->isEmpty() ? QCoreApplication::translate("RecentGrouping", "Home") : *rel;
    if (auto rel = relative(folder, mountPoint))
        return rel->isEmpty() ? lastComponent(folder) : *rel;
    const QString last = lastComponent(folder);
    // The root folder has no last component, so it is shown as its own path.
    return last.isEmpty() ? folder : last;
}

RecentGroup make(const QString& folder, const QList<FileEntry>& run, const QString& home, const QString& mountPoint,
                 std::optional<Instant> floor)
{
    RecentGroup g;
    g.folder = folder;
    g.files = run;
    std::stable_sort(g.files.begin(), g.files.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        return a.path < b.path;
    });
    std::map<QString, qint64> byKind;   // ordered by raw value: the tie goes to the first
    for (const FileEntry& e : g.files)
        byKind[kindOf(e).rawValue()] += e.bytes;
    g.kind = FileKind::other;
    // Starting below zero lets a kind whose files total 0 bytes win, so a run of empty files still
    // gets its own kind.
    qint64 best = -1;
    for (const auto& [raw, sum] : byKind) {
        if (sum > best) {
            best = sum;
            g.kind = FileKind::fromRawValue(raw).value_or(FileKind::other);
        }
    }
    if (!g.files.isEmpty()) {
        // Seeded from a real file, because std::min could not raise `oldest` from its distantPast
        // default.
        g.newest = g.oldest = g.files.constFirst().touch();
        for (const FileEntry& e : g.files) {
            g.newest = std::max(g.newest, e.touch());
            g.oldest = std::min(g.oldest, e.touch());
            g.bytes += e.bytes;
        }
        g.representative = g.files.constFirst();
    }
    g.count = g.files.size();
    // Built from the oldest file, so newer files joining the run leave the id unchanged.
    g.id = folder + QLatin1Char('|') + QString::number(qint64(std::trunc(g.oldest)));
    g.folderLabel = label(folder, home, mountPoint);
    g.isFloor = floor.has_value() && g.oldest <= *floor;
    return g;
}

QList<RecentGroup> group(const QList<FileEntry>& files, double within, const QString& home,
                         const QString& mountPoint, const QHash<QString, Instant>& oldestKept)
{
    QHash<QString, QList<FileEntry>> byFolder;
    for (const FileEntry& e : files)
        byFolder[folderOf(e.path)].append(e);
    QList<RecentGroup> groups;
    for (auto it = byFolder.begin(); it != byFolder.end(); ++it) {
        QList<FileEntry>& list = it.value();
        std::stable_sort(list.begin(), list.end(), [](const FileEntry& a, const FileEntry& b) {
            if (a.touch() != b.touch())
                return a.touch() > b.touch();
            return a.path < b.path;
        });
        std::optional<Instant> floor;
        auto f = oldestKept.constFind(it.key());
        if (f != oldestKept.cend())
            floor = *f;
        QList<FileEntry> run;
        for (const FileEntry& e : list) {
            // The gap is measured to the previous file, not to the start of the run. With `within`
            // at 60, touches 200, 150 and 100 stay together, and 30 opens a new run because 70 >
            // 60.
            if (!run.isEmpty() && run.constLast().touch() - e.touch() > within) {
                groups.append(make(it.key(), run, home, mountPoint, floor));
                run.clear();
            }
            run.append(e);
        }
        // No gap follows the last run, so it is closed here.
        if (!run.isEmpty())
            groups.append(make(it.key(), run, home, mountPoint, floor));
    }
    // Hash iteration order is arbitrary; the tie-breaks make the result repeatable.
    std::sort(groups.begin(), groups.end(), [](const RecentGroup& a, const RecentGroup& b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        if (a.newest != b.newest)
            return a.newest > b.newest;
        return a.id < b.id;
    });
    return groups;
}

} // namespace qm::RecentGrouping
