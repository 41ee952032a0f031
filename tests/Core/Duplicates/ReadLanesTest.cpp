// Which disks get one reader at a time: only those that spin, told from sysfs.

#include "Core/Duplicates/ReadLanes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

// Each case hands spins() a device path and the raw text of its flag, with the line end sysfs
// leaves on it. The flag alone cannot decide: sda and vda both say 1, and just the first is
// expected to spin.
TEST(ReadLanes, OnlyAPhysicalSpinningDiskIsReadOneFileAtATime)
{
    // Disk names settle nothing either: sdb is named like a physical disk, but its path runs
    // through virtio2, so the expected answer is false. The sda2 and vda1 rows check that a
    // partition's longer path gives the same answer as its disk's.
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

// Over a small copy of sysfs: partitions read their disk's flag, and a device made of others (a
// logical volume, an array) spins when one of its parts does, whatever its own flag says.
TEST(ReadLanes, ADeviceMadeOfOthersSpinsWhenOneOfItsPartsDoes)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    // Leaving out the flag makes a bare folder, as for vda2 and sda1, so the answer for a
    // partition has to come from the disk folder above it. An ASSERT inside a lambda leaves just
    // the lambda, which is why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto folder = [&](const QString& path, const char* rotational = nullptr) {
        ASSERT_TRUE(QDir().mkpath(root + path));
        if (rotational)
            qmtest::writeFile(root + path + QStringLiteral("/queue/rotational"), QByteArray(rotational));
    };
    // The first argument is where the link stands, the second what it points to; QFile::link takes
    // them the other way round. Both get the temporary root in front, so no link leads into the
    // machine's real sysfs.
    const auto link = [&](const QString& at, const QString& to) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + at).path()));
        ASSERT_TRUE(QFile::link(root + to, root + at));
    };
    // Both disks get the flag 1 below, so the folders they lie in are what tells them apart.
    const QString virtio = QStringLiteral("/devices/pci0000:00/0000:00:02.0/virtio1/block/vda");
    const QString ata = QStringLiteral("/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    ASSERT_NO_FATAL_FAILURE(folder(virtio, "1\n"));
    ASSERT_NO_FATAL_FAILURE(folder(virtio + QStringLiteral("/vda2")));
    ASSERT_NO_FATAL_FAILURE(folder(ata, "1\n"));
    ASSERT_NO_FATAL_FAILURE(folder(ata + QStringLiteral("/sda1")));
    const struct {
        const char* device;
        QStringList parts;
    } stacked[] = {
        {"dm-0", {virtio + QStringLiteral("/vda2")}},
        {"dm-1", {ata + QStringLiteral("/sda1")}},
        {"md0", {virtio + QStringLiteral("/vda2"), ata + QStringLiteral("/sda1")}},
    };
    // Every stacked device gets the flag 1 itself, so the false expected for dm-0 can come from
    // its parts alone. The links under slaves are named after the part, such as slaves/vda2.
    for (const auto& s : stacked) {
        const QString at = QStringLiteral("/devices/virtual/block/") + QLatin1String(s.device);
        ASSERT_NO_FATAL_FAILURE(folder(at, "1\n"));
        for (const QString& part : s.parts)
            ASSERT_NO_FATAL_FAILURE(link(at + QStringLiteral("/slaves/") + QFileInfo(part).fileName(), part));
        ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("/dev/block/") + QLatin1String(s.device), at));
    }
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("/dev/block/254:0"), virtio));
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("/dev/block/254:2"), virtio + QStringLiteral("/vda2")));
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("/dev/block/8:1"), ata + QStringLiteral("/sda1")));

    // md0 has one part on each disk, and the one on sda is enough to make it spin. No link was
    // made for 9:9, so a device that cannot be found counts as not spinning.
    const std::pair<const char*, bool> cases[] = {
        {"254:0", false}, {"254:2", false}, {"8:1", true}, {"dm-0", false}, {"dm-1", true}, {"md0", true}, {"9:9", false},
    };
    // The path passed in names neither the disk nor its bus, so the link has to be followed before
    // anything can be told.
    for (const auto& [device, spins] : cases)
        EXPECT_EQ(ReadLanes::spinsAt(root + QStringLiteral("/dev/block/") + QLatin1String(device)), spins) << device;
}
