#include "Platform/Volumes.h"

#include <gtest/gtest.h>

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
