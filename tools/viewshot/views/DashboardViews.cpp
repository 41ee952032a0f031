// The storage dashboard: the screen at two widths, edit mode with a carried tile, the top bar at its
// four arrangements, the jump menu with a switched-off card and the banner about unreadable folders.

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

using qm::viewshot::View;

namespace {

// Leaves the fixture argument alone and works only through the shared settings, because the jump
// menu's switched-off entry depends on a setting and not on files.
void dashboardViewsSetup(qm::viewshot::Fixture&)
{
    // The change is made to the shared object and is not undone here, so the card stays off for
    // later readers of the same settings until something sets it again.
    qm::AppSettings::shared().setCard(qm::DashboardCard::age, false);
}

// Gives the setup a name local to this file. The editing and unreadable views share it, so a
// change here alters both pictures.
void dashboardViewsQuietIndex(qm::viewshot::Fixture& f)
{
    // The whole fixture is passed on, so whatever the quiet index needs from it comes from the
    // same fixture as the picture.
    qm::viewshot::quietIndex(f);
}

} // namespace

// Neither screen view names a setup, so they do not ask for the quiet index as the editing and
// unreadable views do. Both load the same QML at the same height, 1000; the change from the full
// grid to two cards a row comes from the width alone, 1400 against 800. A change to the screen
// should therefore be checked in both pictures.
QM_VIEWSHOT_VIEW(dashboardScreenWide, {.name = "dashboard.screen",
                                       .description = "The dashboard at 1400 points: top bar, grid of cards, footer",
                                       .source = "qrc:/Quillmoor/Dashboard/DashboardScreen.qml",
                                       .size = {1400, 1000},
                                       .settleMs = 800,
                                       .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(dashboardScreenNarrow, {.name = "dashboard.screen.narrow",
                                         .description = "The dashboard at 800 points: two cards a row",
                                         .source = "qrc:/Quillmoor/Dashboard/DashboardScreen.qml",
                                         .size = {800, 1000},
                                         .settleMs = 800,
                                         .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(dashboardEditing, {.name = "dashboard.editing",
                                    .description = "Edit mode with the growth card carried",
                                    .source = "qrc:/viewshot/views/DashboardEditFixture.qml",
                                    .size = {1400, 1000},
                                    .setup = dashboardViewsQuietIndex,
                                    .settleMs = 800,
                                    .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(dashboardTopBars, {.name = "dashboard.topbar",
                                    .description = "The top bar at its four arrangements",
                                    .source = "qrc:/viewshot/views/DashboardTopBarFixture.qml",
                                    .size = {1400, 300}})
QM_VIEWSHOT_VIEW(dashboardJumpMenu, {.name = "dashboard.jumpmenu",
                                     .description = "The jump menu: figures, a switched-off card with Show",
                                     .source = "qrc:/viewshot/views/DashboardJumpFixture.qml",
                                     .size = {360, 560},
                                     .setup = dashboardViewsSetup})
QM_VIEWSHOT_VIEW(dashboardUnreadable, {.name = "dashboard.unreadable",
                                       .description = "The dashboard with the banner about two protected folders it could not read",
                                       .source = "qrc:/viewshot/views/DashboardUnreadableFixture.qml",
                                       .size = {1400, 700},
                                       .setup = dashboardViewsQuietIndex,
                                       .settleMs = 800,
                                       .settleOnWallClock = true})
