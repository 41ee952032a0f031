/*
 * Parses the kernel's mount table into records, finds the record covering a path, and derives
 * capacities from statvfs. The device numbers in a record are the key for looking up identifiers
 * in /dev/disk and facts in sysfs, while its type name is the key for the classification
 * functions. Results are not cached, so each query reads the system again. A failed reading shows
 * as an empty value, nullopt or false, not as an error text.
 */
#include "Platform/Volumes.h"

#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace qm {

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
QString unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. "My\040Disk" becomes "My Disk", as octal 040
        // is 32, a space; a sequence that is not octal is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int v = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only once all bytes are in place, so that a multi-byte character is never split.
    return QString::fromUtf8(out);
}

// The /dev/disk/by-* link whose target is the block device major:minor.
QString linkNameFor(const char* folder, int major, int minor)
{
    const QDir dir(QString::fromLatin1(folder));
    const dev_t wanted = makedev(major, minor);
    // QDir::System is needed because the links lead to device nodes, which QDir::Files alone
    // leaves out.
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // stat() follows the link to the device node. st_rdev is the device the node stands for;
        // st_dev would be the file system that holds the node.
        struct stat st {};
        if (::stat(QFile::encodeName(link.absoluteFilePath()).constData(), &st) == 0 && S_ISBLK(st.st_mode)
            && st.st_rdev == wanted)
            return unescape(link.fileName().toUtf8());
    }
    return QString();
}

// The device's real sysfs folder, whose path also names the buses and the parent disk; empty when
// no such block device exists.
QString sysBlockPath(int major, int minor)
{
    return QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor)).canonicalFilePath();
}

} // namespace

QList<Volumes::Mount> Volumes::parseMountInfo(const QByteArray& text)
{
    QList<Mount> out;
    for (const QByteArray& line : text.split('\n')) {
        // Splitting must come before unescaping, since an escaped space belongs to its field. In
        // "25 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" the dash is field 7, so the type is field
        // 8 and the source field 9.
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype dash = f.indexOf("-");
        // Six fixed fields come before the dash, and the number of optional ones varies, so type
        // and source are found from the dash. The empty piece after the final newline is dropped
        // here too.
        if (f.size() < 10 || dash < 6 || dash + 2 >= f.size())
            continue;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() != 2)
            continue;
        Mount m;
        bool okMajor = false, okMinor = false;
        m.major = dev[0].toInt(&okMajor);
        m.minor = dev[1].toInt(&okMinor);
        if (!okMajor || !okMinor)
            continue;
        m.root = unescape(f[3]);
        m.mountPoint = unescape(f[4]);
        m.options = QString::fromUtf8(f[5]);
        m.fsType = QString::fromUtf8(f[dash + 1]);
        m.source = unescape(f[dash + 2]);
        out.append(m);
    }
    return out;
}

QList<Volumes::Mount> Volumes::mounts()
{
    // This is the table of the process's own mount namespace. If it cannot be opened, callers see
    // an empty list, the same as no mounts.
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

std::optional<Volumes::Mount> Volumes::mountOf(const QString& path, const QList<Mount>& mounts)
{
    std::optional<Mount> best;
    for (const Mount& m : mounts) {
        // The prefix must end at a whole path component: "/mnt/data" covers "/mnt/data/x" but not
        // "/mnt/database", whose character 9 is "b". "/" needs its own case because it already
        // ends in the slash. `path` is compared as given, so it should be absolute and clean.
        const bool covers = m.mountPoint == u"/" || path == m.mountPoint
                            || (path.startsWith(m.mountPoint) && path.size() > m.mountPoint.size()
                                && path[m.mountPoint.size()] == u'/');
        // Later lines stack over earlier ones at the same point.
        if (covers && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

QString Volumes::fileSystemTypeOfMagic(qint64 magic)
{
    // Local disk and memory file systems, and the kinds a caller must recognise to refuse (network,
    // FUSE, kernel, disc). A magic number not listed names nothing: its caller treats it as unknown.
    static const QHash<qint64, QString> names = {
        {EXT4_SUPER_MAGIC, "ext4"},          {XFS_SUPER_MAGIC, "xfs"},
        {BTRFS_SUPER_MAGIC, "btrfs"},        {F2FS_SUPER_MAGIC, "f2fs"},
        {REISERFS_SUPER_MAGIC, "reiserfs"},  {NILFS_SUPER_MAGIC, "nilfs2"},
        {0x3153464a, "jfs"},                 {0x2fc12fc1, "zfs"},
        {0xca451a4e, "bcachefs"},            {TMPFS_MAGIC, "tmpfs"},
        {RAMFS_MAGIC, "ramfs"},              {OVERLAYFS_SUPER_MAGIC, "overlay"},
        {MSDOS_SUPER_MAGIC, "vfat"},         {EXFAT_SUPER_MAGIC, "exfat"},
        {0x5346544e, "ntfs"},                {0x7366746e, "ntfs3"},
        {NFS_SUPER_MAGIC, "nfs"},
        {SMB_SUPER_MAGIC, "smbfs"},          {CIFS_SUPER_MAGIC, "cifs"},
        {0xFE534D42, "smb3"},                {V9FS_MAGIC, "9p"},
        {CEPH_SUPER_MAGIC, "ceph"},          {AFS_SUPER_MAGIC, "afs"},
        {AFS_FS_MAGIC, "afs"},               {FUSE_SUPER_MAGIC, "fuse"},
        {PROC_SUPER_MAGIC, "proc"},          {SYSFS_MAGIC, "sysfs"},
        {SQUASHFS_MAGIC, "squashfs"},        {ISOFS_SUPER_MAGIC, "iso9660"},
        {UDF_SUPER_MAGIC, "udf"},
    };
    // An unlisted number yields an empty string, which unlistedMountOf() turns into nullopt.
    return names.value(magic);
}

// Both calls must succeed, as one gives the type and the other the device. Without the cast to 32
// unsigned bits, a magic number with its top bit set, such as 0xFE534D42, could be sign-extended
// and miss its table entry.
std::optional<Volumes::Mount> Volumes::unlistedMountOf(const QString& path)
{
    const QByteArray native = NativePath::encode(path);
    struct statfs fs {};
    struct stat st {};
    if (::statfs(native.constData(), &fs) != 0 || ::stat(native.constData(), &st) != 0)
        return std::nullopt;
    // f_type is signed on some architectures: compare its 32 bits.
    const QString type = fileSystemTypeOfMagic(qint64(quint32(fs.f_type)));
    if (type.isEmpty())
        return std::nullopt;
    // Only the device numbers and the type are filled in; root, source and options stay empty like
    // the mount point.
    Mount mount;
    mount.major = int(major(st.st_dev));
    mount.minor = int(minor(st.st_dev));
    mount.fsType = type;
    return mount;
}

bool Volumes::isPseudo(const QString& fsType)
{
    static const QSet<QString> pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "ramfs", "securityfs", "cgroup", "cgroup2", "pstore",
        "bpf", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "autofs", "binfmt_misc",
        "efivarfs", "overlay", "squashfs", "nsfs", "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal",
        "fuse.lxcfs", "fuse.snapfuse", "iso9660", "udf", "zonefs", "devfs"};
    return pseudo.contains(fsType);
}

bool Volumes::isNetwork(const QString& fsType)
{
    // Plain "fuse", the name fileSystemTypeOfMagic() gives any FUSE file system, is in neither
    // this set nor the pseudo one, so these tests do not classify it.
    static const QSet<QString> network = {"nfs",        "nfs4",       "cifs",        "smb3",       "smbfs",
                                          "ncpfs",      "afs",        "9p",          "ceph",       "glusterfs",
                                          "lustre",     "davfs",      "fuse.sshfs",  "fuse.rclone", "fuse.s3fs",
                                          "fuse.davfs2", "fuse.curlftpfs", "fuse.glusterfs", "fuse.cephfs"};
    // The prefix test also takes longer names beginning with "fuse.sshfs", which the exact lookup
    // would miss.
    return network.contains(fsType) || fsType.startsWith(QLatin1StringView("fuse.sshfs"));
}

std::optional<Volumes::Capacity> Volumes::capacity(const QString& path)
{
    struct statvfs st {};
    if (::statvfs(NativePath::encode(path).constData(), &st) != 0)
        return std::nullopt;
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is reported as 0.
    return Capacity::fromBlocks(st.f_blocks, st.f_bfree, st.f_bavail, st.f_frsize ? st.f_frsize : st.f_bsize);
}

Volumes::Capacity Volumes::Capacity::fromBlocks(quint64 blocks, quint64 freeBlocks, quint64 availableBlocks,
                                                quint64 unit)
{
    // Saturate rather than wrap: a garbage reading gives a large figure, never a negative one.
    const auto bytes = [unit](quint64 count) -> qint64 {
        constexpr quint64 top = quint64(std::numeric_limits<qint64>::max());
        // Tested first because the next line divides by `unit`. Comparing with top / unit detects
        // an overflow before the multiplication can wrap.
        if (unit == 0)
            return 0;
        return count > top / unit ? qint64(top) : qint64(count * unit);
    };
    // Capping both counts at `blocks` keeps available plus reserve within the total. With 1000
    // blocks of 4096 bytes, 300 free and 250 available, the reserve is 50 blocks: total 4096000,
    // available 1024000, reserved 204800.
    freeBlocks = std::min(freeBlocks, blocks);
    availableBlocks = std::min(availableBlocks, blocks);
    const quint64 reserve = freeBlocks > availableBlocks ? freeBlocks - availableBlocks : 0;
    return Capacity{bytes(blocks), bytes(availableBlocks), bytes(reserve)};
}

// For the figures above this gives 2867200 bytes, or 700 blocks. The fields are public, so the
// limits at 0 also cover values not made by fromBlocks().
qint64 Volumes::Capacity::used() const { return std::max<qint64>(0, total - available - std::max<qint64>(reserved, 0)); }

double Volumes::Capacity::usedShare() const
{
    const double u = double(used());
    // The reserve is left out of the whole: 700 used and 250 available blocks give 700 / 950,
    // about 0.74, not 0.70.
    const double whole = u + double(std::max<qint64>(available, 0));
    return whole < 1 ? 0.0 : std::clamp(u / whole, 0.0, 1.0);
}

QString Volumes::uuid(int major, int minor) { return linkNameFor("/dev/disk/by-uuid", major, minor); }

QString Volumes::label(int major, int minor) { return linkNameFor("/dev/disk/by-label", major, minor); }

bool Volumes::isRemovable(int major, int minor)
{
    QString path = sysBlockPath(major, minor);
    if (path.isEmpty())
        return false;
    // The bus is checked before the flag because many USB disks report "removable" as 0.
    if (path.contains(QLatin1StringView("/usb")) || path.contains(QLatin1StringView("/firewire"))
        || path.contains(QLatin1StringView("/mmc")))
        return true;
    // A partition's own folder has no "removable"; its disk is the folder above.
    for (int up = 0; up < 2 && !path.isEmpty(); ++up) {
        // For a partition the first pass finds no flag in ".../sdb/sdb1" and the second reads
        // ".../sdb/removable". The first flag that opens decides, even when it says 0.
        QFile flag(path + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        path = QFileInfo(path).path();
    }
    return false;
}

bool Volumes::isLoop(int major, int /*minor*/)
{
    // Loop devices have block major 7.
    return major == 7;
}

QString Volumes::loopBackingFile(int major, int minor)
{
    if (!isLoop(major, minor))
        return {};
    // A loop device with no file attached has no such entry, so the open fails and the result is
    // empty. The kernel ends the path with a newline, which trimmed() removes.
    QFile file(QStringLiteral("/sys/dev/block/%1:%2/loop/backing_file").arg(major).arg(minor));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return NativePath::decode(file.read(4096).trimmed());
}

bool Volumes::isDiscFileSystem(const QString& fsType)
{
    // Both names are also in the isPseudo() set, so a caller that wants to keep discs must ask
    // this before dropping pseudo file systems.
    return fsType == QLatin1StringView("iso9660") || fsType == QLatin1StringView("udf");
}

} // namespace qm
