#pragma once

// Which mounted volumes the index measures, how they are identified from one mount to the next, and
// their capacities, read often without paying for a full read every time.

#include "Core/Index/IndexRecords.h"
#include "Platform/Volumes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

// A volume's name and capacity; used space and its share come from Volumes::Capacity, as df shows them.
struct VolumeInfo {
    QString name;
    qint64 total = 0;
    qint64 free = 0;       // what the user may still write
    qint64 reserved = 0;   // kept for root: neither used nor free, a part of its own (VolumeFigures)
    Volumes::Capacity capacity() const { return {total, free, reserved}; }
    qint64 used() const { return capacity().used(); }
    bool operator==(const VolumeInfo&) const = default;
};

class VolumeReader {
public:
    struct Reading {
        VolumeInfo info;
        qint64 cheapFree = 0;
        Instant readAt = distantPast;
        bool operator==(const Reading&) const = default;
    };

    struct Mounted {
        VolumeIdentity identity;
        VolumeInfo info;
        qint64 cheapFree = 0;
        bool operator==(const Mounted&) const = default;
    };

    struct Target {
        QString id;
        QString mountPoint;
        bool isBoot = false;
        static Target of(const VolumeIdentity& v) { return {v.id, v.mountPoint, v.isBoot}; }
    };

    // What the system tells about one mount, gathered before the choice is made.
    struct MountFacts {
        Volumes::Mount mount;
        QString uuid;
        QString label;
        bool removable = false;
        bool loop = false;
        bool backupDestination = false;
        std::optional<Volumes::Capacity> capacity;
    };

    // One quick capacity read: name, total and the plain available figure.
    struct QuickRead {
        QString name;
        qint64 total = 0;
        qint64 free = 0;
        qint64 reserved = 0;
    };
    using QuickReader = std::function<std::optional<QuickRead>(const Target&)>;
    using FullReader = std::function<std::optional<qint64>(const Target&)>;

    static constexpr qint64 reuseFreeDrift = 99999999;
    static constexpr double reuseAge = 300;

    // The external, local volumes with user data: removable disks, not disk images, network shares,
    // pseudo file systems, backup destinations, the root file system or a second internal disk.
    static QList<Mounted> select(const QList<MountFacts>& facts);
    static QList<Mounted> readMounted();
    static VolumeIdentity boot();

    static QHash<QString, Reading> readInfo(const QList<Target>& targets, const QHash<QString, Reading>& known,
                                            Instant now, const QuickReader& quick = {}, const FullReader& full = {});

    static bool isBackupDestination(const QString& mountPoint);
    // The root file system's label, else "File System".
    static QString bootName();
};

} // namespace qm
