// The main window's frame and the empty state and progress bar of the component kit.

#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"

using qm::viewshot::View;

namespace {
// Registers the main window for a returning user and for a first run, and a sheet of empty states
// and progress bars that needs no setup. The two window views load the same QML at the same size;
// what separates them is the state their setups write into the shared settings and the control
// panel store. Neither setup uses the fixture it is given.
void returningUser(qm::viewshot::Fixture&)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    qm::ControlPanelStore::shared().setOpen(true);
}
} // namespace

QM_VIEWSHOT_VIEW(mainwindow, {.name = "mainwindow",
                              .description = "The main window's frame with placeholders in the later views' slots",
                              .source = "qrc:/viewshot/views/MainWindowFixture.qml",
                              .size = {1440, 900},
                              .setup = returningUser,
                              .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(mainwindowFirstRun, {.name = "mainwindow.firstrun",
                                      .description = "The main window on a first run: the onboarding covers it",
                                      .source = "qrc:/viewshot/views/MainWindowFixture.qml",
                                      .size = {1440, 900},
                                      .setup = [](qm::viewshot::Fixture&) {
                                          // Written out rather than left to a default, because the
                                          // settings object is shared: a true set by returningUser
                                          // in the same process would otherwise still hold.
                                          qm::AppSettings::shared().setHasCompletedFirstLaunch(false);
                                      },
                                      // The heading's words rise for 1.15 s, one after another.
                                      .settleMs = 1800,
                                      .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(emptyProgress, {.name = "components.emptystate",
                                 .description = "Empty states (regular, compact, tones) and progress bars",
                                 .source = "qrc:/viewshot/views/GalleryEmptyProgress.qml",
                                 .size = {900, 620}})
