/*
 * Turns a mount point into a UDisks2 block object and sends that object Unmount, then Delete for a
 * loop device or PowerOff for a drive that reports CanPowerOff. The mount table supplies the
 * device numbers, sysfs turns them into a kernel name, and the name completes the object path. A
 * failure up to and including the unmount fails the whole operation; errors of the later steps are
 * dropped.
 */
#include "Platform/VolumeEject.h"

#include "Platform/Volumes.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace qm {

namespace {

constexpr const char* service = "org.freedesktop.UDisks2";
// Applies to each call separately: for a drive, eject() can make four calls in a row, so it may
// block far longer than 25 seconds.
constexpr int callTimeoutMs = 25000;

// The kernel's name of a block device ("sdb1", "loop0") from its numbers.
QString kernelName(int major, int minor)
{
    // The sysfs link resolves to the device's own folder, so 8:17 ending in ".../sdb/sdb1" gives
    // "sdb1". canonicalFilePath() is empty when the link does not exist.
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    const QString target = QFileInfo(link).canonicalFilePath();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// Any failure gives an invalid QVariant, which converts to an empty object path or to false, so
// eject() reads it as "no drive" or "cannot power off".
QVariant property(const QString& path, const QString& interface, const QString& name)
{
    QDBusInterface properties(QString::fromLatin1(service), path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection::systemBus());
    properties.setTimeout(callTimeoutMs);
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// Calls `method` with an empty options dictionary; an error text, or empty on success.
QString call(const QString& path, const QString& interface, const QString& method)
{
    QDBusInterface object(QString::fromLatin1(service), path, interface, QDBusConnection::systemBus());
    object.setTimeout(callTimeoutMs);
    const QDBusMessage reply = object.call(method, QVariantMap());
    // An empty text means success to the caller, so an error without a message must still return
    // its name.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return {};
}

} // namespace

VolumeEject::Outcome VolumeEject::eject(const QString& mountPoint)
{
    // The comparison below is exact; cleaning drops a trailing slash that the table's entry would
    // not have.
    const QString root = QDir::cleanPath(mountPoint);
    std::optional<Volumes::Mount> mount;
    // There is no early exit, so the last match wins: with stacked mounts that is the one on top.
    for (const Volumes::Mount& m : Volumes::mounts())
        if (m.mountPoint == root)
            mount = m;
    if (!mount)
        return {false, QStringLiteral("The volume is no longer mounted.")};
    if (!QDBusConnection::systemBus().isConnected())
        return {false, QStringLiteral("The disk service (UDisks2) cannot be reached: there is no system bus.")};

    // File systems without a block device have major 0, such as 0:45. They pass this test but have
    // no entry in /sys/dev/block, so the name still comes back empty.
    const QString name = mount->major > 0 || mount->minor > 0 ? kernelName(mount->major, mount->minor) : QString();
    if (name.isEmpty())
        return {false, QStringLiteral("This volume is not on a disk that can be ejected.")};
    const QString block = QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name;

    if (const QString error = call(block, QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("Unmount"));
        !error.isEmpty())
        return {false, error};

    // A disk image is detached; a drive is powered off where it allows that. Neither failing undoes
    // the unmount, which is what the user needed.
    if (name.startsWith(QLatin1String("loop"))) {
        call(block, QStringLiteral("org.freedesktop.UDisks2.Loop"), QStringLiteral("Delete"));
        return {true, {}};
    }
    const QVariant drive = property(block, QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("Drive"));
    // The path is empty when the property could not be read, and "/" is how UDisks2 says that the
    // block device has no drive.
    const QString drivePath = drive.value<QDBusObjectPath>().path();
    if (drivePath.isEmpty() || drivePath == QLatin1String("/"))
        return {true, {}};
    if (property(drivePath, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("CanPowerOff")).toBool())
        call(drivePath, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("PowerOff"));
    return {true, {}};
}

} // namespace qm
