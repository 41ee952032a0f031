/*
 * Exercises how settings are loaded from a store that is empty, holds bad values or still has
 * obsolete keys. A test writes raw values into the store, lets settings() or reload() read them,
 * and compares the object, the store and the process-wide mirrors that the scanner, the formatters
 * and the index scope use. Corrections of bad values stay in memory, while the accent migration
 * and the card lists are written to the store. The mirrors outlive a single test, so values
 * changed there have to be put back.
 */
#include "Core/Settings/ScannerSettings.h"
#include "Models/FileItem.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace qm;

TEST_F(SettingsFixture, FirstLaunchWritesExactlyTheReconciliationAndAccentKeys)
{
    AppSettings& s = settings();
    // The load has finished by the time settings() hands the object out, so callers need not wait
    // for a signal.
    EXPECT_FALSE(s.isLoading());
    EXPECT_EQ(s.accent(), AccentChoice::purple);

    // The order in which a store lists its keys is not relied on; after sorting, the equality also
    // catches an extra key.
    QStringList keys = store().keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"QVR.settings.accent", "QVR.settings.accentMigratedToBlue",
                                 "QVR.settings.accentMigratedToViolet", "QVR.settings.dashCards",
                                 "QVR.settings.dashLayout", "QVR.settings.knownCards"}));
    EXPECT_EQ(store().stringValue("QVR.settings.accent"), QStringLiteral("purple"));
    EXPECT_EQ(store().boolValue("QVR.settings.accentMigratedToBlue"), true);
    EXPECT_EQ(store().stringListValue("QVR.settings.knownCards"), AppSettings::allCardIds());
    EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), AppSettings::allCardIds());
    // The layout is written as an empty list, which is different from a missing key: the sorted
    // list above contains it.
    EXPECT_EQ(store().stringListValue("QVR.settings.dashLayout"), QStringList());
    // Writes made during the load are not posted to the sync, so a new computer does not announce
    // its defaults as choices.
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SettingsFixture, EmptyStoreGivesTheDefaults)
{
    AppSettings& s = settings();
    EXPECT_EQ(s.startupFolder(), QDir::homePath());
    EXPECT_EQ(s.extractFolder(), QString());
    EXPECT_DOUBLE_EQ(s.sidebarWidth(), 286.0);
    EXPECT_DOUBLE_EQ(s.inspectorWidth(), 420.0);
    EXPECT_EQ(s.deepSearchLimit(), 3000);
    EXPECT_EQ(s.folderCountLimit(), 400);
    EXPECT_EQ(s.topBarWashBrightness(), 100);
    EXPECT_EQ(s.glassIntensity(), 50);
    EXPECT_EQ(s.colorIntensity(), 50);
    EXPECT_EQ(s.ambientLight(), 50);
    EXPECT_EQ(s.lowSpacePercent(), 10);
    EXPECT_EQ(s.operationHistoryLimit(), 200);
    EXPECT_EQ(s.trashWarnMB(), 1024);
    EXPECT_EQ(s.dashboardRange(), DashRange::month);
    EXPECT_EQ(s.indexIntensity(), IndexIntensity::balanced);
    EXPECT_EQ(s.lastPane(), "general");
    EXPECT_TRUE(s.menuBarEnabled());
    EXPECT_EQ(s.alertFolders(), QStringList({QDir::homePath() + "/Downloads"}));
    EXPECT_EQ(AppSettings::defaultAlertFolders(), QStringList({QDir::homePath() + "/Downloads"}));
    // Thresholds are derived from several settings and must be right straight after a load, before
    // a setter has run.
    EXPECT_EQ(s.thresholds(), IntelligenceThresholds::fromSettings(5, 4, 2, 30, 14));
    // The load assigns nothing, so it calls no side-effect hook.
    EXPECT_TRUE(calls.isEmpty());
}

// The default alert folder is the desktop's own Downloads folder, wherever user-dirs puts it.
TEST_F(SettingsFixture, DefaultAlertFolderIsTheDesktopsDownloadsFolder)
{
    // The desktop keeps its folder choices in this file under XDG_CONFIG_HOME; it must be written
    // before the default is asked for.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
    ASSERT_TRUE(qmtest::writeFile(config, "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n"));
    const QStringList folders = AppSettings::defaultAlertFolders();
    // With no alert folders stored, the load falls back on the default, and must agree with the
    // static function.
    reload();
    const QStringList loaded = settings().alertFolders();
    // Removed before the comparisons: while it exists, the default stays Fetched for whichever
    // test asks next.
    QFile::remove(config);
    EXPECT_EQ(folders, QStringList({QDir::homePath() + "/Fetched"}));
    EXPECT_EQ(loaded, folders);
}

TEST_F(SettingsFixture, LoadCorrectsStoredValuesWithoutWritingThemBack)
{
    // Three corrections are told apart here. A value of the wrong kind gives the default, one
    // outside a range moves to the nearer end, and one between the members of a fixed set snaps to
    // the nearest. For largeGB, 3 lies one from 2 and two from 5, so it becomes 2; 15 lies five
    // from both 10 and 20, so the smaller, 10, is taken.
    struct Case {
        const char* key;
        // The type held by the variant matters as much as the number: the text "80" is refused for
        // glassIntensity and gives 50, whereas the integer 101 is accepted and brought down to
        // 100.
        QVariant stored;
        SettingId id;
        // Compared as the setting's own type, with enumerations as int. For rescanHours, 1 << 40
        // has its low 32 bits all zero, so plain narrowing would yield 0, which is itself a valid
        // interval; the expected INT_MAX demands that the value be bounded before it is narrowed.
        QVariant expected;
    } cases[] = {
        // Wrong kind -> default.
        {"QVR.settings.largeGB", QString("3"), SettingId::largeFileGB, 5},
        {"QVR.settings.glassIntensity", QString("80"), SettingId::glassIntensity, 50},
        {"QVR.settings.sidebarWidth", QString("300"), SettingId::sidebarWidth, 286.0},
        {"QVR.settings.animations", qint64(0), SettingId::animationsEnabled, true},
        {"QVR.settings.searchLimit", 2500.5, SettingId::deepSearchLimit, 3000},
        {"QVR.settings.excluded", QVariantList{"a", 3}, SettingId::excludedFolders, QStringList()},
        {"QVR.settings.startupFolder", qint64(3), SettingId::startupFolder, QDir::homePath()},
        // A whole number stored as a real is a whole number; an integer width reads as a real.
        {"QVR.settings.searchLimit", 2500.0, SettingId::deepSearchLimit, 2500},
        {"QVR.settings.sidebarWidth", qint64(300), SettingId::sidebarWidth, 300.0},
        // Ranges and lower bounds.
        {"QVR.settings.searchLimit", qint64(10), SettingId::deepSearchLimit, 100},
        {"QVR.settings.searchLimit", qint64(999999), SettingId::deepSearchLimit, 50000},
        {"QVR.settings.topBarWashBrightness", qint64(5), SettingId::topBarWashBrightness, 20},
        {"QVR.settings.topBarWashBrightness", qint64(250), SettingId::topBarWashBrightness, 100},
        {"QVR.settings.folderCounts", qint64(-1), SettingId::folderCountLimit, 0},
        // Upper ends: each range's top holds, and anything above it comes down to it.
        {"QVR.settings.folderCounts", qint64(99999), SettingId::folderCountLimit, 5000},
        {"QVR.settings.folderCounts", qint64(5000), SettingId::folderCountLimit, 5000},
        {"QVR.settings.searchLimit", qint64(50000), SettingId::deepSearchLimit, 50000},
        {"QVR.settings.glassIntensity", qint64(101), SettingId::glassIntensity, 100},
        {"QVR.settings.colorIntensity", qint64(1000), SettingId::colorIntensity, 100},
        {"QVR.settings.ambientLight", qint64(101), SettingId::ambientLight, 100},
        {"QVR.settings.staleYears", qint64(51), SettingId::staleAfterYears, 50},
        {"QVR.settings.staleYears", qint64(50), SettingId::staleAfterYears, 50},
        {"QVR.settings.dupMinimum", qint64(1024), SettingId::duplicateMinimumMB, 1024},
        {"QVR.settings.historyLimit", qint64(5), SettingId::operationHistoryLimit, 10},
        {"QVR.settings.historyLimit", qint64(5000), SettingId::operationHistoryLimit, 1000},
        {"QVR.settings.retention", qint64(3), SettingId::historyRetentionDays, 7},
        {"QVR.settings.retention", qint64(10000), SettingId::historyRetentionDays, 3650},
        {"QVR.settings.dupMinimum", qint64(0), SettingId::duplicateMinimumMB, 1},
        {"QVR.settings.dupMinimum", qint64(4096), SettingId::duplicateMinimumMB, 1024},
        {"QVR.settings.trashWarnMB", qint64(-1), SettingId::trashWarnMB, 0},
        {"QVR.settings.alertScreenshotCount", qint64(0), SettingId::alertScreenshotCount, 1},
        {"QVR.settings.rescanHours", qint64(0), SettingId::rescanIntervalHours, 0},
        {"QVR.settings.rescanHours", qint64(1) << 40, SettingId::rescanIntervalHours, INT_MAX},
        // Snapping; a tie keeps the smaller member.
        {"QVR.settings.largeGB", qint64(3), SettingId::largeFileGB, 2},
        {"QVR.settings.largeGB", qint64(4), SettingId::largeFileGB, 5},
        {"QVR.settings.largeGB", qint64(15), SettingId::largeFileGB, 10},
        {"QVR.settings.largeGB", qint64(75), SettingId::largeFileGB, 50},
        {"QVR.settings.largeGB", qint64(1000), SettingId::largeFileGB, 100},
        {"QVR.settings.oldDownloadDays", qint64(45), SettingId::oldDownloadDays, 30},
        {"QVR.settings.oldDownloadDays", qint64(0), SettingId::oldDownloadDays, 14},
        {"QVR.settings.screenRecordingDays", qint64(10), SettingId::screenRecordingDays, 7},
        {"QVR.settings.screenRecordingDays", qint64(22), SettingId::screenRecordingDays, 14},
        {"QVR.settings.screenRecordingDays", qint64(100), SettingId::screenRecordingDays, 30},
        // Unknown enumeration texts -> the fixed case.
        {"QVR.settings.viewMode", QString("Grid"), SettingId::defaultViewMode, int(ViewMode::list)},
        {"QVR.settings.viewMode", QString("grid"), SettingId::defaultViewMode, int(ViewMode::grid)},
        {"QVR.settings.sortField", QString("name"), SettingId::defaultSort, int(SortField::name)},
        {"QVR.settings.sortField", QString("Date Added"), SettingId::defaultSort, int(SortField::dateAdded)},
        {"QVR.settings.sizeUnits", QString("Binary"), SettingId::sizeUnits, int(SizeUnits::decimal)},
        {"QVR.settings.density", QString("tight"), SettingId::density, int(Density::standard)},
        {"QVR.settings.intensity", QString("turbo"), SettingId::indexIntensity, int(IndexIntensity::balanced)},
        {"QVR.settings.doubleClick", true, SettingId::doubleClickAction, int(DoubleClickAction::open)},
        {"QVR.settings.dashRange", qint64(14), SettingId::dashboardRange, 30},
        {"QVR.settings.dashRange", qint64(365), SettingId::dashboardRange, 365},
        // A stored empty list of folders stays empty.
        {"QVR.settings.alertFolders", QVariantList(), SettingId::alertFolders, QStringList()},
        // The low-space share stays within 1 to 50 percent: 0 would never warn, 100 always.
        {"QVR.settings.lowSpacePercent", qint64(0), SettingId::lowSpacePercent, 1},
        {"QVR.settings.lowSpacePercent", qint64(150), SettingId::lowSpacePercent, 50},
        {"QVR.settings.lowSpacePercent", qint64(15), SettingId::lowSpacePercent, 15},
    };
    // The store is not cleared between rows, so a value written by one row is still there for the
    // later loads.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.stored.toString().toStdString());
        store().setValue(c.key, c.stored);
        // These settings are read at load time, so a raw write to the store shows in the object
        // only after this.
        reload();
        EXPECT_EQ(settings().value(c.id), c.expected);
        EXPECT_EQ(store().value(c.key), c.stored) << "a load correction was written back";
    }
    // The intensity row left the text turbo in the store; it was read as balanced, and the scanner
    // got the 0.025 that belongs to balanced.
    EXPECT_DOUBLE_EQ(ScannerSettings::snapshot().breath, 0.025);
}

TEST_F(SettingsFixture, AccentMigrationsRunOncePerStore)
{
    // Two steps run in order, each with its own flag. Without the first flag, red goes through
    // both and ends as purple; with it, red is left alone, while a stored blue is still turned
    // into purple by the second step. Green is touched by neither.
    struct Case {
        QVariant stored;
        bool blueDone;
        AccentChoice expected;
        const char* storedAfter;
    } cases[] = {
        {QString("red"), false, AccentChoice::purple, "purple"},
        {QString("blue"), true, AccentChoice::purple, "purple"},
        {QString("green"), false, AccentChoice::green, "green"},
        {QString("red"), true, AccentChoice::red, "red"}, // blue step already ran for this store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // The flags live in the same store and the previous row's load has set them, so everything
        // goes before the next row.
        for (const QString& key : store().keys())
            store().remove(key);
        store().setValue("QVR.settings.accent", c.stored);
        if (c.blueDone)
            store().setValue(AppSettings::accentMigratedToBlueKey, true);
        reload();
        EXPECT_EQ(settings().accent(), c.expected);
        EXPECT_EQ(store().stringValue("QVR.settings.accent"), QString(c.storedAfter));
        // Both flags are set even when there was nothing to migrate, as with green, so a colour
        // picked later is not converted by the next load.
        EXPECT_EQ(store().boolValue(AppSettings::accentMigratedToBlueKey), true);
        EXPECT_EQ(store().boolValue(AppSettings::accentMigratedToVioletKey), true);
    }
    // Once both flags are set, a stored blue stays blue.
    store().setValue("QVR.settings.accent", QString("blue"));
    reload();
    EXPECT_EQ(settings().accent(), AccentChoice::blue);
}

TEST_F(SettingsFixture, LoadRemovesObsoleteKeysAndSetsTheMirrors)
{
    store().setValue("QVR.settings.theme", QString("dark"));
    store().setValue("QVR.settings.uiBrightness", qint64(3));
    store().setValue("QVR.settings.sizeUnits", QString("binary"));
    store().setValue("QVR.settings.dateStyle", QString("absolute"));
    store().setValue("QVR.settings.showExtensions", false);
    store().setValue("QVR.settings.analyzeBPM", false);
    store().setValue("QVR.settings.intensity", QString("gentle"));
    store().setValue("QVR.settings.excluded", QVariantList{"/x"});
    store().setValue("QVR.settings.indexHidden", true);
    store().setValue("QVR.settings.dupMinimum", qint64(7));
    store().setValue("QVR.settings.activityRulesOff", QVariantList{"trash", "nonsense", "library"});
    // The first call builds the object and runs the load, so the raw values have to be in the
    // store by now.
    settings();

    EXPECT_FALSE(store().contains("QVR.settings.theme"));
    EXPECT_FALSE(store().contains("QVR.settings.uiBrightness"));
    // These process-wide values are read without an AppSettings object, so the load has to push
    // the stored choices out to them.
    EXPECT_EQ(currentSizeUnits(), SizeUnits::binary);
    EXPECT_EQ(currentDateStyle(), DateStyle::absolute);
    EXPECT_FALSE(FileItem::showsExtensions());
    EXPECT_FALSE(AppSettings::analyzesBPM());
    const ScannerSettings::Values scanner = ScannerSettings::snapshot();
    EXPECT_DOUBLE_EQ(scanner.breath, 0.05);
    EXPECT_EQ(scanner.userExclusions, QStringList({"/x"}));
    EXPECT_TRUE(scanner.indexHidden);
    // Megabytes are decimal here: 7 times 1,000,000 bytes.
    EXPECT_EQ(scanner.duplicateCandidateSize, 7'000'000);
    // The published scope keeps only rule names, in the rules' order.
    ASSERT_TRUE(IndexScopeSettings::published());
    const IndexScopeSettings scope = IndexScopeSettings::stored();
    EXPECT_EQ(scope.disabledRules, QStringList({"library", "trash"}));
    EXPECT_TRUE(scope.indexHidden);
    EXPECT_EQ(scope.home, QDir::homePath());

    // Back to the process defaults for the other tests of this process.
    settings().setSizeUnits(SizeUnits::decimal);
    settings().setDateStyle(DateStyle::relative);
    settings().setShowExtensions(true);
    settings().setAnalyzeBPM(true);
    // A setter updates the mirrors at once, with no reload in between.
    EXPECT_EQ(currentSizeUnits(), SizeUnits::decimal);
    EXPECT_TRUE(FileItem::showsExtensions());
    EXPECT_TRUE(AppSettings::analyzesBPM());
}
