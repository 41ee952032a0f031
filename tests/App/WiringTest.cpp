// The program's own wiring, built as main builds it (wireApplication and the application delegate,
// offscreen): every slot of every slot table it fills must be filled, and a slot may stay empty
// only where its feature is not built yet, named below with the reason. A new slot that nobody
// wires fails here by name; so does a slot listed as waiting that has since been wired (the list
// must shrink with it). Each table's list of slots is checked against the struct's field count, so
// a slot added to a struct without being added here fails to compile.

#include "Views/Components/CollectionCoverModel.h"
#include "Views/Components/CoverSource.h"
#include "Core/Covers/CoverPicker.h"
#include "App/AppDelegate.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/MenuCommands.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Browser/DragSession.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Media/MediaControls.h"
#include "Core/Palette/PaletteServices.h"
#include "Core/Settings/SettingsChanges.h"
#include "Core/Stores/ShelfServices.h"
#include "Views/Chrome/PaneToolbarModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Converts to any member type: counts an aggregate's fields by how many initialisers it takes.
struct AnyField {
    template <class T>
    operator T() const;
};

template <class T, class... Fields>
constexpr std::size_t fieldCount()
{
    if constexpr (requires { T{Fields{}..., AnyField{}}; })
        return fieldCount<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

template <class S>
struct Slot {
    const char* name;
    std::function<bool(const S&)> filled;
};

#define QM_SLOT(S, field) Slot<S>{#field, [](const S& s) { return bool(s.field); }}

// The slots of `table` that are empty, by name.
template <class S>
QStringList emptySlots(const S& table, const std::vector<Slot<S>>& slots)
{
    QStringList out;
    for (const Slot<S>& slot : slots)
        if (!slot.filled(table))
            out.append(QString::fromLatin1(slot.name));
    return out;
}

// Checks the empty slots against those allowed to wait, with their reasons.
void expectOnlyWaiting(const char* table, const QStringList& empty, const QMap<QString, QString>& waiting)
{
    SCOPED_TRACE(table);
    for (const QString& name : empty)
        EXPECT_TRUE(waiting.contains(name)) << "slot left empty by the program's wiring: " << table << "::"
                                            << name.toStdString();
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        EXPECT_TRUE(empty.contains(it.key())) << table << "::" << it.key().toStdString()
                                              << " is wired now; take it off the waiting list ("
                                              << it.value().toStdString() << ")";
}

const std::vector<Slot<FolderViewServices>>& folderViewSlots()
{
    using S = FolderViewServices;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, videoShown), QM_SLOT(S, openInspector),
        QM_SLOT(S, editPath), QM_SLOT(S, confirm), QM_SLOT(S, askName), QM_SLOT(S, play), QM_SLOT(S, reanalyzeBPM),
        QM_SLOT(S, shelfActivePaths), QM_SLOT(S, shelfRemove), QM_SLOT(S, shelfReveal), QM_SLOT(S, copyQueuePaths),
        QM_SLOT(S, copyQueueAdd), QM_SLOT(S, copyQueueRemove), QM_SLOT(S, collections), QM_SLOT(S, addToCollection),
        QM_SLOT(S, createCollection), QM_SLOT(S, removeFromCollection), QM_SLOT(S, isExtractable), QM_SLOT(S, extract),
        QM_SLOT(S, presentExtraction), QM_SLOT(S, gitRoot), QM_SLOT(S, copyText), QM_SLOT(S, workspace),
        QM_SLOT(S, terminal),
    };
    static_assert(fieldCount<S>() == 24, "a FolderViewServices slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<ShellServices>>& shellSlots()
{
    using S = ShellServices;
    static const std::vector<Slot<S>> slots = {
        // LaunchTarget
        QM_SLOT(S, showStorage), QM_SLOT(S, collections), QM_SLOT(S, showCollection), QM_SLOT(S, navigate),
        QM_SLOT(S, revealInApp), QM_SLOT(S, isPlayable), QM_SLOT(S, play), QM_SLOT(S, showMissing),
        // the shell's own
        QM_SLOT(S, readInputs), QM_SLOT(S, bindWindowModel), QM_SLOT(S, listFirstFolder), QM_SLOT(S, mainWindowShown), QM_SLOT(S, windowBrowser),
        QM_SLOT(S, menuBarEnabled), QM_SLOT(S, rowIconSide), QM_SLOT(S, flushSettings), QM_SLOT(S, startSettingsSync),
        QM_SLOT(S, startTrashAutoEmptying), QM_SLOT(S, sweepTransferLeftovers), QM_SLOT(S, prefetchIcon), QM_SLOT(S, sweepThumbnails),
        QM_SLOT(S, reconfigureFolderWatch), QM_SLOT(S, activeJobCount), QM_SLOT(S, drainWriters),
        QM_SLOT(S, flushIndex), QM_SLOT(S, selectedPaths), QM_SLOT(S, showDashboard),
        QM_SLOT(S, selectAllVisible), QM_SLOT(S, toggleCommandCenter), QM_SLOT(S, goBack),
        QM_SLOT(S, goForward), QM_SLOT(S, goUp),
        QM_SLOT(S, toggleControlPanel), QM_SLOT(S, toggleShelf), QM_SLOT(S, toggleOperations),
        QM_SLOT(S, addToCopyQueue), QM_SLOT(S, pickFromCopyQueue), QM_SLOT(S, startDuplicateScan),
        QM_SLOT(S, markAllDuplicates), QM_SLOT(S, focusedDuplicateCopy), QM_SLOT(S, preview),
        QM_SLOT(S, togglePlayback), QM_SLOT(S, startTour), QM_SLOT(S, mainWindowClosing),
    };
    // The base (LaunchTarget) counts as one field.
    static_assert(fieldCount<S>() == 1 + 36, "a ShellServices slot was added or removed: list it here");
    return slots;
}

// The settings changes nobody follows, by signal name, as the slot tables' empty slots are named.
QStringList unfollowedSettings()
{
    const SettingsChanges& changes = SettingsChanges::shared();
    const QMetaObject& meta = SettingsChanges::staticMetaObject;
    QStringList out;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal && !changes.isFollowed(method))
            out.append(QString::fromLatin1(method.name()));
    }
    return out;
}

const std::vector<Slot<DragSession::Hooks>>& dragSlots()
{
    using S = DragSession::Hooks;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, showBadge), QM_SLOT(S, hideBadge), QM_SLOT(S, clearRowHover), QM_SLOT(S, shelfIsCatchingDrag),
        QM_SLOT(S, shelfEndCatchingDrag), QM_SLOT(S, buttonsPressed),
    };
    static_assert(fieldCount<S>() == 6, "a DragSession::Hooks slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<BrowserServices>>& browserSlots()
{
    using S = BrowserServices;
    // `collections` and `places` are tables of their own whose empty members read the shared store
    // and the real system; the last three fields are switches, not slots.
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, openThumbnailScope), QM_SLOT(S, warmThumbnails), QM_SLOT(S, mayPersistThumbnails),
        QM_SLOT(S, refreshGitStatus), QM_SLOT(S, warmCovers), QM_SLOT(S, viewportChanged), QM_SLOT(S, startWarm),
        QM_SLOT(S, probeMedia), QM_SLOT(S, analyzeTempo), QM_SLOT(S, eject),
    };
    static_assert(fieldCount<S>() == 10 + 2 + 3, "a BrowserServices slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<MenuBarController::Hooks>>& menuBarSlots()
{
    using S = MenuBarController::Hooks;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, createPanel), QM_SLOT(S, mainWindowShown), QM_SLOT(S, openMainWindow), QM_SLOT(S, openSettings),
        QM_SLOT(S, quit),
    };
    static_assert(fieldCount<S>() == 5, "a MenuBarController::Hooks slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<MenuCommands::AppActions>>& appActionSlots()
{
    using S = MenuCommands::AppActions;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, checkForUpdates), QM_SLOT(S, canCheckForUpdates), QM_SLOT(S, openSettings), QM_SLOT(S, quit),
        QM_SLOT(S, openUrl),
    };
    static_assert(fieldCount<S>() == 5, "a MenuCommands::AppActions slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<PaletteServices>>& paletteSlots()
{
    using S = PaletteServices;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, read), QM_SLOT(S, run), QM_SLOT(S, animated), QM_SLOT(S, dismiss), QM_SLOT(S, swallowSecondClick),
        QM_SLOT(S, closed),
    };
    static_assert(fieldCount<S>() == 6, "a PaletteServices slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<ShelfServices>>& shelfSlots()
{
    using S = ShelfServices;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, sizeOf), QM_SLOT(S, submitMove), QM_SLOT(S, history), QM_SLOT(S, confirmClear),
        QM_SLOT(S, setConfirmClear), QM_SLOT(S, roots),
    };
    static_assert(fieldCount<S>() == 6, "a ShelfServices slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<MediaControls::Hooks>>& mediaControlSlots()
{
    using S = MediaControls::Hooks;
    static const std::vector<Slot<S>> slots = {QM_SLOT(S, raise), QM_SLOT(S, cover), QM_SLOT(S, coverFetch)};
    static_assert(fieldCount<S>() == 3, "a MediaControls::Hooks slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<IndexEnvironment>>& indexSlots()
{
    using S = IndexEnvironment;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, indexingEnabled), QM_SLOT(S, indexExternalVolumes), QM_SLOT(S, rescanIntervalHours),
        QM_SLOT(S, dashboardVolume), QM_SLOT(S, setDashboardVolume), QM_SLOT(S, bootVolume), QM_SLOT(S, mountedVolumes),
        QM_SLOT(S, readVolumes), QM_SLOT(S, historyClearCount), QM_SLOT(S, historyLastDay), QM_SLOT(S, recordReading),
        QM_SLOT(S, flushHistory), QM_SLOT(S, indexSettled), QM_SLOT(S, lowSpaceCheck), QM_SLOT(S, noteEvents),
        QM_SLOT(S, trashMayHaveChanged), QM_SLOT(S, dashboardShown), QM_SLOT(S, forgetVolumes),
        QM_SLOT(S, selectedVolumeChanged), QM_SLOT(S, buildDashboard), QM_SLOT(S, refigureDashboard),
        QM_SLOT(S, gatherDashboardInputs), QM_SLOT(S, dashboardPublished),
    };
    static_assert(fieldCount<S>() == 23, "an IndexEnvironment slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<AlertEnvironment>>& alertSlots()
{
    using S = AlertEnvironment;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, now), QM_SLOT(S, show), QM_SLOT(S, playSound), QM_SLOT(S, serverAnswers), QM_SLOT(S, isActive),
        QM_SLOT(S, defaults),
    };
    static_assert(fieldCount<S>() == 6, "an AlertEnvironment slot was added or removed: list it here");
    return slots;
}

const std::vector<Slot<DashboardActions>>& dashboardActionSlots()
{
    using S = DashboardActions;
    static const std::vector<Slot<S>> slots = {
        QM_SLOT(S, browser), QM_SLOT(S, beep), QM_SLOT(S, bringUpMainWindow), QM_SLOT(S, closePanel), QM_SLOT(S, files),
    };
    return slots;
}

} // namespace

void expectWiring(const ShellServices& shell, AppDelegate& delegate);

// The features not built yet, whose slots the program leaves empty on purpose.
TEST(ProgramWiring, EverySlotIsFilledButThoseOfFeaturesNotBuilt)
{
    // As main: the wiring (which subscribes the owners to the settings changes they act on), then
    // the delegate and its launch.
    {
        ShellServices shell = wireApplication();
        AppDelegate delegate(shell);
        delegate.exitEventLoop = [] {};
        ASSERT_TRUE(delegate.launch({QStringLiteral("quillmoor")}, QDir::homePath()));
        // The path bar fills its slot (editPath) when the window's toolbar is made; make sure one is.
        PaneToolbarModel toolbar(&Browser::shared(), nullptr);
        expectWiring(shell, delegate);
        // The index's first volume read ends before the index goes, as after any launch.
        ASSERT_NE(StorageIndex::existing(), nullptr);
        EXPECT_TRUE(qmtest::waitUntil([] { return StorageIndex::existing()->volume().total > 0; }, 20s));
        delegate.willTerminate();
    }
    // What the launch made is the process's: the next test starts without it.
    StorageIndex::dropShared();
    MenuBarController::resetShared();
    KeyWindowTracker::resetShared();
    LaunchIntent::resetShared();
}

void expectWiring(const ShellServices& shell, AppDelegate& delegate)
{
    expectOnlyWaiting("FolderViewServices", emptySlots(FolderViewServices::shared(), folderViewSlots()), {});
    expectOnlyWaiting("ShellServices", emptySlots(shell, shellSlots()), {
        {"showMissing", "the delegate's stand-in (its window model) serves it"},
    });
    expectOnlyWaiting("SettingsChanges", unfollowedSettings(), {
        {"scannerValuesChanged", "no owner keeps its own copy of the scanner values yet (they read the snapshot)"},
        {"indexScopePublished", "no owner keeps its own copy of the index scope yet (they read the stored one)"},
    });
    expectOnlyWaiting("DragSession::Hooks", emptySlots(DragSession::shared().hooks(), dragSlots()), {
        {"buttonsPressed", "unset means the application's own button state"},
    });
    expectOnlyWaiting("BrowserServices", emptySlots(Browser::shared().services(), browserSlots()), {
        {"viewportChanged", "nothing beyond the browser's own probes and warm-ups follows the list's band yet"},
        {"eject", "unset means the system's eject (VolumeEject::eject)"},
    });
    expectOnlyWaiting("MenuBarController::Hooks", emptySlots(MenuBarController::shared().hooks(), menuBarSlots()), {});
    expectOnlyWaiting("MenuCommands::AppActions", emptySlots(delegate.commands().appActions(), appActionSlots()), {});
    expectOnlyWaiting("PaletteServices", emptySlots(PaletteServices::shared(), paletteSlots()), {});
    expectOnlyWaiting("ShelfServices", emptySlots(ShelfServices::shared(), shelfSlots()), {});
    const MediaControls* media = shellMediaControls();
    EXPECT_NE(media, nullptr) << "the main window's start makes the media controls";
    if (media)
        expectOnlyWaiting("MediaControls::Hooks", emptySlots(media->hooks(), mediaControlSlots()), {});
    EXPECT_NE(StorageIndex::existing(), nullptr);
    if (const StorageIndex* index = StorageIndex::existing())
        expectOnlyWaiting("IndexEnvironment", emptySlots(index->environment(), indexSlots()), {});
    expectOnlyWaiting("AlertEnvironment", emptySlots(AlertEnvironment::current(), alertSlots()), {
        {"now", "unset means the system clock"},
        {"defaults", "unset means the shared user defaults"},
    });
    expectOnlyWaiting("DashboardActions", emptySlots(DashboardActions::shared(), dashboardActionSlots()), {
        {"files", "unset means the application's file actions"},
    });
    // The covers the views show come from the program's cover picker and collection store.
    EXPECT_NE(CollectionCoverStore::shared(), nullptr) << "the collection cover's pictures are not installed";
    const int viewers = CoverPicker::shared().viewerCount();
    const std::shared_ptr<void> viewer = CoverSource::shared().showCovers();
    EXPECT_EQ(CoverPicker::shared().viewerCount(), viewers + 1) << "the folder cover's source is not the cover picker";
}
