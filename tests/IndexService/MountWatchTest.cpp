/*
 * Rewrites a mount table file and calls check() by hand: the table as first seen gives no signal,
 * an added mount gives one, and checking again without a further change adds none.
 */
#include "Platform/MountWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(MountWatch, ReportsAChangedMountTableOnce)
{
    const QString table = qmtest::makeTempDir() + "/mountinfo";
    ASSERT_TRUE(qmtest::writeFile(table, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"));
    MountWatch watch(nullptr, table);
    int changes = 0;
    QObject::connect(&watch, &MountWatch::changed, [&] { ++changes; });
    watch.check();
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(qmtest::writeFile(table, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "90 22 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"));
    watch.check();
    watch.check();
    EXPECT_EQ(changes, 1);
}
