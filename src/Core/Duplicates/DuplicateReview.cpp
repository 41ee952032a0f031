/*
 * Turns the scanner's groups into rows and keeps the user's marks, focus, expansion, filter and
 * sort over them. sync() decides whether the rows are stale; rebuild() then makes rows, totals and
 * the table of bytes per path, prunes the state that no longer fits, and ends in refilter(), which
 * fills the visible list. A change of marks goes through setMarked() and then recount(), because
 * the marked bytes are stored separately. liveScan() offers the totals to others once the rows
 * match a finished scan.
 */
#include "Core/Duplicates/DuplicateReview.h"

#include "Core/Browser/TextFolding.h"
#include "Core/Duplicates/DuplicateCoordinator.h"
#include "Core/Duplicates/DuplicateFreedStore.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Index/StorageScanner.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/Mailbox.h"

#include <QDir>

#include <algorithm>

namespace qm {

namespace {

DuplicateReview* g_duplicateReview = nullptr;

// Stores the value and reports whether it differed, so that callers signal real changes and stay
// silent otherwise.
template <class T>
bool assign(T& member, T value)
{
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

} // namespace

QString duplicateSortRawValue(DuplicateSort sort)
{
    switch (sort) {
    case DuplicateSort::savings: return QStringLiteral("savings");
    case DuplicateSort::size: return QStringLiteral("size");
    case DuplicateSort::copies: return QStringLiteral("copies");
    case DuplicateSort::name: return QStringLiteral("name");
    case DuplicateSort::modified: return QStringLiteral("modified");
    }
    return QString();
}

std::optional<DuplicateSort> duplicateSortFromRawValue(const QString& raw)
{
    // Searching through duplicateSortRawValue() keeps both directions in agreement. A new sort has
    // to be added to this list as well, or its stored text would read back as none.
    for (DuplicateSort s : {DuplicateSort::savings, DuplicateSort::size, DuplicateSort::copies, DuplicateSort::name,
                            DuplicateSort::modified}) {
        if (duplicateSortRawValue(s) == raw)
            return s;
    }
    return std::nullopt;
}

DuplicateReview::Environment DuplicateReview::Environment::standard()
{
    Environment env;
    env.scanner = []() -> DuplicateScanner& { return DuplicateScanner::shared(); };
    env.queue = []() -> FileOperationQueue& { return FileOperationQueue::shared(); };
    env.now = [] { return QDateTime::currentDateTimeUtc(); };
    return env;
}

DuplicateReview::DuplicateReview(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_mailbox(std::make_shared<Mailbox>(this))
{
    if (m_env.home.isEmpty())
        m_env.home = QDir::homePath();
    if (m_env.queue) {
        FileOperationQueue& queue = m_env.queue();
        // The id is taken before the signal is connected, so it marks the history as it stood when
        // this review began.
        if (!queue.history().isEmpty())
            m_historySeen = queue.history().first().id;
        connect(&queue, &FileOperationQueue::historyChanged, this, &DuplicateReview::followHistory);
    }
}

// The mailbox was given this object and is held by a shared pointer, so another holder could
// outlive the review; it is closed before the members go.
DuplicateReview::~DuplicateReview() { m_mailbox->close(); }

DuplicateReview& DuplicateReview::shared()
{
    if (!g_duplicateReview) {
        g_duplicateReview = new DuplicateReview();
        // The callbacks are set on the shared instance here, not in the constructor, so a review
        // constructed directly does not write to the shared stores through them.
        g_duplicateReview->onWithdraw = [] { DuplicateCoordinator::resultsChanged(); };
        g_duplicateReview->onFreed = [](qint64 bytes, const QDateTime& on) { DuplicateFreedStore::shared().record(bytes, on); };
        g_duplicateReview->onGivenBack = [](qint64 bytes, const QDateTime& on) { DuplicateFreedStore::shared().giveBack(bytes, on); };
    }
    return *g_duplicateReview;
}

DuplicateReview* DuplicateReview::existing() { return g_duplicateReview; }

void DuplicateReview::resetShared() { delete std::exchange(g_duplicateReview, nullptr); }

DuplicateScanner& DuplicateReview::scanner() const { return m_env.scanner(); }

bool DuplicateReview::startScan(bool announce)
{
    // Works on the shared scanner, whatever scanner a review's environment names. Returns false
    // without touching anything when a scan is already running.
    DuplicateScanner& engine = DuplicateScanner::shared();
    if (engine.isRunning())
        return false;
    // What the index holds now, a result held back while the dashboard is hidden included.
    const StorageIndex* index = StorageIndex::existing();
    // Without an index the scan still starts, on an empty list.
    engine.scan(index ? index->working().duplicateCandidates(StorageScanner::storedDuplicateCandidateSize())
                      : QList<FileEntry>());
    if (announce)
        shared().setScanAnnouncedAt(QDateTime::currentDateTimeUtc());
    return true;
}

// ---- bringing the rows up to date

void DuplicateReview::sync(bool force, DuplicateScanner* given)
{
    harvest();
    const DuplicateScanner& source = given ? *given : scanner();
    // The rows are current while both the finish time and the number of groups are unchanged.
    // Withdrawn or re-seen paths do not show in this pair, so a rebuild on their account needs
    // `force`.
    const BuiltFrom current{source.finishedAt(), qint64(source.groups().size())};
    if (!force && m_builtFrom && *m_builtFrom == current)
        return;
    const std::optional<Instant> builtAt = m_builtFrom ? m_builtFrom->finishedAt : std::nullopt;
    // Another finish time means another result: withdrawals, re-seen identities, marks and the
    // last outcome belong to the former one and go. If just the group count changed, they stay.
    if (builtAt != current.finishedAt) {
        m_withdrawn.clear();
        m_reseen.clear();
        setMarked({});
        // The single | is needed: both assignments must run, and || would skip the second once the
        // first had reported a change.
        if (assign(m_reclaimed, qint64(0)) | assign(m_lastFailures, QStringList()))
            Q_EMIT outcomeChanged();
        m_autoExpanded = false;
    }
    // Set before rebuild(), whose signals may lead a listener back into sync() or liveScan(); both
    // then compare against the new result.
    m_builtFrom = current;
    rebuild(source.groups());
}

void DuplicateReview::rebuild(const QList<DuplicateGroup>& groups)
{
    QList<DuplicateRow> rows;
    QMap<FileKind::Value, qint64> counts;
    QMap<FileKind::Value, qint64> bytesByKind;
    QHash<QString, qint64> byPath;
    QHash<QString, qint64> extras;
    qint64 total = 0;
    qint64 files = 0;
    for (const DuplicateGroup& group : groups) {
        QList<FileEntry> entries;
        QList<FileIdentity> seen;
        for (qsizetype i = 0; i < group.entries.size(); ++i) {
            const QString& path = group.entries.at(i).path;
            if (!m_withdrawn.contains(path)) {
                entries.append(group.entries.at(i));
                // Appended in step with `entries`, so the same index in both lists means the same
                // file. An identity re-seen since the scan takes precedence over the one from the
                // scan.
                seen.append(m_reseen.value(path, group.seenAt(i)));
            }
        }
        // With fewer than two copies left there is no duplicate any more, and the group gets no
        // row.
        if (entries.size() < 2)
            continue;
        DuplicateRow row;
        row.id = group.id;
        row.bytes = group.bytes;
        // Judged on the copies that remain, so a withdrawal can change both the advice and the
        // keeper.
        row.advice = DuplicateAdvisor::advice(entries);
        row.keeper = DuplicateAdvisor::keeper(entries, row.advice);
        const qint64 b = group.bytes;
        const qint64 n = entries.size();
        row.totalBytes = b * n;
        // The first remaining copy decides the kind for the whole row; an unknown value counts as
        // other.
        row.kind = FileKind::fromRawValue(entries.first().kind).value_or(FileKind::other);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const FileEntry& e = entries.at(i);
            DuplicateCopy copy;
            copy.entry = e;
            copy.seen = seen.at(i);
            const QString folder = parentPath(e.path);
            copy.folder = abbreviated(folder);
            copy.place = DuplicateAdvisor::place(folder);
            copy.isKeeper = e.path == row.keeper;
            if (copy.isKeeper && row.advice)
                copy.reason = row.advice->reason;
            row.copies.append(copy);
            // Composed once here, so a search keystroke only compares.
            row.haystack += e.path.toLower().normalized(QString::NormalizationForm_C) + QLatin1Char('\n');
            // A copy that shares its data with another file frees nothing when it goes.
            const qint64 freeable = copy.seen.sharesData ? 0 : b;
            byPath.insert(e.path, freeable);
            // Three copies of 10 MB give totalBytes of 30 MB and 20 MB reclaimable. If one of the
            // two extras shares its data, 10 MB are reclaimable, yet both still count as extra
            // files.
            if (e.path != row.keeper) {
                extras.insert(e.path, freeable);
                row.reclaimable += freeable;
            }
            row.newest = std::max(row.newest, e.modified);
        }
        row.name = lastPathComponent(entries.first().path);
        for (const FileEntry& e : entries) {
            if (e.path == row.keeper) {
                row.name = lastPathComponent(e.path);
                break;
            }
        }
        counts[row.kind] += 1;
        bytesByKind[row.kind] += row.reclaimable;
        total += row.reclaimable;
        files += n - 1;
        rows.append(std::move(row));
    }
    // Rows and totals are replaced together before the signal, so a listener sees figures that
    // belong to each other. Marks, focus, expansion and the visible list follow further down and
    // still describe the former rows during rowsChanged().
    m_rows = std::move(rows);
    m_kindCounts = std::move(counts);
    m_kindBytes = std::move(bytesByKind);
    m_byPath = std::move(byPath);
    m_reclaimable = total;
    m_duplicateFiles = files;
    m_extraCopies = std::move(extras);
    Q_EMIT rowsChanged();

    QSet<QString> kept;
    for (const QString& path : std::as_const(m_marked)) {
        if (m_byPath.contains(path))
            kept.insert(path);
    }
    setMarked(std::move(kept));
    // Needed even when no mark was dropped, because a re-seen identity can change what a marked
    // copy frees.
    recount();

    // A filter on a kind that has no rows left would show an empty list, so it is lifted.
    if (m_kindFilter && !m_kindCounts.contains(FileKind::Value(*m_kindFilter))) {
        m_kindFilter.reset();
        Q_EMIT filterChanged();
    }
    QSet<QString> ids;
    for (const DuplicateRow& r : std::as_const(m_rows))
        ids.insert(r.id);
    if (!m_expanded.isEmpty()) {
        // Rows opened earlier stay open if they still exist. Otherwise a short list of at most 12
        // rows is opened by itself, once per result: m_autoExpanded keeps a later rebuild from
        // reopening what the user has closed.
        setExpandedSet(m_expanded & ids);
    } else if (!m_autoExpanded && !ids.isEmpty() && m_rows.size() <= 12) {
        setExpandedSet(ids);
        m_autoExpanded = true;
    }
    if (m_focus) {
        // Focus on a vanished copy falls back to its group; focus on a vanished group is dropped.
        std::optional<DuplicateFocus> next = m_focus;
        if (!ids.contains(m_focus->group))
            next.reset();
        else if (m_focus->kind == DuplicateFocus::Kind::copy && !m_byPath.contains(m_focus->path))
            next = DuplicateFocus::onGroup(m_focus->group);
        setFocus(next);
    }
    // Comes last because it reads the rows and the kind filter settled above.
    refilter();
}

void DuplicateReview::recount()
{
    qint64 sum = 0;
    for (const QString& path : std::as_const(m_marked))
        sum += m_byPath.value(path, 0);
    if (assign(m_markedBytes, sum))
        Q_EMIT markedChanged();
}

std::optional<LiveDuplicateScan> DuplicateReview::liveScan(const DuplicateScanner& source) const
{
    const std::optional<Instant> finished = source.finishedAt();
    // The rows must come from this very scan. Otherwise the totals of an older result would be
    // given the finish time of a newer one.
    if (!finished || source.isRunning() || !m_builtFrom || m_builtFrom->finishedAt != finished)
        return std::nullopt;
    LiveDuplicateScan live;
    live.finishedAt = *source.finishedAt();
    live.duration = source.lastDuration();
    live.reclaimable = m_reclaimable;
    live.groupCount = m_rows.size();
    live.extraFiles = m_duplicateFiles;
    // Withdrawn files are taken off the number scanned, with 0 as the lower limit.
    live.filesAtScan = std::max<qint64>(0, source.scannedFiles() - m_withdrawn.size());
    live.candidates = source.totalCandidates();
    live.floor = source.scannedFloor();
    live.extraCopies = m_extraCopies;
    return live;
}

bool DuplicateReview::takeScanAnnouncement()
{
    if (!m_scanAnnouncedAt)
        return false;
    // Taking the announcement clears it, so a second call returns false. One that is 5 seconds old
    // or older is used up as well, but reported as false.
    const QDateTime at = *std::exchange(m_scanAnnouncedAt, std::nullopt);
    return at.msecsTo(m_env.now()) < 5000;
}

QString DuplicateReview::abbreviated(const QString& folder) const
{
    const QString& home = m_env.home;
    if (folder == home)
        return QStringLiteral("~");
    // The slash keeps a neighbour such as "/home/x2" from being shortened for the home "/home/x";
    // "/home/x/Music" becomes "~/Music".
    if (folder.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + folder.mid(home.size());
    return folder;
}

// ---- filtering and sorting

void DuplicateReview::setSearch(const QString& search)
{
    // Signals without filtering: the visible list stays as it is until refilter() is called. The
    // same holds for setKindFilter(), while setSort() refilters at once.
    if (assign(m_search, search))
        Q_EMIT filterChanged();
}

void DuplicateReview::setKindFilter(const std::optional<FileKind>& kind)
{
    const auto same = [](const std::optional<FileKind>& a, const std::optional<FileKind>& b) {
        return a.has_value() == b.has_value() && (!a || FileKind::Value(*a) == FileKind::Value(*b));
    };
    if (same(m_kindFilter, kind))
        return;
    m_kindFilter = kind;
    Q_EMIT filterChanged();
}

void DuplicateReview::setSort(DuplicateSort sort)
{
    if (!assign(m_sort, sort))
        return;
    Q_EMIT filterChanged();
    refilter();
}

void DuplicateReview::refilter()
{
    // Prepared the same way as the rows' haystack, in lower case and composed form, so that an
    // accented letter matches however the file name encodes it.
    const QString needle =
        TextFolding::trimmedSpaces(m_search).toLower().normalized(QString::NormalizationForm_C);

    QList<DuplicateRow> out;
    for (const DuplicateRow& row : std::as_const(m_rows)) {
        if (m_kindFilter && FileKind::Value(row.kind) != FileKind::Value(*m_kindFilter))
            continue;
        // In the haystack a line break follows each path, which keeps a search from matching
        // across the end of one path and the start of the next.
        if (!needle.isEmpty() && !row.haystack.contains(needle))
            continue;
        out.append(row);
    }
    // The sorts are stable, so rows that compare equal keep their order from m_rows and do not
    // jump about between refreshes.
    switch (m_sort) {
    case DuplicateSort::savings:
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.reclaimable > b.reclaimable; });
        break;
    case DuplicateSort::size:
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.totalBytes > b.totalBytes; });
        break;
    case DuplicateSort::copies:
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            // Rows with equally many copies are ordered by what they would free.
            return a.copies.size() != b.copies.size() ? a.copies.size() > b.copies.size() : a.reclaimable > b.reclaimable;
        });
        break;
    case DuplicateSort::name:
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return TextFolding::compareNames(a.name, b.name) < 0; });
        break;
    case DuplicateSort::modified:
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.newest > b.newest; });
        break;
    }
    m_visible = std::move(out);
    Q_EMIT visibleChanged();
}

// ---- marking

const DuplicateRow* DuplicateReview::row(const QString& id) const
{
    // The pointer leads into m_rows and holds until the next rebuild() replaces that list.
    for (const DuplicateRow& r : m_rows) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

bool DuplicateReview::canMark(const QString& path, const DuplicateRow& r) const
{
    if (r.copies.isEmpty())
        return false;
    // A marked path passes at once. An unmarked one needs another copy in the row that is unmarked
    // too: with A and B of A, B and C marked, C is refused.
    if (m_marked.contains(path))
        return true;
    return std::any_of(r.copies.cbegin(), r.copies.cend(),
                       [&](const DuplicateCopy& c) { return c.entry.path != path && !m_marked.contains(c.entry.path); });
}

bool DuplicateReview::toggle(const QString& path, const DuplicateRow& r)
{
    QSet<QString> next = m_marked;
    if (next.contains(path)) {
        next.remove(path);
    } else {
        // The sole case that returns false; marks and signals are then left untouched.
        if (!canMark(path, r))
            return false;
        next.insert(path);
    }
    setMarked(std::move(next));
    recount();
    return true;
}

bool DuplicateReview::isFullyMarked(const DuplicateRow& r) const
{
    for (const DuplicateCopy& c : r.copies) {
        const bool marked = m_marked.contains(c.entry.path);
        // The keeper has to be unmarked and the other copies marked; a marked keeper makes the row
        // count as not fully marked.
        if (c.entry.path == r.keeper ? marked : !marked)
            return false;
    }
    return true;
}

void DuplicateReview::markDuplicates(const DuplicateRow& r)
{
    QSet<QString> next = m_marked;
    for (const DuplicateCopy& c : r.copies) {
        if (c.entry.path != r.keeper)
            next.insert(c.entry.path);
    }
    // The marks of the row are gathered first and set in one go, so listeners do not hear of each
    // copy singly.
    setMarked(std::move(next));
    recount();
}

void DuplicateReview::clearMarks(const DuplicateRow& r)
{
    QSet<QString> next = m_marked;
    for (const DuplicateCopy& c : r.copies)
        next.remove(c.entry.path);
    setMarked(std::move(next));
    recount();
}

void DuplicateReview::clearMarks()
{
    if (m_marked.isEmpty())
        return;
    setMarked({});
    recount();
}

void DuplicateReview::markAllDuplicates()
{
    QSet<QString> next = m_marked;
    // Works on the visible rows: those hidden by the search or kind filter gain no marks, and
    // marks they already have remain.
    for (const DuplicateRow& r : std::as_const(m_visible)) {
        for (const DuplicateCopy& c : r.copies) {
            if (c.entry.path != r.keeper)
                next.insert(c.entry.path);
        }
    }
    setMarked(std::move(next));
    recount();
}

// Does not touch m_markedBytes, so recount() has to follow, as it does in each of the marking
// methods and at the end of a sync() through rebuild().
void DuplicateReview::setMarked(QSet<QString> marked)
{
    if (assign(m_marked, std::move(marked)))
        Q_EMIT markedChanged();
}

// ---- focus and expansion

void DuplicateReview::setFocus(const std::optional<DuplicateFocus>& focus)
{
    if (assign(m_focus, focus))
        Q_EMIT focusChanged();
}

void DuplicateReview::setExpandedSet(QSet<QString> expanded)
{
    if (assign(m_expanded, std::move(expanded)))
        Q_EMIT expandedChanged();
}

void DuplicateReview::setExpanded(const QString& id, bool open)
{
    QSet<QString> next = m_expanded;
    if (open)
        next.insert(id);
    else
        next.remove(id);
    setExpandedSet(std::move(next));
}

QList<DuplicateFocus> DuplicateReview::navigable() const
{
    QList<DuplicateFocus> stops;
    for (const DuplicateRow& r : m_visible) {
        // The order on screen: an open group with two copies followed by a closed one gives group,
        // copy, copy, group.
        stops.append(DuplicateFocus::onGroup(r.id));
        if (m_expanded.contains(r.id)) {
            for (const DuplicateCopy& c : r.copies)
                stops.append(DuplicateFocus::onCopy(c.entry.path, r.id));
        }
    }
    return stops;
}

void DuplicateReview::moveFocus(int step)
{
    const QList<DuplicateFocus> stops = navigable();
    if (stops.isEmpty())
        return;
    const qsizetype at = m_focus ? stops.indexOf(*m_focus) : -1;
    // Without a focus, or with one that the filter or a closed group hides, a step down begins at
    // the first stop and any other step at the last.
    if (at < 0) {
        setFocus(step > 0 ? stops.first() : stops.last());
        return;
    }
    // Stops at the ends without wrapping: with 4 stops, a step of 1 from index 3 stays at 3.
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, stops.size() - 1);
    setFocus(stops.at(next));
}

const DuplicateRow* DuplicateReview::focusedRow() const
{
    // Looks in all rows, not just the visible ones, so a focused group hidden by the filter is
    // still found.
    return m_focus ? row(m_focus->group) : nullptr;
}

std::optional<DuplicateCopy> DuplicateReview::focusedCopy() const
{
    if (!m_focus || m_focus->kind != DuplicateFocus::Kind::copy)
        return std::nullopt;
    const DuplicateRow* r = focusedRow();
    if (!r)
        return std::nullopt;
    for (const DuplicateCopy& c : r->copies) {
        if (c.entry.path == m_focus->path)
            return c;
    }
    return std::nullopt;
}

void DuplicateReview::expandFocus(bool open)
{
    if (!m_focus)
        return;
    if (m_focus->kind == DuplicateFocus::Kind::copy) {
        // Closing from a copy first moves the focus up to its group, which stays open; a second
        // close then collapses it. Opening on a copy does nothing.
        if (!open)
            setFocus(DuplicateFocus::onGroup(m_focus->group));
        return;
    }
    setExpanded(m_focus->group, open);
}

void DuplicateReview::toggleFocused()
{
    if (!m_focus)
        return;
    const DuplicateRow* r = row(m_focus->group);
    if (!r)
        return;
    if (m_focus->kind == DuplicateFocus::Kind::copy) {
        // toggle() may refuse the last unmarked copy; the focus stays where it is either way.
        toggle(m_focus->path, *r);
        return;
    }
    // A group with some of its extras marked has the rest added; the marks are cleared once
    // isFullyMarked() holds.
    if (isFullyMarked(*r))
        clearMarks(*r);
    else
        markDuplicates(*r);
}

} // namespace qm

#include "moc_DuplicateReview.cpp"
