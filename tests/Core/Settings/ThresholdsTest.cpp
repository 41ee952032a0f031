/*
 * Checks the plain calculations behind the settings and the tables that describe them. The
 * threshold tests pass numbers and lists straight to static functions, so they need neither a
 * store nor a settings object. The catalogue tests walk SettingsCatalogue::all() and hold it
 * against the key lists and the Qt properties of AppSettings. A setting added in one of these
 * places but not in the others makes them fail.
 */
#include "Core/Settings/AppSettings.h"
#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/ScannerSettings.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

#include <limits>

using namespace qm;

// The distance to each option decides, and on equal distance the one listed first stays. 75 is 25
// away from both 50 and 100 and gives 50; 11 is 4 from 7 but 3 from 14 and gives 14. Values
// outside the list end at its first or last member. For the smallest qint64, subtracting a
// positive option would overflow, so the distance cannot be a plain signed difference.
TEST(Thresholds, NearestKeepsTheEarlierMemberOnATie)
{
    struct Case {
        qint64 value;
        const QList<int>* options;
        int expected;
    } cases[] = {
        {3, &AppSettings::largeFileOptions, 2},
        {4, &AppSettings::largeFileOptions, 5},
        {7, &AppSettings::largeFileOptions, 5},
        {15, &AppSettings::largeFileOptions, 10},
        {75, &AppSettings::largeFileOptions, 50},
        {-100, &AppSettings::largeFileOptions, 1},
        {std::numeric_limits<qint64>::max(), &AppSettings::largeFileOptions, 100},
        {std::numeric_limits<qint64>::min(), &AppSettings::largeFileOptions, 1},
        {45, &AppSettings::oldDownloadOptions, 30},
        {0, &AppSettings::oldDownloadOptions, 14},
        {1000, &AppSettings::oldDownloadOptions, 90},
        {22, &AppSettings::screenRecordingOptions, 14},
        {10, &AppSettings::screenRecordingOptions, 7},
        {11, &AppSettings::screenRecordingOptions, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AppSettings::nearest(c.value, *c.options), c.expected);
    }
}

TEST(Thresholds, FollowTheFiveSettingsAndNothingElse)
{
    const IntelligenceThresholds t = IntelligenceThresholds::fromSettings(5, 4, 2, 30, 14);
    // Units are decimal: the first argument counts in thousands of millions of bytes, the second
    // in millions, and the third in thousands of files, so 5, 4 and 2 give 5'000'000'000,
    // 4'000'000 and 2000.
    EXPECT_EQ(t.largeFileBytes, 5'000'000'000);
    EXPECT_EQ(t.duplicateFloor, 4'000'000);
    EXPECT_EQ(t.bulkEventFiles, 2000);
    EXPECT_DOUBLE_EQ(t.bulkEventWindow, 600.0);
    EXPECT_EQ(t.versionFamiliesMinimum, 3);
    EXPECT_DOUBLE_EQ(t.treemapMergeShare, 0.01);
    EXPECT_EQ(t.lastUsedMinimumBytes, 100'000'000);
    EXPECT_EQ(t.insightMaximum, 5);
    EXPECT_EQ(t, IntelligenceThresholds::fromSettings(5, 4, 2, 30, 14));
    // Differs from the line above in the last argument alone, and the next check in the third
    // alone, so equality has to take in both.
    EXPECT_NE(t, IntelligenceThresholds::fromSettings(5, 4, 2, 30, 7));
    EXPECT_NE(t, IntelligenceThresholds::fromSettings(5, 4, 3, 30, 14));
    // Out-of-range inputs saturate instead of wrapping.
    const qint64 huge = std::numeric_limits<qint64>::max() / 10;
    // A tenth of the largest qint64 times 10^9 is far beyond the range, so the result stops at the
    // maximum. The negative input below does the same at the minimum, even with the smaller factor
    // of 10^6.
    EXPECT_EQ(IntelligenceThresholds::fromSettings(huge, -huge, 1, 1, 1).largeFileBytes,
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(IntelligenceThresholds::fromSettings(huge, -huge, 1, 1, 1).duplicateFloor,
              std::numeric_limits<qint64>::min());
}

// make() brings the rule list into one normal form: unknown names go, repeats collapse and the
// rest is sorted. Five names come down to "library" and "transientFiles", and two scopes that mean
// the same therefore compare equal whatever order their rules came in.
TEST(Thresholds, IndexScopeKeepsKnownRulesOnly)
{
    const IndexScopeSettings scope = IndexScopeSettings::make(
        {"transientFiles", "nope", "library", "library", "Trash"}, {"/w"}, true, "/home/a");
    EXPECT_EQ(scope.disabledRules, QStringList({"library", "transientFiles"}));
    EXPECT_EQ(scope, IndexScopeSettings::make({"library", "transientFiles"}, {"/w"}, true, "/home/a"));
    // Only the flag differs here, so it must count in the comparison too.
    EXPECT_NE(scope, IndexScopeSettings::make({"library", "transientFiles"}, {"/w"}, false, "/home/a"));
    EXPECT_EQ(IndexScopeSettings::ruleNames().size(), 7);
}

TEST(SettingsCatalogue, KeysSyncAndSettlingAgreeWithTheKeyLists)
{
    QStringList stored;
    QSet<QString> synced, settled;
    for (const SettingEntry& entry : SettingsCatalogue::all()) {
        SCOPED_TRACE(entry.name);
        // A null key marks an entry that is not stored under a key of its own, which is allowed
        // for clock24Hour alone. It has to be skipped before the key is turned into a string and
        // looked up.
        if (!entry.key) {
            EXPECT_EQ(entry.id, SettingId::clock24Hour);
            continue;
        }
        const QString key = QString::fromLatin1(entry.key);
        stored.append(key);
        // Compares addresses, not contents: the lookup must return the element of the table
        // itself, and all() must give the same table on each call.
        EXPECT_EQ(SettingsCatalogue::entryForKey(key), &entry);
        if (entry.synced)
            synced.insert(key);
        if (entry.settled)
            settled.insert(entry.name);
    }
    // Counted on the list, because the sets compared next would swallow a key that two entries
    // share.
    EXPECT_EQ(stored.size(), 100);
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()),
              QSet<QString>(AppSettings::Keys::all().begin(), AppSettings::Keys::all().end()));
    EXPECT_EQ(synced, AppSettings::synced());
    EXPECT_EQ(AppSettings::syncedKeys().size(), 34);
    EXPECT_EQ(settled, (QSet<QString>{"glassIntensity", "colorIntensity", "ambientLight", "sidebarWidth",
                                      "inspectorWidth"}));
    EXPECT_EQ(AppSettings::keptOnReset(),
              (QSet<QString>{"QVR.settings.firstLaunchCompleted", "QVR.settings.productTourCompleted"}));
}

// The settings object is written by hand beside the catalogue: every entry needs its property, and
// the change signal is found through it, so a missing or misnamed one would go silent.
TEST(SettingsCatalogue, EveryEntryHasItsNotifyingProperty)
{
    // The static meta-object is enough to look up properties, so no settings object has to be
    // built.
    const QMetaObject& meta = AppSettings::staticMetaObject;
    for (const SettingEntry& entry : SettingsCatalogue::all()) {
        SCOPED_TRACE(entry.name);
        const int index = meta.indexOfProperty(entry.name);
        // Fatal, because an unknown name gives index -1 and the property fetched with it would be
        // invalid, making the checks below meaningless.
        ASSERT_GE(index, 0);
        const QMetaProperty property = meta.property(index);
        EXPECT_TRUE(property.isReadable());
        EXPECT_TRUE(property.isWritable());
        ASSERT_TRUE(property.hasNotifySignal());
        // The signal name follows from the entry's name: "sidebarWidth" needs sidebarWidthChanged.
        EXPECT_EQ(property.notifySignal().name(), QByteArray(entry.name) + "Changed");
    }
}
