#include "Core/Trash/TrashEmptying.h"

#include "Core/Index/VolumeReader.h"
#include "Core/Trash/TrashNotifications.h"
#include "Core/Trash/TrashReader.h"
#include "Platform/Paths.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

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
    sharedSlot().reset();
}

TrashEmptying::TrashEmptying(QObject* parent) : QObject(parent), m_dataHome(Paths::dataHome()) {}

void TrashEmptying::setVolumesSource(VolumesSource source)
{
    m_volumes = std::move(source);
}

void TrashEmptying::setDataHome(const QString& dataHome)
{
    m_dataHome = dataHome;
}

QString TrashEmptying::pathFor(const VolumeIdentity& volume) const
{
    return TrashReader::trashPath(volume, m_dataHome, Trash::realUid());
}

void TrashEmptying::contentsNow(const VolumeIdentity& volume, std::function<void(TrashContents)> done)
{
    const QString path = pathFor(volume);
    auto* watcher = new QFutureWatcher<TrashMeasureResult>(this);
    connect(watcher, &QFutureWatcher<TrashMeasureResult>::finished, this, [watcher, done] {
        const TrashMeasureResult result = watcher->result();
        watcher->deleteLater();
        TrashContents contents;
        if (const auto* m = std::get_if<TrashMeasurement>(&result)) {
            contents.items = m->stat.count;
            contents.bytes = m->stat.bytes;
            contents.knowledge = m->partial ? TrashContents::Knowledge::atLeast : TrashContents::Knowledge::exact;
        }
        if (done)
            done(contents);
    });
    watcher->setFuture(QtConcurrent::run([path] {
        return TrashReader::measure(path, TrashLimits{20.0, 200000}, [] { return QDateTime::currentDateTimeUtc(); });
    }));
}

void TrashEmptying::empty(const VolumeIdentity& volume)
{
    if (m_isEmptying)
        return;
    m_isEmptying = true;
    const bool hadLast = m_last.has_value();
    m_last.reset();
    Q_EMIT isEmptyingChanged();
    if (hadLast)
        Q_EMIT lastChanged();

    const QString path = pathFor(volume);
    // The owner's volume list is read here; without one the mounted volumes are read in the task
    // (reading them may wait on a slow device).
    std::optional<QList<VolumeIdentity>> volumes;
    if (m_volumes)
        volumes = m_volumes();
    const QString dataHome = m_dataHome;
    auto* watcher = new QFutureWatcher<TrashEmptyResult>(this);
    connect(watcher, &QFutureWatcher<TrashEmptyResult>::finished, this, [this, watcher, path] {
        m_last = watcher->result();
        watcher->deleteLater();
        m_isEmptying = false;
        Q_EMIT lastChanged();
        Q_EMIT isEmptyingChanged();
        TrashNotifications::postEmptied(path);
    });
    watcher->setFuture(QtConcurrent::run([path, volumes, dataHome] {
        QList<VolumeIdentity> known;
        if (volumes) {
            known = *volumes;
        } else {
            for (const VolumeReader::Mounted& m : VolumeReader::readMounted())
                known.append(m.identity);
        }
        return TrashEmptier::empty(path, TrashEmptier::knownTrashFolders(known, dataHome, Trash::realUid()));
    }));
}

} // namespace qm
