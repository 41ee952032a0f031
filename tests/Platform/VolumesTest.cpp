#include "Platform/Volumes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

TEST(Volumes, MountInfoParsing)
{
    const QByteArray text =
        "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
        "40 22 8:17 / /media/me/My\\040Disk rw,nosuid - exfat /dev/sdb1 rw,uid=1000\n"
        "41 22 8:17 /sub /home/me/bound rw - exfat /dev/sdb1 rw\n"
        "garbage line\n"
        "50 22 0:45 / /home/me/remote rw,nosuid master:3 - fuse.sshfs me@host:/ rw\n";
    const auto mounts = Volumes::parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4);
    EXPECT_EQ(mounts[1].mountPoint, "/media/me/My Disk");
    EXPECT_EQ(mounts[1].major, 8);
    EXPECT_EQ(mounts[1].minor, 17);
    EXPECT_EQ(mounts[2].root, "/sub");
    EXPECT_EQ(mounts[3].fsType, "fuse.sshfs");
    EXPECT_TRUE(Volumes::isNetwork(mounts[3].fsType));
    EXPECT_TRUE(Volumes::isPseudo("proc"));
    EXPECT_FALSE(Volumes::isPseudo("ext4"));
    EXPECT_EQ(Volumes::mountOf("/media/me/My Disk/x", mounts)->mountPoint, "/media/me/My Disk");
    EXPECT_EQ(Volumes::mountOf("/media/me/My Diskette", mounts)->mountPoint, "/");

    // The live system: this process's own root is always mounted and has a capacity.
    ASSERT_FALSE(Volumes::mounts().isEmpty());
    const auto cap = Volumes::capacity("/");
    ASSERT_TRUE(cap);
    EXPECT_GT(cap->total, 0);
}

// Readings as statvfs gives them (blocks, free blocks, blocks available to users, block size), with
// the figures `df` prints for them: used = blocks - free, Use% = used / (used + available).
TEST(Volumes, CapacityFollowsDf)
{
    struct Case {
        const char* name;
        quint64 blocks, bfree, bavail, unit;
        qint64 total, available, reserved, used;
        double share;
    };
    const Case cases[] = {
        // An ext4 disk with its 5 % root reserve: df says 53 %, not 55 %.
        {"ext4 reserve", 1000, 500, 450, 4096, 4'096'000, 1'843'200, 204'800, 2'048'000, 500.0 / 950.0},
        {"no reserve", 1000, 300, 300, 4096, 4'096'000, 1'228'800, 0, 2'867'200, 0.7},
        {"empty disk", 1000, 1000, 950, 1024, 1'024'000, 972'800, 51'200, 0, 0.0},
        // Full for users, yet root may still write: 100 %, the reserve not counted as used.
        {"full for users", 1000, 50, 0, 1024, 1'024'000, 0, 51'200, 972'800, 1.0},
        {"no blocks", 0, 0, 0, 4096, 0, 0, 0, 0, 0.0},
        // Garbage: more free than there are blocks, more available than free.
        {"free above blocks", 100, 400, 400, 512, 51'200, 51'200, 0, 0, 0.0},
        {"available above free", 1000, 100, 200, 1000, 1'000'000, 200'000, 0, 800'000, 0.8},
        {"zero unit", 1000, 500, 450, 0, 0, 0, 0, 0, 0.0},
        {"huge counts saturate", ~quint64(0), 0, 0, 4096, std::numeric_limits<qint64>::max(), 0, 0,
         std::numeric_limits<qint64>::max(), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cap = Volumes::Capacity::fromBlocks(c.blocks, c.bfree, c.bavail, c.unit);
        EXPECT_EQ(cap.total, c.total);
        EXPECT_EQ(cap.available, c.available);
        EXPECT_EQ(cap.reserved, c.reserved);
        EXPECT_EQ(cap.used(), c.used);
        EXPECT_NEAR(cap.usedShare(), c.share, 1e-12);
    }
}
