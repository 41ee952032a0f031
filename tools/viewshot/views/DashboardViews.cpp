// The storage dashboard: the screen at two widths, edit mode with a carried tile, the top bar at its
// four arrangements and the jump menu with a switched-off card.

#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"

using qm::viewshot::View;

namespace {

void dashboardViewsSetup(qm::viewshot::Fixture&)
{
    qm::AppSettings::shared().setCard(qm::DashboardCard::age, false);
}

} // namespace

QM_VIEWSHOT_VIEW(dashboardScreenWide, {.name = "dashboard.screen",
                                       .description = "The dashboard at 1400 points: top bar, grid of cards, footer",
                                       .source = "qrc:/Quillmoor/Dashboard/DashboardScreen.qml",
                                       .size = {1400, 1000},
                                       .settleMs = 800})
QM_VIEWSHOT_VIEW(dashboardScreenNarrow, {.name = "dashboard.screen.narrow",
                                         .description = "The dashboard at 800 points: two cards a row",
                                         .source = "qrc:/Quillmoor/Dashboard/DashboardScreen.qml",
                                         .size = {800, 1000},
                                         .settleMs = 800})
QM_VIEWSHOT_VIEW(dashboardEditing, {.name = "dashboard.editing",
                                    .description = "Edit mode with the growth card carried",
                                    .source = "qrc:/viewshot/views/DashboardEditFixture.qml",
                                    .size = {1400, 1000},
                                    .settleMs = 800})
QM_VIEWSHOT_VIEW(dashboardTopBars, {.name = "dashboard.topbar",
                                    .description = "The top bar at its four arrangements",
                                    .source = "qrc:/viewshot/views/DashboardTopBarFixture.qml",
                                    .size = {1400, 300}})
QM_VIEWSHOT_VIEW(dashboardJumpMenu, {.name = "dashboard.jumpmenu",
                                     .description = "The jump menu: figures, a switched-off card with Show",
                                     .source = "qrc:/viewshot/views/DashboardJumpFixture.qml",
                                     .size = {360, 560},
                                     .setup = dashboardViewsSetup})
