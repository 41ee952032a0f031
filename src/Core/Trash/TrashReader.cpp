/*
 * Measures the Trash folders of volumes and caches one reading per volume. refreshIfStale() wraps
 * its request in a Pass; step() skips volumes with a fresh reading and starts one walk on the
 * pool, and finishWalk() stores its result and calls step() again, until the list is done and the
 * callback runs. The cache, epochs and in-flight marks are touched on the reader's own thread
 * only, so they need no lock; the pool job gets copies. An epoch per volume marks readings as
 * outdated, even while a walk is running.
 */
#include "Core/Trash/TrashReader.h"
#include "Platform/NativePath.h"

#include "Core/Index/IndexScope.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Trash.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QPointer>

#include <sys/stat.h>

#include <cerrno>

namespace qm {

namespace {

std::unique_ptr<TrashReader>& readerSlot()
{
    static std::unique_ptr<TrashReader> instance;
    return instance;
}

QDateTime systemNow()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

QString TrashReading::summary(const std::function<QString(qint64)>& format) const
{
    if (!stat)
        return QCoreApplication::translate("TrashReading", "Trash size unknown");
    // Partial is tested before the zero count, because an unfinished walk that found nothing does
    // not prove the Trash empty.
    if (state == State::partial)
        return QCoreApplication::translate("TrashReading", "At least %1").arg(format(stat->bytes));
    if (stat->count == 0)
        return QCoreApplication::translate("TrashReading", "The Trash is empty.");
    return QCoreApplication::translate("TrashReading", "%1 \u00B7 %2 items").arg(format(stat->bytes)).arg(stat->count);
}

// The state of one refreshIfStale() call, shared by its successive walks. `next` is the index of
// the first volume not yet looked at, and `changed` gathers over all of them.
struct TrashReader::Pass {
    QList<VolumeIdentity> volumes;
    QString dataHome;
    std::function<void(bool)> done;
    int next = 0;
    bool changed = false;
};

TrashReader& TrashReader::shared()
{
    auto& slot = readerSlot();
    if (!slot)
        slot = std::make_unique<TrashReader>();
    return *slot;
}

void TrashReader::resetShared()
{
    readerSlot().reset();
}

TrashReader::TrashReader(Measurer measure, Clock now, uint uid, QObject* parent)
    : QObject(parent), m_measure(std::move(measure)), m_now(std::move(now)), m_uid(uid),
      m_mailbox(std::make_shared<Mailbox>(this))
{
    if (!m_now)
        m_now = systemNow;
    if (!m_measure)
        m_measure = [](const QString& path) { return TrashReader::measure(path, TrashLimits{}, systemNow); };
}

TrashReader::~TrashReader()
{
    // The result handlers hold a raw `this`, so the mailbox is closed while the members still
    // exist.
    m_mailbox->close();
}

uint TrashReader::defaultUid()
{
    return Trash::realUid();
}

QString TrashReader::trashPath(const VolumeIdentity& volume, const QString& dataHome, uint uid)
{
    if (volume.isBoot)
        return Trash::homeTrash(IndexScope::normalise(dataHome));
    return Trash::topdirTrash(IndexScope::normalise(volume.mountPoint), uid);
}

QStringList TrashReader::trashPaths(const VolumeIdentity& volume, const QString& dataHome, uint uid)
{
    if (volume.isBoot)
        return {trashPath(volume, dataHome, uid)};
    return Trash::topdirTrashes(IndexScope::normalise(volume.mountPoint), uid);
}

TrashMeasureResult TrashReader::measureAll(const QStringList& trashes, const Measurer& measure)
{
    std::optional<TrashReadError> firstError;
    std::optional<TrashMeasurement> sum;
    for (const QString& trash : trashes) {
        const TrashMeasureResult one = measure(trash);
        if (const auto* m = std::get_if<TrashMeasurement>(&one)) {
            // The sum is created at the first success, so an unset sum means that no folder could
            // be measured. One folder with 3 items and 100 bytes beside a denied one gives 3
            // items, 100 bytes, partial. An empty list gives an empty measurement.
            if (!sum)
                sum = TrashMeasurement{};
            sum->stat.add(m->stat);
            sum->partial = sum->partial || m->partial;
        } else if (!firstError) {
            firstError = std::get<TrashReadError>(one);
        }
    }
    if (!sum)
        return firstError ? TrashMeasureResult(*firstError) : TrashMeasureResult(TrashMeasurement{});
    if (firstError)
        sum->partial = true;
    return *sum;
}

TrashMeasureResult TrashReader::measure(const QString& trashAt, const TrashLimits& limits, const Clock& now)
{
    // Sorts the errors that have a meaning of their own; nullopt leaves the caller to report the
    // system's text.
    const auto fromErrno = [](int error) -> std::optional<TrashMeasureResult> {
        switch (error) {
        case ENXIO:
        case ENODEV:
        case ENOTCONN:
            return TrashReadError{TrashReadError::Kind::missingVolume, {}};
        case EPERM:
        case EACCES:
            return TrashReadError{TrashReadError::Kind::denied, {}};
        case ENOENT:
        case ENOTDIR:
            // A Trash that was never made is an empty Trash.
            return TrashMeasurement{};
        default:
            return std::nullopt;
        }
    };
    // The Trash folder and its "files/" are opened without following links: a link there is not
    // a Trash of ours, and measuring through it would report some other folder.
    struct stat st;
    // This test comes before the open because a link refused there can fail as "not a folder",
    // which fromErrno() would turn into an empty Trash.
    if (::lstat(NativePath::encode(trashAt).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return TrashReadError{TrashReadError::Kind::other,
                              QStringLiteral("%1 is a symbolic link, not a Trash folder").arg(trashAt)};
    TrashFolder trash = TrashFolder::open(trashAt);
    if (!trash.isOpen()) {
        if (auto r = fromErrno(trash.error()))
            return *r;
        return TrashReadError{TrashReadError::Kind::other, Trash::errorText(trash.error())};
    }
    TrashFolder files = trash.child("files");
    if (!files.isOpen()) {
        // Opened without following links, a link there fails as "not a folder".
        if (files.error() == ELOOP || files.error() == ENOTDIR)
            return TrashReadError{TrashReadError::Kind::other,
                                  QStringLiteral("%1/files is not a folder (or is a link)").arg(trashAt)};
        if (auto r = fromErrno(files.error()))
            return *r;
        return TrashReadError{TrashReadError::Kind::other, Trash::errorText(files.error())};
    }

    const QDateTime start = now();
    bool partial = false;
    bool listed = true;
    const QList<QByteArray> names = files.names(&listed);
    if (!listed)
        return TrashReadError{TrashReadError::Kind::other, QStringLiteral("cannot enumerate")};
    // The budget covers entries at every depth and is shared by all items. It is at least 1, so a
    // limit of zero or less still looks at one entry.
    qint64 budget = limits.maxEntries < 1 ? 1 : limits.maxEntries;
    CategoryStat stat;
    for (const QByteArray& name : names) {
        const bool go = Trash::walkAt(
            files, name,
            [&](const Trash::Entry& entry) {
                // Only the item itself has depth 1, so a folder with 500 files inside adds 1 to
                // the count, while the sizes of those files go to the bytes.
                if (entry.depth == 1)
                    stat.count += 1;
                if (entry.isRegular)
                    stat.bytes += entry.size;
                // Checked after the entry is added: with a limit of 3, the third entry is still
                // counted, then the walk ends as partial.
                if (--budget <= 0) {
                    partial = true;
                    return false;
                }
                if (start.msecsTo(now()) > qint64(limits.maxSeconds * 1000.0)) {
                    partial = true;
                    return false;
                }
                return true;
            },
            [&partial] { partial = true; });
        // A stopped walk ends the whole measurement, since the limits apply to the folder and not
        // to each item.
        if (!go)
            break;
    }
    return TrashMeasurement{stat, partial};
}

void TrashReader::refreshIfStale(const QList<VolumeIdentity>& volumes, const QString& dataHome,
                                 std::function<void(bool)> done)
{
    auto pass = std::make_shared<Pass>();
    pass->volumes = volumes;
    pass->dataHome = dataHome;
    pass->done = std::move(done);
    // If no volume needs a walk, `done` is called from within this call, before it returns.
    step(pass);
}

void TrashReader::step(const std::shared_ptr<Pass>& pass)
{
    // The loop only passes over volumes that need no work. Once a walk starts the function
    // returns, and finishWalk() resumes at `next`, which keeps a pass to one walk at a time.
    while (pass->next < pass->volumes.size()) {
        const VolumeIdentity& volume = pass->volumes.at(pass->next++);
        const QString key = volume.id;
        const qint64 current = m_epochs.value(key, 0);
        const auto found = m_entries.constFind(key);
        // Both must hold: the epoch has not moved since the walk began, and the reading is under
        // 600,000 ms old.
        if (found != m_entries.constEnd() && found->epoch == current
            && found->reading.readAt.msecsTo(m_now()) < qint64(reuseSeconds * 1000.0))
            continue;
        const QStringList paths = trashPaths(volume, pass->dataHome, m_uid);
        const QString path = paths.first();
        // Another pass is already walking this folder. This one moves on without waiting, so its
        // `done` may run before that reading arrives.
        if (m_inFlight.contains(path))
            continue;
        m_inFlight.insert(path);
        // Asking for a forgotten volume again makes it wanted. This follows the in-flight test, so
        // a walk begun before forget() cannot have its late result accepted.
        m_gone.remove(key);
        const qint64 startEpoch = current;

        // The job takes a copy, so the pool thread does not touch the reader's members.
        const Measurer measurer = m_measure;
        Mailbox::runThenPost<TrashMeasureResult>(
            workPool(), m_mailbox, [measurer, paths] { return measureAll(paths, measurer); },
            [this, pass, key, path, startEpoch](TrashMeasureResult result) {
                finishWalk(pass, key, path, startEpoch, result);
            });
        return;
    }
    if (pass->done)
        pass->done(pass->changed);
}

void TrashReader::finishWalk(const std::shared_ptr<Pass>& pass, const QString& key, const QString& path,
                             qint64 startEpoch, const TrashMeasureResult& result)
{
    m_inFlight.remove(path);
    // The volume was forgotten during the walk: the result is dropped, but the pass still goes on
    // to the next volume.
    if (!m_gone.contains(key)) {
        TrashReading reading;
        reading.volume = key;
        reading.path = path;
        reading.readAt = m_now();
        if (const auto* m = std::get_if<TrashMeasurement>(&result)) {
            reading.state = m->partial ? TrashReading::State::partial : TrashReading::State::measured;
            reading.stat = m->stat;
        } else {
            const auto& e = std::get<TrashReadError>(result);
            reading.state = e.kind == TrashReadError::Kind::denied ? TrashReading::State::denied
                                                                    : TrashReading::State::unavailable;
        }
        // The comparison has to come before the insert, which overwrites the old entry. A new time
        // alone is no change.
        const auto previous = m_entries.constFind(key);
        if (previous == m_entries.constEnd() || previous->reading.state != reading.state
            || previous->reading.stat != reading.stat)
            pass->changed = true;
        // The epoch stored is the one from the start of the walk. If it began at 0 and
        // invalidate() raised the current one to 1 meanwhile, the reading is shown but measured
        // again at the next refresh.
        m_entries.insert(key, Entry{reading, startEpoch});
    }
    step(pass);
}

QHash<QString, TrashReading> TrashReader::cached() const
{
    QHash<QString, TrashReading> out;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        out.insert(it.key(), it->reading);
    return out;
}

void TrashReader::invalidateAll()
{
    // Keys come from both tables, since invalidate() can give a volume an epoch before it has a
    // reading. The old readings stay in cached() until a new walk replaces them.
    QSet<QString> keys;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        keys.insert(it.key());
    for (auto it = m_epochs.constBegin(); it != m_epochs.constEnd(); ++it)
        keys.insert(it.key());
    for (const QString& key : keys)
        m_epochs[key] = m_epochs.value(key, 0) + 1;
}

void TrashReader::invalidate(const QString& volume)
{
    m_epochs[volume] = m_epochs.value(volume, 0) + 1;
}

void TrashReader::forget(const QString& volume)
{
    m_entries.remove(volume);
    m_epochs.remove(volume);
    // The mark outlives the removed entry, so that finishWalk() can recognise a walk still running
    // for this volume.
    m_gone.insert(volume);
}

} // namespace qm

#include "moc_TrashReader.cpp"
