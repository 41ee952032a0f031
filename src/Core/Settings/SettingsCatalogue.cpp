/*
 * Describes each setting in one table row and converts its value between the preference store and
 * the program. A row gives, among other things, the storage key, kind, default, limits or option
 * list, and enum codec. Reading runs fromStored(), which refuses a value of the wrong type, then
 * takes the row's default if nothing usable came back, then runs correct(), which forces the
 * result into the allowed values. Writing uses storedForm(), the way back. The conversions branch
 * on the kind, not on the single setting, so a new setting of an existing kind needs no new
 * conversion code, though a new enumeration needs a codec.
 */
#include "Core/Settings/SettingsCatalogue.h"

#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Defaults that depend on the user or the system are functions, run when a default is asked for.
// Storing their results in the table instead would call AppSettings while static objects are still
// being built.
QVariant defaultHome()
{
    return QVariant(AppSettings::homePath());
}

QVariant defaultAlertFolders()
{
    return QVariant(AppSettings::defaultAlertFolders());
}

// Used only when nothing usable is stored: an empty list saved by the user is a valid value, so it
// stays empty and does not bring all the cards back.
QVariant defaultCards()
{
    return QVariant(AppSettings::allCardIds());
}

// clock24Hour has no storage key, so read() calls this each time and returns what
// systemUses24Hour() says; no stored value can override it.
QVariant defaultClock()
{
    return QVariant(AppSettings::systemUses24Hour());
}

// Only declared here; the macro below supplies one specialisation per enumeration. An Enumeration
// row for a type without one would not build. DashRange has none, as its kind is handled apart, by
// day count.
template <typename E> const EnumCodec& codec();

// Builds a type-erased codec, so that a row can hold a plain pointer whatever its enumeration is:
// case number to raw text, raw text to case number, the fallback case and the number of cases. The
// local static is created on the first call, which happens while the table is being initialised,
// and then stays, so the pointers kept in the rows remain valid. The case count serves as an upper
// bound for case numbers, so it is right only for enumerations numbered from 0 without gaps.
#define QM_ENUM_CODEC(Type, Fallback)                                                              \
    template <> const EnumCodec& codec<Type>()                                                     \
    {                                                                                              \
        static const EnumCodec c{                                                                  \
            [](int n) { return rawValue(static_cast<Type>(n)); },                                  \
            [](const QString& raw) -> std::optional<int> {                                         \
                if (const auto v = fromRaw<Type>(raw))                                             \
                    return static_cast<int>(*v);                                                   \
                return std::nullopt;                                                               \
            },                                                                                     \
            static_cast<int>(Fallback), int(allCases<Type>().size())};                             \
        return c;                                                                                  \
    }

// The second argument is what an unknown stored text or an invalid case number becomes. In each
// row that uses a codec it equals the row's own default; the two are written separately, so change
// them together, or a missing value and an unreadable one would give different results.
QM_ENUM_CODEC(ViewMode, ViewMode::list)
QM_ENUM_CODEC(SortField, SortField::name)
QM_ENUM_CODEC(SizeUnits, SizeUnits::decimal)
QM_ENUM_CODEC(DateStyle, DateStyle::relative)
QM_ENUM_CODEC(DoubleClickAction, DoubleClickAction::open)
QM_ENUM_CODEC(AccentChoice, AccentChoice::purple)
QM_ENUM_CODEC(Density, Density::standard)
QM_ENUM_CODEC(ExtractLocation, ExtractLocation::beside)
QM_ENUM_CODEC(IndexIntensity, IndexIntensity::balanced)
#undef QM_ENUM_CODEC

const std::array<SettingEntry, kSettingCount> kCatalogue = {{
    {SettingId::openDashboardOnLaunch, "openDashboardOnLaunch", "QVR.settings.openDashboard", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::restoreLastFolder, "restoreLastFolder", "QVR.settings.restoreFolder", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::startupFolder, "startupFolder", "QVR.settings.startupFolder", SettingKind::Text, &defaultHome, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::defaultViewMode, "defaultViewMode", "QVR.settings.viewMode", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(ViewMode::list)); }, kNoMinimum, kNoMaximum, nullptr, &codec<ViewMode>(), true, false, SideEffect::None},
    {SettingId::defaultSort, "defaultSort", "QVR.settings.sortField", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(SortField::name)); }, kNoMinimum, kNoMaximum, nullptr, &codec<SortField>(), true, false, SideEffect::None},
    {SettingId::defaultAscending, "defaultAscending", "QVR.settings.sortAscending", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::showInspectorByDefault, "showInspectorByDefault", "QVR.settings.inspector", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::showHiddenFiles, "showHiddenFiles", "QVR.settings.showHidden", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::showSidebarCounts, "showSidebarCounts", "QVR.settings.sidebarCounts", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::sizeUnits, "sizeUnits", "QVR.settings.sizeUnits", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(SizeUnits::decimal)); }, kNoMinimum, kNoMaximum, nullptr, &codec<SizeUnits>(), false, false, SideEffect::SizeUnitsMirror},
    {SettingId::dateStyle, "dateStyle", "QVR.settings.dateStyle", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(DateStyle::relative)); }, kNoMinimum, kNoMaximum, nullptr, &codec<DateStyle>(), false, false, SideEffect::DateStyleMirror},
    {SettingId::showExtensions, "showExtensions", "QVR.settings.showExtensions", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::ShowExtensionsMirror},
    {SettingId::doubleClickAction, "doubleClickAction", "QVR.settings.doubleClick", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(DoubleClickAction::open)); }, kNoMinimum, kNoMaximum, nullptr, &codec<DoubleClickAction>(), false, false, SideEffect::None},
    {SettingId::searchWhileTyping, "searchWhileTyping", "QVR.settings.searchLive", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::deepSearchLimit, "deepSearchLimit", "QVR.settings.searchLimit", SettingKind::Integer, [] { return QVariant(int(3000)); }, 100, 50000, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::searchHiddenFiles, "searchHiddenFiles", "QVR.settings.searchHidden", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::folderCountLimit, "folderCountLimit", "QVR.settings.folderCounts", SettingKind::Integer, [] { return QVariant(int(400)); }, 0, 5000, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::accent, "accent", "QVR.settings.accent", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(AccentChoice::purple)); }, kNoMinimum, kNoMaximum, nullptr, &codec<AccentChoice>(), true, false, SideEffect::None},
    {SettingId::density, "density", "QVR.settings.density", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(Density::standard)); }, kNoMinimum, kNoMaximum, nullptr, &codec<Density>(), true, false, SideEffect::None},
    {SettingId::animationsEnabled, "animationsEnabled", "QVR.settings.animations", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::clock24Hour, "clock24Hour", nullptr, SettingKind::Unstored, &defaultClock, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::topBarWashEnabled, "topBarWashEnabled", "QVR.settings.topBarWash", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::topBarWashBrightness, "topBarWashBrightness", "QVR.settings.topBarWashBrightness", SettingKind::Integer, [] { return QVariant(int(100)); }, 20, 100, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::liquidGlassEnabled, "liquidGlassEnabled", "QVR.settings.liquidGlass", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::glassIntensity, "glassIntensity", "QVR.settings.glassIntensity", SettingKind::Integer, [] { return QVariant(int(50)); }, 0, 100, nullptr, nullptr, true, true, SideEffect::None},
    {SettingId::colorIntensity, "colorIntensity", "QVR.settings.colorIntensity", SettingKind::Integer, [] { return QVariant(int(50)); }, 0, 100, nullptr, nullptr, true, true, SideEffect::None},
    {SettingId::ambientLight, "ambientLight", "QVR.settings.ambientLight", SettingKind::Integer, [] { return QVariant(int(50)); }, 0, 100, nullptr, nullptr, true, true, SideEffect::None},
    {SettingId::sidebarWidth, "sidebarWidth", "QVR.settings.sidebarWidth", SettingKind::Real, [] { return QVariant(double(286.0)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, true, SideEffect::None},
    {SettingId::inspectorWidth, "inspectorWidth", "QVR.settings.inspectorWidth", SettingKind::Real, [] { return QVariant(double(420.0)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, true, SideEffect::None},
    {SettingId::extractLocation, "extractLocation", "QVR.settings.extractLocation", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(ExtractLocation::beside)); }, kNoMinimum, kNoMaximum, nullptr, &codec<ExtractLocation>(), false, false, SideEffect::None},
    {SettingId::extractFolder, "extractFolder", "QVR.settings.extractFolder", SettingKind::Text, [] { return QVariant(QString()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::extractWrap, "extractWrap", "QVR.settings.extractWrap", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::extractTrashArchive, "extractTrashArchive", "QVR.settings.extractTrash", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::extractOpenFolder, "extractOpenFolder", "QVR.settings.extractOpen", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::duplicateExcludedFolders, "duplicateExcludedFolders", "QVR.settings.dupExcludedFolders", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::duplicateExcludedExtensions, "duplicateExcludedExtensions", "QVR.settings.dupExcludedExt", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::confirmTrash, "confirmTrash", "QVR.settings.confirmTrash", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::confirmShelfClear, "confirmShelfClear", "QVR.settings.confirmShelfClear", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::lowSpaceAlert, "lowSpaceAlert", "QVR.settings.lowSpaceAlert", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::LowSpace},
    {SettingId::lowSpacePercent, "lowSpacePercent", "QVR.settings.lowSpacePercent", SettingKind::Integer, [] { return QVariant(int(10)); }, 1, 50, nullptr, nullptr, false, false, SideEffect::LowSpace},
    {SettingId::autoPlayNext, "autoPlayNext", "QVR.settings.autoPlayNext", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::analyzeBPM, "analyzeBPM", "QVR.settings.analyzeBPM", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::AnalyzeBPMMirror},
    {SettingId::operationHistoryLimit, "operationHistoryLimit", "QVR.settings.historyLimit", SettingKind::Integer, [] { return QVariant(int(200)); }, 10, 1000, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::trashWarnMB, "trashWarnMB", "QVR.settings.trashWarnMB", SettingKind::Integer, [] { return QVariant(int(1024)); }, 0, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::trashAutoEmptyDays, "trashAutoEmptyDays", "QVR.settings.trashAutoEmptyDays", SettingKind::Integer, [] { return QVariant(int(0)); }, 0, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::hiddenListColumns, "hiddenListColumns", "QVR.settings.hiddenListColumns", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::notifyJobsDone, "notifyJobsDone", "QVR.settings.notifyJobsDone", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::notifyDuplicateScan, "notifyDuplicateScan", "QVR.settings.notifyDuplicateScan", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::playDoneSound, "playDoneSound", "QVR.settings.playDoneSound", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertNewFiles, "alertNewFiles", "QVR.settings.alertNewFiles", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::FolderWatch},
    {SettingId::alertFolders, "alertFolders", "QVR.settings.alertFolders", SettingKind::TextList, &defaultAlertFolders, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::FolderWatch},
    {SettingId::alertLargeFile, "alertLargeFile", "QVR.settings.alertLargeFile", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertLargeFileMB, "alertLargeFileMB", "QVR.settings.alertLargeFileMB", SettingKind::Integer, [] { return QVariant(int(2000)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertFastGrowth, "alertFastGrowth", "QVR.settings.alertFastGrowth", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertFastGrowthGB, "alertFastGrowthGB", "QVR.settings.alertFastGrowthGB", SettingKind::Integer, [] { return QVariant(int(10)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertOldDownloads, "alertOldDownloads", "QVR.settings.alertOldDownloads", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertOldDownloadsGB, "alertOldDownloadsGB", "QVR.settings.alertOldDownloadsGB", SettingKind::Integer, [] { return QVariant(int(5)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertFullTrash, "alertFullTrash", "QVR.settings.alertFullTrash", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertFullTrashGB, "alertFullTrashGB", "QVR.settings.alertFullTrashGB", SettingKind::Integer, [] { return QVariant(int(5)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertDupGrew, "alertDupGrew", "QVR.settings.alertDupGrew", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertDupGrewMB, "alertDupGrewMB", "QVR.settings.alertDupGrewMB", SettingKind::Integer, [] { return QVariant(int(500)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertNotOpened, "alertNotOpened", "QVR.settings.alertNotOpened", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertNotOpenedGB, "alertNotOpenedGB", "QVR.settings.alertNotOpenedGB", SettingKind::Integer, [] { return QVariant(int(5)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertInstallers, "alertInstallers", "QVR.settings.alertInstallers", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertInstallersGB, "alertInstallersGB", "QVR.settings.alertInstallersGB", SettingKind::Integer, [] { return QVariant(int(2)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertScreenshots, "alertScreenshots", "QVR.settings.alertScreenshots", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertScreenshotCount, "alertScreenshotCount", "QVR.settings.alertScreenshotCount", SettingKind::Integer, [] { return QVariant(int(100)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertDesktopClutter, "alertDesktopClutter", "QVR.settings.alertDesktopClutter", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertDesktopCount, "alertDesktopCount", "QVR.settings.alertDesktopCount", SettingKind::Integer, [] { return QVariant(int(50)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertWeekly, "alertWeekly", "QVR.settings.alertWeekly", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertDiskFaster, "alertDiskFaster", "QVR.settings.alertDiskFaster", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertCategoryGrowth, "alertCategoryGrowth", "QVR.settings.alertCategoryGrowth", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertCategoryGrowthPercent, "alertCategoryGrowthPercent", "QVR.settings.alertCategoryGrowthPercent", SettingKind::Integer, [] { return QVariant(int(50)); }, 1, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::alertTrashSoon, "alertTrashSoon", "QVR.settings.alertTrashSoon", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::menuBarEnabled, "menuBarEnabled", "QVR.settings.menuBar", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::MenuBar},
    {SettingId::menuBarOrder, "menuBarOrder", "QVR.settings.menuBarOrder", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::indexingEnabled, "indexingEnabled", "QVR.settings.indexing", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::indexHiddenFiles, "indexHiddenFiles", "QVR.settings.indexHidden", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::IndexHidden},
    {SettingId::activityRulesDisabled, "activityRulesDisabled", "QVR.settings.activityRulesOff", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::RulesChanged},
    {SettingId::activityExcludedFolders, "activityExcludedFolders", "QVR.settings.activityExcluded", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::RulesChanged},
    {SettingId::indexExternalVolumes, "indexExternalVolumes", "QVR.settings.indexExternal", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::ExternalVolumes},
    {SettingId::indexIntensity, "indexIntensity", "QVR.settings.intensity", SettingKind::Enumeration, [] { return QVariant(static_cast<int>(IndexIntensity::balanced)); }, kNoMinimum, kNoMaximum, nullptr, &codec<IndexIntensity>(), false, false, SideEffect::IntensityMirror},
    {SettingId::rescanIntervalHours, "rescanIntervalHours", "QVR.settings.rescanHours", SettingKind::Integer, [] { return QVariant(int(6)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::excludedFolders, "excludedFolders", "QVR.settings.excluded", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::ExclusionsMirror},
    {SettingId::dashboardRange, "dashboardRange", "QVR.settings.dashRange", SettingKind::DashRange, [] { return QVariant(static_cast<int>(DashRange::month)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::dashboardCards, "dashboardCards", "QVR.settings.dashCards", SettingKind::TextList, &defaultCards, kNoMinimum, kNoMaximum, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::dashboardArrangement, "dashboardArrangement", "QVR.settings.dashArrangement", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::dashboardLayout, "dashboardLayout", "QVR.settings.dashLayout", SettingKind::TextList, [] { return QVariant(QStringList()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::dashboardVolume, "dashboardVolume", "QVR.settings.dashVolume", SettingKind::Text, [] { return QVariant(QString()); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::historyRetentionDays, "historyRetentionDays", "QVR.settings.retention", SettingKind::Integer, [] { return QVariant(int(400)); }, 7, 3650, nullptr, nullptr, true, false, SideEffect::None},
    {SettingId::duplicateMinimumMB, "duplicateMinimumMB", "QVR.settings.dupMinimum", SettingKind::Integer, [] { return QVariant(int(4)); }, 1, 1024, nullptr, nullptr, true, false, SideEffect::DuplicateMinimum},
    {SettingId::staleAfterYears, "staleAfterYears", "QVR.settings.staleYears", SettingKind::Integer, [] { return QVariant(int(2)); }, 1, 50, nullptr, nullptr, true, false, SideEffect::DerivedRebuild},
    {SettingId::largeFileGB, "largeFileGB", "QVR.settings.largeGB", SettingKind::Integer, [] { return QVariant(int(5)); }, kNoMinimum, kNoMaximum, &AppSettings::largeFileOptions, nullptr, true, false, SideEffect::DerivedRebuild},
    {SettingId::oldDownloadDays, "oldDownloadDays", "QVR.settings.oldDownloadDays", SettingKind::Integer, [] { return QVariant(int(30)); }, kNoMinimum, kNoMaximum, &AppSettings::oldDownloadOptions, nullptr, true, false, SideEffect::DerivedRebuild},
    {SettingId::screenRecordingDays, "screenRecordingDays", "QVR.settings.screenRecordingDays", SettingKind::Integer, [] { return QVariant(int(14)); }, kNoMinimum, kNoMaximum, &AppSettings::screenRecordingOptions, nullptr, true, false, SideEffect::DerivedRebuild},
    {SettingId::thumbnailConcurrency, "thumbnailConcurrency", "QVR.settings.thumbConcurrency", SettingKind::Integer, [] { return QVariant(int(4)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::generatePreviews, "generatePreviews", "QVR.settings.previews", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::persistThumbnails, "persistThumbnails", "QVR.settings.persistThumbs", SettingKind::Boolean, [] { return QVariant(bool(true)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::PersistThumbnails},
    {SettingId::lastPane, "lastPane", "QVR.settings.lastPane", SettingKind::Text, [] { return QVariant(QStringLiteral("general")); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::hasCompletedFirstLaunch, "hasCompletedFirstLaunch", "QVR.settings.firstLaunchCompleted", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
    {SettingId::hasCompletedProductTour, "hasCompletedProductTour", "QVR.settings.productTourCompleted", SettingKind::Boolean, [] { return QVariant(bool(false)); }, kNoMinimum, kNoMaximum, nullptr, nullptr, false, false, SideEffect::None},
}};

// A whole number stored as any numeric kind; a fraction, a text or any other kind is no integer.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    // Bool is not among the accepted types, so a stored true is not taken for 1; like a text, it
    // ends in the default branch.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        // Above 9223372036854775807 a cast to a signed number would turn negative and end up at
        // the setting's minimum; capping keeps a huge value huge, so that correct() brings it down
        // to the maximum.
        const qulonglong u = v.toULongLong();
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                   : qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Infinities and NaN are refused first. Then 6.0 passes as 6, while 6.5 differs from its
        // truncated value 6 and is refused, not rounded, so the setting takes its default.
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        // The limit lies just below 2^63, about 9.223e18: converting a double outside the range of
        // qint64 is undefined, so such values are capped before the cast is reached.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

// Accepts what a Real setting may hold: a finite floating-point number, or a whole number from
// wholeNumber(). A width saved as the integer 300 is thus read as 300.0, while the text "300" is
// refused.
std::optional<double> anyNumber(const QVariant& v)
{
    // Floating types are handled before wholeNumber(), which would turn away 286.5 for its
    // fraction.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (const auto whole = wholeNumber(v))
        return double(*whole);
    return std::nullopt;
}

// Takes both list forms: a QStringList as it is, and the general QVariantList that storedForm()
// writes, element by element. One element that is not text refuses the whole list, so a damaged
// list gives the default and not a shortened one.
std::optional<QStringList> textList(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant& element : v.toList()) {
        // The type is tested because toString() would also convert numbers: a 5 in the list would
        // otherwise pass as the text "5".
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

} // namespace

namespace SettingsCatalogue {

// The rows stay in one constant array for the whole run, so references and pointers to them may be
// kept.
const std::array<SettingEntry, kSettingCount>& all()
{
    return kCatalogue;
}

// Looks the row up by position, without comparing its id: the rows must stand in the order in
// which settingIndex() numbers the identifiers. A row put in the wrong place would silently give
// one setting the key, default and limits of another. The index is not checked either, so id must
// be a real setting.
const SettingEntry& entry(SettingId id)
{
    return kCatalogue[std::size_t(settingIndex(id))];
}

// Finds a row by its storage key, not by its name: "QVR.settings.viewMode" leads to
// defaultViewMode. An unknown key gives null, so the caller must check the result.
const SettingEntry* entryForKey(const QString& key)
{
    // The index is built once, on the first call; C++ lets one thread build it while others wait,
    // and later calls only read it. Rows without a key, such as clock24Hour, are left out and
    // cannot be found this way. Keys must be unique: of two equal ones, the later row would
    // replace the earlier.
    static const QHash<QString, const SettingEntry*> byKey = [] {
        QHash<QString, const SettingEntry*> map;
        for (const SettingEntry& s : kCatalogue)
            if (s.key)
                map.insert(QString::fromLatin1(s.key), &s);
        return map;
    }();
    return byKey.value(key, nullptr);
}

// Returns the option closest to value. With options 10 and 20, 14 gives 10 and 17 gives 20; at 15
// the distances are equal, and the strict comparison keeps the one listed first. The list need not
// be sorted.
int nearest(qint64 value, const QList<int>& options)
{
    // The search starts from the first option, so an empty list has no answer; the assertion acts
    // in debug builds, and callers must keep to this in others too.
    Q_ASSERT(!options.isEmpty());
    const auto distance = [value](int member) {
        // In 128 bits a distance from any 64-bit value cannot overflow.
        const __int128 d = static_cast<__int128>(value) - member;
        return d < 0 ? -d : d;
    };
    int best = options.first();
    for (int member : options)
        if (distance(member) < distance(best))
            best = member;
    return best;
}

// Turns what the store holds into the setting's own form, or gives nothing, which makes read() use
// the default. For numbers only the type is judged here, not the range: deepSearchLimit stored as
// 70000 comes out as 70000, and correct() then lowers it to 50000. An enumeration or a dashboard
// range differs: anything stored that it cannot interpret becomes the fallback case or month at
// once.
std::optional<QVariant> fromStored(const SettingEntry& entry, const QVariant& stored)
{
    // An invalid variant holds no value at all; stopping here lets the default apply to every
    // kind, before the branches that would answer with a fallback.
    if (!stored.isValid())
        return std::nullopt;
    switch (entry.kind) {
    case SettingKind::Boolean:
        // No conversion from other types: a stored number 1 or the text "true" is refused, and the
        // default applies.
        if (stored.typeId() == QMetaType::Bool)
            return QVariant(stored.toBool());
        return std::nullopt;
    case SettingKind::Integer:
        // Keeps 64 bits for now, since narrowing to int before the limits are applied could turn a
        // huge number into an ordinary one: 4294967396 would become 100.
        if (const auto n = wholeNumber(stored))
            return QVariant::fromValue<qint64>(*n);
        return std::nullopt;
    case SettingKind::Real:
        if (const auto d = anyNumber(stored))
            return QVariant(*d);
        return std::nullopt;
    case SettingKind::Text:
        if (stored.typeId() == QMetaType::QString)
            return QVariant(stored.toString());
        return std::nullopt;
    case SettingKind::TextList:
        if (const auto list = textList(stored))
            return QVariant(*list);
        return std::nullopt;
    case SettingKind::Enumeration:
        // A value of the wrong type is treated like an unknown text: both give the codec's
        // fallback, as a case number.
        if (stored.typeId() != QMetaType::QString)
            return QVariant(entry.codec->fallback);
        // The match is exact: for defaultSort "Size" gives 2, while "size" gives the fallback 0,
        // name.
        return QVariant(entry.codec->fromRaw(stored.toString()).value_or(entry.codec->fallback));
    case SettingKind::DashRange: {
        // The range is stored as days: 90 is kept, while 60, 90.5 or a text all become month,
        // which is 30. The result is the number of days, not a position in the list.
        const auto n = wholeNumber(stored);
        const auto range = n ? dashRangeFromDays(*n) : std::nullopt;
        return QVariant(rawValue(range.value_or(DashRange::month)));
    }
    case SettingKind::Unstored:
        // Not reached through read() for clock24Hour, the one row of this kind, because rows
        // without a key are answered before the store is asked.
        return std::nullopt;
    }
    return std::nullopt;
}

// The way from the store to a usable value. The default takes the same route through correct() as
// a stored value, so what comes back has the kind's type and lies within its limits either way.
// The store is only read: a corrected value is not written back, so an out-of-range number stays
// there until the setting is next written.
QVariant read(const SettingEntry& entry, const Defaults& store)
{
    if (!entry.key)
        return correct(entry, entry.makeDefault());
    const auto value = fromStored(entry, store.value(QString::fromLatin1(entry.key)));
    return correct(entry, value ? *value : entry.makeDefault());
}

// Brings a value into the form and limits the program works with. Unlike fromStored() it converts
// freely and always answers, so it also suits values set by code, not just stored ones. Applying
// it to its own result changes nothing.
QVariant correct(const SettingEntry& entry, const QVariant& value)
{
    switch (entry.kind) {
    case SettingKind::Integer: {
        // toLongLong() gives 0 for what it cannot convert, and 0 is then limited like any other
        // number: for deepSearchLimit it becomes 100, the minimum, not the default 3000.
        qint64 n = value.toLongLong();
        // An option list replaces the minimum and maximum: the nearest member is returned before
        // they are looked at. The three rows that have a list set neither limit.
        if (entry.snapOptions)
            return QVariant(nearest(n, *entry.snapOptions));
        // Every integer also stays inside the range of its int property.
        n = std::clamp(n, std::max(entry.minimum, kNoMinimum), std::min(entry.maximum, kNoMaximum));
        return QVariant(int(n));
    }
    case SettingKind::Real: {
        const double d = value.toDouble();
        // Real settings have no limits here; only NaN and the infinities are replaced by the
        // default. For sidebarWidth, 5000 stays 5000 and infinity becomes 286.
        return QVariant(std::isfinite(d) ? d : entry.makeDefault().toDouble());
    }
    case SettingKind::Boolean:
    case SettingKind::Unstored:
        // clock24Hour ends up here, because read() passes its default through correct() too; its
        // value is a plain yes or no.
        return QVariant(value.toBool());
    case SettingKind::Text:
        return QVariant(value.toString());
    case SettingKind::TextList:
        // Only the type is settled. Entries are neither compared with known names nor freed of
        // repeats, so code that uses a list must expect unknown or repeated ones.
        return QVariant(value.toStringList());
    case SettingKind::Enumeration: {
        // The value is the case number, not the raw text. For accent the valid numbers are 0 to
        // 11; 12 or -1 gives the fallback purple, which is 4.
        const int n = value.toInt();
        // An out-of-range case number (a cast in code) is no case: it takes the fallback.
        return QVariant(n >= 0 && n < entry.codec->caseCount ? n : entry.codec->fallback);
    }
    case SettingKind::DashRange:
        // Not snapped to the nearest range like an option list: 80 days gives 30, month, although
        // quarter with 90 lies closer.
        return QVariant(rawValue(dashRangeFromDays(value.toLongLong()).value_or(DashRange::month)));
    }
    return value;
}

// The inverse of fromStored(): apart from Unstored, each branch writes a type that its counterpart
// there accepts, so a corrected value keeps its meaning through saving and loading. Pass a
// corrected value; nothing is limited here.
QVariant storedForm(const SettingEntry& entry, const QVariant& value)
{
    switch (entry.kind) {
    case SettingKind::Boolean:
    case SettingKind::Unstored:
        return QVariant(value.toBool());
    case SettingKind::Integer:
    case SettingKind::DashRange:
        // Both are written as 64-bit integers, although correct() returns an int; wholeNumber()
        // reads either.
        return QVariant::fromValue<qint64>(value.toLongLong());
    case SettingKind::Real:
        return QVariant(value.toDouble());
    case SettingKind::Text:
        return QVariant(value.toString());
    case SettingKind::TextList: {
        // Rebuilt as a list of variants, each holding a text; textList() checks the element types
        // when it is read again.
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return QVariant(list);
    }
    case SettingKind::Enumeration:
        // The text is stored, not the number, so reordering or inserting enumerators leaves saved
        // settings valid: defaultSort 3 is written as "Date Added" and read back as 3. In the
        // enumerations converted by a switch an invalid number has no raw text, which is why the
        // value must be corrected first.
        return QVariant(entry.codec->toRaw(value.toInt()));
    }
    return value;
}

} // namespace SettingsCatalogue

} // namespace qm
