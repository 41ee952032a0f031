/*
 * Exercises what happens once a setter is called: the value is corrected, compared with the
 * current one and, if it differs, stored and, for synced settings, posted. Dials and panel widths
 * hold the new value at once but write it after a settling delay, which a flush, a remote value or
 * a reset cuts short. Side effects reach the fixture as counted calls, and the scanner, the index
 * scope and the formatters through process-wide state. The last tests cover the reset, the choice
 * of the startup folder and the clock that follows the locale.
 */
#include "Core/Settings/ScannerSettings.h"
#include "Models/FileItem.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLocale>

#include <chrono>

using namespace qm;
using namespace std::chrono_literals;

TEST_F(SettingsFixture, OnlyARealChangeIsWrittenAndAnnounced)
{
    // Picking the value a setting already has must not look like a change to the sync: it would
    // stamp this computer's entry as newest and beat a later choice made on another one.
    AppSettings& s = settings();
    SignalCounter staleSpy(&s, &AppSettings::staleAfterYearsChanged);
    SignalCounter thresholdSpy(&s, &AppSettings::thresholdsChanged);

    s.setStaleAfterYears(2); // equal to the current value
    s.setAccent(s.accent());
    s.setDashboardCards(s.dashboardCards());
    s.setColorIntensity(s.colorIntensity()); // a settled (deferred) write
    EXPECT_EQ(staleSpy.count(), 0);
    EXPECT_EQ(thresholdSpy.count(), 0);
    // The key is still absent: setting the default value explicitly does not create an entry.
    EXPECT_FALSE(store().integerValue("QVR.settings.staleYears"));
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.colorIntensity"));
    EXPECT_EQ(posted, QStringList());

    calls.clear();
    s.setStaleAfterYears(7);
    EXPECT_EQ(staleSpy.count(), 1);
    EXPECT_EQ(thresholdSpy.count(), 1);
    EXPECT_EQ(store().integerValue("QVR.settings.staleYears"), 7);
    EXPECT_EQ(posted, QStringList({"QVR.settings.staleYears"}));
    EXPECT_EQ(calls.value("rebuild"), 1);
    s.setStaleAfterYears(7);
    EXPECT_EQ(posted.size(), 1);

    // A value the correction maps onto the current one is no change either.
    s.setStaleAfterYears(7000);
    // 7000 is corrected to 50, a real change from 7 and the second post; 60 also comes to 50,
    // equals the current value and posts nothing.
    s.setStaleAfterYears(60);
    EXPECT_EQ(s.staleAfterYears(), 50);
    EXPECT_EQ(posted.size(), 2);

    // Not synced: written, not announced.
    SignalCounter pathSpy(&s, &AppSettings::extractFolderChanged);
    s.setExtractFolder("/tmp/x");
    EXPECT_EQ(store().stringValue("QVR.settings.extractFolder"), QStringLiteral("/tmp/x"));
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(pathSpy.count(), 1);

    // Enumerations are stored by raw text, the range by its number, lists as lists.
    s.setDefaultSort(SortField::dateAdded);
    s.setDashboardRange(DashRange::year);
    s.setMenuBarOrder({"growth", "age"});
    // The raw text is the stored format: changing it would make existing entries unknown on load,
    // and those fall back to a fixed case.
    EXPECT_EQ(store().stringValue("QVR.settings.sortField"), QStringLiteral("Date Added"));
    EXPECT_EQ(store().integerValue("QVR.settings.dashRange"), 365);
    EXPECT_EQ(store().stringListValue("QVR.settings.menuBarOrder"), QStringList({"growth", "age"}));

    // clock24Hour is never stored.
    const QStringList before = store().keys();
    s.setClock24Hour(!s.clock24Hour());
    EXPECT_EQ(store().keys(), before);
}

TEST_F(SettingsFixture, AssignmentsAreCorrectedLikeTheLoad)
{
    AppSettings& s = settings();
    struct Case {
        // This is the generic path by id, where a 64-bit number or an enumeration number that does
        // not exist may arrive, such as accent 99, which ends as purple.
        SettingId id;
        QVariant assigned;
        QVariant expected;
    } cases[] = {
        {SettingId::deepSearchLimit, 0, 100},
        {SettingId::operationHistoryLimit, 1'000'000'000, 1000},
        {SettingId::historyRetentionDays, -5, 7},
        {SettingId::duplicateMinimumMB, INT_MAX, 1024},
        {SettingId::duplicateMinimumMB, qint64(10'000'000'000'000), 1024},
        {SettingId::largeFileGB, 15, 10},
        {SettingId::largeFileGB, -3, 1},
        {SettingId::oldDownloadDays, 1000, 90},
        {SettingId::alertDesktopCount, 0, 1},
        {SettingId::glassIntensity, 250, 100},
        {SettingId::trashWarnMB, -1, 0},
        {SettingId::lowSpacePercent, 500, 50},
        {SettingId::lowSpacePercent, 150, 50},
        {SettingId::lowSpacePercent, 0, 1},
        {SettingId::lowSpacePercent, 100, 50},
        {SettingId::accent, 99, int(AccentChoice::purple)},
        {SettingId::dashboardRange, 14, 30},
        // Upper ends of every range.
        {SettingId::folderCountLimit, 99'999, 5000},
        {SettingId::folderCountLimit, 5000, 5000},
        {SettingId::deepSearchLimit, 60'000, 50000},
        {SettingId::topBarWashBrightness, 250, 100},
        {SettingId::colorIntensity, 101, 100},
        {SettingId::ambientLight, 1000, 100},
        {SettingId::historyRetentionDays, 10'000, 3650},
        {SettingId::historyRetentionDays, 3650, 3650},
        {SettingId::staleAfterYears, 99, 50},
        {SettingId::operationHistoryLimit, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SettingsCatalogue::entry(c.id).name << " := "
                                        << c.assigned.toString().toStdString());
        // One object takes the rows in turn, so values carry over: for lowSpacePercent, 500 and
        // 150 both give 50, 0 moves it to 1, and 100 then has to bring it back to 50.
        s.assign(c.id, c.assigned);
        EXPECT_EQ(s.value(c.id), c.expected);
    }
    // The products behind the thresholds and the scanner cannot leave their range either.
    s.setDuplicateMinimumMB(INT_MAX);
    s.setLargeFileGB(INT_MAX);
    // Products of bounded settings: 1024 times 1,000,000 bytes, and 100 times 1,000,000,000 bytes.
    // The duplicate minimum also reaches the scanner, which must work with the same floor as the
    // thresholds.
    EXPECT_EQ(s.thresholds().duplicateFloor, 1'024'000'000);
    EXPECT_EQ(s.thresholds().largeFileBytes, 100'000'000'000);
    EXPECT_EQ(ScannerSettings::snapshot().duplicateCandidateSize, 1'024'000'000);
    // Past the 64-bit range the product stops at the end that matches its sign instead of
    // wrapping; -4 times 1,000,000 fits and comes out exact.
    EXPECT_EQ(saturatingMultiply(INT64_MAX / 2, 3), INT64_MAX);
    EXPECT_EQ(saturatingMultiply(INT64_MIN / 2, 3), INT64_MIN);
    EXPECT_EQ(saturatingMultiply(-4, 1'000'000), -4'000'000);
}

TEST_F(SettingsFixture, DialsSettleIntoOneWriteOfTheLastValue)
{
    AppSettings& s = settings();
    for (int v : {10, 20, 30, 40, 55})
        s.setGlassIntensity(v);
    EXPECT_EQ(s.glassIntensity(), 55);
    // Nothing is written before the event loop has run the settling delay.
    EXPECT_FALSE(store().contains("QVR.settings.glassIntensity"));
    EXPECT_TRUE(s.hasPendingWrite("QVR.settings.glassIntensity"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return store().contains("QVR.settings.glassIntensity"); }, 10s));
    EXPECT_EQ(store().integerValue("QVR.settings.glassIntensity"), 55);
    // A write posts as it lands, and with nothing left settling nothing more can come.
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.glassIntensity"));
    // Five assignments end in a single post, so the sync does not see the positions passed on the
    // way.
    EXPECT_EQ(posted, QStringList({"QVR.settings.glassIntensity"}));

    // Widths are not synced: written, never announced.
    s.setSidebarWidth(300.5);
    ASSERT_TRUE(qmtest::waitUntil([&] { return store().contains("QVR.settings.sidebarWidth"); }, 10s));
    EXPECT_EQ(store().realValue("QVR.settings.sidebarWidth"), 300.5);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(SettingsFixture, RemoteValuesAreWrittenAtOnceAndSilently)
{
    AppSettings& s = settings();
    s.setColorIntensity(20);
    // An older local write must really be waiting here, or the rest would not show that a remote
    // value cancels it.
    ASSERT_TRUE(s.hasPendingWrite("QVR.settings.colorIntensity"));
    // While this flag is up, a setter skips both the settling delay and the post. It must be
    // lowered again, or later local choices would go unannounced.
    s.setApplyingRemote(true);
    s.setColorIntensity(70);
    s.setConfirmTrash(false);
    s.setApplyingRemote(false);
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.colorIntensity"));
    EXPECT_EQ(store().integerValue("QVR.settings.colorIntensity"), 70);
    EXPECT_EQ(store().boolValue("QVR.settings.confirmTrash"), false);
    // Nothing is left settling, so the earlier 20 can never land over the 70.
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.confirmTrash"));
    EXPECT_EQ(store().integerValue("QVR.settings.colorIntensity"), 70);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SettingsFixture, PendingWritesFlushAtQuit)
{
    AppSettings& s = settings();
    s.setAmbientLight(80);
    s.setInspectorWidth(512.0);
    // Writes both waiting values now, without waiting for the delay; a dial moved just before
    // quitting would otherwise not reach the store.
    s.flushPendingWrites();
    EXPECT_EQ(store().integerValue("QVR.settings.ambientLight"), 80);
    EXPECT_EQ(store().realValue("QVR.settings.inspectorWidth"), 512.0);
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.ambientLight"));
    // The flush follows the usual rule for posting: ambientLight is synced, while the inspector
    // width is stored without a word.
    EXPECT_EQ(posted, QStringList({"QVR.settings.ambientLight"}));
    // The cancelled timers write nothing more: nothing is settling.
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.inspectorWidth"));
    EXPECT_EQ(posted.size(), 1);

    // A reloaded object reads what was flushed.
    reload();
    EXPECT_EQ(settings().ambientLight(), 80);
    EXPECT_DOUBLE_EQ(settings().inspectorWidth(), 512.0);
}

TEST_F(SettingsFixture, SideEffectsReachTheirHooks)
{
    AppSettings& s = settings();
    ScannerSettings::Values announced;
    IndexScopeSettings published;
    int announcements = 0;
    // Ties the lambdas to this test: SettingsChanges is shared by the process and outlives it, and
    // they write to locals. Being declared after those locals, the context is destroyed first,
    // which ends the connections in time.
    QObject context;
    QObject::connect(&SettingsChanges::shared(), &SettingsChanges::scannerValuesChanged, &context,
                     [&](const ScannerSettings::Values& v) {
                         announced = v;
                         ++announcements;
                     });
    QObject::connect(&SettingsChanges::shared(), &SettingsChanges::indexScopePublished, &context,
                     [&](const IndexScopeSettings& scope) { published = scope; });
    struct Case {
        std::function<void(AppSettings&)> assign;
        // The hooks expected for the row, by name and count; an empty map means none. Some hooks
        // run even if the value stays the same: the menu bar is on from the start, yet setting it
        // on calls menuBarOn, and the second false for persistThumbnails calls emptyDisk again.
        QMap<QString, int> expected;
    } cases[] = {
        {[](AppSettings& a) { a.setAlertNewFiles(true); }, {{"folderWatch", 1}}},
        {[](AppSettings& a) { a.setAlertFolders({}); }, {{"folderWatch", 1}}},
        {[](AppSettings& a) { a.setMenuBarEnabled(true); }, {{"menuBarOn", 1}}},
        {[](AppSettings& a) { a.setMenuBarEnabled(false); }, {{"menuBarOff", 1}}},
        {[](AppSettings& a) { a.setActivityRulesDisabled({"trash"}); }, {{"rules", 1}}},
        {[](AppSettings& a) { a.setActivityExcludedFolders({"/a"}); }, {{"rules", 1}}},
        {[](AppSettings& a) { a.setIndexHiddenFiles(true); }, {}},
        {[](AppSettings& a) { a.setIndexExternalVolumes(false); }, {{"roots", 1}}},
        {[](AppSettings& a) { a.setExcludedFolders({"/b"}); }, {}},
        {[](AppSettings& a) { a.setIndexIntensity(IndexIntensity::fast); }, {}},
        {[](AppSettings& a) { a.setDuplicateMinimumMB(8); }, {{"rebuild", 1}}},
        {[](AppSettings& a) { a.setLargeFileGB(20); }, {{"rebuild", 1}}},
        {[](AppSettings& a) { a.setOldDownloadDays(60); }, {{"rebuild", 1}}},
        {[](AppSettings& a) { a.setScreenRecordingDays(30); }, {{"rebuild", 1}}},
        {[](AppSettings& a) { a.setPersistThumbnails(false); }, {{"emptyDisk", 1}}},
        {[](AppSettings& a) { a.setPersistThumbnails(false); }, {{"emptyDisk", 1}}},
        {[](AppSettings& a) { a.setPersistThumbnails(true); }, {}},
        {[](AppSettings& a) { a.setLowSpaceAlert(true); }, {{"lowSpace", 1}}},
        {[](AppSettings& a) { a.setLowSpacePercent(15); }, {{"lowSpace", 1}}},
        {[](AppSettings& a) { a.setRescanIntervalHours(1); }, {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        calls.clear();
        c.assign(s);
        EXPECT_EQ(calls, c.expected);
    }
    // The rows share one object, so their changes add up in the shared state: fast gives a breath
    // of 0.005, and the minimum of 8 gives 8,000,000 bytes.
    const ScannerSettings::Values scanner = ScannerSettings::snapshot();
    EXPECT_TRUE(scanner.indexHidden);
    EXPECT_EQ(scanner.userExclusions, QStringList({"/b"}));
    EXPECT_DOUBLE_EQ(scanner.breath, 0.005);
    EXPECT_EQ(scanner.duplicateCandidateSize, 8'000'000);
    const IndexScopeSettings scope = IndexScopeSettings::stored();
    EXPECT_EQ(scope.disabledRules, QStringList({"trash"}));
    EXPECT_EQ(scope.userFolders, QStringList({"/a"}));
    EXPECT_TRUE(scope.indexHidden);
    // Owners that keep their own copies hear of each change.
    EXPECT_EQ(announcements, 4); // hidden, exclusions, intensity, duplicate minimum
    // The last announcement came from the duplicate minimum, yet it carries the exclusions too: a
    // listener receives the whole set of values and can replace its copy.
    EXPECT_EQ(announced.userExclusions, scanner.userExclusions);
    EXPECT_EQ(announced.duplicateCandidateSize, scanner.duplicateCandidateSize);
    EXPECT_EQ(published, scope);
}

// A listener that redraws when the size units, the date style, the extensions or the tempo switch
// change reads the process-wide value the formatters use: it is already the new one.
TEST_F(SettingsFixture, TheMirrorsHoldTheNewValueWhenTheChangeIsAnnounced)
{
    AppSettings& s = settings();
    QObject context;
    QStringList heard;
    // The lambda asks the process-wide function and not the object; were the mirror set after the
    // signal, it would record the old units.
    QObject::connect(&s, &AppSettings::sizeUnitsChanged, &context,
                     [&] { heard << QStringLiteral("units %1").arg(currentSizeUnits() == SizeUnits::binary ? "binary" : "decimal"); });
    QObject::connect(&s, &AppSettings::dateStyleChanged, &context,
                     [&] { heard << QStringLiteral("dates %1").arg(currentDateStyle() == DateStyle::absolute ? "absolute" : "relative"); });
    QObject::connect(&s, &AppSettings::showExtensionsChanged, &context,
                     [&] { heard << QStringLiteral("extensions %1").arg(FileItem::showsExtensions() ? "shown" : "hidden"); });
    QObject::connect(&s, &AppSettings::analyzeBPMChanged, &context,
                     [&] { heard << QStringLiteral("tempo %1").arg(AppSettings::analyzesBPM() ? "on" : "off"); });

    s.setSizeUnits(SizeUnits::binary);
    s.setDateStyle(DateStyle::absolute);
    s.setShowExtensions(false);
    s.setAnalyzeBPM(false);
    EXPECT_EQ(heard, QStringList({"units binary", "dates absolute", "extensions hidden", "tempo off"}));
    heard.clear();
    s.resetAll();
    EXPECT_TRUE(heard.contains("units decimal")) << heard.join(", ").toStdString();
    EXPECT_TRUE(heard.contains("extensions shown")) << heard.join(", ").toStdString();
}

TEST_F(SettingsFixture, ResetRestoresDefaultsKeepsTheKeptKeysAndAnnouncesAll)
{
    AppSettings& s = settings();
    // Gives this kept key an entry in the store; the comparison further down expects every key of
    // keptOnReset() to be there.
    s.setHasCompletedFirstLaunch(true);
    s.setHasCompletedProductTour(true);
    s.setDeepSearchLimit(900);
    s.setAccent(AccentChoice::ocean);
    s.setExtractFolder("/x");
    s.setGlassIntensity(90); // still settling when the reset comes
    posted.clear();
    // Leaves just the calls made by the reset. lowSpace then counts 2, in line with the two
    // setters that call it, the alert switch and the percentage.
    calls.clear();

    SignalCounter accentSpy(&s, &AppSettings::accentChanged);
    SignalCounter loadingSpy(&s, &AppSettings::loadingChanged);
    s.resetAll();

    EXPECT_EQ(s.deepSearchLimit(), 3000);
    EXPECT_EQ(s.accent(), AccentChoice::purple);
    EXPECT_EQ(s.glassIntensity(), 50);
    EXPECT_TRUE(s.hasCompletedFirstLaunch());
    EXPECT_EQ(accentSpy.count(), 1);
    EXPECT_EQ(loadingSpy.count(), 2);
    EXPECT_FALSE(s.isLoading());

    for (const QString& key : AppSettings::Keys::all()) {
        SCOPED_TRACE(key.toStdString());
        // Checked in both directions: an ordinary setting has no entry after a reset, as a missing
        // key means the default, and a kept one still has its entry.
        EXPECT_EQ(store().contains(key), AppSettings::keptOnReset().contains(key));
    }
    // Bookkeeping survives as well. Without the migration flags the next load would run both steps
    // again and turn a red or blue picked since into purple.
    EXPECT_TRUE(store().contains(AppSettings::knownCardsKey));
    EXPECT_TRUE(store().contains(AppSettings::accentMigratedToBlueKey));
    EXPECT_TRUE(store().contains(AppSettings::accentMigratedToVioletKey));
    // Every key is posted, in the order of Keys::all(), even those whose value did not change.
    EXPECT_EQ(posted, AppSettings::Keys::all());

    // Nothing the index depends on changed: no index call; the menu-bar item comes back on.
    EXPECT_EQ(calls, (QMap<QString, int>{{"folderWatch", 1}, {"menuBarOn", 1}, {"lowSpace", 2}}));

    // The deferred write of the old dial value is gone with the reset: it no longer settles.
    EXPECT_FALSE(s.hasPendingWrite("QVR.settings.glassIntensity"));
    EXPECT_FALSE(store().contains("QVR.settings.glassIntensity"));
}

TEST_F(SettingsFixture, ResetCallsTheIndexOnlyForWhatChanged)
{
    struct Case {
        std::function<void(AppSettings&)> change;
        // Names in the order rebuild, roots, rules. The rule name nonsense gives an empty list:
        // unknown names do not reach the index scope, so resetting them changes nothing there.
        QStringList expected;
    } cases[] = {
        {[](AppSettings& a) { a.setIndexHiddenFiles(true); }, {"rules"}},
        {[](AppSettings& a) { a.setActivityRulesDisabled({"nonsense"}); }, {}},
        {[](AppSettings& a) { a.setStaleAfterYears(9); }, {"rebuild"}},
        {[](AppSettings& a) { a.setIndexExternalVolumes(false); }, {"roots"}},
        {[](AppSettings& a) { a.setDashboardVolume("UUID-1"); }, {"roots"}},
        {[](AppSettings& a) {
             a.setActivityExcludedFolders({"/a"});
             a.setLargeFileGB(1);
         },
         {"rebuild", "rules"}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        c.change(settings());
        // Must come after the change, whose own hooks would otherwise be counted as the reset's.
        calls.clear();
        settings().resetAll();
        QStringList index;
        for (const char* name : {"rebuild", "roots", "rules"})
            if (calls.value(name))
                index.append(name);
        EXPECT_EQ(index, c.expected);
    }
}

TEST_F(SettingsFixture, StartupLocationPrefersLastFolderThenStartupFolderThenHome)
{
    const QString existing = qmtest::makeTempDir("start");
    const QString other = qmtest::makeTempDir("last");
    struct Case {
        bool restore;
        // What the store holds for the last folder: text, a number that must be ignored, or an
        // invalid variant for no entry at all.
        QVariant lastFolder;
        QString startup;
        QString expected;
    } cases[] = {
        {true, other, existing, other},
        {false, other, existing, existing},
        {true, QString("/no/such/folder"), existing, existing},
        {true, QVariant(), "/no/such/folder", QDir::homePath()},
        {true, qint64(3), existing, existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        AppSettings& s = settings();
        s.setRestoreLastFolder(c.restore);
        s.setStartupFolder(c.startup);
        // Written straight to the store and without a reload, so startupLocation() has to read the
        // entry when it is called.
        if (c.lastFolder.isValid())
            store().setValue(AppSettings::lastFolderKey, c.lastFolder);
        else
            store().remove(AppSettings::lastFolderKey);
        // A candidate counts only if the folder exists: /no/such/folder is passed over as last
        // folder in favour of the startup folder, and as startup folder in favour of home.
        EXPECT_EQ(s.startupLocation(), c.expected);
    }
}

TEST_F(SettingsFixture, ClockFollowsTheLocaleWithoutWriting)
{
    const QLocale saved;
    // Set before settings() is first called, so the object starts out with the 12-hour clock.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppSettings& s = settings();
    EXPECT_FALSE(s.clock24Hour());
    EXPECT_FALSE(AppSettings::systemUses24Hour());

    SignalCounter spy(&s, &AppSettings::clock24HourChanged);
    const QStringList before = store().keys();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_TRUE(s.clock24Hour());
    EXPECT_EQ(spy.count(), 1);
    // The locale is still German, so a second look finds no change and must stay silent.
    s.refreshClock24Hour();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store().keys(), before);
    QLocale::setDefault(saved);
}
