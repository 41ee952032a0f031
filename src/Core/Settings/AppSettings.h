/*
 * Keeps the program's preferences as variants in one array, with a slot for each setting id, and
 * wraps each slot in a typed getter, a setter and a change signal. Getters read straight from the
 * array, while setters box their value and hand it to assign(), the common way in for the settings
 * window, the sync and typed callers alike. From there a value goes to the store at once through
 * write() or later through settle(), whose waiting values sit in m_settling until a timer or
 * flushPendingWrites() takes them. Two flags, m_loading and m_applyingRemote, tell the rest of the
 * class in which phase a change happens. The object refers to its store without owning it, so the
 * store has to live longer.
 */
#pragma once

// The one settings object of the process. Every setting is a property backed by one key of the
// user-defaults store ("QVR.settings.<key>"): loaded once with its default and correction, written
// back on every change of value (five continuous controls 0.4 s after their last change), announced with
// "QVR.settings.didChange" when the account sync carries it. Main thread only.

#include "Core/Settings/IntelligenceThresholds.h"
#include "Core/Settings/ScannerSettings.h"
#include "Core/Settings/SettingEnums.h"
#include "Core/Settings/SettingsCatalogue.h"
#include "Core/Settings/SyncValue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

// Declared outside the namespace on purpose: the same line inside qm would declare a new,
// unrelated type qm::QTimer. The forward declaration is enough because this header just holds a
// pointer to the timer.
class QTimer;

namespace qm {

// Used here by reference and pointer alone, so files that include this header don't depend on the
// store's full declaration.
class Defaults;

// The constructor is private and QObject can't be copied, so code outside the class gets at the
// settings through shared(). A new setting needs five matching pieces here (property, getter,
// setter, signal and the NOTIFY link between them) besides its catalogue entry and id. The
// compiler doesn't check the catalogue's names against the properties, because that link is made
// by name at run time.
class AppSettings : public QObject {
    Q_OBJECT
// ---- one property per catalogue entry, written by hand: the property, its getter and setter, and
// its NOTIFY signal below. The catalogue (SettingsCatalogue.cpp) is the one table of keys, defaults
// and limits; the change signal is found through the property of the catalogue's name, and a test
// checks that every entry has its property, readable, writable and notifying.
    Q_PROPERTY(bool openDashboardOnLaunch READ openDashboardOnLaunch WRITE setOpenDashboardOnLaunch NOTIFY openDashboardOnLaunchChanged)
    Q_PROPERTY(bool restoreLastFolder READ restoreLastFolder WRITE setRestoreLastFolder NOTIFY restoreLastFolderChanged)
    Q_PROPERTY(QString startupFolder READ startupFolder WRITE setStartupFolder NOTIFY startupFolderChanged)
    Q_PROPERTY(qm::ViewMode defaultViewMode READ defaultViewMode WRITE setDefaultViewMode NOTIFY defaultViewModeChanged)
    Q_PROPERTY(qm::SortField defaultSort READ defaultSort WRITE setDefaultSort NOTIFY defaultSortChanged)
    Q_PROPERTY(bool defaultAscending READ defaultAscending WRITE setDefaultAscending NOTIFY defaultAscendingChanged)
    Q_PROPERTY(bool showInspectorByDefault READ showInspectorByDefault WRITE setShowInspectorByDefault NOTIFY showInspectorByDefaultChanged)
    Q_PROPERTY(bool showHiddenFiles READ showHiddenFiles WRITE setShowHiddenFiles NOTIFY showHiddenFilesChanged)
    Q_PROPERTY(bool showSidebarCounts READ showSidebarCounts WRITE setShowSidebarCounts NOTIFY showSidebarCountsChanged)
    Q_PROPERTY(qm::SizeUnits sizeUnits READ sizeUnits WRITE setSizeUnits NOTIFY sizeUnitsChanged)
    Q_PROPERTY(qm::DateStyle dateStyle READ dateStyle WRITE setDateStyle NOTIFY dateStyleChanged)
    Q_PROPERTY(bool showExtensions READ showExtensions WRITE setShowExtensions NOTIFY showExtensionsChanged)
    Q_PROPERTY(qm::DoubleClickAction doubleClickAction READ doubleClickAction WRITE setDoubleClickAction NOTIFY doubleClickActionChanged)
    Q_PROPERTY(bool searchWhileTyping READ searchWhileTyping WRITE setSearchWhileTyping NOTIFY searchWhileTypingChanged)
    Q_PROPERTY(int deepSearchLimit READ deepSearchLimit WRITE setDeepSearchLimit NOTIFY deepSearchLimitChanged)
    Q_PROPERTY(bool searchHiddenFiles READ searchHiddenFiles WRITE setSearchHiddenFiles NOTIFY searchHiddenFilesChanged)
    Q_PROPERTY(int folderCountLimit READ folderCountLimit WRITE setFolderCountLimit NOTIFY folderCountLimitChanged)
    Q_PROPERTY(qm::AccentChoice accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(qm::Density density READ density WRITE setDensity NOTIFY densityChanged)
    Q_PROPERTY(bool animationsEnabled READ animationsEnabled WRITE setAnimationsEnabled NOTIFY animationsEnabledChanged)
    Q_PROPERTY(bool clock24Hour READ clock24Hour WRITE setClock24Hour NOTIFY clock24HourChanged)
    Q_PROPERTY(bool topBarWashEnabled READ topBarWashEnabled WRITE setTopBarWashEnabled NOTIFY topBarWashEnabledChanged)
    Q_PROPERTY(int topBarWashBrightness READ topBarWashBrightness WRITE setTopBarWashBrightness NOTIFY topBarWashBrightnessChanged)
    Q_PROPERTY(bool liquidGlassEnabled READ liquidGlassEnabled WRITE setLiquidGlassEnabled NOTIFY liquidGlassEnabledChanged)
    Q_PROPERTY(int glassIntensity READ glassIntensity WRITE setGlassIntensity NOTIFY glassIntensityChanged)
    Q_PROPERTY(int colorIntensity READ colorIntensity WRITE setColorIntensity NOTIFY colorIntensityChanged)
    Q_PROPERTY(int ambientLight READ ambientLight WRITE setAmbientLight NOTIFY ambientLightChanged)
    Q_PROPERTY(double sidebarWidth READ sidebarWidth WRITE setSidebarWidth NOTIFY sidebarWidthChanged)
    Q_PROPERTY(double inspectorWidth READ inspectorWidth WRITE setInspectorWidth NOTIFY inspectorWidthChanged)
    Q_PROPERTY(qm::ExtractLocation extractLocation READ extractLocation WRITE setExtractLocation NOTIFY extractLocationChanged)
    Q_PROPERTY(QString extractFolder READ extractFolder WRITE setExtractFolder NOTIFY extractFolderChanged)
    Q_PROPERTY(bool extractWrap READ extractWrap WRITE setExtractWrap NOTIFY extractWrapChanged)
    Q_PROPERTY(bool extractTrashArchive READ extractTrashArchive WRITE setExtractTrashArchive NOTIFY extractTrashArchiveChanged)
    Q_PROPERTY(bool extractOpenFolder READ extractOpenFolder WRITE setExtractOpenFolder NOTIFY extractOpenFolderChanged)
    Q_PROPERTY(QStringList duplicateExcludedFolders READ duplicateExcludedFolders WRITE setDuplicateExcludedFolders NOTIFY duplicateExcludedFoldersChanged)
    Q_PROPERTY(QStringList duplicateExcludedExtensions READ duplicateExcludedExtensions WRITE setDuplicateExcludedExtensions NOTIFY duplicateExcludedExtensionsChanged)
    Q_PROPERTY(bool confirmTrash READ confirmTrash WRITE setConfirmTrash NOTIFY confirmTrashChanged)
    Q_PROPERTY(bool confirmShelfClear READ confirmShelfClear WRITE setConfirmShelfClear NOTIFY confirmShelfClearChanged)
    Q_PROPERTY(bool lowSpaceAlert READ lowSpaceAlert WRITE setLowSpaceAlert NOTIFY lowSpaceAlertChanged)
    Q_PROPERTY(int lowSpacePercent READ lowSpacePercent WRITE setLowSpacePercent NOTIFY lowSpacePercentChanged)
    Q_PROPERTY(bool autoPlayNext READ autoPlayNext WRITE setAutoPlayNext NOTIFY autoPlayNextChanged)
    Q_PROPERTY(bool analyzeBPM READ analyzeBPM WRITE setAnalyzeBPM NOTIFY analyzeBPMChanged)
    Q_PROPERTY(int operationHistoryLimit READ operationHistoryLimit WRITE setOperationHistoryLimit NOTIFY operationHistoryLimitChanged)
    Q_PROPERTY(int trashWarnMB READ trashWarnMB WRITE setTrashWarnMB NOTIFY trashWarnMBChanged)
    Q_PROPERTY(int trashAutoEmptyDays READ trashAutoEmptyDays WRITE setTrashAutoEmptyDays NOTIFY trashAutoEmptyDaysChanged)
    Q_PROPERTY(QStringList hiddenListColumns READ hiddenListColumns WRITE setHiddenListColumns NOTIFY hiddenListColumnsChanged)
    Q_PROPERTY(bool notifyJobsDone READ notifyJobsDone WRITE setNotifyJobsDone NOTIFY notifyJobsDoneChanged)
    Q_PROPERTY(bool notifyDuplicateScan READ notifyDuplicateScan WRITE setNotifyDuplicateScan NOTIFY notifyDuplicateScanChanged)
    Q_PROPERTY(bool playDoneSound READ playDoneSound WRITE setPlayDoneSound NOTIFY playDoneSoundChanged)
    Q_PROPERTY(bool alertNewFiles READ alertNewFiles WRITE setAlertNewFiles NOTIFY alertNewFilesChanged)
    Q_PROPERTY(QStringList alertFolders READ alertFolders WRITE setAlertFolders NOTIFY alertFoldersChanged)
    Q_PROPERTY(bool alertLargeFile READ alertLargeFile WRITE setAlertLargeFile NOTIFY alertLargeFileChanged)
    Q_PROPERTY(int alertLargeFileMB READ alertLargeFileMB WRITE setAlertLargeFileMB NOTIFY alertLargeFileMBChanged)
    Q_PROPERTY(bool alertFastGrowth READ alertFastGrowth WRITE setAlertFastGrowth NOTIFY alertFastGrowthChanged)
    Q_PROPERTY(int alertFastGrowthGB READ alertFastGrowthGB WRITE setAlertFastGrowthGB NOTIFY alertFastGrowthGBChanged)
    Q_PROPERTY(bool alertOldDownloads READ alertOldDownloads WRITE setAlertOldDownloads NOTIFY alertOldDownloadsChanged)
    Q_PROPERTY(int alertOldDownloadsGB READ alertOldDownloadsGB WRITE setAlertOldDownloadsGB NOTIFY alertOldDownloadsGBChanged)
    Q_PROPERTY(bool alertFullTrash READ alertFullTrash WRITE setAlertFullTrash NOTIFY alertFullTrashChanged)
    Q_PROPERTY(int alertFullTrashGB READ alertFullTrashGB WRITE setAlertFullTrashGB NOTIFY alertFullTrashGBChanged)
    Q_PROPERTY(bool alertDupGrew READ alertDupGrew WRITE setAlertDupGrew NOTIFY alertDupGrewChanged)
    Q_PROPERTY(int alertDupGrewMB READ alertDupGrewMB WRITE setAlertDupGrewMB NOTIFY alertDupGrewMBChanged)
    Q_PROPERTY(bool alertNotOpened READ alertNotOpened WRITE setAlertNotOpened NOTIFY alertNotOpenedChanged)
    Q_PROPERTY(int alertNotOpenedGB READ alertNotOpenedGB WRITE setAlertNotOpenedGB NOTIFY alertNotOpenedGBChanged)
    Q_PROPERTY(bool alertInstallers READ alertInstallers WRITE setAlertInstallers NOTIFY alertInstallersChanged)
    Q_PROPERTY(int alertInstallersGB READ alertInstallersGB WRITE setAlertInstallersGB NOTIFY alertInstallersGBChanged)
    Q_PROPERTY(bool alertScreenshots READ alertScreenshots WRITE setAlertScreenshots NOTIFY alertScreenshotsChanged)
    Q_PROPERTY(int alertScreenshotCount READ alertScreenshotCount WRITE setAlertScreenshotCount NOTIFY alertScreenshotCountChanged)
    Q_PROPERTY(bool alertDesktopClutter READ alertDesktopClutter WRITE setAlertDesktopClutter NOTIFY alertDesktopClutterChanged)
    Q_PROPERTY(int alertDesktopCount READ alertDesktopCount WRITE setAlertDesktopCount NOTIFY alertDesktopCountChanged)
    Q_PROPERTY(bool alertWeekly READ alertWeekly WRITE setAlertWeekly NOTIFY alertWeeklyChanged)
    Q_PROPERTY(bool alertDiskFaster READ alertDiskFaster WRITE setAlertDiskFaster NOTIFY alertDiskFasterChanged)
    Q_PROPERTY(bool alertCategoryGrowth READ alertCategoryGrowth WRITE setAlertCategoryGrowth NOTIFY alertCategoryGrowthChanged)
    Q_PROPERTY(int alertCategoryGrowthPercent READ alertCategoryGrowthPercent WRITE setAlertCategoryGrowthPercent NOTIFY alertCategoryGrowthPercentChanged)
    Q_PROPERTY(bool alertTrashSoon READ alertTrashSoon WRITE setAlertTrashSoon NOTIFY alertTrashSoonChanged)
    Q_PROPERTY(bool menuBarEnabled READ menuBarEnabled WRITE setMenuBarEnabled NOTIFY menuBarEnabledChanged)
    Q_PROPERTY(QStringList menuBarOrder READ menuBarOrder WRITE setMenuBarOrder NOTIFY menuBarOrderChanged)
    Q_PROPERTY(bool indexingEnabled READ indexingEnabled WRITE setIndexingEnabled NOTIFY indexingEnabledChanged)
    Q_PROPERTY(bool indexHiddenFiles READ indexHiddenFiles WRITE setIndexHiddenFiles NOTIFY indexHiddenFilesChanged)
    Q_PROPERTY(QStringList activityRulesDisabled READ activityRulesDisabled WRITE setActivityRulesDisabled NOTIFY activityRulesDisabledChanged)
    Q_PROPERTY(QStringList activityExcludedFolders READ activityExcludedFolders WRITE setActivityExcludedFolders NOTIFY activityExcludedFoldersChanged)
    Q_PROPERTY(bool indexExternalVolumes READ indexExternalVolumes WRITE setIndexExternalVolumes NOTIFY indexExternalVolumesChanged)
    Q_PROPERTY(qm::IndexIntensity indexIntensity READ indexIntensity WRITE setIndexIntensity NOTIFY indexIntensityChanged)
    Q_PROPERTY(int rescanIntervalHours READ rescanIntervalHours WRITE setRescanIntervalHours NOTIFY rescanIntervalHoursChanged)
    Q_PROPERTY(QStringList excludedFolders READ excludedFolders WRITE setExcludedFolders NOTIFY excludedFoldersChanged)
    Q_PROPERTY(qm::DashRange dashboardRange READ dashboardRange WRITE setDashboardRange NOTIFY dashboardRangeChanged)
    Q_PROPERTY(QStringList dashboardCards READ dashboardCards WRITE setDashboardCards NOTIFY dashboardCardsChanged)
    Q_PROPERTY(QStringList dashboardArrangement READ dashboardArrangement WRITE setDashboardArrangement NOTIFY dashboardArrangementChanged)
    Q_PROPERTY(QStringList dashboardLayout READ dashboardLayout WRITE setDashboardLayout NOTIFY dashboardLayoutChanged)
    Q_PROPERTY(QString dashboardVolume READ dashboardVolume WRITE setDashboardVolume NOTIFY dashboardVolumeChanged)
    Q_PROPERTY(int historyRetentionDays READ historyRetentionDays WRITE setHistoryRetentionDays NOTIFY historyRetentionDaysChanged)
    Q_PROPERTY(int duplicateMinimumMB READ duplicateMinimumMB WRITE setDuplicateMinimumMB NOTIFY duplicateMinimumMBChanged)
    Q_PROPERTY(int staleAfterYears READ staleAfterYears WRITE setStaleAfterYears NOTIFY staleAfterYearsChanged)
    Q_PROPERTY(int largeFileGB READ largeFileGB WRITE setLargeFileGB NOTIFY largeFileGBChanged)
    Q_PROPERTY(int oldDownloadDays READ oldDownloadDays WRITE setOldDownloadDays NOTIFY oldDownloadDaysChanged)
    Q_PROPERTY(int screenRecordingDays READ screenRecordingDays WRITE setScreenRecordingDays NOTIFY screenRecordingDaysChanged)
    Q_PROPERTY(int thumbnailConcurrency READ thumbnailConcurrency WRITE setThumbnailConcurrency NOTIFY thumbnailConcurrencyChanged)
    Q_PROPERTY(bool generatePreviews READ generatePreviews WRITE setGeneratePreviews NOTIFY generatePreviewsChanged)
    Q_PROPERTY(bool persistThumbnails READ persistThumbnails WRITE setPersistThumbnails NOTIFY persistThumbnailsChanged)
    Q_PROPERTY(QString lastPane READ lastPane WRITE setLastPane NOTIFY lastPaneChanged)
    Q_PROPERTY(bool hasCompletedFirstLaunch READ hasCompletedFirstLaunch WRITE setHasCompletedFirstLaunch NOTIFY hasCompletedFirstLaunchChanged)
    Q_PROPERTY(bool hasCompletedProductTour READ hasCompletedProductTour WRITE setHasCompletedProductTour NOTIFY hasCompletedProductTourChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QStringList visibleCardIds READ visibleCardIds NOTIFY dashboardCardsChanged)

public:
    // Returns a reference, so nothing passes to the caller to delete. Fetch it again after
    // resetShared() instead of keeping the old reference, which belongs to the dropped instance;
    // connections made to that instance have to be made again as well.
    static AppSettings& shared();
    // Tests: drop the shared instance; the next shared() loads again, from `store` when given.
    static void resetShared(Defaults* store = nullptr);
    // Entries in m_settling hold plain timer pointers, so destroying the hash by itself frees no
    // timer. Values still waiting there should be flushed before the object goes, since their
    // deferred write needs both the object and its store.
    ~AppSettings() override;

    // An inline static has one definition shared by all files that include the header, so no line
    // in a source file is needed for it. Listeners match this text exactly, which makes it part of
    // the contract with them.
    static inline const QString didChangeNotification = QStringLiteral("QVR.settings.didChange");

    // The 34 keys the account sync carries, in the sync's row order, and as a set.
    static const QStringList& syncedKeys();
    // The same keys as syncedKeys(), for asking whether a key is carried. A QSet has no dependable
    // order, so anything that relies on the sync's row order has to walk the list instead.
    static const QSet<QString>& synced();
    // The counterpart of Keys::all(): the keys that a reset leaves in the store. A key belongs in
    // one of the two and not in both, or a reset would clear something it promises to keep.
    static const QSet<QString>& keptOnReset();
    struct Keys {
        // The 100 keys resetAll() clears (all but the kept two) and announces.
        static const QStringList& all();
    };
    // Written out by hand because no property of this class goes by this name, so the typed
    // getters and setters don't reach it. Changing the text would cut the program off from what is
    // already stored under the old name.
    static inline const QString knownCardsKey = QStringLiteral("QVR.settings.knownCards");
    // Each of the two accent marks has a key of its own, so one can be set while the other is not.
    // The keys must stay distinct and unchanged, or a mark already in the store would no longer be
    // found.
    static inline const QString accentMigratedToBlueKey = QStringLiteral("QVR.settings.accentMigratedToBlue");
    static inline const QString accentMigratedToVioletKey = QStringLiteral("QVR.settings.accentMigratedToViolet");
    // Carries the prefix "QVR." without "settings.", unlike the keys above. Code that picks out
    // settings by the "QVR.settings." prefix therefore passes over this one.
    static inline const QString lastFolderKey = QStringLiteral("QVR.lastFolder");

    // Process-wide mirror of analyzeBPM, read by the media prober on any thread.
    static bool analyzesBPM();

    // These three lists are defined in a source file and filled when the program starts. Static
    // initialisers in other source files can't count on them being ready, because the order
    // between files isn't fixed.
    static const QList<int> largeFileOptions;
    static const QList<int> oldDownloadOptions;
    static const QList<int> screenRecordingOptions;
    // Takes a 64-bit value so that a number too large for int arrives whole: 5,000,000,000 is
    // above the int limit of 2,147,483,647 and would be damaged if it were narrowed before the
    // comparison. The result is an int because it stands for one of the int options.
    static int nearest(qint64 value, const QList<int>& options);

    // The home folder's Downloads folder; computed afresh at every read.
    static QStringList defaultAlertFolders();
    // Static, like the other helpers around it, so it can be called without creating or loading
    // the shared settings object.
    static QString homePath();
    // Cards appear in two forms in this class: as strings in the lists that are stored, and as
    // DashboardCard values in the calls that show or hide them. This gives the string form, the
    // one to compare with the contents of dashboardCards().
    static QStringList allCardIds();
    // Whether the current locale writes times on a 24-hour clock.
    static bool systemUses24Hour();

    // ---- One row per synced setting: its key, the name the synced payload uses, and its reader and
    // writer of typed values (SyncedSettings.cpp).
    struct SyncedSetting {
        // The full key in the store, which is what syncedKeys() and postChange() deal in. It is
        // kept apart from `name`, so the payload's wording and the store's wording can differ.
        QString key;
        // This text travels in the payload, so other devices have to use the same one. Changing it
        // here alone would make their value for the setting unrecognisable to this side and the
        // other way round.
        QString name;
        // Receives the settings object as an argument rather than capturing it, and as const, so a
        // reader can't alter a setting. That lets one static table of rows serve whichever
        // instance exists, including a fresh one after resetShared().
        std::function<SyncValue(const AppSettings&)> read;
        // True when the value was taken: of the row's kind and, where the setting has fixed
        // choices, one of them; numbers are clamped or snapped, never refused. A refused value
        // changes nothing. A value equal to the current one (after correction) is taken and
        // changes nothing either.
        std::function<bool(AppSettings&, const SyncValue&)> write;
    };
    static const QList<SyncedSetting>& syncedSettings();

    // Set by the settings sync around the application of a synced payload: writes then post nothing.
    bool isApplyingRemote() const { return m_applyingRemote; }
    // A plain flag and not a counter: with nested use, the inner call with false would end the
    // outer span too. Each way out of applying a payload has to set it back to false, early
    // returns included, or later local changes would go on being treated as remote ones and stay
    // unannounced.
    void setApplyingRemote(bool applying) { m_applyingRemote = applying; }

    // True from construction on, because m_loading starts as true. Code that reacts to settings
    // can test it to tell values being read in from real changes.
    bool isLoading() const { return m_loading; }

    // Every setting back to its default: clears the stored keys (all but the two first-run marks),
    // assigns the defaults without writing them, then calls the folder watch, and the index only for
    // the scope, thresholds or roots that changed, and announces all 100 keys.
    Q_INVOKABLE void resetAll();
    // The folder a new browser starts in.
    QString startupLocation() const;
    // Writes every deferred (settling) value now; the shell calls it at quit before the writers drain.
    Q_INVOKABLE void flushPendingWrites();
    // Looks for the key exactly as it was given to settle(), so pass the store key and not the
    // bare property name. While this is true the getter and the store can disagree, with the
    // getter holding the newer value.
    bool hasPendingWrite(const QString& key) const { return m_settling.contains(key); }

    // ---- Dashboard card selection.
    QList<DashboardCard> visibleCards() const;
    // The property of this name shares the signal dashboardCardsChanged, and bindings read the
    // list again when that signal fires. Whatever alters this result therefore has to emit that
    // signal, even when the stored dashboardCards list itself stays the same.
    QStringList visibleCardIds() const;
    // The parameter type is written with its namespace because the meta-object compiler records it
    // as text; the full name is what callers from the meta-object side look up.
    Q_INVOKABLE void setCard(qm::DashboardCard card, bool visible);
    // Adds to what is on show without being a choice the user made, so it is kept apart from
    // setCard(), whose result belongs in the stored selection.
    Q_INVOKABLE void showTemporarily(qm::DashboardCard card);
    // Hands out a reference to the live set, not a snapshot. Take a copy before looping over it if
    // the loop calls something that can change the transient cards, since changing a QSet
    // invalidates its iterators.
    const QSet<DashboardCard>& transientCards() const { return m_transientCards; }
    // Works from its two arguments alone: being static it sees no instance, and as both are const
    // the merged list comes back as the result, to be stored by the caller. `list` is a
    // QStringList because card order matters, while `known` is just asked whether it contains an
    // id.
    static QStringList insertingNewCards(const QStringList& list, const QSet<QString>& known);

    // ---- Analysis thresholds and index scope.
    IntelligenceThresholds thresholds() const;
    // Returned by value, so it is a snapshot. A holder doesn't see later changes to the index
    // settings and has to ask again after one.
    IndexScopeSettings indexScopeConfiguration() const;

    // Generic access by property value, for the settings window and the sync.
    QVariant value(SettingId id) const { return m_values[std::size_t(settingIndex(id))]; }
    // Every typed setter ends here, so a rule added here holds for all of them. Generic callers
    // must box a value the way the typed setter does: an enum as its int, a list as QStringList, a
    // width as double, since the getters convert on that basis. Nothing is returned, so a caller
    // that wants to know what correction made of its number has to read the getter afterwards.
    void assign(SettingId id, const QVariant& value);

    // ---- One getter and one setter per setting; every setter goes through assign().
    bool openDashboardOnLaunch() const { return m_values[settingIndex(SettingId::openDashboardOnLaunch)].toBool(); }
    // The pattern of all bool settings. The getter looks at the array and not at the store, so it
    // is cheap enough to call while drawing. An empty QVariant converts to false, which is what a
    // bool getter would give for a slot that load() has not filled yet.
    void setOpenDashboardOnLaunch(bool value) { assign(SettingId::openDashboardOnLaunch, QVariant(value)); }
    bool restoreLastFolder() const { return m_values[settingIndex(SettingId::restoreLastFolder)].toBool(); }
    void setRestoreLastFolder(bool value) { assign(SettingId::restoreLastFolder, QVariant(value)); }
    // The raw setting, which may well be empty. Code that opens a browser should call
    // startupLocation(), which gives the folder to start in, instead of working it out from this
    // and restoreLastFolder().
    QString startupFolder() const { return m_values[settingIndex(SettingId::startupFolder)].toString(); }
    void setStartupFolder(const QString& value) { assign(SettingId::startupFolder, QVariant(value)); }
    // The pattern of all enum settings: the slot holds an int and the cast back does no range
    // check. A number that matches no enumerator would come out unchanged and could miss every
    // case of a switch, so values have to be valid before they reach the array.
    ViewMode defaultViewMode() const { return static_cast<ViewMode>(m_values[settingIndex(SettingId::defaultViewMode)].toInt()); }
    // The cast to int keeps one form for enums in the array. The variant then holds a plain
    // number, which can be compared with other plain numbers without registering the enum's type
    // for comparison.
    void setDefaultViewMode(ViewMode value) { assign(SettingId::defaultViewMode, QVariant(static_cast<int>(value))); }
    // The field and the direction are two settings with a signal each. A caller that changes both
    // makes two assignments, so a listener to the first can still see the old direction.
    SortField defaultSort() const { return static_cast<SortField>(m_values[settingIndex(SettingId::defaultSort)].toInt()); }
    void setDefaultSort(SortField value) { assign(SettingId::defaultSort, QVariant(static_cast<int>(value))); }
    bool defaultAscending() const { return m_values[settingIndex(SettingId::defaultAscending)].toBool(); }
    void setDefaultAscending(bool value) { assign(SettingId::defaultAscending, QVariant(value)); }
    bool showInspectorByDefault() const { return m_values[settingIndex(SettingId::showInspectorByDefault)].toBool(); }
    void setShowInspectorByDefault(bool value) { assign(SettingId::showInspectorByDefault, QVariant(value)); }
    bool showHiddenFiles() const { return m_values[settingIndex(SettingId::showHiddenFiles)].toBool(); }
    void setShowHiddenFiles(bool value) { assign(SettingId::showHiddenFiles, QVariant(value)); }
    bool showSidebarCounts() const { return m_values[settingIndex(SettingId::showSidebarCounts)].toBool(); }
    void setShowSidebarCounts(bool value) { assign(SettingId::showSidebarCounts, QVariant(value)); }
    SizeUnits sizeUnits() const { return static_cast<SizeUnits>(m_values[settingIndex(SettingId::sizeUnits)].toInt()); }
    void setSizeUnits(SizeUnits value) { assign(SettingId::sizeUnits, QVariant(static_cast<int>(value))); }
    DateStyle dateStyle() const { return static_cast<DateStyle>(m_values[settingIndex(SettingId::dateStyle)].toInt()); }
    void setDateStyle(DateStyle value) { assign(SettingId::dateStyle, QVariant(static_cast<int>(value))); }
    bool showExtensions() const { return m_values[settingIndex(SettingId::showExtensions)].toBool(); }
    void setShowExtensions(bool value) { assign(SettingId::showExtensions, QVariant(value)); }
    DoubleClickAction doubleClickAction() const { return static_cast<DoubleClickAction>(m_values[settingIndex(SettingId::doubleClickAction)].toInt()); }
    void setDoubleClickAction(DoubleClickAction value) { assign(SettingId::doubleClickAction, QVariant(static_cast<int>(value))); }
    bool searchWhileTyping() const { return m_values[settingIndex(SettingId::searchWhileTyping)].toBool(); }
    void setSearchWhileTyping(bool value) { assign(SettingId::searchWhileTyping, QVariant(value)); }
    // The pattern of all int settings. An empty slot would read as 0, so 0 from this getter during
    // loading is no proof that the user chose 0.
    int deepSearchLimit() const { return m_values[settingIndex(SettingId::deepSearchLimit)].toInt(); }
    void setDeepSearchLimit(int value) { assign(SettingId::deepSearchLimit, QVariant(value)); }
    bool searchHiddenFiles() const { return m_values[settingIndex(SettingId::searchHiddenFiles)].toBool(); }
    void setSearchHiddenFiles(bool value) { assign(SettingId::searchHiddenFiles, QVariant(value)); }
    int folderCountLimit() const { return m_values[settingIndex(SettingId::folderCountLimit)].toInt(); }
    void setFolderCountLimit(int value) { assign(SettingId::folderCountLimit, QVariant(value)); }
    AccentChoice accent() const { return static_cast<AccentChoice>(m_values[settingIndex(SettingId::accent)].toInt()); }
    void setAccent(AccentChoice value) { assign(SettingId::accent, QVariant(static_cast<int>(value))); }
    Density density() const { return static_cast<Density>(m_values[settingIndex(SettingId::density)].toInt()); }
    void setDensity(Density value) { assign(SettingId::density, QVariant(static_cast<int>(value))); }
    bool animationsEnabled() const { return m_values[settingIndex(SettingId::animationsEnabled)].toBool(); }
    void setAnimationsEnabled(bool value) { assign(SettingId::animationsEnabled, QVariant(value)); }
    bool clock24Hour() const { return m_values[settingIndex(SettingId::clock24Hour)].toBool(); }
    // Not the sole source of this value: refreshClock24Hour() follows the system's choice and runs
    // whenever the locale changes or the app becomes active. Code showing times should therefore
    // listen to the change signal rather than read the value once.
    void setClock24Hour(bool value) { assign(SettingId::clock24Hour, QVariant(value)); }
    bool topBarWashEnabled() const { return m_values[settingIndex(SettingId::topBarWashEnabled)].toBool(); }
    void setTopBarWashEnabled(bool value) { assign(SettingId::topBarWashEnabled, QVariant(value)); }
    // Does not look at topBarWashEnabled: the number is returned whether the wash is on or off.
    // Drawing code has to check the switch itself.
    int topBarWashBrightness() const { return m_values[settingIndex(SettingId::topBarWashBrightness)].toInt(); }
    void setTopBarWashBrightness(int value) { assign(SettingId::topBarWashBrightness, QVariant(value)); }
    bool liquidGlassEnabled() const { return m_values[settingIndex(SettingId::liquidGlassEnabled)].toBool(); }
    void setLiquidGlassEnabled(bool value) { assign(SettingId::liquidGlassEnabled, QVariant(value)); }
    int glassIntensity() const { return m_values[settingIndex(SettingId::glassIntensity)].toInt(); }
    void setGlassIntensity(int value) { assign(SettingId::glassIntensity, QVariant(value)); }
    int colorIntensity() const { return m_values[settingIndex(SettingId::colorIntensity)].toInt(); }
    void setColorIntensity(int value) { assign(SettingId::colorIntensity, QVariant(value)); }
    int ambientLight() const { return m_values[settingIndex(SettingId::ambientLight)].toInt(); }
    void setAmbientLight(int value) { assign(SettingId::ambientLight, QVariant(value)); }
    // The two panel widths are the double settings of this class. Going through toInt() here would
    // lose the fraction of a width such as 240.5, and a panel restored from it would be slightly
    // off.
    double sidebarWidth() const { return m_values[settingIndex(SettingId::sidebarWidth)].toDouble(); }
    void setSidebarWidth(double value) { assign(SettingId::sidebarWidth, QVariant(value)); }
    double inspectorWidth() const { return m_values[settingIndex(SettingId::inspectorWidth)].toDouble(); }
    void setInspectorWidth(double value) { assign(SettingId::inspectorWidth, QVariant(value)); }
    ExtractLocation extractLocation() const { return static_cast<ExtractLocation>(m_values[settingIndex(SettingId::extractLocation)].toInt()); }
    void setExtractLocation(ExtractLocation value) { assign(SettingId::extractLocation, QVariant(static_cast<int>(value))); }
    // Returned whatever extractLocation() says, so this path matters just when the chosen location
    // calls for a folder. Test the location first, and be ready for an empty string.
    QString extractFolder() const { return m_values[settingIndex(SettingId::extractFolder)].toString(); }
    void setExtractFolder(const QString& value) { assign(SettingId::extractFolder, QVariant(value)); }
    bool extractWrap() const { return m_values[settingIndex(SettingId::extractWrap)].toBool(); }
    void setExtractWrap(bool value) { assign(SettingId::extractWrap, QVariant(value)); }
    bool extractTrashArchive() const { return m_values[settingIndex(SettingId::extractTrashArchive)].toBool(); }
    void setExtractTrashArchive(bool value) { assign(SettingId::extractTrashArchive, QVariant(value)); }
    bool extractOpenFolder() const { return m_values[settingIndex(SettingId::extractOpenFolder)].toBool(); }
    void setExtractOpenFolder(bool value) { assign(SettingId::extractOpenFolder, QVariant(value)); }
    // The pattern of all list settings. The caller gets its own copy, cheap because Qt shares the
    // data until one side changes it. Appending to that copy leaves the setting as it was; it
    // takes effect once the changed list goes back through the setter.
    QStringList duplicateExcludedFolders() const { return m_values[settingIndex(SettingId::duplicateExcludedFolders)].toStringList(); }
    // Replaces the whole list rather than adding to it. To add one folder, read the list, append
    // and set: from two entries that makes three, while passing just the new folder would leave
    // one.
    void setDuplicateExcludedFolders(const QStringList& value) { assign(SettingId::duplicateExcludedFolders, QVariant(value)); }
    QStringList duplicateExcludedExtensions() const { return m_values[settingIndex(SettingId::duplicateExcludedExtensions)].toStringList(); }
    void setDuplicateExcludedExtensions(const QStringList& value) { assign(SettingId::duplicateExcludedExtensions, QVariant(value)); }
    bool confirmTrash() const { return m_values[settingIndex(SettingId::confirmTrash)].toBool(); }
    void setConfirmTrash(bool value) { assign(SettingId::confirmTrash, QVariant(value)); }
    bool confirmShelfClear() const { return m_values[settingIndex(SettingId::confirmShelfClear)].toBool(); }
    void setConfirmShelfClear(bool value) { assign(SettingId::confirmShelfClear, QVariant(value)); }
    bool lowSpaceAlert() const { return m_values[settingIndex(SettingId::lowSpaceAlert)].toBool(); }
    void setLowSpaceAlert(bool value) { assign(SettingId::lowSpaceAlert, QVariant(value)); }
    int lowSpacePercent() const { return m_values[settingIndex(SettingId::lowSpacePercent)].toInt(); }
    void setLowSpacePercent(int value) { assign(SettingId::lowSpacePercent, QVariant(value)); }
    bool autoPlayNext() const { return m_values[settingIndex(SettingId::autoPlayNext)].toBool(); }
    void setAutoPlayNext(bool value) { assign(SettingId::autoPlayNext, QVariant(value)); }
    // For the main thread. Code on other threads must call the static analyzesBPM(), spelled with
    // one more s, because m_values has no lock and may be changing while it is being read.
    bool analyzeBPM() const { return m_values[settingIndex(SettingId::analyzeBPM)].toBool(); }
    void setAnalyzeBPM(bool value) { assign(SettingId::analyzeBPM, QVariant(value)); }
    int operationHistoryLimit() const { return m_values[settingIndex(SettingId::operationHistoryLimit)].toInt(); }
    void setOperationHistoryLimit(int value) { assign(SettingId::operationHistoryLimit, QVariant(value)); }
    int trashWarnMB() const { return m_values[settingIndex(SettingId::trashWarnMB)].toInt(); }
    void setTrashWarnMB(int value) { assign(SettingId::trashWarnMB, QVariant(value)); }
    int trashAutoEmptyDays() const { return m_values[settingIndex(SettingId::trashAutoEmptyDays)].toInt(); }
    void setTrashAutoEmptyDays(int value) { assign(SettingId::trashAutoEmptyDays, QVariant(value)); }
    QStringList hiddenListColumns() const { return m_values[settingIndex(SettingId::hiddenListColumns)].toStringList(); }
    void setHiddenListColumns(const QStringList& value) { assign(SettingId::hiddenListColumns, QVariant(value)); }
    bool notifyJobsDone() const { return m_values[settingIndex(SettingId::notifyJobsDone)].toBool(); }
    void setNotifyJobsDone(bool value) { assign(SettingId::notifyJobsDone, QVariant(value)); }
    bool notifyDuplicateScan() const { return m_values[settingIndex(SettingId::notifyDuplicateScan)].toBool(); }
    void setNotifyDuplicateScan(bool value) { assign(SettingId::notifyDuplicateScan, QVariant(value)); }
    bool playDoneSound() const { return m_values[settingIndex(SettingId::playDoneSound)].toBool(); }
    void setPlayDoneSound(bool value) { assign(SettingId::playDoneSound, QVariant(value)); }
    bool alertNewFiles() const { return m_values[settingIndex(SettingId::alertNewFiles)].toBool(); }
    void setAlertNewFiles(bool value) { assign(SettingId::alertNewFiles, QVariant(value)); }
    QStringList alertFolders() const { return m_values[settingIndex(SettingId::alertFolders)].toStringList(); }
    void setAlertFolders(const QStringList& value) { assign(SettingId::alertFolders, QVariant(value)); }
    bool alertLargeFile() const { return m_values[settingIndex(SettingId::alertLargeFile)].toBool(); }
    void setAlertLargeFile(bool value) { assign(SettingId::alertLargeFile, QVariant(value)); }
    // The alert's switch and its limit are separate slots, and this getter doesn't consult the
    // switch. A check for the alert has to test alertLargeFile() as well; the same goes for the
    // other pairs of alert switch and number below.
    int alertLargeFileMB() const { return m_values[settingIndex(SettingId::alertLargeFileMB)].toInt(); }
    void setAlertLargeFileMB(int value) { assign(SettingId::alertLargeFileMB, QVariant(value)); }
    bool alertFastGrowth() const { return m_values[settingIndex(SettingId::alertFastGrowth)].toBool(); }
    void setAlertFastGrowth(bool value) { assign(SettingId::alertFastGrowth, QVariant(value)); }
    // Widen to 64 bits before turning this into bytes. With 3 GB, 3 * 1,000,000,000 is
    // 3,000,000,000, past the int limit of 2,147,483,647, so a product computed in int would
    // overflow.
    int alertFastGrowthGB() const { return m_values[settingIndex(SettingId::alertFastGrowthGB)].toInt(); }
    void setAlertFastGrowthGB(int value) { assign(SettingId::alertFastGrowthGB, QVariant(value)); }
    bool alertOldDownloads() const { return m_values[settingIndex(SettingId::alertOldDownloads)].toBool(); }
    void setAlertOldDownloads(bool value) { assign(SettingId::alertOldDownloads, QVariant(value)); }
    int alertOldDownloadsGB() const { return m_values[settingIndex(SettingId::alertOldDownloadsGB)].toInt(); }
    void setAlertOldDownloadsGB(int value) { assign(SettingId::alertOldDownloadsGB, QVariant(value)); }
    bool alertFullTrash() const { return m_values[settingIndex(SettingId::alertFullTrash)].toBool(); }
    void setAlertFullTrash(bool value) { assign(SettingId::alertFullTrash, QVariant(value)); }
    int alertFullTrashGB() const { return m_values[settingIndex(SettingId::alertFullTrashGB)].toInt(); }
    void setAlertFullTrashGB(int value) { assign(SettingId::alertFullTrashGB, QVariant(value)); }
    bool alertDupGrew() const { return m_values[settingIndex(SettingId::alertDupGrew)].toBool(); }
    void setAlertDupGrew(bool value) { assign(SettingId::alertDupGrew, QVariant(value)); }
    int alertDupGrewMB() const { return m_values[settingIndex(SettingId::alertDupGrewMB)].toInt(); }
    void setAlertDupGrewMB(int value) { assign(SettingId::alertDupGrewMB, QVariant(value)); }
    bool alertNotOpened() const { return m_values[settingIndex(SettingId::alertNotOpened)].toBool(); }
    void setAlertNotOpened(bool value) { assign(SettingId::alertNotOpened, QVariant(value)); }
    int alertNotOpenedGB() const { return m_values[settingIndex(SettingId::alertNotOpenedGB)].toInt(); }
    void setAlertNotOpenedGB(int value) { assign(SettingId::alertNotOpenedGB, QVariant(value)); }
    bool alertInstallers() const { return m_values[settingIndex(SettingId::alertInstallers)].toBool(); }
    void setAlertInstallers(bool value) { assign(SettingId::alertInstallers, QVariant(value)); }
    int alertInstallersGB() const { return m_values[settingIndex(SettingId::alertInstallersGB)].toInt(); }
    void setAlertInstallersGB(int value) { assign(SettingId::alertInstallersGB, QVariant(value)); }
    bool alertScreenshots() const { return m_values[settingIndex(SettingId::alertScreenshots)].toBool(); }
    void setAlertScreenshots(bool value) { assign(SettingId::alertScreenshots, QVariant(value)); }
    // A number of items, where most of the neighbouring limits are sizes. It must not go through
    // the same conversion to bytes as those.
    int alertScreenshotCount() const { return m_values[settingIndex(SettingId::alertScreenshotCount)].toInt(); }
    void setAlertScreenshotCount(int value) { assign(SettingId::alertScreenshotCount, QVariant(value)); }
    bool alertDesktopClutter() const { return m_values[settingIndex(SettingId::alertDesktopClutter)].toBool(); }
    void setAlertDesktopClutter(bool value) { assign(SettingId::alertDesktopClutter, QVariant(value)); }
    int alertDesktopCount() const { return m_values[settingIndex(SettingId::alertDesktopCount)].toInt(); }
    void setAlertDesktopCount(int value) { assign(SettingId::alertDesktopCount, QVariant(value)); }
    bool alertWeekly() const { return m_values[settingIndex(SettingId::alertWeekly)].toBool(); }
    void setAlertWeekly(bool value) { assign(SettingId::alertWeekly, QVariant(value)); }
    bool alertDiskFaster() const { return m_values[settingIndex(SettingId::alertDiskFaster)].toBool(); }
    void setAlertDiskFaster(bool value) { assign(SettingId::alertDiskFaster, QVariant(value)); }
    bool alertCategoryGrowth() const { return m_values[settingIndex(SettingId::alertCategoryGrowth)].toBool(); }
    void setAlertCategoryGrowth(bool value) { assign(SettingId::alertCategoryGrowth, QVariant(value)); }
    int alertCategoryGrowthPercent() const { return m_values[settingIndex(SettingId::alertCategoryGrowthPercent)].toInt(); }
    void setAlertCategoryGrowthPercent(int value) { assign(SettingId::alertCategoryGrowthPercent, QVariant(value)); }
    bool alertTrashSoon() const { return m_values[settingIndex(SettingId::alertTrashSoon)].toBool(); }
    void setAlertTrashSoon(bool value) { assign(SettingId::alertTrashSoon, QVariant(value)); }
    bool menuBarEnabled() const { return m_values[settingIndex(SettingId::menuBarEnabled)].toBool(); }
    void setMenuBarEnabled(bool value) { assign(SettingId::menuBarEnabled, QVariant(value)); }
    // The order of the entries is the setting itself, so code that edits the list must keep
    // positions and not pass it through a set.
    QStringList menuBarOrder() const { return m_values[settingIndex(SettingId::menuBarOrder)].toStringList(); }
    void setMenuBarOrder(const QStringList& value) { assign(SettingId::menuBarOrder, QVariant(value)); }
    bool indexingEnabled() const { return m_values[settingIndex(SettingId::indexingEnabled)].toBool(); }
    void setIndexingEnabled(bool value) { assign(SettingId::indexingEnabled, QVariant(value)); }
    bool indexHiddenFiles() const { return m_values[settingIndex(SettingId::indexHiddenFiles)].toBool(); }
    void setIndexHiddenFiles(bool value) { assign(SettingId::indexHiddenFiles, QVariant(value)); }
    QStringList activityRulesDisabled() const { return m_values[settingIndex(SettingId::activityRulesDisabled)].toStringList(); }
    void setActivityRulesDisabled(const QStringList& value) { assign(SettingId::activityRulesDisabled, QVariant(value)); }
    QStringList activityExcludedFolders() const { return m_values[settingIndex(SettingId::activityExcludedFolders)].toStringList(); }
    void setActivityExcludedFolders(const QStringList& value) { assign(SettingId::activityExcludedFolders, QVariant(value)); }
    bool indexExternalVolumes() const { return m_values[settingIndex(SettingId::indexExternalVolumes)].toBool(); }
    void setIndexExternalVolumes(bool value) { assign(SettingId::indexExternalVolumes, QVariant(value)); }
    // Stored and cast like the other enum settings, so it can be read on its own, whether or not
    // indexingEnabled() is true.
    IndexIntensity indexIntensity() const { return static_cast<IndexIntensity>(m_values[settingIndex(SettingId::indexIntensity)].toInt()); }
    void setIndexIntensity(IndexIntensity value) { assign(SettingId::indexIntensity, QVariant(static_cast<int>(value))); }
    int rescanIntervalHours() const { return m_values[settingIndex(SettingId::rescanIntervalHours)].toInt(); }
    void setRescanIntervalHours(int value) { assign(SettingId::rescanIntervalHours, QVariant(value)); }
    QStringList excludedFolders() const { return m_values[settingIndex(SettingId::excludedFolders)].toStringList(); }
    void setExcludedFolders(const QStringList& value) { assign(SettingId::excludedFolders, QVariant(value)); }
    DashRange dashboardRange() const { return static_cast<DashRange>(m_values[settingIndex(SettingId::dashboardRange)].toInt()); }
    void setDashboardRange(DashRange value) { assign(SettingId::dashboardRange, QVariant(static_cast<int>(value))); }
    // The chosen cards as string ids. Use visibleCards() for what is to be shown, which comes as
    // enum values and has the temporary cards to reckon with.
    QStringList dashboardCards() const { return m_values[settingIndex(SettingId::dashboardCards)].toStringList(); }
    void setDashboardCards(const QStringList& value) { assign(SettingId::dashboardCards, QVariant(value)); }
    // Cards, arrangement and layout are three lists with a slot and a signal each. Code that needs
    // them to agree has to listen to all three signals and cope with the moment when just one has
    // changed.
    QStringList dashboardArrangement() const { return m_values[settingIndex(SettingId::dashboardArrangement)].toStringList(); }
    void setDashboardArrangement(const QStringList& value) { assign(SettingId::dashboardArrangement, QVariant(value)); }
    QStringList dashboardLayout() const { return m_values[settingIndex(SettingId::dashboardLayout)].toStringList(); }
    void setDashboardLayout(const QStringList& value) { assign(SettingId::dashboardLayout, QVariant(value)); }
    QString dashboardVolume() const { return m_values[settingIndex(SettingId::dashboardVolume)].toString(); }
    void setDashboardVolume(const QString& value) { assign(SettingId::dashboardVolume, QVariant(value)); }
    int historyRetentionDays() const { return m_values[settingIndex(SettingId::historyRetentionDays)].toInt(); }
    void setHistoryRetentionDays(int value) { assign(SettingId::historyRetentionDays, QVariant(value)); }
    int duplicateMinimumMB() const { return m_values[settingIndex(SettingId::duplicateMinimumMB)].toInt(); }
    void setDuplicateMinimumMB(int value) { assign(SettingId::duplicateMinimumMB, QVariant(value)); }
    int staleAfterYears() const { return m_values[settingIndex(SettingId::staleAfterYears)].toInt(); }
    void setStaleAfterYears(int value) { assign(SettingId::staleAfterYears, QVariant(value)); }
    // In GB, while alertLargeFileMB() is in MB, and the two are independent settings. Convert
    // before comparing them: 2 here is a larger size than 500 there.
    int largeFileGB() const { return m_values[settingIndex(SettingId::largeFileGB)].toInt(); }
    void setLargeFileGB(int value) { assign(SettingId::largeFileGB, QVariant(value)); }
    int oldDownloadDays() const { return m_values[settingIndex(SettingId::oldDownloadDays)].toInt(); }
    void setOldDownloadDays(int value) { assign(SettingId::oldDownloadDays, QVariant(value)); }
    // Days, like oldDownloadDays(), whereas staleAfterYears() counts years. Age checks that use
    // several of these have to bring them to one unit first.
    int screenRecordingDays() const { return m_values[settingIndex(SettingId::screenRecordingDays)].toInt(); }
    void setScreenRecordingDays(int value) { assign(SettingId::screenRecordingDays, QVariant(value)); }
    int thumbnailConcurrency() const { return m_values[settingIndex(SettingId::thumbnailConcurrency)].toInt(); }
    void setThumbnailConcurrency(int value) { assign(SettingId::thumbnailConcurrency, QVariant(value)); }
    bool generatePreviews() const { return m_values[settingIndex(SettingId::generatePreviews)].toBool(); }
    void setGeneratePreviews(bool value) { assign(SettingId::generatePreviews, QVariant(value)); }
    bool persistThumbnails() const { return m_values[settingIndex(SettingId::persistThumbnails)].toBool(); }
    void setPersistThumbnails(bool value) { assign(SettingId::persistThumbnails, QVariant(value)); }
    QString lastPane() const { return m_values[settingIndex(SettingId::lastPane)].toString(); }
    void setLastPane(const QString& value) { assign(SettingId::lastPane, QVariant(value)); }
    // One of the first-run marks that survive resetAll(), so putting the settings back to their
    // defaults doesn't make the program behave as if it had never been started.
    bool hasCompletedFirstLaunch() const { return m_values[settingIndex(SettingId::hasCompletedFirstLaunch)].toBool(); }
    void setHasCompletedFirstLaunch(bool value) { assign(SettingId::hasCompletedFirstLaunch, QVariant(value)); }
    bool hasCompletedProductTour() const { return m_values[settingIndex(SettingId::hasCompletedProductTour)].toBool(); }
    void setHasCompletedProductTour(bool value) { assign(SettingId::hasCompletedProductTour, QVariant(value)); }

public Q_SLOTS:
    // Follows the system's 12/24-hour choice; runs on locale changes and when the app becomes active.
    void refreshClock24Hour();

Q_SIGNALS:
    // Bindings on the read-only `loading` property depend on this signal, as the property has no
    // setter that could tell them.
    void loadingChanged();
    // Any of the five settings behind thresholds() changed.
    void thresholdsChanged();
    // The change signals carry no value: a receiver calls the getter, and so gets the current
    // value even if the signal reaches it late through a queued connection. A signal that is
    // declared but not named in its property's NOTIFY clause would not be found by the lookup
    // through the property.
    void openDashboardOnLaunchChanged();
    void restoreLastFolderChanged();
    void startupFolderChanged();
    void defaultViewModeChanged();
    void defaultSortChanged();
    void defaultAscendingChanged();
    void showInspectorByDefaultChanged();
    void showHiddenFilesChanged();
    void showSidebarCountsChanged();
    void sizeUnitsChanged();
    void dateStyleChanged();
    void showExtensionsChanged();
    void doubleClickActionChanged();
    void searchWhileTypingChanged();
    void deepSearchLimitChanged();
    void searchHiddenFilesChanged();
    void folderCountLimitChanged();
    void accentChanged();
    void densityChanged();
    void animationsEnabledChanged();
    void clock24HourChanged();
    void topBarWashEnabledChanged();
    void topBarWashBrightnessChanged();
    void liquidGlassEnabledChanged();
    void glassIntensityChanged();
    void colorIntensityChanged();
    void ambientLightChanged();
    void sidebarWidthChanged();
    void inspectorWidthChanged();
    void extractLocationChanged();
    void extractFolderChanged();
    void extractWrapChanged();
    void extractTrashArchiveChanged();
    void extractOpenFolderChanged();
    void duplicateExcludedFoldersChanged();
    void duplicateExcludedExtensionsChanged();
    void confirmTrashChanged();
    void confirmShelfClearChanged();
    void lowSpaceAlertChanged();
    void lowSpacePercentChanged();
    void autoPlayNextChanged();
    void analyzeBPMChanged();
    void operationHistoryLimitChanged();
    void trashWarnMBChanged();
    void trashAutoEmptyDaysChanged();
    void hiddenListColumnsChanged();
    void notifyJobsDoneChanged();
    void notifyDuplicateScanChanged();
    void playDoneSoundChanged();
    void alertNewFilesChanged();
    void alertFoldersChanged();
    void alertLargeFileChanged();
    void alertLargeFileMBChanged();
    void alertFastGrowthChanged();
    void alertFastGrowthGBChanged();
    void alertOldDownloadsChanged();
    void alertOldDownloadsGBChanged();
    void alertFullTrashChanged();
    void alertFullTrashGBChanged();
    void alertDupGrewChanged();
    void alertDupGrewMBChanged();
    void alertNotOpenedChanged();
    void alertNotOpenedGBChanged();
    void alertInstallersChanged();
    void alertInstallersGBChanged();
    void alertScreenshotsChanged();
    void alertScreenshotCountChanged();
    void alertDesktopClutterChanged();
    void alertDesktopCountChanged();
    void alertWeeklyChanged();
    void alertDiskFasterChanged();
    void alertCategoryGrowthChanged();
    void alertCategoryGrowthPercentChanged();
    void alertTrashSoonChanged();
    void menuBarEnabledChanged();
    void menuBarOrderChanged();
    void indexingEnabledChanged();
    void indexHiddenFilesChanged();
    void activityRulesDisabledChanged();
    void activityExcludedFoldersChanged();
    void indexExternalVolumesChanged();
    void indexIntensityChanged();
    void rescanIntervalHoursChanged();
    void excludedFoldersChanged();
    void dashboardRangeChanged();
    // Announces two properties, dashboardCards and visibleCardIds. A receiver should expect it
    // without a difference in the stored list, because the visible ids may be what changed.
    void dashboardCardsChanged();
    void dashboardArrangementChanged();
    void dashboardLayoutChanged();
    void dashboardVolumeChanged();
    void historyRetentionDaysChanged();
    void duplicateMinimumMBChanged();
    void staleAfterYearsChanged();
    void largeFileGBChanged();
    void oldDownloadDaysChanged();
    void screenRecordingDaysChanged();
    void thumbnailConcurrencyChanged();
    void generatePreviewsChanged();
    void persistThumbnailsChanged();
    void lastPaneChanged();
    void hasCompletedFirstLaunchChanged();
    void hasCompletedProductTourChanged();

protected:
    // Qt calls this for each event of the object being watched, before that object sees it, so
    // unrelated events should get through with as little work as possible. Returning true would
    // swallow the event; one that is merely observed here has to return false and go on to its
    // receiver.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the store by reference, so an instance without a store can't be built. The optional
    // pointer of resetShared() therefore has to be turned into a real store before the
    // construction.
    explicit AppSettings(Defaults& store);

    // Until this has run the slots are empty variants, so the getters answer false, 0 or an empty
    // string or list. Anything that depends on a setting has to come after it.
    void load();
    void reconcileCards();
    void migrateAccent();
    // Use this rather than writing to m_loading: the `loading` property is bound to
    // loadingChanged(), and a bare write to the member would leave its readers with the old state.
    void setLoading(bool loading);
    // The immediate way to the store, in contrast to settle(). Note the order of the arguments,
    // value first and key second: a QString converts to QVariant without a cast, so swapping two
    // strings would compile.
    void write(const QVariant& value, const QString& key);
    // Collects a run of quick changes into one write. If a slider changes at 0, 0.1, 0.2 and 0.3
    // s, the wait of 0.4 s starts afresh each time and the store gets just the last value, at 0.7
    // s. Without it each step of a drag would be written.
    void settle(const QVariant& value, const QString& key);
    // Needed before a key is cleared or written by another route. A timer left running would fire
    // afterwards and put its older value over the newer state, for instance bringing back a
    // setting that a reset has just cleared.
    void cancelSettle(const QString& key);
    // Gets the whole catalogue entry rather than an id, so what follows from a change can be
    // decided from the entry's own data.
    void runSideEffect(const SettingEntry& entry);
    // Finds the signal at run time through the property that bears the catalogue's name, which
    // spares a long switch over ids. The price is that a misspelt property name shows up while
    // running and not while compiling.
    void notifyChanged(SettingId id);
    // This and the next two calls take no arguments, so what they pass on can only come from the
    // current state. The new value must therefore be in m_values before they run, or they would
    // hand on the old one.
    void mirrorScanner();
    void announceScanner();
    void pushIndexScope();
    // Stays quiet while a synced payload is being applied; otherwise values that have just arrived
    // would be announced as if the user had changed them here.
    void postChange(const QString& key);
    void storeCards(const QStringList& cards);

    // One deferred write: the timer that will trigger it and the value it will store. Keeping the
    // value beside the timer lets flushPendingWrites() finish the job without waiting for the
    // timer.
    struct Pending {
        // A plain pointer, so removing the entry from the hash neither stops nor deletes the
        // timer. Whoever removes an entry has to deal with the timer too.
        QTimer* timer = nullptr;
        // The newest value for the key. A later change replaces it, so the steps in between are
        // not written.
        QVariant value;
    };

    // A reference is bound once and can't be pointed at another store, which is why changing
    // stores means a new instance through resetShared().
    Defaults& m_store;
    // Indexed by settingIndex(id), and operator[] does no bounds check, so an id must map to 0 up
    // to kSettingCount - 1. Each slot has to keep the type its getter converts from; a wrong type
    // would not fail but quietly read as a default such as 0 or false.
    std::array<QVariant, kSettingCount> m_values;
    // An entry's presence is what marks a key as waiting, so it must go as soon as the value is
    // written. A leftover would keep hasPendingWrite() true and let a later flush store an old
    // value again.
    QHash<QString, Pending> m_settling;
    // Held apart from the dashboardCards slot, so a card can be shown for a while without becoming
    // part of the selection that is stored.
    QSet<DashboardCard> m_transientCards;
    // Starts as true, so changes made while the object is still being built already count as
    // loading and no early call has to set the flag.
    bool m_loading = true;
    // False by default, so changes count as local unless the sync says otherwise. It covers the
    // whole object, which means a local change made inside that span is not announced either.
    bool m_applyingRemote = false;
};

} // namespace qm
