/*
 * Turns the state of the duplicate review, the scanner and the file operation queue into texts and
 * maps that a QML view binds to, and hands the view's clicks and keys back to them. Signals from
 * those objects are funnelled into the one signal changed, on which bindings read their properties
 * afresh; the getters work their answers out when asked, except that the count of sizable files is
 * cached. Marks, filter and focus are altered through the review, the move to the Trash through
 * m_flow, and the rest of the app is reached through the functions in m_env. Late events, from the
 * click timer or the media probe, look up their row or compare their path again before they act.
 */
#include "DuplicateReviewScreen.h"

#include "Core/Browser/Browser.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Index/StorageScanner.h"
#include "Core/Media/MediaProbe.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Palette/PathDisplay.h"
#include "Core/Time/DayIndex.h"
#include "Core/Window/WindowPresenter.h"
#include "Theme/KindStyle.h"
#include "Views/Duplicates/DuplicateInspectorRows.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QStyleHints>

#include <sys/stat.h>

#include <algorithm>

namespace qm {

namespace {

// The position in this table is the index the view reads and writes as sortIndex, so the order
// here must stay in step with sortTitles().
constexpr DuplicateSort g_duplicateReviewSorts[] = {DuplicateSort::savings, DuplicateSort::size, DuplicateSort::copies,
                                                    DuplicateSort::name, DuplicateSort::modified};

// Uses lstat, so a symbolic link counts as present even when its target is gone. Any failure
// counts as absent, not just a missing file.
bool duplicateReviewOnDisk(const QString& path)
{
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0;
}

// QML cannot read the plain struct, so each field becomes a map with the keys label, value and
// mono, in the order given.
QVariantList duplicateReviewFields(const QList<DuplicateInspectorField>& fields)
{
    QVariantList out;
    for (const DuplicateInspectorField& f : fields)
        out.append(QVariantMap{{QStringLiteral("label"), f.label}, {QStringLiteral("value"), f.value},
                               {QStringLiteral("mono"), f.mono}});
    return out;
}

} // namespace

// The functions look the index up at each call through existing(), which may give null; they then
// answer with a zero count or an empty list, and the screen shows its "nothing to find" or "no
// folders blocked" state.
DuplicateReviewScreen::Environment DuplicateReviewScreen::Environment::standard()
{
    Environment env;
    env.review = &DuplicateReview::shared();
    env.scanner = &DuplicateScanner::shared();
    env.queue = &FileOperationQueue::shared();
    env.floorNow = [] { return StorageScanner::storedDuplicateCandidateSize(); };
    // What the index holds now, a result held back while the dashboard is hidden included: the
    // same files a scan started now takes.
    env.sizableFiles = [] {
        const StorageIndex* index = StorageIndex::existing();
        return index ? index->working().duplicateCandidateCount(StorageScanner::storedDuplicateCandidateSize())
                     : qint64(0);
    };
    // The context is the receiver of both connections, so Qt drops them when the screen is
    // destroyed and the callback cannot run on a dead object.
    env.followIndex = [](QObject* context, std::function<void()> changed) {
        if (StorageIndex* index = StorageIndex::existing()) {
            QObject::connect(index, &StorageIndex::snapshotChanged, context, changed);
            QObject::connect(index, &StorageIndex::heldChanged, context, changed);
        }
    };
    env.blockedFolders = [] {
        const StorageIndex* index = StorageIndex::existing();
        return index ? index->blockedFolders() : QStringList();
    };
    // No stamp gives no value, not an empty sentence: idleMessage() then leaves out both the
    // sentence and the space after it.
    env.lastScan = []() -> std::optional<QString> {
        const auto& stamp = DuplicateScanStampStore::shared().stamp();
        if (!stamp)
            return std::nullopt;
        return DuplicateReviewScreen::tr("Last duplicate scan on %1 found %2 in %3.")
            .arg(dayStamp(DayIndex::dateFromReference(stamp->finishedAt)), ByteFormat::string(stamp->reclaimable),
                 DuplicateReviewScreen::groupsText(stamp->groupCount));
    };
    env.leave = [] { Browser::shared().setShowDuplicates(false); };
    env.reveal = [](const QString& path) { Browser::shared().revealInApp(path); };
    // False means no file record could be made for the path; preview() on the screen takes that as
    // the sign to withdraw the copy.
    env.preview = [](const QString& path) {
        const std::optional<FileItem> item = FileItem::make(path);
        if (!item)
            return false;
        WindowPresenter::of(Browser::shared()).setPreviewItem(item);
        return true;
    };
    env.startScan = [] { DuplicateReview::startScan(true); };
    env.probeMedia = [](const QString& path, FileKind kind, std::function<void(std::optional<MediaInfo>)> done) {
        MediaProbe::shared().info(path, kind, false, std::move(done));
    };
    return env;
}

DuplicateReviewScreen::DuplicateReviewScreen(QObject* parent) : DuplicateReviewScreen(Environment::standard(), parent) {}

// The initialisers run in the order the members are declared: m_env takes the environment first,
// and m_review, m_flow and m_progress are then built from m_env, the moved-from parameter being
// left alone. Review, scanner and queue must all be set, and must outlive the screen, because the
// review is kept as a reference and the other two as bare pointers.
DuplicateReviewScreen::DuplicateReviewScreen(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_review(*m_env.review), m_groups(m_review),
      m_flow(DuplicateTrashFlow::Port::of(m_review)), m_progress(*m_env.scanner)
{
    // Almost every property shares this one notify signal, so a source that is not connected to it
    // leaves the view showing old values.
    const auto redraw = [this] { Q_EMIT changed(); };
    connect(m_env.scanner, &DuplicateScanner::isRunningChanged, this, redraw);
    connect(m_env.scanner, &DuplicateScanner::progressChanged, this, redraw);
    connect(m_env.scanner, &DuplicateScanner::figuresChanged, this, redraw);
    // The review syncs before changed goes out, so that bindings reading phase() and the rows on
    // that signal see the state after the sync.
    connect(m_env.scanner, &DuplicateScanner::finishedAtChanged, this, [this] {
        m_review.sync(false);
        Q_EMIT changed();
    });
    for (auto signal : {&DuplicateReview::rowsChanged, &DuplicateReview::visibleChanged, &DuplicateReview::markedChanged,
                        &DuplicateReview::filterChanged, &DuplicateReview::outcomeChanged})
        connect(&m_review, signal, this, redraw);
    connect(&m_flow, &DuplicateTrashFlow::changed, this, redraw);
    connect(&m_review, &DuplicateReview::copiesReturned, &m_flow, &DuplicateTrashFlow::moveUndone);
    // The cached count is dropped before the signal. The other way round, a binding would call
    // canFind() during the signal and get the old count again.
    if (m_env.followIndex)
        m_env.followIndex(this, [this] {
            m_sizable.reset();
            Q_EMIT changed();
        });
    connect(m_env.queue, &FileOperationQueue::jobsChanged, this, &DuplicateReviewScreen::jobsMoved);
    // One timer serves all copy lines, so at most one click waits at a time, the one held in
    // m_clickGroup and m_clickPath. The desktop's interval is read once, here.
    m_click.setSingleShot(true);
    m_click.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&m_click, &QTimer::timeout, this, [this] { toggleCopy(m_clickGroup, m_clickPath); });
}

DuplicateReviewScreen::~DuplicateReviewScreen() = default;

// --- phase and status

QString DuplicateReviewScreen::phase() const
{
    // The order of the tests matters: a running scan wins over the finish time and rows of an
    // earlier one, and empty rows mean "clean" only once a scan has finished. Before that they
    // mean "idle".
    if (m_env.scanner->isRunning())
        return QStringLiteral("running");
    if (!m_env.scanner->finishedAt())
        return QStringLiteral("idle");
    return m_review.rows().isEmpty() ? QStringLiteral("clean") : QStringLiteral("found");
}

qint64 DuplicateReviewScreen::floorBytes() const
{
    // The floor the shown candidates were filtered by: the finished run's own, else the one a run
    // started now applies.
    if (m_env.scanner->finishedAt() && !m_env.scanner->isRunning())
        return m_env.scanner->scannedFloor();
    return m_env.floorNow ? m_env.floorNow() : 0;
}

QString DuplicateReviewScreen::floorText() const { return ByteFormat::string(floorBytes()); }

// Const, yet it fills the mutable m_sizable on the first call after a reset. An environment
// without sizableFiles counts as 0, so there is nothing to find.
bool DuplicateReviewScreen::canFind() const
{
    // Counted once per change of the index, not once per redraw (progress redraws ten times a second).
    if (!m_sizable)
        m_sizable = m_env.sizableFiles ? m_env.sizableFiles() : 0;
    return *m_sizable > 0;
}

QString DuplicateReviewScreen::findTitle() const
{
    return phase() == QLatin1String("idle") ? tr("Find Duplicates") : tr("Find Duplicates Again");
}

// The sentence about the last scan comes first when there is one, followed by one of two texts:
// why no scan can start, or how a scan compares. Both name the floor.
QString DuplicateReviewScreen::idleMessage() const
{
    QString text;
    if (const std::optional<QString> last = m_env.lastScan ? m_env.lastScan() : std::nullopt)
        text = *last + QLatin1Char(' ');
    if (!canFind())
        return text + tr("There is nothing of %1 or more in the index yet. Quillmoor compares files that size and larger.")
                          .arg(floorText());
    return text + tr("Quillmoor compares the indexed files of %1 and larger: first by size, then by a small sample, "
                     "and only then byte for byte.")
                      .arg(floorText());
}

QString DuplicateReviewScreen::emptyMessage() const
{
    return emptyMessage(m_env.scanner->totalCandidates(), floorText());
}

QString DuplicateReviewScreen::groupsText(qint64 groups)
{
    return countText(groups, tr("%n group"), tr("%n groups"));
}

// The count picks the singular or plural sentence and fills %n inside countText; the floor goes
// into %1 afterwards. Both forms must therefore carry both placeholders.
QString DuplicateReviewScreen::emptyMessage(qint64 candidates, const QString& floor)
{
    return countText(candidates, tr("Quillmoor compared %n file of %1 or more and found nothing byte-for-byte identical."),
                     tr("Quillmoor compared %n files of %1 or more and found nothing byte-for-byte identical."))
        .arg(floor);
}

QString DuplicateReviewScreen::comparedLine(qint64 candidates, const QString& floor)
{
    return countText(candidates, tr("Compared %n file of %1 or more, byte for byte."),
                     tr("Compared %n files of %1 or more, byte for byte."))
        .arg(floor);
}

// The noun follows the total, not the number shown: 1 of 3 gives "Showing 1 of 3 groups." Only the
// shown number needs formatting here, since countText deals with the total.
QString DuplicateReviewScreen::showingLine(qint64 shown, qint64 all)
{
    return countText(all, tr("Showing %1 of %n group."), tr("Showing %1 of %n groups.")).arg(QLocale().toString(shown));
}

QString DuplicateReviewScreen::blockedText(qint64 folders)
{
    return countText(folders,
                     tr("%n folder was closed to Quillmoor, so there may be copies it never saw. Give it read access "
                        "to it (see Help › Folders Quillmoor Cannot Read) and index again."),
                     tr("%n folders were closed to Quillmoor, so there may be copies it never saw. Give it read access "
                        "to them (see Help › Folders Quillmoor Cannot Read) and index again."));
}

QString DuplicateReviewScreen::markedText(qint64 marked)
{
    return countText(marked, tr("%n copy marked"), tr("%n copies marked"));
}

// The three values go in through one arg call, which replaces all places in a single pass. Chained
// calls would search the text already inserted for further place markers.
QString DuplicateReviewScreen::heroName(const QString& bytes, qint64 groups, qint64 extra)
{
    return tr("%1 reclaimable · %2 · %3")
        .arg(bytes, groupsText(groups), countText(extra, tr("%n extra copy"), tr("%n extra copies")));
}

// Each share is a kind's bytes over all reclaimable bytes: 300 of 400 gives 0.75. The test for at
// least 1 byte keeps the division from dividing by zero, and the shares are then an empty list.
QVariantMap DuplicateReviewScreen::hero() const
{
    const QLocale locale;
    QVariantList shares;
    if (m_review.reclaimable() >= 1) {
        QList<std::pair<FileKind, double>> list;
        for (auto it = m_review.kindBytes().cbegin(); it != m_review.kindBytes().cend(); ++it)
            list.append({FileKind(it.key()), double(it.value()) / double(m_review.reclaimable())});
        // Largest share first; the stable sort leaves equal shares in the order they were
        // gathered.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [kind, fraction] : list) {
            // Without a filter all kinds are lit. With one, the other kinds are dimmed to 0.25 and
            // not removed, so the fractions still refer to the whole.
            const bool lit = !m_review.kindFilter() || *m_review.kindFilter() == kind;
            shares.append(QVariantMap{{QStringLiteral("color"), QColor::fromRgb(KindStyle::hex(kind))},
                                      {QStringLiteral("fraction"), fraction},
                                      {QStringLiteral("opacity"), lit ? 0.8 : 0.25}});
        }
    }
    const QString bytes = ByteFormat::string(m_review.reclaimable());
    return {
        {QStringLiteral("figure"), bytes},
        {QStringLiteral("groups"), locale.toString(qint64(m_review.rows().size()))},
        {QStringLiteral("extra"), locale.toString(m_review.duplicateFiles())},
        {QStringLiteral("shares"), shares},
        {QStringLiteral("accessibleName"), heroName(bytes, m_review.rows().size(), m_review.duplicateFiles())},
    };
}

// The "All" chip leads with kind -1, which chooseChip() reads as no filter. Its count is of all
// groups, not of the visible ones, so it does not change with the search.
QVariantList DuplicateReviewScreen::chips() const
{
    const QLocale locale;
    QList<FileKind> kinds;
    for (auto it = m_review.kindCounts().cbegin(); it != m_review.kindCounts().cend(); ++it)
        kinds.append(FileKind(it.key()));
    // Highest count first, equal counts by label: counts of 3, 5 and 3 for Video, Audio and Images
    // come out as Audio, Images, Video. The tie rule keeps the chips from swapping places between
    // redraws.
    std::stable_sort(kinds.begin(), kinds.end(), [&](FileKind a, FileKind b) {
        const qint64 ca = m_review.kindCounts().value(a), cb = m_review.kindCounts().value(b);
        return ca != cb ? ca > cb : a.label() < b.label();
    });
    QVariantList out{QVariantMap{
        {QStringLiteral("kind"), -1},
        {QStringLiteral("label"), tr("All")},
        {QStringLiteral("count"), locale.toString(qint64(m_review.rows().size()))},
        {QStringLiteral("selected"), !m_review.kindFilter().has_value()},
        {QStringLiteral("help"), tr("%1 reclaimable").arg(ByteFormat::string(m_review.reclaimable()))},
    }};
    for (FileKind kind : kinds) {
        out.append(QVariantMap{
            {QStringLiteral("kind"), int(FileKind::Value(kind))},
            {QStringLiteral("label"), kind.label()},
            {QStringLiteral("count"), locale.toString(m_review.kindCounts().value(kind))},
            {QStringLiteral("selected"), m_review.kindFilter() == kind},
            {QStringLiteral("color"), QColor::fromRgb(KindStyle::hex(kind))},
            {QStringLiteral("help"), tr("%1 reclaimable").arg(ByteFormat::string(m_review.kindBytes().value(kind)))},
        });
    }
    return out;
}

QString DuplicateReviewScreen::blockedText() const
{
    // An empty text tells the view there is nothing to warn about; the static overload would
    // otherwise word a sentence about 0 folders.
    const QStringList blocked = m_env.blockedFolders ? m_env.blockedFolders() : QStringList();
    if (blocked.isEmpty())
        return {};
    return blockedText(blocked.size());
}

QStringList DuplicateReviewScreen::footer() const
{
    QStringList lines{comparedLine(m_env.scanner->totalCandidates(), floorText())};
    // The second line appears only while the search or filter hides something. Comparing sizes is
    // enough, as the visible groups are taken from the rows.
    if (m_review.visible().size() != m_review.rows().size())
        lines.append(showingLine(m_review.visible().size(), m_review.rows().size()));
    return lines;
}

// --- toolbar

QString DuplicateReviewScreen::search() const { return m_review.search(); }

// The equality test stops a view that writes the same text back from setting off another refilter.
// The review takes the text first and refilters after, so the filter runs on the new text.
void DuplicateReviewScreen::setSearch(const QString& text)
{
    if (text == m_review.search())
        return;
    m_review.setSearch(text);
    m_review.refilter();
}

int DuplicateReviewScreen::sortIndex() const
{
    // A sort missing from the table would give 5, one past the last title, so a new sort needs an
    // entry both here and in sortTitles().
    const auto* it = std::find(std::begin(g_duplicateReviewSorts), std::end(g_duplicateReviewSorts), m_review.sort());
    return int(it - std::begin(g_duplicateReviewSorts));
}

void DuplicateReviewScreen::setSortIndex(int index)
{
    // Valid indexes are 0 to 4. A combo box reports -1 when nothing is selected, and that must
    // leave the sort as it is.
    if (index < 0 || index >= int(std::size(g_duplicateReviewSorts)))
        return;
    m_review.setSort(g_duplicateReviewSorts[index]);
}

QStringList DuplicateReviewScreen::sortTitles() const
{
    return {tr("Largest savings"), tr("Total size"), tr("Most copies"), tr("Name"), tr("Recently modified")};
}

void DuplicateReviewScreen::findDuplicates()
{
    if (m_env.startScan)
        m_env.startScan();
    // The sync follows the request to start, and changed goes out last, so the view reads the
    // phase and rows as they stand after both.
    m_review.sync(true);
    Q_EMIT changed();
}

void DuplicateReviewScreen::stopScan() { m_env.scanner->cancel(); }

void DuplicateReviewScreen::back()
{
    if (m_env.leave)
        m_env.leave();
}

void DuplicateReviewScreen::expandAll()
{
    // The groups shown open; the ones the search or filter hide close.
    QSet<QString> open;
    for (const DuplicateRow& row : m_review.visible())
        open.insert(row.id);
    m_review.setExpandedSet(std::move(open));
}

void DuplicateReviewScreen::collapseAll() { m_review.setExpandedSet({}); }

// A second click on the active chip clears the filter. With Video active, choosing Video makes
// wanted empty; choosing Audio makes it Audio; -1 leaves chip empty and clears Video. "All" with
// no filter set changes nothing and returns early.
void DuplicateReviewScreen::chooseChip(int kind)
{
    std::optional<FileKind> chip;
    if (kind >= 0 && kind <= int(FileKind::other))
        chip = FileKind(FileKind::Value(kind));
    const std::optional<FileKind> wanted = m_review.kindFilter() == chip ? std::nullopt : chip;
    if (wanted == m_review.kindFilter())
        return;
    m_review.setKindFilter(wanted);
    m_review.refilter();
}

void DuplicateReviewScreen::selectDuplicates() { m_review.markAllDuplicates(); }

// --- rows

void DuplicateReviewScreen::toggleGroup(const QString& id)
{
    m_review.setExpanded(id, !m_review.expanded().contains(id));
}

// Acts as a switch for one group: only a fully marked group is cleared, while a partly marked one
// has its duplicates marked. An id whose group has gone does nothing.
void DuplicateReviewScreen::groupMenuMark(const QString& id)
{
    if (const DuplicateRow* row = m_review.row(id)) {
        if (m_review.isFullyMarked(*row))
            m_review.clearMarks(*row);
        else
            m_review.markDuplicates(*row);
    }
}

// The row is looked up at the time of the call because a click may reach here late, through the
// timer, when its group may be gone; the answer is then false and no mark changes.
bool DuplicateReviewScreen::toggleCopy(const QString& id, const QString& path)
{
    const DuplicateRow* row = m_review.row(id);
    return row && m_review.toggle(path, *row);
}

// Clicking A and then B within the interval toggles A at once and leaves B waiting. Clicking A
// twice just restarts the timer, so A toggles once at most, and not at all if inspect() arrives
// for it first.
void DuplicateReviewScreen::clickCopy(const QString& id, const QString& path)
{
    if (m_click.isActive() && m_clickPath != path) {
        m_click.stop();
        toggleCopy(m_clickGroup, m_clickPath);
    }
    m_clickGroup = id;
    m_clickPath = path;
    m_click.start();
}

void DuplicateReviewScreen::clearMarks() { m_review.clearMarks(); }

// --- inspector

void DuplicateReviewScreen::inspect(const QString& id, const QString& path)
{
    // The second click of a double click: the first one's mark does not happen.
    if (m_click.isActive() && m_clickPath == path)
        m_click.stop();
    // The id may be that of a group the review has since dropped, so a live row is tried first and
    // the remembered one second.
    const DuplicateRow* row = m_review.row(id);
    // Another copy of a group that went while the sheet was open: the row as it was.
    if (!row && m_inspecting && m_inspecting->group == id)
        row = inspectedRow();
    if (!row)
        return;
    // The row may point into the very m_inspecting that is being replaced. This is sound because
    // the new Inspection is built in full, with its own copy of the row, before it is assigned.
    m_inspecting = Inspection{id, path, FileItem::make(path), std::nullopt, *row};
    Q_EMIT changed();
    const std::optional<FileItem>& item = m_inspecting->item;
    // The sheet is already announced by now, without media facts. Other kinds of file, and files
    // without a record, are never probed and keep media empty.
    if (!item || !m_env.probeMedia || (item->kind != FileKind::audio && item->kind != FileKind::video))
        return;
    // The facts arrive later; they count only while the same copy is on show.
    m_env.probeMedia(path, item->kind, [self = QPointer(this), path](std::optional<MediaInfo> media) {
        // The guarded pointer is null if the screen was destroyed meanwhile, and the path test
        // drops an answer for a copy shown earlier. Without it, the length of one file could
        // appear beside another.
        if (!self || !self->m_inspecting || self->m_inspecting->path != path)
            return;
        self->m_inspecting->media = std::move(media);
        Q_EMIT self->changed();
    });
}

void DuplicateReviewScreen::closeInspector()
{
    if (!m_inspecting)
        return;
    m_inspecting.reset();
    Q_EMIT changed();
}

// The live row is preferred so that the sheet follows changes to the group; the remembered one
// keeps it filled after the group has gone. The remembered row belongs to m_inspecting, so the
// pointer must not be held across closeInspector() or another inspect().
const DuplicateRow* DuplicateReviewScreen::inspectedRow() const
{
    if (!m_inspecting)
        return nullptr;
    if (const DuplicateRow* live = m_review.row(m_inspecting->group))
        return live;
    return m_inspecting->row ? &*m_inspecting->row : nullptr;
}

void DuplicateReviewScreen::toggleInspectedMark()
{
    if (const DuplicateRow* row = inspectedRow())
        m_review.toggle(m_inspecting->path, *row);
}

// An empty map means nothing is on show. Everything but the file record and media facts is read
// anew at each call, so marks set elsewhere show up here on the next changed.
QVariantMap DuplicateReviewScreen::inspector() const
{
    const DuplicateRow* row = inspectedRow();
    if (!row)
        return {};
    const QString& path = m_inspecting->path;
    const auto copy = std::find_if(row->copies.cbegin(), row->copies.cend(),
                                   [&](const DuplicateCopy& c) { return c.entry.path == path; });
    // A copy that has left the group still gets a sheet: the entry then carries just its path and
    // default values, and a raw kind that is not recognised falls back to "other".
    FileEntry entry;
    entry.path = path;
    if (copy != row->copies.cend())
        entry = copy->entry;
    const std::optional<FileItem>& item = m_inspecting->item;
    const FileKind kind = FileKind::fromRawValue(entry.kind).value_or(FileKind::other);
    const auto breadcrumb = [](const QString& folder) { return PathDisplay::breadcrumb(folder); };
    QVariantList siblings;
    for (const DuplicateCopy& c : row->copies) {
        const bool marked = m_review.marked().contains(c.entry.path);
        const QString folder = parentPath(c.entry.path);
        // A mark outranks the keeper role in status; a copy that is neither gets an empty text.
        siblings.append(QVariantMap{
            {QStringLiteral("path"), c.entry.path},
            {QStringLiteral("folderName"), lastPathComponent(folder)},
            {QStringLiteral("folder"), c.folder},
            {QStringLiteral("age"), relativeStamp(DayIndex::dateFromReference(c.entry.modified))},
            {QStringLiteral("status"), marked ? QStringLiteral("marked") : c.isKeeper ? QStringLiteral("keeper") : QString()},
            {QStringLiteral("onShow"), c.entry.path == path},
        });
    }
    // Asked for the shown path directly and not taken from the siblings, since that path may no
    // longer be among them.
    const bool marked = m_review.marked().contains(path);
    return {
        {QStringLiteral("path"), path},
        {QStringLiteral("name"), lastPathComponent(path)},
        {QStringLiteral("kind"), int(FileKind::Value(kind))},
        {QStringLiteral("kindHex"), int(KindStyle::hex(kind))},
        {QStringLiteral("kindSymbol"), KindStyle::symbol(kind)},
        {QStringLiteral("modified"), DayIndex::dateFromReference(entry.modified)},
        {QStringLiteral("bytes"), entry.bytes},
        {QStringLiteral("count"), countText(row->copies.size(), tr("%n identical copy · %1 each"),
                                            tr("%n identical copies · %1 each"))
                                      .arg(ByteFormat::string(row->bytes))},
        {QStringLiteral("missing"), !item.has_value()},
        {QStringLiteral("thisCopy"),
         duplicateReviewFields(DuplicateInspectorRows::thisCopy(
             entry, item, [](const QDateTime& d) { return shortStamp(d); }, breadcrumb))},
        {QStringLiteral("theFile"), duplicateReviewFields(DuplicateInspectorRows::theFile(entry, item, m_inspecting->media))},
        {QStringLiteral("siblings"), siblings},
        {QStringLiteral("marked"), marked},
        {QStringLiteral("markTitle"), marked ? tr("Keep This Copy") : tr("Mark to Move to Trash")},
        {QStringLiteral("mayMark"), m_review.canMark(path, *row)},
    };
}

// --- copy actions

void DuplicateReviewScreen::reveal(const QString& path)
{
    // Checked before leaving the review: for a file that is gone the screen stays open and the
    // flow withdraws the copy. The inspector closes only when there is something to reveal.
    if (!duplicateReviewOnDisk(path)) {
        m_flow.withdrawMissing(path);
        return;
    }
    closeInspector();
    if (m_env.reveal)
        m_env.reveal(path);
}

// Makes no disk check of its own, unlike reveal(); the false answer of the preview function takes
// its place.
void DuplicateReviewScreen::preview(const QString& path)
{
    if (!m_env.preview || !m_env.preview(path))
        m_flow.withdrawMissing(path);
}

// --- the move to the Trash

QVariantMap DuplicateReviewScreen::actionBar() const
{
    const QLocale locale;
    // Null when no job is pending and also when the queue does not know the pending id, hence the
    // pointer test in moving. The fraction and progress text read the job only when moving is
    // true.
    const OperationJob* job = m_review.pendingJob() ? m_env.queue->job(*m_review.pendingJob()) : nullptr;
    const bool moving = job && !isDone(job->state);
    // The flag busy is wider than moving: it also covers the check and the handing over, before a
    // job exists. With 3 of 12 items done, the progress text reads "Moving to Trash · 3 of 12".
    return {
        {QStringLiteral("count"), markedText(m_review.marked().size())},
        {QStringLiteral("bytes"), ByteFormat::string(m_review.markedBytes())},
        {QStringLiteral("busy"), m_flow.checking() || m_flow.sending() || m_review.hasPendingJob()},
        {QStringLiteral("moving"), moving},
        {QStringLiteral("fraction"), moving ? job->fraction() : 0.0},
        {QStringLiteral("progress"), moving ? tr("Moving to Trash · %1 of %2")
                                                  .arg(locale.toString(qint64(job->completed)),
                                                       locale.toString(qint64(job->total())))
                                            : QString()},
        {QStringLiteral("accessibleName"), markedText(m_review.marked().size()) + QStringLiteral(", ")
                                               + ByteFormat::string(m_review.markedBytes())},
    };
}

int DuplicateReviewScreen::markedCount() const { return int(m_review.marked().size()); }

QVariantMap DuplicateReviewScreen::notice() const
{
    // No notice gives an empty map, which the view can tell from a notice whose detail is empty.
    const std::optional<DuplicateNotice>& n = m_flow.notice();
    if (!n)
        return {};
    return {{QStringLiteral("good"), n->tone == DuplicateNotice::Tone::good},
            {QStringLiteral("text"), n->text},
            {QStringLiteral("detail"), n->detail}};
}

// These four emit nothing themselves; the flow's own changed signal, connected in the constructor,
// brings the view up to date.
void DuplicateReviewScreen::beginTrash() { m_flow.begin(); }
void DuplicateReviewScreen::confirmTrash() { m_flow.confirm(); }
void DuplicateReviewScreen::cancelTrash() { m_flow.cancel(); }
void DuplicateReviewScreen::dismissNotice() { m_flow.setNotice(std::nullopt); }

// Runs for any change in the queue, including jobs that are not this review's, so it stops early
// when none is pending. A pending job the queue no longer knows counts as ended; waiting for its
// done state would mean waiting for ever.
void DuplicateReviewScreen::jobsMoved()
{
    Q_EMIT changed();
    if (!m_review.pendingJob())
        return;
    const OperationJob* job = m_env.queue->job(*m_review.pendingJob());
    if (!job || isDone(job->state))
        m_flow.report();
}

// --- lifecycle

void DuplicateReviewScreen::appear()
{
    // The review outlives the screen, so a move may have ended while no screen was there to hear
    // the queue. Reporting here catches up on it, after the sync.
    m_review.sync(false);
    m_flow.report();
}

// Only the focus is reset; marks, search and expansion are left in the review for the next visit.
void DuplicateReviewScreen::disappear() { m_review.setFocus(std::nullopt); }

// --- keys

void DuplicateReviewScreen::move(int step)
{
    // The focus is read after the move. The list scrolls to the row of the group, even when the
    // focus is on one of its copies, and not at all when the group is not shown (-1).
    m_review.moveFocus(step);
    if (const auto& focus = m_review.focus()) {
        const int row = m_groups.indexOf(focus->group);
        if (row >= 0)
            Q_EMIT scrollTo(row);
    }
}

// The answer tells the view whether the key was used up. Up, Down, Left, Right and Escape are
// always taken; Return and Delete travel on when there is nothing for them to act on.
bool DuplicateReviewScreen::key(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Up: move(-1); return true;
    case Qt::Key_Down: move(1); return true;
    case Qt::Key_Right: m_review.expandFocus(true); return true;
    case Qt::Key_Left: m_review.expandFocus(false); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const DuplicateRow* row = m_review.focusedRow();
        const std::optional<DuplicateCopy> copy = m_review.focusedCopy();
        // A focused copy is tested first because its group row is present as well; the other way
        // round, Return would fold the group and never open the inspector.
        if (row && copy) {
            inspect(row->id, copy->entry.path);
            return true;
        }
        if (row) {
            toggleGroup(row->id);
            return true;
        }
        return false;
    }
    // Steps back one level per press: marks first, then the focus, then the screen. With both
    // marks and a focus set, the third press leaves the review.
    case Qt::Key_Escape:
        if (!m_review.marked().isEmpty())
            m_review.clearMarks();
        else if (!m_review.focus())
            back();
        else
            m_review.setFocus(std::nullopt);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Held down, the key acts once.
        if (autoRepeat)
            return true;
        // With marks present the key starts the move to the Trash, otherwise it toggles the
        // focused item. A press that marks a copy is thus followed by one that begins the move,
        // which is why a held key must not count as two presses.
        if (!m_review.marked().isEmpty()) {
            beginTrash();
            return true;
        }
        if (!m_review.focus())
            return false;
        m_review.toggleFocused();
        return true;
    default: return false;
    }
}

} // namespace qm

#include "moc_DuplicateReviewScreen.cpp"
