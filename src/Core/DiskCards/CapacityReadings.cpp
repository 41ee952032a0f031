/*
 * Keeps the latest capacity of each listed disk under its id. setDisks() or the timer calls
 * refresh(), which marks a disk as loading and hands the blocking read to the pool. The result
 * goes through the mailbox to store(), which clears the mark, keeps a usable reading with its time
 * and emits changed().
 */
#include "Core/DiskCards/CapacityReadings.h"

#include "Platform/Mailbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>

namespace qm {

namespace {

// Never deleted: a thread stuck on a dead mount must not hold up the program's exit.
QThreadPool* capacityReadingsPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("capacity readings"));
        return p;
    }();
    return pool;
}

} // namespace

CapacityReadings::CapacityReadings(Reader reader, QThreadPool* pool, Clock clock, QObject* parent)
    : QObject(parent)
    , m_reader(reader ? std::move(reader) : Reader([](const QString& path) { return Volumes::capacity(path); }))
    , m_pool(pool ? pool : capacityReadingsPool())
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }))
    , m_mailbox(std::make_shared<Mailbox>(this))
{
    m_timer.setInterval(int(DiskDeck::refreshSeconds * 1000));
    connect(&m_timer, &QTimer::timeout, this, &CapacityReadings::refresh);
}

CapacityReadings::~CapacityReadings()
{
    m_mailbox->close();
}

CapacityReadings& CapacityReadings::shared()
{
    // The application owns the instance as its child; the QPointer turns null once that child is
    // deleted, so a later call does not return a dangling reference.
    static QPointer<CapacityReadings> instance;
    if (!instance)
        instance = new CapacityReadings({}, nullptr, {}, QCoreApplication::instance());
    return *instance;
}

void CapacityReadings::setDisks(const QList<VolumeIdentity>& disks)
{
    QStringList before, after;
    for (const auto& d : m_disks)
        before.append(d.id);
    for (const auto& d : disks)
        after.append(d.id);
    // Stored even when the ids match, so a new mount point under the same id is used from the next
    // pass on.
    m_disks = disks;
    if (before == after)
        return;
    m_timer.stop();
    if (m_disks.isEmpty())
        return;
    m_timer.start();
    refresh();
}

void CapacityReadings::refresh()
{
    for (const VolumeIdentity& disk : std::as_const(m_disks)) {
        if (m_loading.contains(disk.id))
            continue;
        m_loading.insert(disk.id);
        ++m_started;
        // The reader and the path go in as copies: setDisks() may replace m_disks while the read
        // is still blocked.
        Mailbox::runThenPost<std::optional<Volumes::Capacity>>(
            *m_pool, m_mailbox, [reader = m_reader, path = disk.mountPoint] { return reader(path); },
            [this, id = disk.id](std::optional<Volumes::Capacity> capacity) { store(id, capacity); });
    }
}

void CapacityReadings::store(const QString& id, std::optional<Volumes::Capacity> capacity)
{
    // Cleared before the result is judged; otherwise one failed read would keep refresh() from
    // trying this disk again.
    m_loading.remove(id);
    if (!capacity || capacity->total < 1)
        return;
    m_readings.insert(id, {capacity->total, capacity->available, capacity->reserved, m_clock()});
    Q_EMIT changed();
}

bool CapacityReadings::isStale(const QString& id) const
{
    const auto it = m_readings.constFind(id);
    return it != m_readings.constEnd() && m_clock() - it->readAt > DiskDeck::staleSeconds;
}

} // namespace qm

#include "moc_CapacityReadings.cpp"
