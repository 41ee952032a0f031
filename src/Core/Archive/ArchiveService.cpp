/*
 * Takes archives from a request to a finished extraction job. A batch runs one archive at a time:
 * its contents are read on a worker pool, the result comes back through the mailbox, a plan is
 * made, and the plan is either submitted to the file operation queue or parked as a conflict until
 * someone answers. The rest of the batch travels along in arguments or inside the parked conflict,
 * so separate batches do not share a list. Once a job is submitted, watchers on the queue carry
 * out the follow-up steps, such as trashing the archive or undoing a replacement.
 */
#include "Core/Archive/ArchiveService.h"

#include "Core/Archive/SafePath.h"
#include "Core/Archive/ZipArchive.h"
#include "Core/Archive/ZipExtraction.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Trash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The check keeps the root folder right: "/" and "a" give "/a", not "//a".
QString join(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A name that passes stays directly inside the folder it is joined to: no separator, no step to
// the same or the parent folder, and no null character.
bool safeSingleName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The folder an archive's contents are wrapped in, inside `container`: the archive's name without
// its extension, judged as any entry name. A name that is nothing but dots ("...zip" gives "..",
// which would land in the folder above, "....zip" gives "...") is no folder name a person would
// know: the folder is then "Archive", numbered past any item already there so that the contents
// never mix with another folder's. Never the archive itself.
QString wrapperFolder(const QString& archive, const QString& container)
{
    // Only the last extension is removed: "photos.tar.zip" gives "photos.tar". A file called
    // ".zip" gives an empty base, which also ends up as "Archive".
    const QFileInfo info(archive);
    const QString base = info.completeBaseName();
    const bool onlyDots = std::all_of(base.cbegin(), base.cend(), [](QChar c) { return c == QLatin1Char('.'); });
    QString folder = safeSingleName(base) && !onlyDots
                         ? join(container, base)
                         : FileOperationQueue::uniqueURL(join(container, QCoreApplication::translate("ArchiveService", "Archive")));
    // An archive without an extension has a base equal to its own name, so beside itself the
    // wrapper would have the path of the archive file.
    if (SafePath::standardised(folder) == SafePath::standardised(info.absoluteFilePath()))
        folder = FileOperationQueue::uniqueURL(folder);
    return folder;
}

} // namespace

ArchiveService::Environment ArchiveService::Environment::standard()
{
    Environment env;
    env.trashItem = [](const QString& path) { Trash::moveToTrash(path); };
    return env;
}

ArchiveService::ArchiveService(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_mailbox(std::make_shared<Mailbox>(this))
{
}

// The callbacks handed to the mailbox hold a bare pointer to this service, so the mailbox is
// closed before the members go away.
ArchiveService::~ArchiveService()
{
    m_mailbox->close();
}

// Parented to the application object, so make the first call once that object exists and on its
// thread, as Qt requires parent and child to share one. The application deletes the service, and
// the reference is no longer valid after that.
ArchiveService& ArchiveService::shared()
{
    static ArchiveService* service = new ArchiveService(Environment::standard(), QCoreApplication::instance());
    return *service;
}

// A queue given in the environment takes precedence over the shared one. Go through this method
// everywhere, so that jobs, history and notices stay on the same queue.
FileOperationQueue& ArchiveService::queue() const
{
    return m_env.queue ? *m_env.queue : FileOperationQueue::shared();
}

// --- recognising archives

bool ArchiveService::isExtractable(const QString& path)
{
    static const QSet<QString> extensions{
        QStringLiteral("zip"), QStringLiteral("zipx"), QStringLiteral("jar"), QStringLiteral("war"), QStringLiteral("ipa"),
        QStringLiteral("apk"), QStringLiteral("xpi"), QStringLiteral("crx"), QStringLiteral("vsix"), QStringLiteral("whl")};
    // One trailing slash is dropped so that the last section is the name and not an empty string.
    const QString trimmed = path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    const QString name = trimmed.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Only the last extension counts, in any case: "A.ZIP" matches, "a.zip.txt" does not.
    if (extensions.contains(name.mid(dot + 1).toLower()))
        return true;
    // The name's own type must be ZIP itself: documents built on ZIP (docx, epub) stay documents.
    static const QMimeDatabase types;
    // MatchExtension judges by the name alone, so the file is not opened and need not exist.
    return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name() == QLatin1String("application/zip");
}

// Keeps the given order and any duplicates. A trailing slash marks a folder, which is left out
// even when it is named like an archive.
QStringList ArchiveService::archives(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        if (!path.endsWith(QLatin1Char('/')) && isExtractable(path))
            out.append(path);
    return out;
}

// --- the sheet's request

void ArchiveService::present(const QStringList& paths)
{
    // When nothing in the list is an archive, a request already showing stays as it is.
    const QStringList found = archives(paths);
    if (found.isEmpty())
        return;
    const Request next{found.first(), found.mid(1)};
    // Asking again for the same archives in the same order emits no signal.
    if (m_picking == next)
        return;
    m_picking = next;
    Q_EMIT pickingChanged();
}

void ArchiveService::clearPicking()
{
    if (!m_picking)
        return;
    m_picking.reset();
    Q_EMIT pickingChanged();
}

// Runs on a pool thread and touches no member of the service. An encrypted archive becomes an
// error here, so planning never sees one.
ArchiveResult<ArchiveInspection> ArchiveService::read(const QString& archive)
{
    const ArchiveResult<ZipArchive> read = ZipArchive::read(archive);
    if (const ArchiveError* error = errorOf(read))
        return *error;
    const ZipSummary& s = valueOf(read)->summary;
    if (s.isEncrypted)
        return ArchiveError::password();
    return ArchiveInspection{archive, s.fileCount, s.directoryCount, s.compressedSize, s.uncompressedSize,
                             s.topLevelNames, s.hasSingleTopLevelDirectory, s.unsupportedMethods};
}

// Inspections may overlap, so a counter stands behind the flag and the signal is sent only when it
// leaves or reaches zero. Two overlapping calls give one signal at the start and one when the
// second result arrives.
void ArchiveService::inspect(const QString& archive, std::function<void(const ArchiveResult<ArchiveInspection>&)> done)
{
    if (m_inspecting++ == 0)
        Q_EMIT isInspectingChanged();
    QThreadPool& pool = m_env.pool ? *m_env.pool : workPool();
    Mailbox::runThenPost<ArchiveResult<ArchiveInspection>>(
        pool, m_mailbox, [archive] { return read(archive); },
        [this, done = std::move(done)](ArchiveResult<ArchiveInspection> result) {
            // Counted down before the caller is told, so the callback already sees the new state
            // and may start another inspection.
            if (--m_inspecting == 0)
                Q_EMIT isInspectingChanged();
            if (done)
                done(result);
        });
}

// --- planning

ExtractionDestination ArchiveService::settled(const ExtractionDestination& destination)
{
    // Only "beside" is open to the settings; a folder or "here" was chosen explicitly and passes
    // unchanged.
    if (destination.kind != ExtractionDestination::Kind::beside)
        return destination;
    const AppSettings& settings = AppSettings::shared();
    const QString folder = settings.extractFolder();
    // The chosen folder may have been deleted or be on a volume that is not mounted. The archive's
    // own folder is then used, with the wrap setting still respected.
    if (settings.extractLocation() == ExtractLocation::folder && !folder.isEmpty() && QFileInfo(folder).isDir())
        return ExtractionDestination::into(folder, settings.extractWrap());
    return settings.extractWrap() ? ExtractionDestination::besideArchive() : ExtractionDestination::hereBeside();
}

// Works out where the contents will land and what is in the way, without writing anything. For
// /d/photos.zip with a.txt and b.txt, "beside" gives the root /d/photos, the one place to check.
// If the archive holds a single folder "trip", the root stays /d and the place checked is /d/trip.
ExtractionPlan ArchiveService::plan(const ArchiveInspection& inspection, const ExtractionDestination& destination)
{
    QString root;
    bool wrap = false;
    switch (destination.kind) {
    case ExtractionDestination::Kind::folder:
        root = destination.folder;
        wrap = destination.wrapped;
        break;
    case ExtractionDestination::Kind::beside:
        root = parentOf(inspection.archive);
        wrap = true;
        break;
    case ExtractionDestination::Kind::here:
        root = parentOf(inspection.archive);
        break;
    }
    ExtractionPlan plan;
    plan.archive = inspection.archive;
    plan.container = root;
    plan.fileCount = inspection.fileCount;
    plan.uncompressedBytes = inspection.uncompressedSize;
    QStringList places;
    // A single top-level folder already keeps the contents together, so a wrapper would only nest
    // one folder in another.
    if (wrap && !inspection.hasSingleTopLevelDirectory) {
        plan.destinationRoot = wrapperFolder(inspection.archive, root);
        places = {plan.destinationRoot};
    } else {
        plan.destinationRoot = root;
        // Names that would not stay directly inside the root are left out of the check, so they
        // can never be offered for replacement.
        for (const QString& name : inspection.topLevelNames)
            if (safeSingleName(name))
                places.append(join(root, name));
    }
    for (const QString& place : std::as_const(places))
        if (QFileInfo::exists(place))
            plan.conflicts.append(place);
    // True only for a wrapper folder that does not exist yet; a root that was already there does
    // not belong to the extraction.
    plan.createdDestination = plan.destinationRoot != root && plan.conflicts.isEmpty();
    return plan;
}

// No way to measure, or no answer for this volume, counts as no shortfall, and the extraction goes
// ahead.
std::optional<ArchiveError> ArchiveService::spaceShortfall(const ExtractionPlan& plan) const
{
    const auto available = m_env.volumes.freeSpace ? m_env.volumes.freeSpace(plan.container) : std::nullopt;
    if (!available)
        return std::nullopt;
    const std::int64_t needed = plan.uncompressedBytes;
    // The first comparison must stay first: a huge declared size plus the margin would overflow a
    // signed 64-bit number, which is undefined behaviour. Such a size is reported as lack of room.
    if (needed > std::numeric_limits<std::int64_t>::max() - roomMargin || *available < needed + roomMargin)
        return ArchiveError::noRoom(needed, *available);
    return std::nullopt;
}

// Answers a conflict without touching what is there. Loose items in the container get a new name
// one by one, and only those in the way: if a.txt exists and b.txt does not, only a.txt enters the
// renames. A wrapper folder gets a new name as a whole, and its contents keep theirs.
ExtractionPlan ArchiveService::keepingBoth(const ExtractionPlan& plan)
{
    ExtractionPlan out = plan;
    out.conflicts.clear();
    if (plan.destinationRoot == plan.container) {
        for (const QString& item : plan.conflicts)
            out.renames.insert(QFileInfo(item).fileName(), QFileInfo(FileOperationQueue::uniqueURL(item)).fileName());
        return out;
    }
    out.destinationRoot = FileOperationQueue::uniqueURL(plan.destinationRoot);
    out.renames.clear();
    out.createdDestination = true;
    return out;
}

// Decides which items a replacement may move to the Trash: only direct children of the container.
// For the container /d, an item /d/../x standardises to /x, whose parent is not /d, and /d/sub/..
// fails on its last name, so both are left out.
QStringList ArchiveService::replaceable(const QStringList& items, const ExtractionPlan& plan)
{
    const QString container = SafePath::standardised(plan.container);
    QStringList out;
    for (const QString& item : items) {
        const QString standard = SafePath::standardised(item);
        const QString name = standard.section(QLatin1Char('/'), -1);
        if (safeSingleName(QFileInfo(item).fileName()) && safeSingleName(name) && parentOf(standard) == container)
            out.append(item);
    }
    return out;
}

// --- extracting

void ArchiveService::extract(const QStringList& paths, const ExtractionDestination& destination)
{
    // The work is queued, so the caller returns before any of it starts. The destination is
    // settled once for the whole batch; changing the settings halfway does not split it over two
    // places.
    const QStringList found = archives(paths);
    if (found.isEmpty())
        return;
    QPointer<ArchiveService> self(this);
    QMetaObject::invokeMethod(this, [self, found, destination] {
        if (self)
            self->step(found, settled(destination));
    }, Qt::QueuedConnection);
}

// Takes one archive off the front and reads it; proceed() calls back here with the others. An
// empty list ends the batch.
void ArchiveService::step(QStringList remaining, ExtractionDestination destination)
{
    if (remaining.isEmpty())
        return;
    const QString archive = remaining.takeFirst();
    QThreadPool& pool = m_env.pool ? *m_env.pool : workPool();
    Mailbox::runThenPost<ArchiveResult<ArchiveInspection>>(
        pool, m_mailbox, [archive] { return read(archive); },
        [this, archive, remaining, destination](ArchiveResult<ArchiveInspection> result) {
            proceed(archive, result, remaining, destination);
        });
}

// An archive that cannot be read or has no room is announced and skipped, and the batch goes on. A
// conflict stops this batch, because the remaining archives wait inside the question.
void ArchiveService::proceed(const QString& archive, const ArchiveResult<ArchiveInspection>& read, QStringList remaining,
                             const ExtractionDestination& destination)
{
    if (const ArchiveError* error = errorOf(read)) {
        announce(*error, archive);
        step(remaining, destination);
        return;
    }
    // The plan is made just before it is used, so its conflicts reflect the disk as it is when
    // this archive has its turn.
    const ExtractionPlan made = plan(*valueOf(read), destination);
    // Room comes first: an archive without room never asks about items in the way.
    if (const std::optional<ArchiveError> shortfall = spaceShortfall(made)) {
        announce(*shortfall, archive);
        step(remaining, destination);
        return;
    }
    if (!made.conflicts.isEmpty()) {
        m_conflicts.append(ExtractionConflict{made, remaining, destination});
        // Only the front question is visible through conflict(). A later one changes nothing yet;
        // it shows when those before it are gone.
        if (m_conflicts.size() == 1)
            Q_EMIT conflictChanged();
        return;
    }
    submit(made);
    step(remaining, destination);
}

// Conflicts are cleared in the copy because by now they are answered. The callback given to the
// job reopens the sheet for this archive and checks that the service still exists. Without an id
// the queue took no job, so there is nothing to follow.
std::optional<QUuid> ArchiveService::submit(const ExtractionPlan& plan)
{
    ExtractionPlan submitted = plan;
    submitted.conflicts.clear();
    QPointer<ArchiveService> self(this);
    const QString archive = plan.archive;
    auto work = std::make_shared<ZipExtraction>(submitted, [self, archive] {
        if (self)
            self->present({archive});
    }, m_env.volumes);
    const std::optional<QUuid> id = queue().submitExtraction(std::move(work));
    if (id)
        follow(submitted, *id);
    return id;
}

// Calls done at most once, with the finished job, or with null when the queue no longer knows it.
// If the queue itself is destroyed first, done is not called.
void ArchiveService::whenDone(const QUuid& id, std::function<void(const OperationJob* job)> done)
{
    // The queue announces every change of its job list: look at the job then, until it is done or gone.
    FileOperationQueue* q = &queue();
    auto* watch = new QObject(this);
    // Shared by pointer because connect stores its own copy of the lambda; a plain flag would
    // differ between that copy and the direct call at the end.
    auto fired = std::make_shared<bool>(false);
    auto check = [watch, q, id, fired, done = std::move(done)] {
        if (*fired)
            return;
        const OperationJob* job = q->job(id);
        if (job && !isDone(job->state))
            return;
        *fired = true;
        // The watcher goes away only once control is back in the event loop. Until then the signal
        // can arrive again, also from inside done when it submits a job, and the flag set just
        // before stops a second call.
        watch->deleteLater();
        done(job);
    };
    connect(q, &FileOperationQueue::jobsChanged, watch, check);
    connect(q, &QObject::destroyed, watch, [watch] { watch->deleteLater(); });
    // The job may already be done, in which case no further change need come.
    check();
}

// Both settings are read at submission, so changing them while the job runs has no effect on it.
void ArchiveService::follow(const ExtractionPlan& plan, const QUuid& id)
{
    const bool trashArchive = AppSettings::shared().extractTrashArchive();
    const bool openFolder = AppSettings::shared().extractOpenFolder();
    if (!trashArchive && !openFolder)
        return;
    whenDone(id, [this, plan, trashArchive, openFolder](const OperationJob* job) {
        // A job that was stopped, vanished or extracted nothing neither trashes the archive nor
        // opens a folder.
        if (!job || job->state != OperationState::finished || job->completed <= 0)
            return;
        // With any failure the archive stays, since it may be the only place that still holds the
        // entries left out. Opening the folder does not depend on this.
        if (trashArchive && job->failures.isEmpty())
            queue().submit(FileOperationKind::trash, {plan.archive});
        if (openFolder && m_env.openFolder)
            m_env.openFolder(plan.destinationRoot);
    });
}

// --- conflicts

std::optional<ExtractionConflict> ArchiveService::conflict() const
{
    if (m_conflicts.isEmpty())
        return std::nullopt;
    return m_conflicts.first();
}

// Drops the question together with the archives waiting behind it in the same batch. Questions of
// other batches stay, and the next one comes to the front.
void ArchiveService::cancelConflict()
{
    if (m_conflicts.isEmpty())
        return;
    m_conflicts.removeFirst();
    Q_EMIT conflictChanged();
}

void ArchiveService::resolve(ConflictResolution answer)
{
    if (m_conflicts.isEmpty())
        return;
    // Taken off before the signal, so listeners that call conflict() already get the next question
    // or none.
    const ExtractionConflict asked = m_conflicts.takeFirst();
    Q_EMIT conflictChanged();
    ExtractionPlan plan = asked.plan;
    std::optional<QUuid> trash;
    switch (answer) {
    case ConflictResolution::merge:
        plan.conflicts.clear();
        break;
    case ConflictResolution::replace:
        // The trash job goes first, so the queue runs it before the extraction.
        trash = queue().submit(FileOperationKind::trash, replaceable(plan.conflicts, plan));
        // Cleared only after replaceable() has read the list.
        plan.conflicts.clear();
        break;
    case ConflictResolution::keepBoth:
        plan = keepingBoth(plan);
        break;
    }
    const std::optional<QUuid> extraction = submit(plan);
    // Originals can be brought back only if a job moved them, so both ids are needed.
    if (trash && extraction)
        watchReplacement(*trash, *extraction);
    // The batch goes on whatever the answer was, with the destination settled at its start.
    if (!asked.remaining.isEmpty())
        step(asked.remaining, asked.destination);
}

// A job the queue no longer knows says nothing about its outcome, so nothing is restored then.
void ArchiveService::watchReplacement(const QUuid& trash, const QUuid& extraction)
{
    whenDone(extraction, [this, trash](const OperationJob* job) {
        if (job)
            restoreOriginals(trash, *job);
    });
}

void ArchiveService::restoreOriginals(const QUuid& trash, const OperationJob& extraction)
{
    // Replace is all or nothing: any left-out entry or stop brings the originals back.
    if (extraction.state == OperationState::finished && extraction.completed > 0 && extraction.failures.isEmpty())
        return;
    // The undo works from the queue's own record of the trash job. Nothing happens if that record
    // is missing, already undone or stale.
    std::optional<OperationRecord> record;
    for (const OperationRecord& r : queue().history())
        if (r.id == trash)
            record = r;
    if (!record || record->undone || record->stale)
        return;
    // Only what this extraction created goes to the Trash, never whatever lies at the originals' places.
    QStringList created;
    // The paths are copied here because the job belongs to the queue and the work below runs later
    // on another thread.
    for (const LandedPair& pair : extraction.landed)
        created.append(pair.to);
    QThreadPool& pool = m_env.pool ? *m_env.pool : workPool();
    // The order matters: the new items leave first, on the pool, and only then does the posted
    // step undo the trash job. The other way round, the originals would return to places still
    // taken. An item that is already gone is skipped.
    Mailbox::runThenPost<bool>(
        pool, m_mailbox,
        [created, trashItem = m_env.trashItem] {
            for (const QString& path : created)
                if (trashItem && QFileInfo::exists(path))
                    trashItem(path);
            return true;
        },
        [this, id = record->id](bool) { queue().undo(id); });
}

// --- at launch

void ArchiveService::reportUnfinished()
{
    // An empty records path means there is nowhere to look and gives an empty list.
    QThreadPool& pool = m_env.pool ? *m_env.pool : workPool();
    Mailbox::runThenPost<QList<UnfinishedExtractions::Record>>(
        pool, m_mailbox, [records = m_env.volumes.unfinishedRecords] {
            return records.isEmpty() ? QList<UnfinishedExtractions::Record>() : UnfinishedExtractions::collect(records);
        },
        [this](QList<UnfinishedExtractions::Record> found) {
            // With nothing found the notice is left alone, so one already showing is not wiped.
            if (std::optional<OperationNotice> notice = unfinishedNotice(found))
                queue().setNotice(std::move(notice));
        });
}

// One record is named in the title, several are counted. Each record adds one reason, and its full
// destination path becomes a line of the details.
std::optional<OperationNotice> ArchiveService::unfinishedNotice(const QList<UnfinishedExtractions::Record>& records)
{
    if (records.isEmpty())
        return std::nullopt;
    const auto name = [](const QString& path) { return QFileInfo(path).fileName(); };
    const QString title = records.size() == 1
        ? QCoreApplication::translate("FileOperations", "Extracting \u201c%1\u201d didn\u2019t finish").arg(name(records.first().archive))
        : QCoreApplication::translate("FileOperations", "%1 extractions didn\u2019t finish").arg(records.size());
    QStringList reasons;
    QStringList details;
    for (const UnfinishedExtractions::Record& r : records) {
        // Both names go into one arg call, so a file name that itself contains "%2" is shown as it
        // is.
        reasons.append(QCoreApplication::translate("FileOperations", "\u201c%1\u201d may hold only part of \u201c%2\u201d: Quillmoor stopped while extracting it.")
                           .arg(name(r.destination), name(r.archive)));
        details.append(r.destination);
    }
    return OperationNotice::make(title, reasons, details.join(QLatin1Char('\n')));
}

// The button appears only where another folder can help, for refused access or lack of room. It
// reopens the sheet for this archive alone; the rest of its batch has gone on without it.
void ArchiveService::announce(const ArchiveError& error, const QString& archive)
{
    std::optional<NoticeRecovery> recovery;
    if (error.offersAnotherFolder()) {
        QPointer<ArchiveService> self(this);
        recovery = NoticeRecovery{QCoreApplication::translate("FileOperations", "Choose Another Folder\u2026"), [self, archive] {
                                      if (self)
                                          self->present({archive});
                                  }};
    }
    queue().setNotice(OperationNotice::make(
        QCoreApplication::translate("FileOperations", "Couldn\u2019t extract \u201c%1\u201d").arg(QFileInfo(archive).fileName()),
        {error.message()}, error.details(), recovery));
}

} // namespace qm

#include "moc_ArchiveService.cpp"
