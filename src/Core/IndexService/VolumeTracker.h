#pragma once

// The storage index's volumes: the boot volume and the mounted and remembered other volumes with their
// scan roots, the volume the dashboard shows, the capacity readings and the one history reading per
// volume and day. Mount changes are read off the main thread (an overtaken read is dropped); a moved
// disk's old folders are forgotten, or measured again where another mounted disk now owns them.
//
// Part of StorageIndex, which owns it, decides the scans and publishes what changes here; main thread
// only. Reads run on the index's pool and come back through its mailbox, so nothing lands once the
// index is gone. A read that fails leaves the last figures in place; an empty environment function
// means that source is not available.

#include "Core/IndexService/IncrementalScanner.h"
#include "Core/IndexService/IndexEnvironment.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class StorageIndex;

class VolumeTracker {
public:
    // `configuredRoots`: the boot roots the caller fixed; none: derived from the boot volume and `home`.
    VolumeTracker(StorageIndex& index, QString home, std::optional<QList<IndexRoot>> configuredRoots);

    const QList<IndexRoot>& roots() const { return m_roots; }
    const QList<VolumeIdentity>& volumes() const { return m_volumes; }
    const VolumeIdentity& selected() const { return m_selected; }
    VolumeIdentity bootVolume() const;
    const VolumeInfo& bootInfo() const { return m_bootInfo; }
    // Whether the boot volume has been read yet; before that `bootInfo()` holds its name only.
    bool hasBootReading() const { return m_readings.contains(bootVolume().id); }
    const QHash<QString, VolumeInfo>& infos() const { return m_infos; }
    VolumeInfo selectedInfo() const;
    bool isReadInFlight() const { return m_readInFlight || !m_externalReadsInFlight.isEmpty(); }
    // Whether two readings differ only by a little free space.
    static bool settledEqual(const VolumeInfo& a, const VolumeInfo& b);

    // The stored index's roots of other volumes follow the boot roots (their volumes remembered, not
    // mounted); returns the roots the loaded snapshot carries.
    QList<IndexRoot> adoptStored(const QList<IndexRoot>& stored);
    // Reads the mounted volumes again and applies them.
    void refreshRoots();
    void select(const VolumeIdentity& volume);
    // Reads the capacities of the mounted volumes and records the day's reading.
    void readCapacities(ReadingKind kind);

    // Scans: which roots a scan tried, which roots want a partial scan, what a scan made fresh.
    void noteAttempted(const QList<IndexRoot>& roots);
    void noteScanned(const QList<IndexRoot>& roots);
    void forgetAttempts() { m_attemptedRoots.clear(); }
    QList<IndexRoot> newRoots(const StorageSnapshot& base) const;
    // Forgets the folders a moved disk left behind, then calls `done`; a forget that a scan overtook
    // waits for retryForget().
    void forgetDirectoriesUnder(const QStringList& prefixes, std::function<void()> done);
    bool hasForgetWaiting() const { return !m_pendingForget.isEmpty(); }
    void retryForget(std::function<void()> done);

private:
    const IndexEnvironment& env() const;
    void applyMounted(const QList<VolumeReader::Mounted>& mounted);
    void choose(const QList<VolumeIdentity>& volumes, const VolumeIdentity& boot);
    void take(const IndexEnvironment::Readings& readings);
    qint64 historyClears() const;
    void recordHistory(ReadingKind kind, qint64 clearsAtRead);
    void afterReading(ReadingKind kind, const IndexEnvironment::Readings& result, bool boot, qint64 clearsAtRead);

    StorageIndex& m_index;
    QString m_home;
    std::optional<QList<IndexRoot>> m_configuredRoots;

    QList<IndexRoot> m_roots;
    QList<VolumeIdentity> m_volumes;
    VolumeIdentity m_selected;
    quint64 m_rootsGeneration = 0;
    QSet<QString> m_attemptedRoots;
    QSet<QString> m_staleRoots;
    QSet<QString> m_pendingForget;

    VolumeInfo m_bootInfo;
    QHash<QString, VolumeInfo> m_infos;
    IndexEnvironment::Readings m_readings;
    bool m_readInFlight = false;
    std::optional<ReadingKind> m_readQueued;
    QSet<QString> m_externalReadsInFlight;
    struct RecordedStamp {
        VolumeInfo info;
        Instant indexed = distantPast;
        qint64 day = 0;
        qint64 cleared = 0;
        bool operator==(const RecordedStamp&) const = default;
    };
    QHash<QString, RecordedStamp> m_lastRecorded;
};

} // namespace qm
