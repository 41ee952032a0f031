/*
 * Keeps the ticks, the gone paths and the outcome of a move beside the list, and derives the shown
 * rows, counts and footer lines from them when asked. trash() sorts the ticked items into
 * vanished, held back and movable and submits the last group; watch() waits for the job, and
 * finishMove() settles the outcome. One job is followed at a time, through m_job, m_moving and
 * m_movingOnlyIfEmpty, which are set and cleared together.
 */
#include "Core/FileLists/FileListSheet.h"

#include "Core/FileLists/ReclaimLists.h"
#include "Core/Format/CountText.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/StepActions.h"

#include <QCoreApplication>
#include <QLocale>

namespace qm {

namespace {

QString fileListSheetText(const char* text)
{
    return QCoreApplication::translate("FileListSheet", text);
}

// Whether the queue no longer runs the job (ended, or gone from its list).
bool fileListSheetJobEnded(const FileOperationQueue& queue, const QUuid& id)
{
    const OperationJob* job = queue.job(id);
    return !job || isDone(job->state);
}

// Moved: the items to move at whose path nothing is left now.
QSet<QString> fileListSheetMovedPaths(const QList<FilteredFile>& moving)
{
    QSet<QString> moved;
    for (const FilteredFile& item : moving)
        if (!FileOperationQueue::itemExists(item.path))
            moved.insert(item.path);
    return moved;
}

} // namespace

FileListSheet::FileListSheet(FileOperationQueue& queue, ReclaimLists& lists, QObject* parent)
    : QObject(parent), m_queue(queue), m_lists(lists)
{
}

FileListSheet::~FileListSheet()
{
    if (!m_job)
        return;
    // The job runs on: a watcher outlives the sheet to hide what it moved.
    auto* orphan = new QObject(&m_queue);
    // Copies, because the sheet's members are gone when the lambda runs. `orphan` is a child of
    // the queue, so the connection ends with the queue at the latest; the ReclaimLists is held by
    // bare pointer and must still exist when the job ends.
    const QUuid id = *m_job;
    const QList<FilteredFile> moving = m_moving;
    ReclaimLists* lists = &m_lists;
    FileOperationQueue* queue = &m_queue;
    connect(queue, &FileOperationQueue::jobsChanged, orphan, [orphan, id, moving, lists, queue] {
        if (!fileListSheetJobEnded(*queue, id))
            return;
        lists->hide(fileListSheetMovedPaths(moving));
        orphan->deleteLater();
    });
}

void FileListSheet::setList(const FilteredFileList& list)
{
    m_list = list;
    Q_EMIT changed();
}

QList<FilteredFile> FileListSheet::items() const
{
    QList<FilteredFile> out;
    for (const FilteredFile& item : m_list.items)
        if (!m_gone.contains(item.path))
            out.append(item);
    return out;
}

QSet<QString> FileListSheet::selection() const
{
    // Ticks survive setList(), so m_marked may hold paths the present list lacks: with a and b
    // ticked and a new list of b and c, the result is b alone.
    QSet<QString> out;
    for (const FilteredFile& item : m_list.items)
        if (!m_gone.contains(item.path) && m_marked.contains(item.path))
            out.insert(item.path);
    return out;
}

bool FileListSheet::allSelected() const
{
    const int shown = shownCount();
    // An empty sheet does not count as fully ticked. A set's size is compared with a row count
    // here, so paths have to be unique within the list.
    return shown > 0 && selectedCount() == shown;
}

void FileListSheet::clearOutcome()
{
    m_moved.reset();
    m_leftAlone = 0;
    m_notMoved = 0;
    m_refused = false;
}

void FileListSheet::toggle(const QString& path)
{
    clearOutcome();
    if (!m_marked.remove(path))
        m_marked.insert(path);
    Q_EMIT changed();
}

void FileListSheet::selectAllOrNone()
{
    if (allSelected()) {
        m_marked.clear();
    } else {
        m_marked.clear();
        for (const FilteredFile& item : items())
            m_marked.insert(item.path);
    }
    Q_EMIT changed();
}

void FileListSheet::setConfirming(bool confirming)
{
    if (m_confirming == confirming)
        return;
    m_confirming = confirming;
    Q_EMIT changed();
}

void FileListSheet::trash()
{
    m_confirming = false;
    const QSet<QString> chosenPaths = selection();
    const bool recheck = m_list.holdsEmptyItems();
    QSet<QString> vanished;
    QList<FilteredFile> toMove;
    int heldBack = 0;
    // Walks the list rather than the set, so the paths are submitted in display order. Of five
    // ticked empty folders, one deleted elsewhere and one filled since, three go to the queue,
    // m_leftAlone becomes 1 and the deleted one joins m_gone.
    for (const FilteredFile& item : m_list.items) {
        if (!chosenPaths.contains(item.path))
            continue;
        if (!FileOperationQueue::itemExists(item.path))
            vanished.insert(item.path);
        else if (recheck && !StepActions::isStillEmpty(item.path))
            ++heldBack;
        else
            toMove.append(item);
    }
    m_gone.unite(vanished);
    m_lists.hide(vanished);
    // warnings() and notes() stay silent while something is ticked, so the ticks must go for the
    // outcome to show.
    m_marked.clear();
    m_notMoved = 0;
    m_refused = false;
    m_leftAlone = heldBack;
    // A second call during a move still records vanished and held-back items but submits nothing,
    // since the members set below can describe one job.
    if (toMove.isEmpty() || m_job) {
        Q_EMIT changed();
        return;
    }
    QStringList paths;
    for (const FilteredFile& item : toMove)
        paths.append(item.path);
    const QSet<QString> onlyIfEmpty = recheck ? QSet<QString>(paths.cbegin(), paths.cend()) : QSet<QString>();
    const std::optional<QUuid> id = m_queue.submit(FileOperationKind::trash, paths, std::nullopt, onlyIfEmpty);
    if (!id) {
        m_refused = true;
        Q_EMIT changed();
        return;
    }
    // Set before watch(), which may call finishMove() at once, and that reads m_moving and
    // m_movingOnlyIfEmpty.
    m_job = id;
    m_moving = toMove;
    m_movingOnlyIfEmpty = onlyIfEmpty;
    watch();
    Q_EMIT changed();
}

void FileListSheet::watch()
{
    // A job that ended before the connection is made might bring no further signal, so its state
    // is read first.
    if (fileListSheetJobEnded(m_queue, *m_job)) {
        finishMove();
        return;
    }
    connect(&m_queue, &FileOperationQueue::jobsChanged, this, [this] {
        if (m_job && fileListSheetJobEnded(m_queue, *m_job))
            finishMove();
    });
}

void FileListSheet::finishMove()
{
    // Without this, the next move's watch() would add a second connection beside the old one.
    disconnect(&m_queue, &FileOperationQueue::jobsChanged, this, nullptr);
    const QSet<QString> moved = fileListSheetMovedPaths(m_moving);
    int stillThere = 0;
    // Adds to what trash() held back: with one item held back then and one of three submitted
    // filling up since, m_leftAlone ends at 2, m_notMoved at 0 and m_moved at 2, as long as no
    // toggle() came between.
    for (const FilteredFile& item : m_moving) {
        if (moved.contains(item.path))
            continue;
        // An empty item that filled up before its step was left alone on purpose.
        if (m_movingOnlyIfEmpty.contains(item.path) && !StepActions::isStillEmpty(item.path))
            ++m_leftAlone;
        else
            ++stillThere;
    }
    m_gone.unite(moved);
    m_lists.hide(moved);
    // No value instead of 0, so notes() has no line about zero moved items.
    m_moved = moved.isEmpty() ? std::nullopt : std::optional<int>(int(moved.size()));
    m_notMoved = stillThere;
    m_job.reset();
    m_moving.clear();
    m_movingOnlyIfEmpty.clear();
    Q_EMIT changed();
}

QString FileListSheet::countLine() const
{
    if (!m_list.total)
        return {};
    // Gone rows come off both numbers: 500 items of 1201 with 3 gone give 497 of 1198. When the
    // two meet, no line is shown. The word "largest" needs a remaining item of at least one byte,
    // as zero-byte rows have no order of size.
    qint64 goneHere = 0;
    bool sized = false;
    for (const FilteredFile& item : m_list.items) {
        if (m_gone.contains(item.path))
            ++goneHere;
        else
            sized = sized || item.bytes >= 1;
    }
    const qint64 shown = m_list.items.size() - goneHere;
    const qint64 of = *m_list.total - goneHere;
    if (shown >= of)
        return {};
    const QString format = sized ? fileListSheetText("Showing the %1 largest of %2") : fileListSheetText("Showing %1 of %2");
    return format.arg(shown).arg(QLocale().toString(of));
}

QStringList FileListSheet::warnings() const
{
    QStringList out;
    if (selectedCount() > 0)
        return out;
    if (m_refused)
        out.append(fileListSheetText("Nothing could be moved to the Trash."));
    if (m_leftAlone >= 1)
        out.append(countText(m_leftAlone, fileListSheetText("%n item was left alone \u2014 it is no longer empty."),
                             fileListSheetText("%n items were left alone \u2014 they are no longer empty.")));
    if (m_notMoved >= 1)
        out.append(countText(m_notMoved,
                             fileListSheetText("%n item could not be moved to the Trash \u2014 it may be locked or in use."),
                             fileListSheetText("%n items could not be moved to the Trash \u2014 they may be locked or in use.")));
    return out;
}

QStringList FileListSheet::notes() const
{
    QStringList out;
    if (selectedCount() > 0)
        return out;
    if (m_job)
        out.append(countText(m_moving.size(), fileListSheetText("Moving %n item to the Trash \u2014 still in progress."),
                             fileListSheetText("Moving %n items to the Trash \u2014 still in progress.")));
    if (m_moved)
        out.append(countText(*m_moved,
                             fileListSheetText("Moved %n item to the Trash. The space is freed when the Trash is emptied "
                                               "\u2014 the Trash row does that."),
                             fileListSheetText("Moved %n items to the Trash. The space is freed when the Trash is emptied "
                                               "\u2014 the Trash row does that.")));
    return out;
}

QString FileListSheet::confirmQuestion() const
{
    return countText(selectedCount(), fileListSheetText("Move %n item to the Trash?"),
                     fileListSheetText("Move %n items to the Trash?"));
}

} // namespace qm

#include "moc_FileListSheet.cpp"
