// The reclaim rows of one dashboard build: the duplicate pass, the walk over the folder records and
// the seven rows made from their tallies (see ProjectFigures.h).

#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Time/DayIndex.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qm {

namespace {

// `stat` comes from per-day totals and `items` from individually listed files, so the count can
// exceed the list; `noteListed` reports that difference.
struct ReclaimTally {
    CategoryStat stat;
    QList<ReclaimItem> items;
};

// What the duplicate pass hands on to the other rows.
struct ReclaimDuplicatePass {
    // Extra copies by path. The walk also looks files up here to keep them out of the other rows'
    // lists.
    QHash<QString, FileEntry> entries;
    // Bytes of extra copies inside each build folder, keyed by the folder's path; `rebuildableRow`
    // subtracts them.
    QHash<QString, qint64> bytesInBuild;
    CategoryStat all;
    // This and the next two tallies are the duplicates' share of the walk's day totals, which
    // `run` takes off again.
    CategoryStat oldDownloads;
    CategoryStat recordings;
    CategoryStat screenshots;
};

// What the folder walk gathers for rows 4 to 7.
struct ReclaimWalk {
    ReclaimTally oldDownloads;
    QList<ReclaimItem> installers;
    // Matched installers old enough to count as old downloads. They only feed a note, never the
    // installer row's figure.
    qint64 oldInstallers = 0;
    bool downloadsListFull = false;
    bool metDownloads = false;
    CategoryStat recordings;
    CategoryStat screenshots;
    qint64 capturesInOldDownloads = 0;
    QList<ReclaimItem> captures;
    // Taken from the records' counters, while `empties` holds listed files, so the two can differ
    // in size.
    qint64 emptyFiles = 0;
    QList<ReclaimItem> empties;
};

QString reclaimFileName(const QString& path)
{
    // Without a slash lastIndexOf gives -1, and mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

ReclaimItem reclaimFileItem(const FileEntry& e, Confidence confidence, std::optional<ReclaimEvidence> evidence = {})
{
    return ReclaimItem{e.path, e.bytes, e.touch(), false, confidence, std::move(evidence)};
}

// Computes one snapshot from one set of inputs. The tallies add up in `m_dup` and `m_walk` and are
// not reset, so an object is good for a single `run`.
class ReclaimBuild {
public:
    explicit ReclaimBuild(const ReclaimableBuilder::Inputs& in)
        : m_in(in)
        , m_today(DayIndex::index(in.now, in.zone))
        , m_oldCutoff(m_today - in.thresholds.oldDownloadDays)
        , m_captureCutoff(m_today - in.thresholds.screenRecordingDays)
    {
    }

    ReclaimableSnapshot run()
    {
        // Must come before the walk, which skips listed files found in `m_dup.entries`.
        duplicatePass();
        walk();
        // Day totals carry no paths, so the walk cannot leave extra copies out of them. They are
        // removed here, or the same bytes would count in two rows and twice in the total: 10 old
        // downloads of which 3 are extra copies leave 7.
        m_walk.oldDownloads.stat.count -= m_dup.oldDownloads.count;
        m_walk.oldDownloads.stat.bytes -= m_dup.oldDownloads.bytes;
        m_walk.recordings.count -= m_dup.recordings.count;
        m_walk.recordings.bytes -= m_dup.recordings.bytes;
        m_walk.screenshots.count -= m_dup.screenshots.count;
        m_walk.screenshots.bytes -= m_dup.screenshots.bytes;

        ReclaimableSnapshot s;
        s.rows = {duplicatesRow(), rebuildableRow(), ReclaimableBuilder::trashRow(m_in.trash)};
        // Needs the finished walk, since the answer depends on whether a Downloads record was met.
        const auto [downloadStatus, listStatus] = statuses();
        s.rows.append(downloadStatus == ReclaimStatus::measured ? oldDownloadsRow()
                                                                : ReclaimRow::plain(ReclaimCategory::oldDownloads, downloadStatus));
        s.rows.append(downloadStatus == ReclaimStatus::measured ? installersRow()
                                                                : ReclaimRow::plain(ReclaimCategory::installers, downloadStatus));
        s.rows.append(listStatus == ReclaimStatus::measured ? capturesRow()
                                                            : ReclaimRow::plain(ReclaimCategory::screenRecordings, listStatus));
        s.rows.append(listStatus == ReclaimStatus::measured ? emptyItemsRow()
                                                            : ReclaimRow::plain(ReclaimCategory::emptyItems, listStatus));
        // Runs once all seven rows are in place, because it sums over them.
        ReclaimableBuilder::total(s);
        s.oldDownloadDays = m_in.thresholds.oldDownloadDays;
        s.screenRecordingDays = m_in.thresholds.screenRecordingDays;
        return s;
    }

private:
    // An unset callback means the build is not cancelled. Cancelling ends the loops early, and
    // `run` then builds its rows from what was tallied so far.
    bool cancelled() const { return m_in.isCancelled && m_in.isCancelled(); }
    qint64 day(Instant at) const { return DayIndex::index(at, m_in.zone); }

    void duplicatePass()
    {
        const DuplicateFigures* d = m_in.duplicates;
        if (d && d->source != DuplicateFigures::Source::none && !d->extraCopies.isEmpty()) {
            // Sizes come from the file entries, so an extra copy with no entry in `sizable` is not
            // counted.
            for (const FileEntry& e : m_in.sizable) {
                if (d->extraCopies.contains(e.path))
                    m_dup.entries.insert(e.path, e);
            }
        }
        QSet<QString> buildPaths;
        for (const RebuildableFolder& f : m_in.rebuildable.folders)
            buildPaths.insert(f.path);
        const bool transientRule = !m_in.configuration.disabledRules.contains(IndexScope::Rule::transientFiles);
        for (auto it = m_dup.entries.cbegin(); it != m_dup.entries.cend(); ++it) {
            if (cancelled())
                return;
            const FileEntry& e = *it;
            m_dup.all.add(1, e.bytes);
            if (!buildPaths.isEmpty()) {
                // A copy inside a build folder is charged to that folder alone. The `continue`
                // keeps it from also being subtracted from the downloads and capture rows.
                if (auto folder = ReclaimableBuilder::root(e.path, buildPaths)) {
                    m_dup.bytesInBuild[*folder] += e.bytes;
                    continue;
                }
            }
            auto parent = m_in.directories.constFind(IndexScope::parentPath(e.path));
            // Copies outside a known user folder, like the transient names below, stay in the
            // duplicates row but are subtracted from no other.
            if (parent == m_in.directories.cend() || !parent->scope.isUser())
                continue;
            const QString name = reclaimFileName(e.path);
            if (transientRule && IndexScope::isTransientName(name))
                continue;
            const qint64 d = day(e.touch());
            // Must sort files the same way as `byDay` in `walkRecord`, or the subtraction in `run`
            // would hit the wrong row. With cutoffs at days 70 and 86, a recording in Downloads
            // from day 60 is an old download, one from day 80 a recording, and one from day 90
            // neither.
            if (parent->isDownloads && d <= m_oldCutoff) {
                m_dup.oldDownloads.add(1, e.bytes);
            } else if (d <= m_captureCutoff) {
                const auto capture = ScreenCapture::kind(name, e.kind);
                if (capture == ScreenCapture::Kind::recording)
                    m_dup.recordings.add(1, e.bytes);
                else if (capture == ScreenCapture::Kind::screenshot)
                    m_dup.screenshots.add(1, e.bytes);
            }
        }
    }

    std::optional<InstalledAppsCatalog::Match> installerMatch(const FileEntry& e) const
    {
        const QString name = reclaimFileName(e.path);
        // The extension is tested first, so the catalogue is asked only about installer files;
        // without a catalogue nothing matches.
        if (!m_in.apps || !ReclaimableBuilder::installerExtensions().contains(IndexScope::lowerExtension(name)))
            return std::nullopt;
        return m_in.apps->match(name);
    }

    void walk()
    {
        qsizetype n = 0;
        for (auto it = m_in.directories.cbegin(); it != m_in.directories.cend(); ++it) {
            // Polls once per 1024 records, which keeps the callback's cost out of most steps.
            if (n > 0 && n % 1024 == 0 && cancelled())
                return;
            ++n;
            walkRecord(*it);
        }
    }

    // Adds one folder record to the tallies. Figures come from the day totals and lists from the
    // single entries, so both must apply the same cutoffs.
    void walkRecord(const DirectoryAggregate& r)
    {
        m_walk.emptyFiles += r.emptyFiles;
        const SeldomMembers& seldom = r.seldom();
        if (r.isDownloads) {
            m_walk.metDownloads = true;
            for (auto d = seldom.downloadsByDay.begin(); d != seldom.downloadsByDay.end(); ++d) {
                if (d.key() <= m_oldCutoff)
                    m_walk.oldDownloads.stat.add(d.value());
            }
            // Empty files among the old downloads belong to that row, so they leave the empty-file
            // count, as the loop over `empties` leaves them out of the list.
            for (auto d = seldom.downloadsEmptyByDay.begin(); d != seldom.downloadsEmptyByDay.end(); ++d) {
                if (d.key() <= m_oldCutoff)
                    m_walk.emptyFiles -= d.value();
            }
            // From 2000 entries on the list is treated as possibly cut short, and `installersRow`
            // then adds its note even below the item limit.
            if (seldom.downloads.size() > 1999)
                m_walk.downloadsListFull = true;
            for (const FileEntry& e : seldom.downloads) {
                if (m_dup.entries.contains(e.path))
                    continue;
                // Age decides before type: an old installer is listed as an old download and
                // merely counted for the note, so no file appears in both rows.
                if (day(e.touch()) <= m_oldCutoff) {
                    m_walk.oldDownloads.items.append(reclaimFileItem(e, Confidence::observed));
                    if (installerMatch(e))
                        ++m_walk.oldInstallers;
                } else if (const auto match = installerMatch(e)) {
                    // A zip can hold anything, so its match is only a guess, whatever confidence
                    // the catalogue gives.
                    const bool zip = IndexScope::lowerExtension(reclaimFileName(e.path)) == u"zip";
                    m_walk.installers.append(reclaimFileItem(e, zip ? Confidence::guessed : match->confidence,
                                                             ReclaimEvidence::installedApp(match->app)));
                }
            }
        }
        const auto byDay = [&](const DayStats& days, CategoryStat& into) {
            for (auto d = days.begin(); d != days.end(); ++d) {
                // Old days in Downloads never reach the capture totals. The inner test matters
                // when the capture threshold is the longer one: a file may then be an old download
                // and still too recent to be called an old capture.
                if (r.isDownloads && d.key() <= m_oldCutoff) {
                    if (d.key() <= m_captureCutoff)
                        m_walk.capturesInOldDownloads += d.value().count;
                } else if (d.key() <= m_captureCutoff) {
                    into.add(d.value());
                }
            }
        };
        byDay(seldom.recordingsByDay, m_walk.recordings);
        byDay(r.screenshotsByDay, m_walk.screenshots);
        for (const FileEntry& e : r.captures) {
            if (m_dup.entries.contains(e.path))
                continue;
            const qint64 d = day(e.touch());
            // The same split as in `byDay`, applied per file so that the list agrees with the
            // totals.
            if (d > m_captureCutoff || (r.isDownloads && d <= m_oldCutoff))
                continue;
            if (const auto kind = ScreenCapture::kind(reclaimFileName(e.path), e.kind))
                m_walk.captures.append(reclaimFileItem(e, Confidence::inferred, ReclaimEvidence::ofCapture(*kind)));
        }
        for (const FileEntry& e : r.empties) {
            if (r.isDownloads && day(e.touch()) <= m_oldCutoff)
                continue;
            m_walk.empties.append(reclaimFileItem(e, Confidence::exact));
        }
    }

    // The statuses of rows 4 and 5 and of rows 6 and 7.
    std::pair<ReclaimStatus, ReclaimStatus> statuses() const
    {
        // Without lists the walk's tallies say nothing, so all four rows are unmeasured rather
        // than zero.
        if (!m_in.listsAvailable)
            return {ReclaimStatus::notMeasured, ReclaimStatus::notMeasured};
        // One Downloads record is enough, even if another Downloads folder could not be read.
        if (m_walk.metDownloads)
            return {ReclaimStatus::measured, ReclaimStatus::measured};
        // An unreadable Downloads folder leaves rows 4 and 5 without a figure, where a zero would
        // look like a real result. Rows 6 and 7 also draw on other folders and stay measured.
        for (const QString& folder : m_in.downloadsFolders) {
            if (m_in.inaccessible.contains(folder))
                return {ReclaimStatus::notMeasured, ReclaimStatus::measured};
        }
        if (m_in.downloadsFolders.isEmpty())
            return {ReclaimStatus::noDownloadsFolder, ReclaimStatus::measured};
        // Downloads folders are known and readable but gave no record, so the rows are measured
        // with nothing in them.
        return {ReclaimStatus::measured, ReclaimStatus::measured};
    }

    ReclaimRow duplicatesRow() const
    {
        const DuplicateFigures* d = m_in.duplicates;
        if (!d || d->source == DuplicateFigures::Source::none)
            return ReclaimRow::plain(ReclaimCategory::duplicates, ReclaimStatus::notScanned);
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::duplicates, ReclaimStatus::measured);
        row.stat = m_dup.all;
        const bool live = d->source == DuplicateFigures::Source::live;
        // Figures from a live source are exact; others are only observed and carry their finishing
        // date as a note when there is one.
        row.confidence = live ? Confidence::exact : Confidence::observed;
        if (!live && d->finishedAt)
            row.notes.append(ReclaimNote::asOf(*d->finishedAt));
        row.isOutOfDate = m_in.freshness && m_in.freshness->isOutOfDate();
        row.scannedAt = d->finishedAt;
        return row;
    }

    ReclaimRow rebuildableRow() const
    {
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::rebuildable, ReclaimStatus::measured);
        QList<ReclaimItem> items;
        for (const RebuildableFolder& f : m_in.rebuildable.folders) {
            // Extra copies already count in the duplicates row. A folder of 500 bytes holding 120
            // bytes of them shows 380, and one made up entirely of them drops out.
            const qint64 net = f.bytes - m_dup.bytesInBuild.value(f.path);
            if (net <= 0)
                continue;
            row.stat.add(1, net);
            items.append({f.path, net, distantPast, true, Confidence::exact, ReclaimEvidence::buildOutput(f.kind)});
        }
        if (row.stat.count > ReclaimableBuilder::itemLimit)
            row.notes.append(ReclaimNote::largestListed(ReclaimableBuilder::itemLimit));
        row.items = ReclaimableBuilder::capped(std::move(items), true);
        return row;
    }

    // A `largestListed` note when fewer items are listed than the row counts.
    static void noteListed(ReclaimRow& row, qsizetype candidates)
    {
        // Takes the length before capping and applies the limit itself, so callers can pass the
        // full list. With 40 files counted and 25 listed, the note says 25.
        const qint64 listed = std::min<qint64>(candidates, ReclaimableBuilder::itemLimit);
        if (listed < row.stat.count)
            row.notes.append(ReclaimNote::largestListed(listed));
    }

    ReclaimRow oldDownloadsRow() const
    {
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::oldDownloads, ReclaimStatus::measured);
        row.stat = m_walk.oldDownloads.stat;
        row.confidence = Confidence::observed;
        noteListed(row, m_walk.oldDownloads.items.size());
        row.items = ReclaimableBuilder::capped(m_walk.oldDownloads.items, true);
        return row;
    }

    ReclaimRow installersRow() const
    {
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::installers, ReclaimStatus::measured);
        qint64 guessed = 0;
        for (const ReclaimItem& item : m_walk.installers) {
            row.stat.add(1, item.bytes);
            guessed += item.confidence == Confidence::guessed ? 1 : 0;
        }
        const qint64 count = m_walk.installers.size();
        // Splits the count by certainty: 5 installers with 2 guessed give matched(3, 2).
        if (count > 0)
            row.notes.append(ReclaimNote::matched(count - guessed, guessed));
        if (m_walk.oldInstallers >= 1)
            row.notes.append(ReclaimNote::olderInOldDownloads(m_walk.oldInstallers));
        if (count > ReclaimableBuilder::itemLimit || m_walk.downloadsListFull)
            row.notes.append(ReclaimNote::largestListed(std::min<qint64>(count, ReclaimableBuilder::itemLimit)));
        row.items = ReclaimableBuilder::capped(m_walk.installers, true);
        // A single guessed match lowers the whole row.
        row.confidence = guessed > 0 ? Confidence::guessed : Confidence::exact;
        return row;
    }

    ReclaimRow capturesRow() const
    {
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::screenRecordings, ReclaimStatus::measured);
        row.stat.add(m_walk.recordings);
        row.stat.add(m_walk.screenshots);
        row.confidence = Confidence::inferred;
        if (m_walk.recordings.count + m_walk.screenshots.count >= 1)
            row.notes.append(ReclaimNote::captures(m_walk.recordings.count, m_walk.screenshots.count));
        if (m_walk.capturesInOldDownloads > 0)
            row.notes.append(ReclaimNote::olderInOldDownloads(m_walk.capturesInOldDownloads));
        // Compares the list with the count from the day totals, so the stat must be filled in
        // before this call.
        noteListed(row, m_walk.captures.size());
        row.items = ReclaimableBuilder::capped(m_walk.captures, true);
        return row;
    }

    ReclaimRow emptyItemsRow() const
    {
        ReclaimRow row = ReclaimRow::plain(ReclaimCategory::emptyItems, ReclaimStatus::measured);
        QList<const FolderNode*> folders;
        for (const FolderNode& node : m_in.emptyFolders) {
            auto own = m_in.directories.constFind(node.path);
            // The folder's own record decides if there is one, otherwise its parent's. The
            // `contains` test is needed because `value` returns a default record for an absent
            // parent, which must not decide.
            const bool keep = own != m_in.directories.cend()
                ? own->scope.isUser()
                : m_in.directories.value(IndexScope::parentPath(node.path), DirectoryAggregate{}).scope.isUser()
                    && m_in.directories.contains(IndexScope::parentPath(node.path));
            if (keep)
                folders.append(&node);
        }
        // Names in the order file browsers list them; the C locale would compare code points.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator collator(locale);
        // Compares digits as numbers, so "Folder 2" comes before "Folder 10".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(folders.begin(), folders.end(),
                         [&](const FolderNode* a, const FolderNode* b) { return collator.compare(a->name, b->name) < 0; });
        // An empty file already listed as a capture or installer is dropped here, so it is not
        // offered for removal in two rows.
        QSet<QString> taken;
        for (const ReclaimItem& item : m_walk.captures)
            taken.insert(item.path);
        for (const ReclaimItem& item : m_walk.installers)
            taken.insert(item.path);
        QList<ReclaimItem> files;
        qint64 dropped = 0;
        for (const ReclaimItem& item : m_walk.empties) {
            if (taken.contains(item.path))
                ++dropped;
            else
                files.append(item);
        }
        std::stable_sort(files.begin(), files.end(),
                         [](const ReclaimItem& a, const ReclaimItem& b) { return a.touched > b.touched; });
        // The total comes from counters and `dropped` from lists, so the difference is held at
        // zero or above: 12 empty files with 2 dropped give 10.
        const qint64 fileCount = std::max<qint64>(0, m_walk.emptyFiles - dropped);
        QList<ReclaimItem> items;
        // Folders come first and files fill what is left: with a limit of 500, 480 folders leave
        // room for 20 files.
        for (const FolderNode* node : folders) {
            if (items.size() >= ReclaimableBuilder::itemLimit)
                break;
            items.append({node->path, 0, distantPast, true, Confidence::exact, std::nullopt});
        }
        for (const ReclaimItem& item : files) {
            if (items.size() >= ReclaimableBuilder::itemLimit)
                break;
            items.append(item);
        }
        row.items = std::move(items);
        // Counts what was found, not what is listed, and frees no bytes.
        row.stat = {fileCount + folders.size(), 0};
        row.notes.append(ReclaimNote::files(fileCount, folders.size()));
        return row;
    }

    // A reference, not a copy: the inputs must outlive this object.
    const ReclaimableBuilder::Inputs& m_in;
    // Must stay declared above the cutoffs. Members are initialised in declaration order, and both
    // cutoffs are computed from this one.
    const qint64 m_today;
    const qint64 m_oldCutoff;
    const qint64 m_captureCutoff;
    ReclaimDuplicatePass m_dup;
    ReclaimWalk m_walk;
};

} // namespace

// A refused reading becomes `needsAccess`, so it can be told apart from one that was not made or
// not possible.
ReclaimRow ReclaimableBuilder::trashRow(const std::optional<TrashReading>& trash)
{
    if (!trash)
        return ReclaimRow::plain(ReclaimCategory::trash, ReclaimStatus::notMeasured);
    switch (trash->state) {
    case TrashReading::State::denied: return ReclaimRow::plain(ReclaimCategory::trash, ReclaimStatus::needsAccess);
    case TrashReading::State::unavailable: return ReclaimRow::plain(ReclaimCategory::trash, ReclaimStatus::notMeasured);
    case TrashReading::State::measured:
    case TrashReading::State::partial: break;
    }
    ReclaimRow row = ReclaimRow::plain(ReclaimCategory::trash, ReclaimStatus::measured);
    row.stat = trash->stat.value_or(CategoryStat{});
    // A partial reading is still shown, marked as a lower bound.
    if (trash->state == TrashReading::State::partial)
        row.notes.append(ReclaimNote::atLeast());
    return row;
}

// Recomputes the total and the weakest confidence from scratch, so it can be called again after
// rows change.
void ReclaimableBuilder::total(ReclaimableSnapshot& s)
{
    s.total = {};
    s.confidence = Confidence::computed;
    s.weakest = Confidence::exact;
    for (const ReclaimRow& row : s.rows) {
        if (row.status != ReclaimStatus::measured)
            continue;
        s.total.add(row.stat);
        // Only rows that contribute something can lower the result: with an observed row of 3
        // items and a guessed row of 0, the weakest is observed.
        if (row.stat.count >= 1 && confidenceStrength(row.confidence) < confidenceStrength(s.weakest))
            s.weakest = row.confidence;
    }
}

ReclaimableSnapshot ReclaimableBuilder::build(const Inputs& inputs)
{
    return ReclaimBuild(inputs).run();
}

// Sorting happens before the cut so that the largest items survive it. With `sorted` false the
// given order decides what is kept.
QList<ReclaimItem> ReclaimableBuilder::capped(QList<ReclaimItem> items, bool sorted)
{
    if (sorted) {
        std::stable_sort(items.begin(), items.end(), [](const ReclaimItem& a, const ReclaimItem& b) {
            return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
        });
    }
    if (items.size() > itemLimit)
        items.resize(itemLimit);
    return items;
}

std::optional<QString> ReclaimableBuilder::root(const QString& path, const QSet<QString>& set)
{
    QString candidate = IndexScope::parentPath(path);
    // At least two bytes in UTF-8: two characters, or one outside ASCII.
    while (candidate.size() >= 2 || (candidate.size() == 1 && candidate[0].unicode() >= 0x80)) {
        if (set.contains(candidate))
            return candidate;
        const QString parent = IndexScope::parentPath(candidate);
        // A parent that is no shorter would keep the loop from ending.
        if (parent.size() >= candidate.size())
            break;
        candidate = parent;
    }
    return std::nullopt;
}

QList<FileEntry> ReclaimableBuilder::emptyFiles(const DirectoryRecords& directories, int limit)
{
    QList<FileEntry> all;
    for (const DirectoryAggregate& r : directories) {
        for (const FileEntry& e : r.empties)
            all.append(e);
    }
    // Orders by `modified`, not by `touch()` as the rows do, and before the cut, so the most
    // recently modified files are kept.
    std::stable_sort(all.begin(), all.end(), [](const FileEntry& a, const FileEntry& b) { return a.modified > b.modified; });
    if (all.size() > limit)
        all.resize(std::max(0, limit));
    return all;
}

const QSet<QString>& ReclaimableBuilder::installerExtensions()
{
    // Built on first use and then shared; C++ makes this initialisation thread-safe, which matters
    // because builds run off the main thread.
    static const QSet<QString> set{QStringLiteral("dmg"), QStringLiteral("pkg"), QStringLiteral("mpkg"),
                                   QStringLiteral("zip")};
    return set;
}

} // namespace qm
