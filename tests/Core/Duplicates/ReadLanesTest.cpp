// Which disks get one reader at a time: only those that spin, told from sysfs.

#include "Core/Duplicates/ReadLanes.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(ReadLanes, OnlyAPhysicalSpinningDiskIsReadOneFileAtATime)
{
    const struct {
        const char* devicePath;
        const char* rotational;
        bool spins;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "1\n", true},
        {"/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2", "1\n", true},
        {"/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "0\n", false},
        // Paravirtual disks carry their driver's default flag, whatever the host stores them on.
        {"/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "1\n", false},
        {"/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda/vda1", "1\n", false},
        {"/sys/devices/pci0000:00/0000:00:03.0/virtio2/host2/target2:0:0/2:0:0:0/block/sdb", "1\n", false},
        {"/sys/devices/vbd-51712/block/xvda", "1\n", false},
        {"", "", false},   // nothing could be read: not told to spin
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLanes::spins(QString::fromLatin1(c.devicePath), QByteArray(c.rotational)), c.spins) << c.devicePath;
}
