/*
 * Measures and empties the Trash of a volume on a worker pool and keeps the result of the last
 * emptying. contentsNow() lists the item names and measures them for the question; its answer can
 * be passed to empty(), which then removes only those names. The tasks work on copies of the
 * settings, and their results return through the mailbox to update this object. One emptying runs
 * at a time, tracked by m_isEmptying.
 */
#include "Core/Trash/TrashEmptying.h"

#include "Core/Index/VolumeReader.h"
#include "Core/Trash/TrashNotifications.h"
#include "Core/Trash/TrashReader.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Platform/Paths.h"

#include <QThreadPool>
#include <QPointer>

namespace qm {

namespace {

std::unique_ptr<TrashEmptying>& sharedSlot()
{
    static std::unique_ptr<TrashEmptying> instance;
    return instance;
}

} // namespace

TrashEmptying& TrashEmptying::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<TrashEmptying>();
    return *slot;
}

void TrashEmptying::resetShared()
{
    // References obtained from shared() earlier are invalid after this; the next shared() makes a
    // new object with default settings.
    sharedSlot().reset();
}

TrashEmptying::TrashEmptying(QObject* parent)
    : QObject(parent), m_dataHome(Paths::dataHome()), m_mailbox(std::make_shared<Mailbox>(this))
{
}

TrashEmptying::~TrashEmptying()
{
    // A task on the pool can outlast this object, and the final step of empty() captures `this`,
    // so the mailbox is closed before the members go.
    m_mailbox->close();
}

void TrashEmptying::setVolumesSource(VolumesSource source)
{
    m_volumes = std::move(source);
}

void TrashEmptying::setDataHome(const QString& dataHome)
{
    m_dataHome = dataHome;
}

void TrashEmptying::setEmptier(Emptier emptier)
{
    m_emptier = std::move(emptier);
}

QStringList TrashEmptying::pathsFor(const VolumeIdentity& volume) const
{
    return TrashReader::trashPaths(volume, m_dataHome, Trash::realUid());
}

void TrashEmptying::contentsNow(const VolumeIdentity& volume, std::function<void(TrashContents)> done)
{
    const QStringList paths = pathsFor(volume);
    // The names are listed before the walk: an item trashed while the walk runs is then neither
    // counted nor removed.
    const auto measure = [paths] {
        TrashContents contents;
        QHash<QString, QSet<QByteArray>> seen;
        for (const QString& path : paths) {
            const auto names = TrashEmptier::itemNames(path);
            // One unlistable folder makes the whole answer unknown, with `seen` absent even if
            // another folder was listed. The question then speaks of everything, and empty() given
            // this answer removes everything.
            if (!names)
                return contents;
            seen.insert(path, *names);
        }
        const TrashMeasureResult result = TrashReader::measureAll(paths, [](const QString& path) {
            return TrashReader::measure(path, TrashLimits{20.0, 200000}, [] { return QDateTime::currentDateTimeUtc(); });
        });
        if (const auto* m = std::get_if<TrashMeasurement>(&result)) {
            contents.items = m->stat.count;
            contents.bytes = m->stat.bytes;
            contents.knowledge = m->partial ? TrashContents::Knowledge::atLeast : TrashContents::Knowledge::exact;
        }
        // The names are handed over even if the measuring gave no figures, so the emptying stays
        // limited to them.
        contents.seen = std::move(seen);
        return contents;
    };
    Mailbox::runThenPost<TrashContents>(workPool(), m_mailbox, measure,
                                        [done](TrashContents contents) {
        if (done)
            done(contents);
    });
}

void TrashEmptying::clearLast()
{
    // The signal is sent only when a result really disappears; during an emptying there is none to
    // clear.
    if (m_isEmptying || !m_last)
        return;
    m_last.reset();
    Q_EMIT lastChanged();
}

void TrashEmptying::empty(const VolumeIdentity& volume, const std::optional<TrashContents>& asked)
{
    if (m_isEmptying)
        return;
    // Both members change before the first signal, so a slot sees a consistent state, and a slot
    // that calls empty() again returns at the check above.
    m_isEmptying = true;
    const bool hadLast = m_last.has_value();
    m_last.reset();
    Q_EMIT isEmptyingChanged();
    if (hadLast)
        Q_EMIT lastChanged();

    const QStringList paths = pathsFor(volume);
    // The owner's volume list is read here; without one the mounted volumes are read in the task
    // (reading them may wait on a slow device).
    std::optional<QList<VolumeIdentity>> volumes;
    if (m_volumes)
        volumes = m_volumes();
    const QString dataHome = m_dataHome;
    // Stays without a value if no question was asked or the names were not known; both mean that
    // every item goes.
    std::optional<QHash<QString, QSet<QByteArray>>> only;
    if (asked)
        only = asked->seen;
    const auto finished = [this, paths](TrashEmptyResult result) {
        // The result is stored and the flag lowered before the signals, so a slot may read the
        // result or start another emptying. The notifications follow for each folder, even if
        // nothing was removed from it.
        m_last = std::move(result);
        m_isEmptying = false;
        Q_EMIT lastChanged();
        Q_EMIT isEmptyingChanged();
        for (const QString& path : paths)
            TrashNotifications::postEmptied(path);
    };
    // Copied into the task, so setEmptier() during an emptying affects only the next one.
    const Emptier emptyOne = m_emptier ? m_emptier
                                       : Emptier([](const QString& trashAt, const QStringList& known,
                                                    const std::optional<QSet<QByteArray>>& names) {
                                             return TrashEmptier::empty(trashAt, known, names);
                                         });
    Mailbox::runThenPost<TrashEmptyResult>(workPool(), m_mailbox, [paths, volumes, dataHome, only,
                                                                                        emptyOne] {
        QList<VolumeIdentity> known;
        if (volumes) {
            known = *volumes;
        } else {
            for (const VolumeReader::Mounted& m : VolumeReader::readMounted())
                known.append(m.identity);
        }
        // Computed afresh inside the task: the folder of a volume that has since been unmounted is
        // no longer among them, and TrashEmptier refuses it.
        const QStringList knownFolders = TrashEmptier::knownTrashFolders(known, dataHome, Trash::realUid());
        // A volume may hold two Trash folders for the user: both are emptied.
        TrashEmptyResult all;
        for (const QString& path : paths) {
            // A folder the question did not see (it was missing then) has nothing asked about.
            const TrashEmptyResult one = only ? emptyOne(path, knownFolders, only->value(path))
                                              : emptyOne(path, knownFolders, std::nullopt);
            // Counts add up over the folders, 3 and 2 removed giving 5, and one denied folder
            // marks the whole result as denied without stopping the others.
            all.removed += one.removed;
            all.bytesFreed += one.bytesFreed;
            all.failures += one.failures;
            all.denied = all.denied || one.denied;
        }
        return all;
    }, finished);
}

} // namespace qm

#include "moc_TrashEmptying.cpp"
