// The tray panel's compact dashboard: the hero and four compact cards, one card opened to the
// panel's width, and arrange mode.

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"

using qm::viewshot::View;

namespace {

// Four cards over an index of the fixture's own empty folder that does not start scanning by itself.
void menuBarViewsFour(qm::viewshot::Fixture& f)
{
    qm::viewshot::quietIndex(f);
    using qm::DashboardCard;
    const QList<DashboardCard> shown{DashboardCard::growth, DashboardCard::activity, DashboardCard::duplicates,
                                     DashboardCard::breakdown};
    for (DashboardCard card : qm::allCases<DashboardCard>())
        qm::AppSettings::shared().setCard(card, shown.contains(card));
    qm::AppSettings::shared().setMenuBarOrder({});
}

} // namespace

QM_VIEWSHOT_VIEW(menuBarPanel, {.name = "menubar.panel",
                                .description = "The tray panel: header, the hero and four compact cards",
                                .source = "qrc:/Quillmoor/MenuBar/MenuBarDashboard.qml",
                                .size = {1030, 860},
                                .setup = menuBarViewsFour,
                                .settleMs = 800,
                                .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(menuBarPanelArranging, {.name = "menubar.panel.arranging",
                                         .description = "The tray panel in arrange mode",
                                         .source = "qrc:/viewshot/views/MenuBarArrangeFixture.qml",
                                         .size = {1030, 860},
                                         .setup = menuBarViewsFour,
                                         .settleMs = 800})
