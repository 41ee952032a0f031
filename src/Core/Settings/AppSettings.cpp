/*
 * Keeps the application's settings in memory, backed by a key-value store, and tells the rest of
 * the program when they change. load() fills m_values from the store, repairs the card lists and
 * the accent, and only then publishes the scanner values and the index scope. Later changes go
 * through assign(), which corrects the value, updates memory, announces it, writes it at once or
 * after a short delay, and runs the setting's side effect. Two flags steer this path: m_loading
 * mutes store writes and several signals, and m_applyingRemote stores a value without posting it
 * again. Call flushPendingWrites() before quitting, because delayed writes live only in timers.
 */
#include "Core/Settings/AppSettings.h"

#include "Core/Settings/DashboardCardMigration.h"
#include "Core/Settings/SettingsChanges.h"
#include "Models/FileItem.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <atomic>

namespace qm {

namespace {

AppSettings* g_appSettings = nullptr;
// Borrowed: resetShared() replaces this pointer but never deletes the store, which must outlive
// the settings object built on it.
Defaults* g_sharedStore = nullptr;
// Atomic so that analyzesBPM() can be read from another thread without touching the settings
// object.
std::atomic<bool> g_analyzesBPM{true};

// Counted from the last change of a key, not the first: changes at 0, 100 and 200 ms lead to a
// single write at about 600 ms.
constexpr int kSettleMilliseconds = 400;

// These two keys are never read for a value; load() only deletes them from the store.
const QString kObsoleteTheme = QStringLiteral("QVR.settings.theme");
const QString kObsoleteBrightness = QStringLiteral("QVR.settings.uiBrightness");

QString keyOf(const SettingEntry& entry)
{
    // A setting without a key has nothing in the store; assign() checks entry.key itself and skips
    // the write.
    return entry.key ? QString::fromLatin1(entry.key) : QString();
}

// The QLocale time format letters that mark a 12-hour clock are "a"/"A" (and "ap"/"AP"); text in
// single quotes is literal.
bool formatHasDayPeriod(const QString& format)
{
    // Each quote flips the state, so a doubled quote leaves it as it was. "h:mm AP" returns true
    // at the A, while the a in "HH 'a' mm" is skipped as literal text.
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A')))
            return true;
    }
    return false;
}

} // namespace

const QList<int> AppSettings::largeFileOptions = {1, 2, 5, 10, 20, 50, 100};
const QList<int> AppSettings::oldDownloadOptions = {14, 30, 60, 90};
const QList<int> AppSettings::screenRecordingOptions = {7, 14, 30};

AppSettings& AppSettings::shared()
{
    if (!g_appSettings) {
        // The pointer is set before load() runs, so a listener that calls shared() during the load
        // gets this object, still loading, instead of starting a second one.
        g_appSettings = new AppSettings(g_sharedStore ? *g_sharedStore : Defaults::shared());
        g_appSettings->load();
    }
    return *g_appSettings;
}

// References obtained from shared() dangle after this call. Writes still waiting for their settle
// timer are dropped along with the object, so flush first if they must survive. The next shared()
// builds and loads a new object on the given store, or on Defaults::shared() when it is null.
void AppSettings::resetShared(Defaults* store)
{
    delete g_appSettings;
    g_appSettings = nullptr;
    g_sharedStore = store;
}

AppSettings::AppSettings(Defaults& store)
    : m_store(store)
{
}

AppSettings::~AppSettings() = default;

// The keys whose writes are posted by write(). Folder paths and panel widths, such as
// startupFolder and sidebarWidth, are left out and stay on this computer's store without a post. A
// name added here belongs in Keys::all() too, or resetAll() would neither remove nor post it.
const QStringList& AppSettings::syncedKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char* name :
             {"openDashboard", "restoreFolder", "viewMode", "sortField", "sortAscending", "inspector",
              "showHidden", "accent", "density", "animations", "sidebarCounts", "topBarWash",
              "topBarWashBrightness", "liquidGlass", "glassIntensity", "colorIntensity", "ambientLight",
              "searchLive", "searchLimit", "searchHidden", "folderCounts", "confirmTrash",
              "confirmShelfClear", "historyLimit", "indexHidden", "activityRulesOff", "dashRange",
              "dashCards", "retention", "dupMinimum", "staleYears", "largeGB", "oldDownloadDays",
              "screenRecordingDays"})
            list.append(QStringLiteral("QVR.settings.") + QLatin1String(name));
        return list;
    }();
    return keys;
}

const QSet<QString>& AppSettings::synced()
{
    static const QSet<QString> set(syncedKeys().begin(), syncedKeys().end());
    return set;
}

// resetAll() uses this set only for the stored keys. It skips the same two settings in memory
// through its own switch, so a change here needs a matching case there.
const QSet<QString>& AppSettings::keptOnReset()
{
    static const QSet<QString> set = {QStringLiteral("QVR.settings.firstLaunchCompleted"),
                                      QStringLiteral("QVR.settings.productTourCompleted")};
    return set;
}

// The list resetAll() works from. A key left out keeps its stored value through a reset: memory
// shows the default, but the next load() reads the old value back.
const QStringList& AppSettings::Keys::all()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const char* name :
             {"openDashboard", "restoreFolder", "startupFolder", "viewMode", "sortField", "sortAscending",
              "inspector", "showHidden", "accent", "density", "animations", "sidebarCounts", "topBarWash",
              "topBarWashBrightness", "liquidGlass", "glassIntensity", "colorIntensity", "ambientLight",
              "sidebarWidth", "inspectorWidth", "searchLive", "searchLimit", "searchHidden", "folderCounts",
              "confirmTrash", "confirmShelfClear", "historyLimit", "indexing", "indexHidden", "intensity",
              "rescanHours", "excluded", "activityRulesOff", "activityExcluded", "indexExternal",
              "dashRange", "dashCards", "dashArrangement", "dashLayout", "dashVolume", "retention",
              "dupMinimum", "staleYears", "largeGB", "oldDownloadDays", "screenRecordingDays",
              "thumbConcurrency", "previews", "persistThumbs", "lastPane", "lowSpaceAlert",
              "lowSpacePercent", "sizeUnits", "dateStyle", "showExtensions", "doubleClick",
              "extractLocation", "extractFolder", "extractWrap", "extractTrash", "extractOpen",
              "dupExcludedFolders", "dupExcludedExt", "autoPlayNext", "analyzeBPM", "trashWarnMB",
              "trashAutoEmptyDays", "hiddenListColumns", "notifyJobsDone", "notifyDuplicateScan",
              "playDoneSound", "menuBar", "menuBarOrder", "alertNewFiles", "alertFolders",
              "alertLargeFile", "alertLargeFileMB", "alertFastGrowth", "alertFastGrowthGB",
              "alertOldDownloads", "alertOldDownloadsGB", "alertFullTrash", "alertFullTrashGB",
              "alertDupGrew", "alertDupGrewMB", "alertNotOpened", "alertNotOpenedGB", "alertInstallers",
              "alertInstallersGB", "alertScreenshots", "alertScreenshotCount", "alertDesktopClutter",
              "alertDesktopCount", "alertWeekly", "alertDiskFaster", "alertCategoryGrowth",
              "alertCategoryGrowthPercent", "alertTrashSoon", "firstLaunchCompleted",
              "productTourCompleted"})
            list.append(QStringLiteral("QVR.settings.") + QLatin1String(name));
        return list;
    }();
    return keys;
}

bool AppSettings::analyzesBPM()
{
    // Relaxed order is enough because the flag stands alone and no other data is published with
    // it.
    return g_analyzesBPM.load(std::memory_order_relaxed);
}

int AppSettings::nearest(qint64 value, const QList<int>& options)
{
    return SettingsCatalogue::nearest(value, options);
}

QString AppSettings::homePath()
{
    return Paths::home();
}

QStringList AppSettings::defaultAlertFolders()
{
    // The desktop's own Downloads folder (XDG user folders), as the scanner uses.
    return {Paths::userFolder(Paths::UserFolder::Downloads)};
}

QStringList AppSettings::allCardIds()
{
    QStringList ids;
    for (DashboardCard card : allCases<DashboardCard>())
        ids.append(rawValue(card));
    return ids;
}

bool AppSettings::systemUses24Hour()
{
    // QLocale() follows the system locale unless the application set a default.
    return !formatHasDayPeriod(QLocale().timeFormat(QLocale::ShortFormat));
}

// ---------------------------------------------------------------------------------------- load

void AppSettings::load()
{
    m_settling.clear();
    m_applyingRemote = false;
    // Set directly and not through setLoading(), so the start of a load is silent and
    // loadingChanged() is emitted once, at its end.
    m_loading = true;
    m_transientCards.clear();

    // Read before reconcileCards() replaces the stored list with the current card ids. The flag
    // passed to normalise() below is true while that older list lacks "reclaimable".
    const QStringList knownStored = m_store.stringListValue(knownCardsKey).value_or(QStringList());

    for (const SettingEntry& entry : SettingsCatalogue::all()) {
        QVariant value = SettingsCatalogue::read(entry, m_store);
        switch (entry.id) {
        case SettingId::dashboardCards:
            value = DashboardCardMigration::normalise(value.toStringList(),
                                                      !knownStored.contains(QStringLiteral("reclaimable")));
            break;
        case SettingId::dashboardLayout:
            value = DashboardCardMigration::normaliseLayout(value.toStringList());
            break;
        default:
            break;
        }
        // Stored straight into the slot and not through assign(), so a load sends no change signal
        // per setting. It must come before the side effects below, which read the value back
        // through the getters.
        m_values[std::size_t(settingIndex(entry.id))] = value;

        switch (entry.id) {
        // Tied to one entry only so that the clean-up runs once per load.
        case SettingId::showHiddenFiles:
            for (const QString& obsolete : {kObsoleteTheme, kObsoleteBrightness})
                if (m_store.contains(obsolete))
                    m_store.remove(obsolete);
            break;
        // These are run during the load so that the process-wide values match the store from the
        // start. The scanner's values follow together in mirrorScanner().
        case SettingId::sizeUnits:
        case SettingId::dateStyle:
        case SettingId::showExtensions:
        case SettingId::analyzeBPM:
            runSideEffect(entry);
            break;
        default:
            break;
        }
    }

    // The order matters from here on. Both repairs write to the slots and the store while loading
    // is still on, and pushIndexScope() returns without effect until setLoading(false) has run.
    reconcileCards();
    migrateAccent();
    setLoading(false);
    mirrorScanner();
    pushIndexScope();

    // Without an application object the clock setting is not followed automatically. Installing
    // the same filter again only moves it, so a repeated load() does not register it twice.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void AppSettings::reconcileCards()
{
    QSet<QString> known;
    for (const QString& id : m_store.stringListValue(knownCardsKey).value_or(QStringList()))
        known.insert(id);
    known = DashboardCardMigration::normaliseKnown(known);
    // Cards missing from the known set are new since the last run and are added to the visible
    // list. If the store knew a and b and the program now also has c, only c is inserted, and a
    // hidden b stays hidden. An empty set gives no basis for comparison, so the loaded list is
    // left alone.
    if (!known.isEmpty())
        m_values[std::size_t(settingIndex(SettingId::dashboardCards))] =
            insertingNewCards(dashboardCards(), known);

    QVariantList all;
    for (const QString& id : allCardIds())
        all.append(id);
    // From now on every current card counts as known, so one the user hides later is not brought
    // back by the next load.
    m_store.setValue(knownCardsKey, all);

    // Goes to the store directly because write() discards everything while loading; this also
    // means no change is posted. A missing key counts as different, so the list is written even
    // when it equals the default.
    const auto writeIfDiffers = [this](SettingId id) {
        const SettingEntry& entry = SettingsCatalogue::entry(id);
        const QString key = keyOf(entry);
        const QVariant stored = SettingsCatalogue::storedForm(entry, value(id));
        const auto current = m_store.stringListValue(key);
        if (!current || *current != value(id).toStringList())
            m_store.setValue(key, stored);
    };
    writeIfDiffers(SettingId::dashboardCards);
    writeIfDiffers(SettingId::dashboardLayout);
}

void AppSettings::migrateAccent()
{
    const QString key = keyOf(SettingsCatalogue::entry(SettingId::accent));
    // Each step runs once per store. The flag is set before the test, so it is used up even when
    // nothing matches, and someone who picks the old colour again later keeps it. A store with no
    // accent is treated like one holding the old colour.
    const auto step = [&](const QString& flag, const QString& from, AccentChoice to) {
        if (m_store.boolValue(flag).value_or(false))
            return;
        m_store.setValue(flag, true);
        const QVariant stored = m_store.value(key);
        if (!stored.isValid() || (stored.typeId() == QMetaType::QString && stored.toString() == from)) {
            m_values[std::size_t(settingIndex(SettingId::accent))] = static_cast<int>(to);
            m_store.setValue(key, rawValue(to));
        }
    };
    // The second step tests what the first has just stored, so a stored "red" can become blue and
    // move on to purple within one load. Swapping the two would leave it at blue.
    step(accentMigratedToBlueKey, QStringLiteral("red"), AccentChoice::blue);
    step(accentMigratedToVioletKey, QStringLiteral("blue"), AccentChoice::purple);
}

void AppSettings::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

// ---------------------------------------------------------------------------------- assignment

namespace {
// The side effects that only mirror a setting into a process-wide value the formatters read.
bool mirrorsProcessWide(SideEffect effect)
{
    switch (effect) {
    case SideEffect::SizeUnitsMirror:
    case SideEffect::DateStyleMirror:
    case SideEffect::ShowExtensionsMirror:
    case SideEffect::AnalyzeBPMMirror:
        return true;
    default:
        return false;
    }
}
} // namespace

// The one path for changing a setting after the load. The slot is updated before anything is
// announced or run, since listeners and side effects read the value through the getters.
void AppSettings::assign(SettingId id, const QVariant& value)
{
    const SettingEntry& entry = SettingsCatalogue::entry(id);
    // The load's correction holds for every assignment too (the sync and code included).
    const QVariant corrected = SettingsCatalogue::correct(entry, value);
    QVariant& slot = m_values[std::size_t(settingIndex(id))];
    // Compared after the correction: a value out of range that is brought back to the current one
    // counts as no change.
    const bool changed = slot != corrected;
    slot = corrected;
    // A process-wide mirror (size units, date style, extensions, tempo) is set before the change is
    // announced: a listener that redraws on the announcement reads the mirror, not the setting.
    const bool mirror = mirrorsProcessWide(entry.effect);
    if (mirror)
        runSideEffect(entry);
    if (changed)
        notifyChanged(id);

    // An equal value is neither written nor announced: an echo would give the sync a fresh stamp
    // for this computer that beats a newer choice made on another one. Side effects still run;
    // their owners decide what an unchanged value means to them.
    if (changed && entry.key) {
        const QVariant stored = SettingsCatalogue::storedForm(entry, corrected);
        // Only the store waits for a settled setting; memory and listeners already have the new
        // value.
        if (entry.settled)
            settle(stored, keyOf(entry));
        else
            write(stored, keyOf(entry));
    }
    // Other side effects come last, when the change has been announced and its write made or
    // scheduled.
    if (!mirror)
        runSideEffect(entry);
}

// Three gates in this order: while loading nothing is stored, a value being applied from the sync
// is stored but not posted, and a local change is posted only for a synced key. Posting a received
// value would echo it back as a new local choice.
void AppSettings::write(const QVariant& value, const QString& key)
{
    if (m_loading)
        return;
    m_store.setValue(key, value);
    if (m_applyingRemote)
        return;
    if (synced().contains(key))
        postChange(key);
}

void AppSettings::postChange(const QString& key)
{
    NotificationCenter::shared().post(didChangeNotification, {{QStringLiteral("key"), key}});
}

void AppSettings::settle(const QVariant& value, const QString& key)
{
    if (m_loading)
        return;
    // The newest value replaces the one waiting and restarts the delay. This also comes before the
    // remote case, so an older local value cannot fire later and overwrite the one received.
    cancelSettle(key);
    // Written at once, while the flag is still set. A delayed write could run after the flag is
    // cleared and would then be posted as a local change.
    if (m_applyingRemote) {
        write(value, key);
        return;
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, key] {
        const auto it = m_settling.find(key);
        if (it == m_settling.end())
            return;
        // The entry is copied and erased before write(), because a listener reached through the
        // post may settle the same key again and must find no stale entry. The timer is deleted
        // later since this code runs inside its own signal.
        const Pending pending = it.value();
        m_settling.erase(it);
        pending.timer->deleteLater();
        write(pending.value, key);
    });
    m_settling.insert(key, Pending{timer, value});
    timer->start(kSettleMilliseconds);
}

void AppSettings::cancelSettle(const QString& key)
{
    const auto it = m_settling.find(key);
    if (it == m_settling.end())
        return;
    it->timer->stop();
    it->timer->deleteLater();
    m_settling.erase(it);
}

void AppSettings::flushPendingWrites()
{
    // Works on a copy with the map already empty, since write() can post to listeners that call
    // settle() and would change the map during the loop.
    const auto pending = m_settling;
    m_settling.clear();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        it->timer->stop();
        it->timer->deleteLater();
        write(it->value, it.key());
    }
    // The store itself writes off the main thread; at quit what it holds must be on disk.
    m_store.flush();
}

// Acts on the value now in the slot, not on a value passed in. While m_loading is set, the folder
// watch, rules, volume and derived-input signals are held back, and resetAll() sends them itself
// afterwards. The low-space, menu bar and thumbnail signals go out in either state.
void AppSettings::runSideEffect(const SettingEntry& entry)
{
    SettingsChanges& changes = SettingsChanges::shared();
    switch (entry.effect) {
    case SideEffect::None:
        break;
    case SideEffect::SizeUnitsMirror:
        setCurrentSizeUnits(sizeUnits());
        break;
    case SideEffect::DateStyleMirror:
        setCurrentDateStyle(dateStyle());
        break;
    case SideEffect::ShowExtensionsMirror:
        FileItem::setShowsExtensions(showExtensions());
        break;
    case SideEffect::AnalyzeBPMMirror:
        g_analyzesBPM.store(analyzeBPM(), std::memory_order_relaxed);
        break;
    case SideEffect::LowSpace:
        Q_EMIT changes.lowSpaceChanged();
        break;
    case SideEffect::FolderWatch:
        if (!m_loading)
            Q_EMIT changes.folderWatchChanged();
        break;
    case SideEffect::MenuBar:
        Q_EMIT changes.menuBarApplied(menuBarEnabled());
        break;
    case SideEffect::IndexHidden:
        // The scanner's copy is updated and announced before the index scope, which also contains
        // this setting, is published.
        ScannerSettings::setIndexHidden(indexHiddenFiles());
        announceScanner();
        pushIndexScope();
        break;
    case SideEffect::RulesChanged:
        pushIndexScope();
        if (!m_loading)
            Q_EMIT changes.indexRulesChanged();
        break;
    case SideEffect::ExternalVolumes:
        if (!m_loading)
            Q_EMIT changes.indexedVolumesChanged();
        break;
    case SideEffect::IntensityMirror:
        ScannerSettings::setBreath(pauseSeconds(indexIntensity()));
        announceScanner();
        break;
    case SideEffect::ExclusionsMirror:
        ScannerSettings::setUserExclusions(excludedFolders());
        announceScanner();
        break;
    case SideEffect::DuplicateMinimum:
        // Megabytes are decimal here: a minimum of 5 becomes 5,000,000.
        ScannerSettings::setDuplicateCandidateSize(saturatingMultiply(duplicateMinimumMB(), 1'000'000));
        announceScanner();
        if (!m_loading)
            Q_EMIT changes.indexDerivedInputsChanged();
        break;
    case SideEffect::DerivedRebuild:
        if (!m_loading)
            Q_EMIT changes.indexDerivedInputsChanged();
        break;
    case SideEffect::PersistThumbnails:
        // Emitted only while the setting is off, and also when an unchanged off is assigned again,
        // because assign() runs side effects for equal values too.
        if (!persistThumbnails())
            Q_EMIT changes.thumbnailDiskUnwanted();
        break;
    }
}

// Sets all four scanner values before a single announcement, so listeners get one consistent
// snapshot and not three half-updated ones first.
void AppSettings::mirrorScanner()
{
    ScannerSettings::setBreath(pauseSeconds(indexIntensity()));
    ScannerSettings::setUserExclusions(excludedFolders());
    ScannerSettings::setIndexHidden(indexHiddenFiles());
    ScannerSettings::setDuplicateCandidateSize(saturatingMultiply(duplicateMinimumMB(), 1'000'000));
    announceScanner();
}

void AppSettings::announceScanner()
{
    Q_EMIT SettingsChanges::shared().scannerValuesChanged(ScannerSettings::snapshot());
}

void AppSettings::pushIndexScope()
{
    if (m_loading)
        return;
    const IndexScopeSettings scope = indexScopeConfiguration();
    // Published before the signal, so a listener that looks up the published scope already finds
    // the new one.
    IndexScopeSettings::publish(scope);
    Q_EMIT SettingsChanges::shared().indexScopePublished(scope);
}

// ------------------------------------------------------------------------------------- reset

void AppSettings::resetAll()
{
    // Taken before anything changes; the comparisons at the end use these copies to announce only
    // what the reset really altered.
    const IndexScopeSettings scopeBefore = indexScopeConfiguration();
    const bool externalBefore = indexExternalVolumes();
    const QString volumeBefore = dashboardVolume();
    const IntelligenceThresholds thresholdsBefore = thresholds();

    for (const QString& key : Keys::all()) {
        if (keptOnReset().contains(key))
            continue;
        m_store.remove(key);
        // A deferred write still pending would bring the old value back into the store.
        cancelSettle(key);
    }

    // With loading on, assign() puts the defaults in memory and sends the change signals, but
    // write() and settle() drop the values. The keys removed above therefore stay absent from the
    // store.
    setLoading(true);
    for (const SettingEntry& entry : SettingsCatalogue::all()) {
        switch (entry.id) {
        // The clock setting follows the system and the two completion flags survive a reset, so
        // none of them is assigned. The continue moves on to the next entry of the loop.
        case SettingId::clock24Hour:
        case SettingId::hasCompletedFirstLaunch:
        case SettingId::hasCompletedProductTour:
            continue;
        default:
            assign(entry.id, entry.makeDefault());
        }
    }
    setLoading(false);

    SettingsChanges& changes = SettingsChanges::shared();
    // Sent without a comparison, unlike the three signals below. Everything from here on needs
    // loading to be off, as pushIndexScope() would otherwise do nothing.
    Q_EMIT changes.folderWatchChanged();
    mirrorScanner();
    pushIndexScope();
    if (indexScopeConfiguration() != scopeBefore)
        Q_EMIT changes.indexRulesChanged();
    if (thresholds() != thresholdsBefore)
        Q_EMIT changes.indexDerivedInputsChanged();
    if (indexExternalVolumes() != externalBefore || dashboardVolume() != volumeBefore)
        Q_EMIT changes.indexedVolumesChanged();

    // The muted writes posted nothing, so every key of the list is posted here, including unsynced
    // ones and the two that were kept.
    for (const QString& key : Keys::all())
        postChange(key);
}

// Tries the last folder if it is to be restored, then the chosen startup folder, then home. A
// folder that is empty or no longer exists falls through to the next choice.
QString AppSettings::startupLocation() const
{
    if (restoreLastFolder()) {
        if (const auto last = m_store.stringValue(lastFolderKey); last && !last->isEmpty() && QFileInfo::exists(*last))
            return *last;
    }
    const QString folder = startupFolder();
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        return folder;
    return homePath();
}

// ------------------------------------------------------------------------------ 24-hour clock

void AppSettings::refreshClock24Hour()
{
    const bool uses24 = systemUses24Hour();
    // Application state changes arrive often, so the setter is called only when the system's
    // format really differs from the setting.
    if (uses24 != clock24Hour())
        setClock24Hour(uses24);
}

bool AppSettings::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object also sees events meant for other objects, hence the check
    // of the receiver. The event is not consumed; it goes on through the base class.
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::LocaleChange || event->type() == QEvent::ApplicationStateChange))
        refreshClock24Hour();
    return QObject::eventFilter(watched, event);
}

// -------------------------------------------------------------------------- card selection

namespace {

// The enumerator's value is the canonical position, so reordering DashboardCard changes where
// cards are inserted. An id that names no card has no position.
std::optional<int> canonicalPosition(const QString& id)
{
    if (const auto card = fromRaw<DashboardCard>(id))
        return static_cast<int>(*card);
    return std::nullopt;
}

// Before the first entry naming a card that comes later canonically; entries naming no card never
// stop the search.
void insertCanonically(QStringList& list, DashboardCard card)
{
    // With cards at positions 0, 2, 5 a card 3 lands before the 5. In a user's own order 5, 0, 2
    // it also lands before the 5, now at the front, and the order of the others is kept. Callers
    // check first that the card is not in the list.
    const int position = static_cast<int>(card);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto other = canonicalPosition(list.at(i));
        if (other && *other > position) {
            list.insert(i, rawValue(card));
            return;
        }
    }
    list.append(rawValue(card));
}

} // namespace

// Stored cards come first in the user's order, skipping ids that name no card. Temporary ones
// follow in canonical order, unless they are already there.
QList<DashboardCard> AppSettings::visibleCards() const
{
    QList<DashboardCard> cards;
    for (const QString& id : dashboardCards())
        if (const auto card = fromRaw<DashboardCard>(id))
            cards.append(*card);
    for (DashboardCard card : allCases<DashboardCard>())
        if (m_transientCards.contains(card) && !cards.contains(card))
            cards.append(card);
    return cards;
}

QStringList AppSettings::visibleCardIds() const
{
    QStringList ids;
    for (DashboardCard card : visibleCards())
        ids.append(rawValue(card));
    return ids;
}

void AppSettings::setCard(DashboardCard card, bool visible)
{
    QStringList cards = dashboardCards();
    if (visible) {
        if (cards.contains(rawValue(card)))
            return;
        insertCanonically(cards, card);
    } else {
        // Removes repeated entries as well; ids that name no card stay in the list.
        cards.removeAll(rawValue(card));
    }
    setDashboardCards(cards);
}

// Neither stored nor announced: the card lives in m_transientCards, which load() empties. A card
// already in the stored list needs no temporary entry.
void AppSettings::showTemporarily(DashboardCard card)
{
    if (dashboardCards().contains(rawValue(card)))
        return;
    m_transientCards.insert(card);
}

QStringList AppSettings::insertingNewCards(const QStringList& list, const QSet<QString>& known)
{
    QStringList result = list;
    for (DashboardCard card : allCases<DashboardCard>()) {
        const QString id = rawValue(card);
        // A known card missing from the list was hidden on purpose and stays out; one already
        // present is not added twice.
        if (known.contains(id) || result.contains(id))
            continue;
        insertCanonically(result, card);
    }
    return result;
}

// ------------------------------------------------------------------ thresholds and index scope

IntelligenceThresholds AppSettings::thresholds() const
{
    return IntelligenceThresholds::fromSettings(largeFileGB(), duplicateMinimumMB(), staleAfterYears(),
                                                oldDownloadDays(), screenRecordingDays());
}

IndexScopeSettings AppSettings::indexScopeConfiguration() const
{
    return IndexScopeSettings::make(activityRulesDisabled(), activityExcludedFolders(), indexHiddenFiles(),
                                    homePath());
}

// ------------------------------------------------------------------------------ observers

void AppSettings::notifyChanged(SettingId id)
{
    // Each setting's NOTIFY signal, found once through the property the catalogue names.
    static const std::array<QMetaMethod, kSettingCount> notifiers = [] {
        // Built on the first call and kept for all later ones. The entry's name must match a
        // Q_PROPERTY of this class; without assertions, a name that matches none leaves an invalid
        // method and its setting sends no signal.
        std::array<QMetaMethod, kSettingCount> found;
        const QMetaObject& meta = AppSettings::staticMetaObject;
        for (const SettingEntry& entry : SettingsCatalogue::all()) {
            const int property = meta.indexOfProperty(entry.name);
            Q_ASSERT_X(property >= 0, "AppSettings", entry.name);
            if (property >= 0)
                found[settingIndex(entry.id)] = meta.property(property).notifySignal();
        }
        return found;
    }();
    // Runs the listeners connected directly before returning, so they act before assign() has
    // written to the store. They should read the setting and not its stored value.
    notifiers[settingIndex(id)].invoke(this, Qt::DirectConnection);
    // These are the five settings thresholds() is built from. A new input there needs a case here,
    // or its change would not emit thresholdsChanged().
    switch (id) {
    case SettingId::largeFileGB:
    case SettingId::duplicateMinimumMB:
    case SettingId::staleAfterYears:
    case SettingId::oldDownloadDays:
    case SettingId::screenRecordingDays:
        Q_EMIT thresholdsChanged();
        break;
    default:
        break;
    }
}

} // namespace qm

#include "moc_AppSettings.cpp"
