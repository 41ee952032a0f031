/*
 * Builds file lists from reclaim rows and keeps them in a cache, so that asking again for the same
 * snapshot does not build them again. Both list() and cached() first drop hidden paths left from
 * another snapshot, then look up a key made of name, volume and build time, and on a miss build,
 * filter and store the list. Paths passed to hide() are taken out of each list stored afterwards,
 * until a snapshot with another build time is used. The title, note and detail texts depend on
 * their arguments alone.
 */
#include "Core/FileLists/ReclaimLists.h"

#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>

#include <charconv>

namespace qm {

namespace {

QString reclaimListsText(const char* text)
{
    return QCoreApplication::translate("ReclaimLists", text);
}

} // namespace

ReclaimLists& ReclaimLists::shared()
{
    // Created on the first call and then shared, so its callers see one cache and one set of
    // hidden paths.
    static ReclaimLists instance;
    return instance;
}

QString ReclaimLists::key(ReclaimCategory category, const DashboardSnapshot& snapshot)
{
    // Category lists share the cache with the lists of cached(), so an id given there must differ
    // from the categories' raw values.
    return key(ReclaimCategories::rawValue(category), snapshot);
}

QString ReclaimLists::key(const QString& name, const DashboardSnapshot& snapshot)
{
    char digits[64];
    // to_chars writes digits that read back as the same value, so two different build times do not
    // fall together through rounding. A build time of 1234.5 ends the key with "|1234.5".
    const auto end = std::to_chars(digits, digits + sizeof digits, snapshot.builtAt).ptr;
    return name + QLatin1Char('|') + snapshot.volume.id + QLatin1Char('|') + QString::fromLatin1(digits, int(end - digits));
}

FilteredFileList ReclaimLists::list(const ReclaimRow& row, const DashboardSnapshot& snapshot, const Format& format)
{
    // Must come before the lookup: otherwise paths hidden under the previous snapshot would be
    // filtered out of the new one's list, and the short list cached. The key covers neither the
    // row's contents nor the format, so a hit ignores changes in both.
    forgetHiddenIfStale(snapshot);
    return cachedUnder(key(row.category, snapshot), [&] { return make(row, snapshot, format); });
}

FilteredFileList ReclaimLists::cached(const QString& id, const DashboardSnapshot& snapshot,
                                      const std::function<FilteredFileList()>& make)
{
    forgetHiddenIfStale(snapshot);
    return cachedUnder(key(id, snapshot), make);
}

FilteredFileList ReclaimLists::cachedUnder(const QString& k, const std::function<FilteredFileList()>& make)
{
    if (auto found = find(k))
        return *found;
    // Returns what store() kept, not what make() built, so the first caller also gets the list
    // without hidden paths.
    return store(k, make());
}

std::optional<FilteredFileList> ReclaimLists::find(const QString& key) const
{
    if (const auto found = m_cache.constFind(key); found != m_cache.cend())
        return *found;
    return std::nullopt;
}

FilteredFileList ReclaimLists::store(const QString& key, const FilteredFileList& built)
{
    // The cache is dropped whole, with no order of age; lost lists are simply built again. The
    // test runs before the insert, so a cache of exactly cacheLimit entries still takes one more,
    // and the store after that empties it first.
    if (m_cache.size() > cacheLimit)
        m_cache.clear();
    FilteredFileList kept = withoutHidden(built);
    m_cache.insert(key, kept);
    return kept;
}

void ReclaimLists::forgetHiddenIfStale(const DashboardSnapshot& snapshot)
{
    // Build times are compared for equality, so going back to an older snapshot resets the hidden
    // paths just as a newer one does.
    if (m_hiddenFor == snapshot.builtAt)
        return;
    m_hiddenFor = snapshot.builtAt;
    // Cached lists may have been filtered by these paths, so both go together. With nothing hidden
    // the cache can stay, as its keys carry their own build time.
    if (!m_hidden.isEmpty()) {
        m_hidden.clear();
        m_cache.clear();
    }
}

FilteredFileList ReclaimLists::withoutHidden(const FilteredFileList& list) const
{
    if (m_hidden.isEmpty())
        return list;
    FilteredFileList out = list;
    out.items.clear();
    for (const FilteredFile& item : list.items)
        if (!m_hidden.contains(item.path))
            out.items.append(item);
    const qint64 removed = list.items.size() - out.items.size();
    // The total also counts files that are not listed, so it falls by the number removed: 300
    // items of 1,000 with 20 hidden become 280 of 980. It is not allowed below the number of items
    // left, and an absent total stays absent.
    if (removed > 0 && out.total)
        out.total = std::max<qint64>(out.items.size(), *out.total - removed);
    return out;
}

void ReclaimLists::hide(const QSet<QString>& paths)
{
    // Paths add up over several calls and are matched whole, so hiding a folder does not hide
    // entries inside it. No build time is recorded here: a list of the snapshot must have been
    // asked for first, or the next request discards these paths as stale.
    m_hidden.unite(paths);
    // Lists already cached still hold the new paths; clearing makes the next request build and
    // filter them again.
    m_cache.clear();
}

QString ReclaimLists::title(ReclaimCategory category)
{
    switch (category) {
    case ReclaimCategory::duplicates:
    // These two categories get an empty title, and note() gives them an empty text in the same
    // way.
    case ReclaimCategory::trash: return {};
    case ReclaimCategory::rebuildable: return reclaimListsText("Rebuildable build files");
    case ReclaimCategory::oldDownloads: return reclaimListsText("Old downloads");
    case ReclaimCategory::installers: return reclaimListsText("Installers");
    case ReclaimCategory::screenRecordings: return reclaimListsText("Screen recordings");
    case ReclaimCategory::emptyItems: return reclaimListsText("Zero-byte files and empty folders");
    }
    return {};
}

QString ReclaimLists::note(ReclaimCategory category, const DashboardSnapshot& snapshot)
{
    switch (category) {
    case ReclaimCategory::duplicates:
    case ReclaimCategory::trash: return {};
    case ReclaimCategory::rebuildable:
        return reclaimListsText("Folders a tool rebuilds on the next build or install. Moving one to the Trash is "
                                "safe for the project, and undoable.");
    case ReclaimCategory::oldDownloads:
        return reclaimListsText("In Downloads on %1 and not touched for %2+ days \u2014 modified or added. "
                                "The largest first.")
            .arg(snapshot.volume.name)
            .arg(snapshot.reclaimable.oldDownloadDays);
    case ReclaimCategory::installers:
        return reclaimListsText("Disk images, packages and zips in Downloads whose app is already installed. A "
                                "name that only resembles an app is marked guessed \u2014 check before you move it.");
    case ReclaimCategory::screenRecordings:
        return countText(snapshot.reclaimable.screenRecordingDays,
                         reclaimListsText("Files named like screen recordings and screenshots, older than %n day."),
                         reclaimListsText("Files named like screen recordings and screenshots, older than %n days."));
    case ReclaimCategory::emptyItems:
        return reclaimListsText("Files of no bytes and folders with nothing in them, in your own folders.");
    }
    return {};
}

std::optional<QString> ReclaimLists::detail(const ReclaimItem& item)
{
    if (!item.evidence)
        return std::nullopt;
    switch (item.evidence->kind) {
    case ReclaimEvidence::Kind::installedApp: {
        QString text = item.evidence->app + QStringLiteral(".app");
        // An app field of "Sample" gives "Sample.app", and "Sample.app · guessed" when the match
        // is only a guess.
        if (item.confidence == Confidence::guessed)
            text += QStringLiteral(" \u00B7 ") + reclaimListsText("guessed");
        return text;
    }
    case ReclaimEvidence::Kind::buildOutput: return RebuildableKinds::label(item.evidence->buildKind);
    case ReclaimEvidence::Kind::capture:
        return item.evidence->capture == ScreenCapture::Kind::recording ? reclaimListsText("screen recording")
                                                                         : reclaimListsText("screenshot");
    }
    return std::nullopt;
}

FilteredFileList ReclaimLists::make(const ReclaimRow& row, const DashboardSnapshot& snapshot, const Format& format)
{
    FilteredFileList list;
    list.id = QStringLiteral("reclaim.") + ReclaimCategories::rawValue(row.category);
    list.title = title(row.category);
    list.note = note(row.category, snapshot);
    list.items.reserve(row.items.size());
    // Items keep the row's order; nothing is sorted or dropped here, as hidden paths are removed
    // later in store().
    for (const ReclaimItem& item : row.items) {
        FilteredFile file;
        file.path = item.path;
        file.bytes = item.bytes;
        file.isFolder = item.isFolder;
        // Empty items show the day they were last touched in place of a size, and no text when
        // that date is not after distantPast. For the others the format is tested first, because
        // calling an empty std::function throws.
        if (row.category == ReclaimCategory::emptyItems)
            file.trailing = item.touched > distantPast ? dayStamp(DayIndex::dateFromReference(item.touched)) : QString();
        else
            file.trailing = format ? format(item.bytes) : QString();
        file.detail = detail(item);
        list.items.append(file);
    }
    // Set only when the row counted more than it lists, such as 300 items of 1,000; an absent
    // total means the list is complete.
    if (row.items.size() < row.stat.count)
        list.total = row.stat.count;
    return list;
}

} // namespace qm
