// The main window's arithmetic and texts: displayed column widths, the sheet chosen among the
// requests, and the questions' wording.
#include "RootView/PaneLayout.h"
#include "RootView/RootPrompts.h"
#include "RootView/RootSheet.h"
#include "Core/Window/WindowPresenter.h"
#include "Core/Format/ByteFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

// Calls the static compute, so no state carries over between cases. Stored widths are first held
// to their ranges, 286 to 440 for the sidebar and 402 to 620 for the inspector; what is offered
// then limits them further.
TEST(PaneLayout, DisplayedWidthsFollowTheOfferedWidthAndKeepTheStoredOnes)
{
    struct Case {
        const char* name;
        double offered, storedSidebar, storedInspector;
        bool panelOpen;
        double sidebar, inspector, mainPane;
    };
    // mainPane = offered - sidebar - handle - (panel open: handle + inspector)
    const Case cases[] = {
        {"defaults, 1440 window", 1420, 286, 420, true, 286, 420, 694},
        {"defaults, narrowest window", 1080, 286, 420, true, 286, 414, 360},
        {"wide stored columns, narrowest window", 1080, 440, 620, true, 298, 402, 360},
        {"wide stored columns, wide window", 2000, 440, 620, true, 440, 620, 920},
        {"panel closed, narrowest window", 1080, 286, 420, false, 286, 414, 784},
        {"panel closed, wide stored sidebar", 1080, 440, 420, false, 440, 402, 630},
        {"panel closed, sidebar over its highest", 1080, 600, 420, false, 440, 402, 630},
        {"900 offered, panel open: main pane below 360", 900, 286, 420, true, 286, 402, 192},
        {"stored widths below the lowest", 1420, 200, 300, true, 286, 402, 712},
        {"stored widths above the highest", 2400, 900, 900, true, 440, 620, 1320},
    };
    // At 1080 with 440 and 620 stored, the two handles take 20 and the main pane 360. The
    // inspector falls to its lowest, 402, and the sidebar gets the remaining 298. With 286 stored
    // the inspector needs to give up only 6 and shows 414.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaneLayout::Widths w = PaneLayout::compute(c.offered, c.storedSidebar, c.storedInspector, c.panelOpen);
        EXPECT_DOUBLE_EQ(w.sidebar, c.sidebar);
        // Only an open panel takes room from the main pane, so its width is compared only then.
        if (c.panelOpen) {
            EXPECT_DOUBLE_EQ(w.inspector, c.inspector);
        }
        // Each handle is 10 wide, and the second one exists only with the panel open. When both
        // columns are at their lowest, the main pane gives way: 900 - 286 - 20 - 402 = 192, below
        // its usual 360.
        const double main = c.offered - w.sidebar - 10 - (c.panelOpen ? 10 + w.inspector : 0);
        EXPECT_DOUBLE_EQ(main, c.mainPane);
        // The handles' upper bounds are the limits the displayed widths obey.
        EXPECT_LE(w.sidebar, w.sidebarMaximum);
        // Even at 900 offered, where too little room is left, a bound never drops under the
        // column's lowest width. A handle's range therefore never turns upside down.
        EXPECT_GE(w.sidebarMaximum, 286);
        EXPECT_LE(w.sidebarMaximum, 440);
        EXPECT_GE(w.inspectorMaximum, 402);
        EXPECT_LE(w.inspectorMaximum, 620);
    }
}

TEST(PaneLayout, TheObjectNotifiesOnlyWhenAWidthChanges)
{
    PaneLayout layout;
    layout.setPanelOpen(true);
    // Panel and width are set before the connection is made, so the changes of the setup are not
    // counted.
    layout.setAvailable(1420);
    int changes = 0;
    QObject::connect(&layout, &PaneLayout::widthsChanged, [&] { ++changes; });
    layout.setAvailable(1421);                 // columns and bounds all at their highest or stored
    EXPECT_EQ(changes, 0);
    layout.setStoredSidebar(286);              // same value: nothing
    EXPECT_EQ(changes, 0);
    layout.setAvailable(1080);
    // The inspector goes from 420 to 414, and one call gives one signal.
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(layout.inspectorWidth(), 414);
    EXPECT_DOUBLE_EQ(layout.storedInspector(), 420);   // the stored width stays
}

// The panel drops before the sidebar gives way: it fits while its lowest width stays beside the stored
// sidebar and the main pane's least width (the folder's 360, the dashboard's 688 for two columns); the
// dashboard's panel is narrowed first so that the dashboard keeps its width.
TEST(PaneLayout, ANarrowWindowDropsThePanelFirst)
{
    struct Case {
        const char* name;
        double offered, storedSidebar;
        bool dashboard, fits;
    };
    // The panel fits from sidebar + 20 for the handles + 402 + the pane's least width. For a
    // folder with 286 stored that is 286 + 20 + 402 + 360 = 1068, so 1067 fails and 1080 passes.
    // For the dashboard it is 1396, or 1550 with 440 stored. An offered width of 0 counts as
    // fitting, so the panel is not dropped before the first layout.
    const Case cases[] = {
        {"not laid out yet", 0, 286, true, true},
        {"narrowest window, folder", 1080, 286, false, true},
        {"just below the panel's room, folder", 1067, 286, false, false},
        {"1024 window, folder", 1004, 286, false, false},
        {"1280 window, folder, wide stored sidebar", 1260, 440, false, true},
        {"1280 window, dashboard", 1260, 286, true, false},
        {"1440 window, dashboard", 1420, 286, true, true},
        {"1440 window, dashboard, wide stored sidebar", 1420, 440, true, false},
        {"scale 2 on 1600, folder", 780, 286, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no earlier width or dashboard setting leaks in.
        PaneLayout layout;
        layout.setStoredSidebar(c.storedSidebar);
        layout.setDashboardShown(c.dashboard);
        layout.setAvailable(c.offered);
        EXPECT_EQ(layout.panelFits(), c.fits);
    }
    // Beside the dashboard the panel keeps what leaves the dashboard 688: a stored 620 shows 426.
    PaneLayout layout;
    layout.setStoredInspector(620);
    layout.setPanelOpen(true);
    layout.setDashboardShown(true);
    layout.setAvailable(1420);
    // 1420 - 286 for the sidebar - 20 for the handles - 688 for the dashboard = 426.
    EXPECT_DOUBLE_EQ(layout.inspectorWidth(), 426);
    EXPECT_DOUBLE_EQ(1420 - layout.sidebarWidth() - 20 - layout.inspectorWidth(), PaneLayout::dashboardKeeps);
}

namespace {
// Every request the main window knows, queued: the order is the catalogue's priority.
QStringList frameLogicAllQueued()
{
    // The ids keep the catalogue's order. That matters because RootSheet::active goes by the order
    // of the list it is given.
    QStringList ids;
    for (const qm::PresentationRequest& r : qm::WindowPresenter::catalogue())
        ids.append(r.id);
    return ids;
}
} // namespace

// Each case queues every request the catalogue knows, so the outcome depends only on which
// requests are filled in.
TEST(RootSheet, OneSheetByPriorityWithItsId)
{
    using K = RootSheet::Kind;
    struct Case {
        const char* name;
        // In order: the file to preview, the paths to rename, the archive to extract, and whether
        // the copy queue is wanted. nullopt means not asked for, and an empty rename list counts
        // the same.
        RootSheet::Requests requests;
        std::optional<K> kind;
        QString id;
    };
    const QStringList two{"/d/a.txt", "/d/b.txt"};
    // Preview and extraction carry their path in the id, the preview as a file URL with its space
    // left as it is and the extraction as a plain path. Rename and the copy queue have fixed ids.
    const Case cases[] = {
        {"nothing asked", {}, std::nullopt, {}},
        {"preview over rename", {"/d/a b.txt", two, "/d/x.zip", true}, K::preview, "preview:file:///d/a b.txt"},
        {"rename over extraction", {std::nullopt, two, "/d/x.zip", true}, K::rename, "rename"},
        {"an empty rename list is skipped", {std::nullopt, QStringList{}, "/d/x.zip", false}, K::extract, "extract:/d/x.zip"},
        {"empty rename list, copy queue next", {std::nullopt, QStringList{}, std::nullopt, true}, K::copyQueue, "copyQueue"},
        {"copy queue alone", {std::nullopt, std::nullopt, std::nullopt, true}, K::copyQueue, "copyQueue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = RootSheet::active(c.requests, frameLogicAllQueued());
        // Stops the test if only one side has a sheet, so that *c.kind below is never read from an
        // empty optional.
        ASSERT_EQ(sheet.has_value(), c.kind.has_value());
        if (sheet) {
            EXPECT_EQ(sheet->kind, *c.kind);
            EXPECT_EQ(sheet->id, c.id);
        }
    }
    // Every rename request is the same sheet; a preview of another file is another one.
    EXPECT_EQ(RootSheet::of("rename", {std::nullopt, QStringList{"/a"}, {}, false})->id,
              RootSheet::of("rename", {std::nullopt, two, {}, false})->id);
    // RootSheet::of builds the sheet for one named request without looking at a queue, which lets
    // the ids be compared directly.
    EXPECT_NE(RootSheet::of("preview", {"/d/a.txt", {}, {}, false})->id, RootSheet::of("preview", {"/d/b.txt", {}, {}, false})->id);
    // Only what the presenter has queued shows: a request it does not hold, or not a sheet, shows nothing.
    EXPECT_FALSE(RootSheet::active({"/d/a.txt", two, {}, false}, {"trash", "palette"}).has_value());
    // Both sheets are asked for, and rename wins only because it is queued ahead of preview. The
    // order comes from the queue and is not fixed in RootSheet; trash stands first but is no
    // sheet, so it is passed over.
    EXPECT_EQ(RootSheet::active({"/d/a.txt", two, {}, false}, {"trash", "rename", "preview"})->kind, K::rename);
}

TEST(RootSheet, DismissingTheShownSheetBringsUpTheNextRequest)
{
    RootSheet::Requests r{"/d/a.txt", QStringList{"/d/a.txt"}, "/d/x.zip", true};
    QStringList shown;
    // Ends when no request is left. The queue passed in stays the same on every round, so each
    // dismissal has to clear the request it names, or the loop would never finish.
    while (const auto sheet = RootSheet::active(r, frameLogicAllQueued())) {
        shown << sheet->id;
        r = RootSheet::dismissed(r, frameLogicAllQueued(), sheet->id);
    }
    // The ids prove both the order and that each sheet came up just once.
    EXPECT_EQ(shown, (QStringList{"preview:file:///d/a.txt", "rename", "extract:/d/x.zip", "copyQueue"}));

    // A stale id (the sheet was already replaced) clears nothing.
    const RootSheet::Requests waiting{std::nullopt, QStringList{"/d/a"}, "/d/x.zip", false};
    // The extraction is really waiting here, but rename is the sheet on show. An id that is not
    // the shown sheet's leaves all requests as they were, so a late dismissal cannot drop one the
    // user has not seen.
    EXPECT_EQ(RootSheet::dismissed(waiting, frameLogicAllQueued(), "extract:/d/x.zip"), waiting);
}

// One path is named by its last component, with a closing slash ignored, so /home/u/Photos/ gives
// Photos. Any other number is given as a count, and an empty list reads as 0 items.
TEST(RootPrompts, TrashPromptsAndMessages)
{
    EXPECT_EQ(RootPrompts::trashPrompt({"/home/u/Report.pdf"}), "Move “Report.pdf” to the Trash?");
    EXPECT_EQ(RootPrompts::trashPrompt({"/home/u/Photos/"}), "Move “Photos” to the Trash?");
    EXPECT_EQ(RootPrompts::trashPrompt({"/a", "/b", "/c"}), "Move 3 items to the Trash?");
    EXPECT_EQ(RootPrompts::trashPrompt({}), "Move 0 items to the Trash?");

    struct Case {
        const char* name;
        bool collection, favorites;
        const char* body;
    };
    const Case places[] = {
        {"folder", false, false, "They go to the Trash, where you can restore them. Nothing is deleted outright."},
        {"favourites", false, true,
         "They go to the Trash, where you can restore them. This takes them off this computer, not out of "
         "Favorites — the heart on the row does that."},
        {"collection", true, false,
         "They go to the Trash, where you can restore them. This takes them off this computer, not out of the "
         "collection — “Remove from Collection” does that."},
        {"collection wins over favourites", true, true,
         "They go to the Trash, where you can restore them. This takes them off this computer, not out of the "
         "collection — “Remove from Collection” does that."},
    };
    for (const Case& c : places) {
        SCOPED_TRACE(c.name);
        // Both flags can be true at once; the collection is then the place, as the last case
        // shows.
        const auto place = RootPrompts::placeOf(c.collection, c.favorites);
        // Without a size the message is the body alone. fromUtf8 is needed for the dashes and
        // curly quotes in the expected texts.
        EXPECT_EQ(RootPrompts::trashMessage(std::nullopt, place), QString::fromUtf8(c.body));
        // A move at or above the large-move threshold starts with its size.
        const qint64 bytes = 3'500'000'000;
        EXPECT_EQ(RootPrompts::trashMessage(bytes, place),
                  "These add up to " + ByteFormat::string(bytes) + ". " + QString::fromUtf8(c.body));
    }
    // No text names the other platform or promises its recovery.
    for (const auto place : {RootPrompts::Place::folder, RootPrompts::Place::favorites, RootPrompts::Place::collection}) {
        EXPECT_FALSE(RootPrompts::trashMessageBody(place).contains("Mac"));
        EXPECT_FALSE(RootPrompts::trashMessageBody(place).contains("macOS"));
    }
}

TEST(RootPrompts, TheSizeIsSaidFromTheLargeMoveThresholdOn)
{
    struct Case {
        qint64 bytes;
        int thresholdMiB;
        bool said;
    };
    // The threshold is in MiB and is itself included: 500 × 1048576 = 524288000 bytes are said,
    // one byte less is not. A threshold of 0 means that every move states its size, even one of 0
    // bytes.
    const Case cases[] = {
        {500LL * 1048576 - 1, 500, false},
        {500LL * 1048576, 500, true},
        {500LL * 1048576 + 1, 500, true},
        {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(RootPrompts::largeMoveBytes(c.bytes, c.thresholdMiB).has_value(), c.said);
    }
}

TEST(RootPrompts, ConflictTitlesAndMessage)
{
    // With no conflicts there is no question, so the title is empty rather than a count of 0 as in
    // the trash prompt.
    EXPECT_EQ(RootPrompts::conflictPrompt({}), "");
    EXPECT_EQ(RootPrompts::conflictPrompt({"/d/out/Photos"}), "“Photos” already exists.");
    EXPECT_EQ(RootPrompts::conflictPrompt({"/d/out/a", "/d/out/b"}), "2 items already exist.");
    // The message names the destination by its last component, Archive, and not the item that
    // clashes.
    EXPECT_EQ(RootPrompts::conflictMessage({"/d/out/a"}, "/d/out/Archive"),
              "Merge adds the archive’s contents to what is in Archive, keeping both where names clash. Keep Both "
              "extracts beside it under a free name. Replace moves what is there to the Trash first.");
    // No conflicts give no message, even when a destination is passed.
    EXPECT_EQ(RootPrompts::conflictMessage({}, "/d/out/Archive"), "");
}
