#include "Platform/TimeZoneWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qm;
using namespace std::chrono_literals;

TEST(TimeZoneWatch, ReportsAReplacedZoneLinkAndATzChange)
{
    const QString folder = qmtest::makeTempDir();
    const QString zone = folder + "/localtime";
    ASSERT_TRUE(qmtest::writeFile(folder + "/Berlin", "TZif-berlin"));
    ASSERT_TRUE(qmtest::writeFile(folder + "/Tokyo", "TZif-tokyo"));
    ASSERT_TRUE(QFile::link(folder + "/Berlin", zone));

    TimeZoneWatch watch(nullptr, zone);
    int changes = 0;
    QObject::connect(&watch, &TimeZoneWatch::changed, [&] { ++changes; });

    // Unrelated files in the folder change nothing. Their events come before the switch below in
    // the same queue, so once the switch is reported they have been read: one report in all.
    ASSERT_TRUE(qmtest::writeFile(folder + "/other", "x"));
    EXPECT_EQ(changes, 0);

    // The way the system tools switch zones: a new link renamed over the old one.
    ASSERT_TRUE(QFile::link(folder + "/Tokyo", folder + "/localtime.new"));
    ASSERT_TRUE(QFile::rename(folder + "/localtime.new", zone) || (QFile::remove(zone) && QFile::rename(folder + "/localtime.new", zone)));
    EXPECT_TRUE(qmtest::waitUntil([&] { return changes >= 1; }, 10s));
    EXPECT_EQ(changes, 1);

    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", "Pacific/Auckland");
    watch.check();
    EXPECT_EQ(changes, 2);
    watch.check();   // nothing new
    EXPECT_EQ(changes, 2);
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
}
