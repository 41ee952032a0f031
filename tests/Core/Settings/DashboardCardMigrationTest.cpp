/*
 * Checks the clean-up of saved dashboard lists: old card ids are dropped or renamed, layout
 * entries are validated and brought into range, and repeats are removed. The first tests call the
 * migration functions directly with plain lists. The last one goes through a store and the shared
 * settings, to show that loading applies the same rules.
 */
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/DashboardCardMigration.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(DashboardCardMigration, CardLists)
{
    struct Case {
        QStringList cards;
        // Allows reclaimable to be put in front, which happens only if the list also held a legacy
        // id and does not have reclaimable yet. With {"fileCounts"} the legacy id goes either way,
        // leaving an empty list for false and {"reclaimable"} for true. An id that is merely
        // unknown, such as unknownCard, is kept.
        bool inserts;
        QStringList expected;
    };
    const Case cases[] = {
        {{"largestAndRecent", "largestFiles"}, false, {"largestFiles"}},
        {{"largestAndRecent", "largestFiles"}, true, {"reclaimable", "largestFiles"}},
        {{"growth", "treemap"}, true, {"growth", "treemap"}},   // no legacy id: nothing inserted
        {{"fileCounts"}, false, {}},
        {{"fileCounts"}, true, {"reclaimable"}},
        {{"growth", "reclaimable", "largestFolders"}, true, {"growth", "reclaimable", "growingFastest"}},
        {{"largestFolders", "growingFastest", "recentFiles", "unknownCard"}, false, {"growingFastest", "unknownCard"}},
        {{}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(DashboardCardMigration::normalise(c.cards, c.inserts), c.expected);
    }
}

TEST(DashboardCardMigration, LayoutEntries)
{
    struct Case {
        const char* entry;
        const char* expected;   // nullptr: dropped
    };
    // The middle number is clamped to 3 to 12, so 15 becomes 12 and -40 becomes 3, while a leading
    // plus sign is accepted and dropped. The last number is not clamped: 0, 1 and 2 pass, 3 and -1
    // cost the whole entry. The largest signed 64-bit value still parses and is clamped to 12; a
    // longer number is rejected.
    const Case cases[] = {
        {"treemap|15|1", "treemap|12|1"},
        {"treemap|2|0", "treemap|3|0"},
        {"treemap|+6|1", "treemap|6|1"},
        {"treemap|-40|2", "treemap|3|2"},
        {"treemap|99999999999999999999|1", nullptr},   // beyond 64 bits
        {"treemap|9223372036854775807|1", "treemap|12|1"},
        {"treemap|6|3", nullptr},
        {"treemap|6|-1", nullptr},
        {"treemap|6", nullptr},
        {"treemap||1", nullptr},
        {"treemap| 6|1", nullptr},
        {"treemap|6 |1", nullptr},
        {"treemap|+|1", nullptr},
        {"treemap|6|1|x", nullptr},
        {"concentration|6|1", nullptr},
        {"largestFolders|4|2", "growingFastest|4|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QStringList out = DashboardCardMigration::normaliseLayout({QString::fromUtf8(c.entry)});
        if (c.expected)
            EXPECT_EQ(out, QStringList{QString::fromUtf8(c.expected)});
        else
            EXPECT_TRUE(out.isEmpty());
    }
    // A renamed entry takes the place of the current id; a later one for the same card goes.
    EXPECT_EQ(DashboardCardMigration::normaliseLayout({"largestFolders|4|2", "growingFastest|6|1", "growth|8|0"}),
              (QStringList{"growingFastest|4|2", "growth|8|0"}));
}

TEST(DashboardCardMigration, KnownCards)
{
    // The result is a set, so only membership counts: the renamed id appears under its current
    // name and recentFiles is gone.
    EXPECT_EQ(DashboardCardMigration::normaliseKnown({"largestFolders", "recentFiles", "growth"}),
              (QSet<QString>{"growingFastest", "growth"}));
}

TEST(DashboardCardMigration, RunsWhenTheSettingsLoad)
{
    Defaults store(qmtest::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.plist"));
    store.setValue(QStringLiteral("QVR.settings.dashCards"), QVariantList{"largestAndRecent", "largestFiles"});
    store.setValue(QStringLiteral("QVR.settings.dashLayout"), QVariantList{"largestFolders|4|2", "treemap|15|1", "bad"});
    // The store is filled before this call so that the load finds the old lists. It holds no known
    // cards, which is why reclaimable is inserted below.
    AppSettings::resetShared(&store);
    EXPECT_EQ(AppSettings::shared().dashboardCards(), (QStringList{"reclaimable", "largestFiles"}));
    EXPECT_EQ(AppSettings::shared().dashboardLayout(), (QStringList{"growingFastest|4|2", "treemap|12|1"}));
    // The shared settings were given the address of a local store, so they are reset before that
    // store goes out of scope.
    AppSettings::resetShared();
}
