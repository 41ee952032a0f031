#pragma once

// The one table of the settings: key, stored kind, default, correction, sync membership, write
// timing and side effect of each. The load and every assignment correct values through it, so a
// value from the store, the sync or code cannot leave its range.

#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <limits>
#include <optional>

namespace qm {

class Defaults;

// Declaration order of the settings.
enum class SettingId : int {
    openDashboardOnLaunch,
    restoreLastFolder,
    startupFolder,
    defaultViewMode,
    defaultSort,
    defaultAscending,
    showInspectorByDefault,
    showHiddenFiles,
    showSidebarCounts,
    sizeUnits,
    dateStyle,
    showExtensions,
    doubleClickAction,
    searchWhileTyping,
    deepSearchLimit,
    searchHiddenFiles,
    folderCountLimit,
    accent,
    density,
    animationsEnabled,
    clock24Hour,
    topBarWashEnabled,
    topBarWashBrightness,
    liquidGlassEnabled,
    glassIntensity,
    colorIntensity,
    ambientLight,
    sidebarWidth,
    inspectorWidth,
    extractLocation,
    extractFolder,
    extractWrap,
    extractTrashArchive,
    extractOpenFolder,
    duplicateExcludedFolders,
    duplicateExcludedExtensions,
    confirmTrash,
    confirmShelfClear,
    lowSpaceAlert,
    lowSpacePercent,
    autoPlayNext,
    analyzeBPM,
    operationHistoryLimit,
    trashWarnMB,
    trashAutoEmptyDays,
    hiddenListColumns,
    notifyJobsDone,
    notifyDuplicateScan,
    playDoneSound,
    alertNewFiles,
    alertFolders,
    alertLargeFile,
    alertLargeFileMB,
    alertFastGrowth,
    alertFastGrowthGB,
    alertOldDownloads,
    alertOldDownloadsGB,
    alertFullTrash,
    alertFullTrashGB,
    alertDupGrew,
    alertDupGrewMB,
    alertNotOpened,
    alertNotOpenedGB,
    alertInstallers,
    alertInstallersGB,
    alertScreenshots,
    alertScreenshotCount,
    alertDesktopClutter,
    alertDesktopCount,
    alertWeekly,
    alertDiskFaster,
    alertCategoryGrowth,
    alertCategoryGrowthPercent,
    alertTrashSoon,
    menuBarEnabled,
    menuBarOrder,
    indexingEnabled,
    indexHiddenFiles,
    activityRulesDisabled,
    activityExcludedFolders,
    indexExternalVolumes,
    indexIntensity,
    rescanIntervalHours,
    excludedFolders,
    dashboardRange,
    dashboardCards,
    dashboardArrangement,
    dashboardLayout,
    dashboardVolume,
    historyRetentionDays,
    duplicateMinimumMB,
    staleAfterYears,
    largeFileGB,
    oldDownloadDays,
    screenRecordingDays,
    thumbnailConcurrency,
    generatePreviews,
    persistThumbnails,
    lastPane,
    hasCompletedFirstLaunch,
    hasCompletedProductTour,
};

inline constexpr int kSettingCount = static_cast<int>(SettingId::hasCompletedProductTour) + 1;
inline constexpr int settingIndex(SettingId id) { return static_cast<int>(id); }

// How a setting is kept in the store. In memory: bool, int, double, QString, QStringList, and the
// case number (int) for enumerations; DashRange keeps its days (int).
enum class SettingKind : quint8 { Boolean, Integer, Real, Text, TextList, Enumeration, DashRange, Unstored };

enum class SideEffect : quint8 {
    None,
    SizeUnitsMirror,
    DateStyleMirror,
    ShowExtensionsMirror,
    AnalyzeBPMMirror,
    LowSpace,
    FolderWatch,
    MenuBar,
    IndexHidden,
    RulesChanged,
    ExternalVolumes,
    IntensityMirror,
    ExclusionsMirror,
    DuplicateMinimum,
    DerivedRebuild,
    PersistThumbnails,
};

struct EnumCodec {
    QString (*toRaw)(int caseNumber);
    std::optional<int> (*fromRaw)(const QString& raw);
    int fallback;
    int caseCount;
};

inline constexpr qint64 kNoMinimum = std::numeric_limits<int>::min();
inline constexpr qint64 kNoMaximum = std::numeric_limits<int>::max();

struct SettingEntry {
    SettingId id;
    const char* name;        // the property's name
    const char* key;         // the store's key; null for a setting that is never stored
    SettingKind kind;
    QVariant (*makeDefault)(); // evaluated at every load and reset (some follow the home folder)
    qint64 minimum;          // integers: clamp range
    qint64 maximum;
    const QList<int>* snapOptions; // integers snapped to the nearest member instead
    const EnumCodec* codec;
    bool synced;
    bool settled;            // written 0.4 s after the last assignment
    SideEffect effect;
};

namespace SettingsCatalogue {

const std::array<SettingEntry, kSettingCount>& all();
const SettingEntry& entry(SettingId id);
const SettingEntry* entryForKey(const QString& key);

// The first member of `options` closest to `value` (a tie keeps the earlier member).
int nearest(qint64 value, const QList<int>& options);

// The in-memory value made of a stored object: nothing when it is missing or of another kind; an
// unknown enumeration text gives the enumeration's fallback, an unknown range the 30-day case.
std::optional<QVariant> fromStored(const SettingEntry& entry, const QVariant& stored);
// The load's read: the stored object, else the default, then the correction.
QVariant read(const SettingEntry& entry, const Defaults& store);
// The correction of the load, also applied to every assignment: clamps, lower bounds, snapping.
QVariant correct(const SettingEntry& entry, const QVariant& value);
// What is written to the store for an in-memory value.
QVariant storedForm(const SettingEntry& entry, const QVariant& value);

} // namespace SettingsCatalogue

} // namespace qm
