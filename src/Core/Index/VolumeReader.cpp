/*
 * Reads mounts and capacities through Volumes and turns them into volume identities and readings.
 * readMounted gathers the facts of the mounts and hands them to select, which chooses from those
 * facts alone. readInfo works apart from that: it takes a quick reading of the targets it is given
 * and hands back an earlier reading where little has changed. No state is kept between calls, so
 * earlier readings have to come in through `known`.
 */
#include "Core/Index/VolumeReader.h"

#include "Core/Index/StorageScanner.h"

#include <QCollator>
#include <QFileInfo>
#include <QObject>

#include <algorithm>

namespace qm {

namespace {

// "/media/usb" gives "usb"; a path that ends in a slash, such as "/", would give an empty name, so
// it comes back whole.
QString lastComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    return name.isEmpty() ? path : name;
}

// The reader readInfo falls back on when it is given none. Without a capacity it returns nothing,
// and readInfo then leaves the target out.
std::optional<VolumeReader::QuickRead> quickRead(const VolumeReader::Target& target)
{
    const auto capacity = Volumes::capacity(target.mountPoint);
    if (!capacity)
        return std::nullopt;
    VolumeReader::QuickRead read;
    read.total = capacity->total;
    read.free = capacity->available;
    read.reserved = capacity->reserved;
    if (target.isBoot) {
        read.name = VolumeReader::bootName();
    } else {
        const auto mount = Volumes::mountOf(target.mountPoint, Volumes::mounts());
        if (mount)
            read.name = Volumes::label(mount->major, mount->minor);
        // Covers both a mount that was not found and a volume without a label.
        if (read.name.isEmpty())
            read.name = lastComponent(target.mountPoint);
    }
    return read;
}

} // namespace

bool VolumeReader::isBackupDestination(const QString& mountPoint)
{
    return QFileInfo::exists(mountPoint + QStringLiteral("/Backups.backupdb"))
           || QFileInfo::exists(mountPoint + QStringLiteral("/.timemachine"));
}

QString VolumeReader::bootName()
{
    const auto root = Volumes::mountOf(QStringLiteral("/"), Volumes::mounts());
    if (root) {
        const QString label = Volumes::label(root->major, root->minor);
        if (!label.isEmpty())
            return label;
    }
    return QObject::tr("File System");
}

QList<VolumeReader::Mounted> VolumeReader::select(const QList<MountFacts>& facts)
{
    QList<Mounted> out;
    QSet<QString> devices;
    for (const MountFacts& f : facts) {
        const Volumes::Mount& m = f.mount;
        if (m.mountPoint == u"/" || Volumes::isPseudo(m.fsType) || Volumes::isNetwork(m.fsType))
            continue;
        if (!f.removable || f.loop || f.backupDestination)
            continue;
        // A bind mount or a second mount of a listed device is the same volume.
        if (m.root != u"/")
            continue;
        // The device is noted only after the capacity check below, so a mount without a capacity
        // does not shut out a later mount of the same device.
        const QString device = QStringLiteral("%1:%2").arg(m.major).arg(m.minor);
        if (devices.contains(device))
            continue;
        if (!f.capacity || f.capacity->total < 1)
            continue;
        devices.insert(device);
        Mounted v;
        v.identity.mountPoint = IndexScope::normalise(m.mountPoint);
        // The UUID keeps the id the same when the volume is mounted elsewhere; without one, the id
        // changes with the mount point.
        v.identity.id = f.uuid.isEmpty() ? m.mountPoint : f.uuid;
        v.identity.name = f.label.isEmpty() ? lastComponent(m.mountPoint) : f.label;
        v.identity.isBoot = false;
        v.identity.isMounted = true;
        v.info = VolumeInfo{v.identity.name, f.capacity->total, f.capacity->available, f.capacity->reserved};
        v.cheapFree = f.capacity->available;
        out.append(v);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const Mounted& a, const Mounted& b) {
        return collator.compare(a.identity.name, b.identity.name) < 0;
    });
    return out;
}

QList<VolumeReader::Mounted> VolumeReader::readMounted()
{
    QList<MountFacts> facts;
    for (const Volumes::Mount& m : Volumes::mounts()) {
        MountFacts f;
        f.mount = m;
        if (m.mountPoint == u"/" || Volumes::isPseudo(m.fsType) || Volumes::isNetwork(m.fsType)) {
            facts.append(f);
            continue;
        }
        f.removable = Volumes::isRemovable(m.major, m.minor);
        f.loop = Volumes::isLoop(m.major, m.minor);
        // Only mounts that can still pass select are asked for more; the others keep the default
        // facts and are dropped there.
        if (f.removable && !f.loop) {
            f.uuid = Volumes::uuid(m.major, m.minor);
            f.label = Volumes::label(m.major, m.minor);
            f.backupDestination = isBackupDestination(m.mountPoint);
            f.capacity = Volumes::capacity(m.mountPoint);
        }
        facts.append(f);
    }
    return select(facts);
}

VolumeIdentity VolumeReader::boot()
{
    VolumeIdentity v;
    v.id = QStringLiteral("/");
    v.name = bootName();
    const auto root = Volumes::mountOf(QStringLiteral("/"), Volumes::mounts());
    if (root) {
        const QString uuid = Volumes::uuid(root->major, root->minor);
        if (!uuid.isEmpty())
            v.id = uuid;
    }
    v.mountPoint = QStringLiteral("/");
    v.isBoot = true;
    v.isMounted = true;
    return v;
}

QHash<QString, VolumeReader::Reading> VolumeReader::readInfo(const QList<Target>& targets,
                                                             const QHash<QString, Reading>& known, Instant now,
                                                             const QuickReader& quickGiven, const FullReader& full)
{
    const QuickReader quick = quickGiven ? quickGiven : QuickReader(&quickRead);
    QHash<QString, Reading> out;
    for (const Target& t : targets) {
        const auto q = quick(t);
        if (!q)
            continue;
        QString name = q->name;
        if (name.isEmpty())
            name = t.isBoot ? bootName() : lastComponent(t.mountPoint);
        if (!t.isBoot) {
            auto k = known.constFind(t.id);
            // The drift is measured from the stored reading, which goes back unchanged with its
            // old time, so small changes add up until a new reading is due. A free figure
            // 50,000,000 bytes off is reused, one 100,000,000 off is not.
            if (k != known.constEnd() && k->info.name == name && k->info.total == q->total
                && std::abs(k->cheapFree - q->free) <= reuseFreeDrift && now - k->readAt < reuseAge) {
                out.insert(t.id, *k);
                continue;
            }
        }
        // Linux has no separate figure for important use: the full read is the plain one again.
        qint64 free = q->free;
        if (full)
            free = full(t).value_or(q->free);
        // cheapFree keeps the quick figure even when `full` gave another, because the next call
        // compares it with a quick figure again.
        out.insert(t.id, Reading{VolumeInfo{name, q->total, free, q->reserved}, q->free, now});
    }
    return out;
}

} // namespace qm
