/*
 * Checks which root owns a path, which mounts count as external volumes and when a known capacity
 * may be reused, all on made-up data, and then asks the running machine for its boot volume.
 * RootOwnership takes a list of roots and answers for one path at a time. VolumeReader::select
 * filters mount facts, while VolumeReader::readInfo weighs a quick read against the last known
 * reading. Its readers are passed in as functions, so full reads can be counted without touching a
 * disk.
 */
#include "Core/Index/RootOwnership.h"
#include "Core/Index/VolumeReader.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

VolumeIdentity volume(const QString& id, bool mounted = true) { return {id, id, "/v/" + id, false, mounted}; }

VolumeReader::MountFacts facts(const QString& point, const QString& type, bool removable, qint64 total,
                               const QString& uuid = {}, const QString& label = {}, int major = 8, int minor = 1)
{
    VolumeReader::MountFacts f;
    f.mount = Volumes::Mount{major, minor, "/", point, type, "/dev/sdb1", "rw"};
    f.removable = removable;
    f.uuid = uuid;
    f.label = label;
    // Half of the total is free, which gives the 50 of 100 that the selection test expects.
    f.capacity = Volumes::Capacity{total, total / 2};
    return f;
}

} // namespace

TEST(RootOwnership, DeepestMountedRootWins)
{
    const IndexRoot outer{"/home/me", volume("a"), false};
    const IndexRoot inner{"/home/me/Documents", volume("a"), false};
    const IndexRoot unmounted{"/media/disk", volume("old", false), false};
    const IndexRoot mounted{"/media/disk", volume("new", true), false};
    // The same roots are tried in two opposite orders, since the owner must not depend on how the
    // list is sorted.
    for (const auto& order : {QList<IndexRoot>{outer, inner, unmounted, mounted},
                              QList<IndexRoot>{mounted, unmounted, inner, outer}}) {
        const RootOwnership own(order);
        // The near misses check that a match ends at a folder boundary: /home/me/Documentsx
        // belongs to /home/me and not to Documents, and /home/mex belongs to no root.
        struct Case {
            const char* path;
            const IndexRoot* owner;
        } cases[] = {{"/home/me/Documents/x", &inner}, {"/home/me/Documents", &inner}, {"/home/me", &outer},
                     {"/home/me/Documentsx", &outer}, {"/home/mex", nullptr}, {"/media/disk/a", &mounted},
                     {"/etc", nullptr}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            const IndexRoot* got = own.owner(QString::fromUtf8(c.path));
            // Roots are compared whole, volume included, because the two at /media/disk share a
            // path and differ in their volume.
            if (!c.owner)
                EXPECT_EQ(got, nullptr);
            else
                ASSERT_TRUE(got && *got == *c.owner);
        }
    }
    // The root "/" already ends in a slash, so a prefix test that appends one to each root would
    // miss /etc.
    const RootOwnership withSlash({IndexRoot{"/", volume("root"), false}, outer});
    EXPECT_EQ(withSlash.owner(u"/etc")->path, "/");
    EXPECT_EQ(withSlash.owner(u"/home/me/x")->path, "/home/me");
}

TEST(VolumeReader, SelectsExternalLocalVolumes)
{
    auto loop = facts("/media/me/image", "ext4", true, 100, "L1", "Image", 7, 0);
    loop.loop = true;
    auto backup = facts("/media/me/Backup", "ext4", true, 100, "B1", "Backup");
    backup.backupDestination = true;
    // Only data and Backup2 should pass. The others differ in their facts: not removable, a
    // network or memory file system, no capacity, a loop device or a backup destination.
    const QList<VolumeReader::MountFacts> all = {
        facts("/", "ext4", false, 100, "ROOT"),
        facts("/media/me/data", "exfat", true, 100, "", "data", 8, 17),
        facts("/media/me/Backup2", "ext4", true, 100, "U2", "Backup2", 8, 33),
        facts("/home/me/share", "nfs4", true, 100),
        facts("/home/me/remote", "fuse.sshfs", true, 100),
        facts("/run/user/1000", "tmpfs", true, 100),
        facts("/mnt/second", "ext4", false, 100, "INT"),
        facts("/media/me/zero", "vfat", true, 0, "Z"),
        loop,
        backup,
    };
    const auto got = VolumeReader::select(all);
    ASSERT_EQ(got.size(), 2);
    // Sorted by name without regard to case: "Backup2" before "data".
    EXPECT_EQ(got[0].identity.name, "Backup2");
    EXPECT_EQ(got[0].identity.id, "U2");
    EXPECT_EQ(got[1].identity.id, "/media/me/data");   // no UUID: the mount path
    EXPECT_TRUE(got[1].identity.isMounted);
    EXPECT_FALSE(got[1].identity.isBoot);
    EXPECT_EQ(got[1].info, (VolumeInfo{"data", 100, 50}));
}

TEST(VolumeReader, CapacityReuse)
{
    const VolumeReader::Target disk{"D", "/media/d", false};
    const VolumeReader::Target boot{"/", "/", true};
    const Instant now = 10000;
    const VolumeReader::Reading old{VolumeInfo{"Disk", 1000000000000, 5}, 500000000, now - 100};
    // A reading is reused while the quick figure has moved by less than 100,000,000 bytes either
    // way and it is younger than 300 seconds. A move of 99,999,999 at 299 s is reused; a move of
    // 100,000,000 at 10 s, or none at 300 s, is not.
    struct Case {
        const char* trace;
        VolumeReader::Target target;
        qint64 total;
        qint64 quickFree;
        double age;
        bool reused;
    } cases[] = {
        {"moved 99,999,999 bytes", disk, 1000000000000, 500000000 + 99999999, 299, true},
        {"moved back 99,999,999", disk, 1000000000000, 500000000 - 99999999, 10, true},
        {"moved 100,000,000 bytes", disk, 1000000000000, 600000000, 10, false},
        {"300 s old", disk, 1000000000000, 500000000, 300, false},
        {"another total", disk, 999, 500000000, 10, false},
        {"boot volume", boot, 1000000000000, 500000000, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        VolumeReader::Reading known = old;
        known.readAt = now - c.age;
        int fullReads = 0;
        const auto got = VolumeReader::readInfo(
            {c.target}, {{c.target.id, known}}, now,
            [&](const VolumeReader::Target&) { return VolumeReader::QuickRead{"Disk", c.total, c.quickFree}; },
            [&](const VolumeReader::Target&) -> std::optional<qint64> { ++fullReads; return 42; });
        ASSERT_TRUE(got.contains(c.target.id));
        EXPECT_EQ(got[c.target.id] == known, c.reused);
        EXPECT_EQ(fullReads, c.reused ? 0 : 1);
        if (!c.reused) {
            // A fresh reading stores the quick figure beside the full one, so a later call can
            // compare quick with quick.
            EXPECT_EQ(got[c.target.id].readAt, now);
            EXPECT_EQ(got[c.target.id].info.free, 42);
            EXPECT_EQ(got[c.target.id].cheapFree, c.quickFree);
        }
    }
    // A target whose quick read fails is absent, whatever was known.
    const auto none = VolumeReader::readInfo({disk}, {{"D", old}}, now,
                                             [](const VolumeReader::Target&) { return std::nullopt; });
    EXPECT_TRUE(none.isEmpty());
}

TEST(VolumeReader, BootVolume)
{
    // The id and name depend on the machine, so they are checked only for being set.
    const VolumeIdentity boot = VolumeReader::boot();
    EXPECT_TRUE(boot.isBoot);
    EXPECT_TRUE(boot.isMounted);
    EXPECT_EQ(boot.mountPoint, "/");
    EXPECT_FALSE(boot.id.isEmpty());
    EXPECT_FALSE(boot.name.isEmpty());
}
