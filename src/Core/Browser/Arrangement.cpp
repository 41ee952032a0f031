/*
 * Turns folder records into the rows a view shows: filters them, sorts them, numbers them and
 * gathers the header figures. arrange() reduces each kept record to an Entry holding its sort
 * facts, sorts the entries with order(), and only then copies the records out as rows. precedes()
 * builds two such entries and asks the same order(), so a single comparison agrees with a full
 * sort. firstRows() reads a bounded part of a folder itself and passes it through arrange().
 * Nothing is kept between calls, and a cancelled arrange() returns an empty result.
 */
#include "Core/Browser/Arrangement.h"
#include "Platform/NativePath.h"

#include "Core/Browser/FolderReader.h"
#include "Core/Browser/TextFolding.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <vector>

#include <dirent.h>

namespace qm::Arranging {

namespace {

// Sort facts of one kept record, computed once so that comparisons only read numbers and keys.
struct Entry {
    // Both pointers are borrowed: the record and its collation key must outlive the entry.
    const FileItem* item;
    const QCollatorSortKey* nameKey;
    qint64 whole = 0;  // size, dates, kind rank
    double real = 0;   // duration, tempo
};

bool usesReal(SortField sort)
{
    return sort == SortField::duration || sort == SortField::bpm;
}

// Kind and name fall to the default 0. For kind the callers overwrite it with a label rank, which
// needs the labels of all records compared; for name order() reads the collation key instead.
qint64 wholeKey(const FileItem& item, SortField sort)
{
    switch (sort) {
    case SortField::size:
        return item.size;
    case SortField::dateAdded:
        // A record without an added date counts as the distant past, so it comes first when
        // ascending and last when descending.
        return (item.added ? *item.added : FileItem::distantPast()).toMSecsSinceEpoch();
    case SortField::modified:
        return item.modified.toMSecsSinceEpoch();
    default:
        return 0;
    }
}

// A missing value becomes -1, so records without media or tempo gather below those with a value of
// zero or more: first when ascending, last when descending.
double realKey(const FileItem& item, SortField sort)
{
    if (!item.media)
        return -1;
    if (sort == SortField::duration)
        return item.media->duration;
    return item.media->bpm ? *item.media->bpm : -1;
}

// Negative when a orders first, by the rules shared by arrange() and precedes().
int order(const Entry& a, const Entry& b, const Arrangement& plan)
{
    // Decided before the direction is looked at, so folders stay on top in descending order too.
    if (a.item->isDirectory != b.item->isDirectory)
        return a.item->isDirectory ? -1 : 1;
    int byKey = 0;
    if (plan.sort == SortField::name) {
        byKey = a.nameKey->compare(*b.nameKey);
    } else if (usesReal(plan.sort)) {
        byKey = a.real < b.real ? -1 : (b.real < a.real ? 1 : 0);
    } else {
        byKey = a.whole < b.whole ? -1 : (b.whole < a.whole ? 1 : 0);
    }
    if (byKey != 0)
        return plan.ascending ? byKey : -byKey;
    // Ties read A to Z whatever the direction, then by full path (deep results may share names).
    if (plan.sort != SortField::name) {
        const int byName = a.nameKey->compare(*b.nameKey);
        if (byName != 0)
            return byName;
    }
    return a.item->path.compare(b.item->path);
}

// Ranks type labels once: labels equal as text, or that the collator finds equal, share a rank.
QHash<QString, qint64> rankLabels(const QStringList& labels)
{
    // The sort puts labels the collator finds equal side by side, so comparing each with its
    // predecessor is enough to share ranks. If "b" and "B" compare equal, the sorted labels "a",
    // "b", "B", "c" get the ranks 0, 1, 1, 2.
    QStringList distinct = labels;
    distinct.removeDuplicates();
    std::sort(distinct.begin(), distinct.end(),
              [](const QString& a, const QString& b) { return TextFolding::compareNames(a, b) < 0; });
    QHash<QString, qint64> ranks;
    qint64 rank = -1;
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i == 0 || TextFolding::compareNames(distinct[i - 1], distinct[i]) != 0)
            ++rank;
        ranks.insert(distinct[i], rank);
    }
    return ranks;
}

bool isCoverKind(const FileItem& item)
{
    return item.isPackage || item.kind == FileKind::image || item.kind == FileKind::video
        || item.kind == FileKind::audio || item.kind == FileKind::document;
}

} // namespace

// The query must already be folded, since both sides are compared as folded text. An empty query
// matches every record, because every string contains the empty one.
bool matches(const FileItem& item, const QString& foldedQuery)
{
    const QString name = item.keys ? item.keys->folded : TextFolding::fold(item.name);
    if (name.contains(foldedQuery))
        return true;
    if (TextFolding::fold(item.extension().toUpper()).contains(foldedQuery))
        return true;
    if (item.media) {
        if (item.media->artist && TextFolding::fold(*item.media->artist).contains(foldedQuery))
            return true;
        if (item.media->title && TextFolding::fold(*item.media->title).contains(foldedQuery))
            return true;
    }
    return false;
}

bool precedes(const FileItem& a, const FileItem& b, const Arrangement& plan)
{
    const auto keysOf = [](const FileItem& item) {
        return item.keys ? item.keys : TextFolding::keysFor(item.name);
    };
    // These shared pointers must live until order() returns: the entries below point into the keys
    // they own, which may have been made just now.
    const auto ka = keysOf(a);
    const auto kb = keysOf(b);
    Entry ea{&a, &ka->collation};
    Entry eb{&b, &kb->collation};
    if (plan.sort == SortField::kind) {
        // Ranking two labels yields only 0 and 1, not the numbers arrange() would assign, but
        // order() looks only at which is smaller, so the outcome is the same.
        const QHash<QString, qint64> ranks = rankLabels({a.typeLabel(), b.typeLabel()});
        ea.whole = ranks.value(a.typeLabel());
        eb.whole = ranks.value(b.typeLabel());
    } else if (usesReal(plan.sort)) {
        ea.real = realKey(a, plan.sort);
        eb.real = realKey(b, plan.sort);
    } else {
        ea.whole = wholeKey(a, plan.sort);
        eb.whole = wholeKey(b, plan.sort);
    }
    return order(ea, eb, plan) < 0;
}

QList<FileItem> coverCandidates(const QList<FileItem>& rows)
{
    QList<FileItem> out;
    for (const FileItem& item : rows) {
        if (out.size() >= maxCoverCandidates)
            break;
        if (isCoverKind(item))
            out.append(item);
    }
    return out;
}

Arranged arrange(const QList<FileItem>& source, const Arrangement& plan, const CancelFlag* abandon)
{
    return arrange(QList<QList<FileItem>>{source}, plan, abandon);
}

Arranged arrange(const QList<QList<FileItem>>& parts, const Arrangement& plan, const CancelFlag* abandon)
{
    Arranged result;
    qsizetype total = 0;
    for (const QList<FileItem>& part : parts)
        total += part.size();
    // Checked every so many records or comparisons: a stale arrangement of a large listing should
    // not hold a core while the next one waits.
    constexpr unsigned checkEvery = 1024;
    unsigned steps = 0;
    // Without a flag nothing is counted. With one, every 1,024th call reads it, and the counter is
    // shared by the filter, sort and copy loops.
    const auto abandoned = [&] { return abandon && (++steps % checkEvery) == 0 && abandon->isCancelled(); };
    bool stopped = false;

    // Keys of records built elsewhere (stored lists, tests) are made here, once per record.
    std::vector<std::shared_ptr<const FileItem::NameKeys>> madeKeys;
    std::vector<Entry> kept;
    kept.reserve(size_t(total));
    for (const QList<FileItem>& part : parts) {
        for (const FileItem& item : part) {
            if (abandoned())
                return {};
            if (!plan.showHidden && item.isHidden)
                continue;
            if (plan.kindFilter && *plan.kindFilter != item.kind)
                continue;
            // Deep results skip the text test: the search has already matched them, and testing
            // again could drop hits.
            if (!plan.query.isEmpty() && !plan.isDeep && !matches(item, plan.query))
                continue;
            const QCollatorSortKey* key = nullptr;
            if (item.keys) {
                key = &item.keys->collation;
            } else {
                // The vector may move its shared pointers as it grows, but the keys they point to
                // stay where they are, so pointers taken earlier remain valid.
                madeKeys.push_back(TextFolding::keysFor(item.name));
                key = &madeKeys.back()->collation;
            }
            Entry entry{&item, key};
            if (usesReal(plan.sort))
                entry.real = realKey(item, plan.sort);
            else
                entry.whole = wholeKey(item, plan.sort);
            kept.push_back(entry);
        }
    }

    if (plan.sort == SortField::kind) {
        QStringList labels;
        labels.reserve(qsizetype(kept.size()));
        for (const Entry& e : kept)
            labels.append(e.item->typeLabel());
        // The ranks need the labels of all kept records, so they are filled in after filtering.
        // labels[i] belongs to kept[i], which holds only until the sort below moves the entries.
        const QHash<QString, qint64> ranks = rankLabels(labels);
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i].whole = ranks.value(labels[qsizetype(i)]);
    }

    std::stable_sort(kept.begin(), kept.end(), [&](const Entry& a, const Entry& b) {
        if (stopped || (stopped = abandoned()))
            return false; // the order no longer matters; finish the sort cheaply
        return order(a, b, plan) < 0;
    });
    // The flag is read directly once more, because a cancel that came between two counted checks,
    // or during a sort of fewer than 1,024 comparisons, would have gone unseen.
    if (stopped || (abandon && abandon->isCancelled()))
        return {};

    result.rows.reserve(qsizetype(kept.size()));
    result.index.reserve(qsizetype(kept.size()));
    result.audio.reserve(qMin(qsizetype(kept.size()), qsizetype(512)));
    for (const Entry& e : kept) {
        if (abandoned())
            return {};
        FileItem row = *e.item;
        // The display number starts at 1 and the index at 0: the third row shows 3 and is found at
        // position 2. Both are taken before the row is appended.
        row.displayIndex = int(result.rows.size()) + 1;
        result.index.insert(row.path, int(result.rows.size())); // a repeated id keeps the later row
        if (row.isDirectory) {
            ++result.stats.folders;
        } else {
            ++result.stats.files;
            result.stats.totalBytes += row.size;
        }
        if (row.kind == FileKind::audio) {
            ++result.stats.audio;
            result.audio.append(row);
        } else if (row.kind == FileKind::video) {
            ++result.stats.video;
        }
        result.rows.append(std::move(row));
    }

    // Counted over the whole source, without regard to the kind filter or query. When hidden
    // records are shown the figure is 0.
    int hidden = 0;
    for (const QList<FileItem>& part : parts) {
        for (const FileItem& item : part) {
            if (item.isHidden)
                ++hidden;
        }
    }
    result.stats.hidden = plan.showHidden ? 0 : hidden;
    result.covers = coverCandidates(result.rows);
    return result;
}

QList<FileItem> firstRows(const QString& folder, const Arrangement& plan, int limit,
                          const std::function<bool(const QString&)>& mayPersist)
{
    // The folder is put to mayPersist before it is opened, so a refused one is never touched.
    if (mayPersist && !mayPersist(folder))
        return {};
    const QByteArray native = NativePath::encode(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return {};
    QList<FileItem> records;
    int taken = 0;
    while (taken < firstRowsEntryLimit) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const char* raw = entry->d_name;
        if (FolderReader::isSelfOrParent(raw))
            continue;
        // Entries that yield no record count too, so the limit bounds the work done and not just
        // the records gathered.
        ++taken;
        const QByteArray name(raw);
        // The record is made relative to the open directory's descriptor, so the directory may be
        // closed only after the loop.
        if (auto item = FileItem::make(::dirfd(dir), name, FolderReader::join(folder, NativePath::decode(name)))) {
            TextFolding::prepare(*item);
            records.append(std::move(*item));
        }
    }
    ::closedir(dir);
    // Only what was read gets sorted: in a folder of 5,000 entries these are the first rows among
    // the 3,000 read, which may differ from those of the full listing.
    QList<FileItem> rows = arrange(records, plan).rows;
    // A negative limit gives no rows instead of a negative size.
    if (rows.size() > limit)
        rows.resize(qMax(0, limit));
    return rows;
}

} // namespace qm::Arranging
