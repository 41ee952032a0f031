#pragma once

// The capacities of the disks the disk card shows beside the selected one (the startup disk, other
// mounted disks): read now and every 15 seconds from a timer, off the main thread on a small pool of
// their own, at most one read in flight per disk, so a dead mount holds up only its own read and is
// never read twice at once. Owned by an object that outlives the card (the shared instance lives as
// long as the application); results come back through a mailbox closed on destruction, so a read that
// ends after its owner is gone stores nothing. A read that fails or gives a total below 1 stores
// nothing and an earlier reading stays (the card marks it stale once it is old). Main thread.

#include "Core/DiskCards/DiskDeck.h"
#include "Platform/Volumes.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace qm {

class Mailbox;

class CapacityReadings : public QObject {
    Q_OBJECT
public:
    // Runs on a pool thread; may block for as long as the mount does.
    using Reader = std::function<std::optional<Volumes::Capacity>(const QString& mountPoint)>;
    using Clock = std::function<double()>;   // seconds

    // Empty reader: statvfs; empty pool: a shared pool of four threads; empty clock: the wall clock.
    explicit CapacityReadings(Reader reader = {}, QThreadPool* pool = nullptr, Clock clock = {},
                              QObject* parent = nullptr);
    ~CapacityReadings() override;

    static CapacityReadings& shared();

    // The disks to read: a changed id list reads at once and restarts the 15-second timer; an empty
    // one stops it.
    void setDisks(const QList<VolumeIdentity>& disks);
    // One pass: starts a read of every disk that has none in flight.
    void refresh();

    const QHash<QString, CapacityReading>& readings() const { return m_readings; }
    bool isLoading(const QString& id) const { return m_loading.contains(id); }
    bool isStale(const QString& id) const;
    int readsStarted() const { return m_started; }
    bool timerActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void changed();

private:
    void store(const QString& id, std::optional<Volumes::Capacity> capacity);

    Reader m_reader;
    QThreadPool* m_pool;
    Clock m_clock;
    QTimer m_timer;
    std::shared_ptr<Mailbox> m_mailbox;
    QList<VolumeIdentity> m_disks;
    QHash<QString, CapacityReading> m_readings;
    QSet<QString> m_loading;
    int m_started = 0;
};

} // namespace qm
