#pragma once

// The mounted file systems of this computer, as the kernel reports them in /proc/self/mountinfo,
// with their capacities (statvfs) and device facts (UUIDs and labels from /dev/disk, the removable
// flag and bus from sysfs, loop devices as disk images).

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

class Volumes {
public:
    struct Mount {
        int major = 0;
        int minor = 0;
        QString root;        // the part of the file system mounted here ("/" unless a bind mount)
        QString mountPoint;
        QString fsType;
        QString source;      // the device or remote source
        QString options;     // per-mount options ("rw,nosuid,...")
        bool operator==(const Mount&) const = default;
    };

    // A volume's figures as `df` shows them. The blocks the file system keeps for root are neither
    // the user's used space nor free for the user: they sit in `reserved`, a part of their own on
    // the screens. Every screen takes used and its share from here.
    struct Capacity {
        qint64 total = 0;
        qint64 available = 0;   // what an unprivileged user may still write (df's "Avail", f_bavail)
        qint64 reserved = 0;    // free blocks only root may write (f_bfree - f_bavail)

        // df's "Used" (f_blocks - f_bfree), never below 0.
        qint64 used() const;
        // df's "Use%": used / (used + available), 0 to 1; 0 when neither is known.
        double usedShare() const;
        // From a statvfs reading: counts of blocks of `unit` bytes. A reading whose available
        // exceeds its free blocks has no reserve; no figure goes negative or wraps.
        static Capacity fromBlocks(quint64 blocks, quint64 freeBlocks, quint64 availableBlocks, quint64 unit);
        bool operator==(const Capacity&) const = default;
    };

    static QList<Mount> mounts();
    static QList<Mount> parseMountInfo(const QByteArray& text);
    // The mount that holds `path` (the longest mount point covering it).
    static std::optional<Mount> mountOf(const QString& path, const QList<Mount>& mounts);

    // The file system that holds `path` as the path itself tells it (statfs for its type, stat for
    // its device), for a path whose mount the table does not list: the root of a chroot is no mount
    // point in /proc/self/mountinfo. The type is named from the kernel's magic number as the table
    // would name it ("ext4" for ext2 to ext4, "fuse" for any FUSE file system); the mount point is
    // empty. None when the path cannot be read or its type is not one named here.
    static std::optional<Mount> unlistedMountOf(const QString& path);
    // The type statfs reports as `magic`, named as above; empty when not named here.
    static QString fileSystemTypeOfMagic(qint64 magic);

    // Kernel and virtual file systems that hold no user data.
    static bool isPseudo(const QString& fsType);
    // File systems whose data lives on another machine (network and remote FUSE file systems).
    static bool isNetwork(const QString& fsType);

    static std::optional<Capacity> capacity(const QString& path);

    // Device facts by block device number; empty or false when unknown.
    static QString uuid(int major, int minor);
    static QString label(int major, int minor);
    static bool isRemovable(int major, int minor);   // removable media or a USB/FireWire disk
    static bool isLoop(int major, int minor);        // a disk image attached through a loop device
    // The file a loop device shows (/sys/dev/block/M:m/loop/backing_file); empty when none.
    static QString loopBackingFile(int major, int minor);
    // The file systems of discs and their images (ISO 9660, UDF): pseudo for the index, but a
    // mounted disc or image is a device a person opens and ejects.
    static bool isDiscFileSystem(const QString& fsType);
};

} // namespace qm
