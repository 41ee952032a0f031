// The General pane (its top and, scrolled, its lower groups), the Updates group with no update feed
// set up and after a check, and the Appearance, Browsing, Files & Operations and Search panes.

#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"
#include "Views/SettingsView/UpdateChecks.h"
#include "Views/Shell/Support.h"

using qm::viewshot::View;

namespace {

// Settings panes are drawn by writing the wanted values into the shared AppSettings and letting
// the QML read them back. Views of a whole pane go through onPanesPane, which also removes any
// installed updater, while the two views of the Updates group use a smaller fixture and set
// nothing but the updater. The scroll offset is no setting, so it is passed in the fixture's
// properties. Both the settings and the updater are process-wide, which is why a setup states the
// values its picture depends on. The constant here registers the shell's QML types during static
// initialisation.
[[maybe_unused]] const bool settingsPanesATypes = (qm::registerShellQmlTypes(), true);

// A set-up updater that checked yesterday and found nothing newer.
class CheckedUpdates final : public qm::UpdateChecks {
public:
    // Configured and not checking together describe an updater at rest, which differs both from
    // the null updater of settings.updates and from one with a check in progress.
    bool configured() const override { return true; }
    bool checking() const override { return false; }
    bool automaticChecks() const override { return true; }
    // The setters and checkNow do nothing, so the answers stay the same whatever the QML calls
    // while the picture is being taken.
    void setAutomaticChecks(bool) override {}
    int checkInterval() const override { return kWeek; }
    void setCheckInterval(int) override {}
    // The time is worked out from the clock at every call, so it remains one day old: asked at
    // 14:00 on the 10th, it gives 14:00 on the 9th. A date printed in full from it therefore
    // changes from one day's picture to the next.
    QDateTime lastCheck() const override { return QDateTime::currentDateTime().addDays(-1); }
    QString outcomeText() const override { return QStringLiteral("Quillmoor is up to date."); }
    void checkNow() override {}
};

// Put the settings window on `pane` with no updater installed. Call it first in a setup and write
// the pane's own settings after it.
void onPanesPane(const QString& pane)
{
    qm::AppSettings::shared().setLastPane(pane);
    // The installed updater belongs to the process, not to a view. Without this line, a pane drawn
    // after settings.updates.checked in the same run could still show that view's finished check.
    qm::UpdateChecks::install(nullptr);
}

} // namespace

QM_VIEWSHOT_VIEW(settingsGeneral, {.name = "settings.general",
                                   .description = "The General pane as it opens",
                                   .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                   .size = {820, 560},
                                   .setup = [](qm::viewshot::Fixture&) { onPanesPane(QStringLiteral("general")); },
                                   .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsGeneralLower, {.name = "settings.general.lower",
                                        .description = "The General pane scrolled to its lower groups, a chosen start folder",
                                        .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                        .size = {820, 560},
                                        .setup = [](qm::viewshot::Fixture& f) {
                                            onPanesPane(QStringLiteral("general"));
                                            // Opening the dashboard and restoring the last folder
                                            // are both switched off, which leaves the chosen
                                            // folder as the place to start. Its path is long and
                                            // contains tags, so the picture also shows how the row
                                            // shortens text and whether it takes it for markup.
                                            qm::AppSettings::shared().setOpenDashboardOnLaunch(false);
                                            qm::AppSettings::shared().setRestoreLastFolder(false);
                                            qm::AppSettings::shared().setStartupFolder(
                                                QStringLiteral("/home/someone/Projects/a rather long folder <b>name</b>/that goes on"));
                                            // The offset is written as a double, so the QML
                                            // receives a real number. It equals the view's height
                                            // of 560.
                                            f.properties["scroll"] = 560.0;
                                        },
                                        .settleMs = 400})
QM_VIEWSHOT_VIEW(settingsUpdates, {.name = "settings.updates",
                                   .description = "The Updates group where no update feed is set up",
                                   .source = "qrc:/viewshot/views/UpdatesGroupFixture.qml",
                                   .size = {664, 240},
                                   .setup = [](qm::viewshot::Fixture&) { qm::UpdateChecks::install(nullptr); },
                                   .settleMs = 200})
QM_VIEWSHOT_VIEW(settingsUpdatesChecked, {.name = "settings.updates.checked",
                                          .description = "The Updates group after a check found nothing newer",
                                          .source = "qrc:/viewshot/views/UpdatesGroupFixture.qml",
                                          .size = {664, 280},
                                          .setup = [](qm::viewshot::Fixture&) {
                                              // The updater is handed over by address and is still
                                              // read after this lambda has returned, so it cannot
                                              // be an ordinary local. As a static it is built on
                                              // the first setup and lives until the program ends;
                                              // a repeated setup installs the same object again.
                                              static CheckedUpdates checked;
                                              qm::UpdateChecks::install(&checked);
                                          },
                                          .settleMs = 200})
QM_VIEWSHOT_VIEW(settingsAppearance, {.name = "settings.appearance",
                                      .description = "The Appearance pane with the ocean accent",
                                      .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                      .size = {820, 560},
                                      .setup = [](qm::viewshot::Fixture&) {
                                          onPanesPane(QStringLiteral("appearance"));
                                          // The accent is named outright, so the picture does not
                                          // depend on a default or on what another view chose.
                                          qm::AppSettings::shared().setAccent(qm::AccentChoice::ocean);
                                      },
                                      .settleMs = 400,
                                      .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(settingsAppearanceRed, {.name = "settings.appearance.red",
                                         .description = "The Appearance pane with the red accent, a stored 47 and glass at 80",
                                         .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                         .size = {820, 560},
                                         .setup = [](qm::viewshot::Fixture& f) {
                                             onPanesPane(QStringLiteral("appearance"));
                                             qm::AppSettings::shared().setAccent(qm::AccentChoice::red);
                                             // 47 is no multiple of 5 or 10, so the picture shows
                                             // how the pane presents a stored value that lies
                                             // between round steps.
                                             qm::AppSettings::shared().setColorIntensity(47);
                                             qm::AppSettings::shared().setGlassIntensity(80);
                                             qm::AppSettings::shared().setTopBarWashEnabled(false);
                                             // The pane is moved down by 200 so that the picture
                                             // covers settings below its top.
                                             f.properties["scroll"] = 200.0;
                                         },
                                         .settleMs = 400})
QM_VIEWSHOT_VIEW(settingsBrowsing, {.name = "settings.browsing",
                                    .description = "The Browsing pane with BPM and Kind hidden",
                                    .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                    .size = {820, 560},
                                    .setup = [](qm::viewshot::Fixture&) {
                                        onPanesPane(QStringLiteral("browsing"));
                                        // The list names the columns to hide, by their identifiers
                                        // and not by their displayed titles. It is set as a whole,
                                        // so a further hidden column has to be added to this list
                                        // and not set in a second call.
                                        qm::AppSettings::shared().setHiddenListColumns({QStringLiteral("bpm"), QStringLiteral("kind")});
                                    },
                                    .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsOperations, {.name = "settings.operations",
                                      .description = "The Files & Operations pane extracting into a chosen folder",
                                      .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                      .size = {820, 560},
                                      .setup = [](qm::viewshot::Fixture& f) {
                                          onPanesPane(QStringLiteral("operations"));
                                          // The value is in megabytes: 2048 / 1024 gives 2 GB, a
                                          // limit that can be written in the larger unit without a
                                          // fraction.
                                          qm::AppSettings::shared().setTrashWarnMB(2048);
                                          // The kind of location and the folder are two separate
                                          // settings. The path below matters to the picture
                                          // because the location is set to a chosen folder here.
                                          qm::AppSettings::shared().setExtractLocation(qm::ExtractLocation::folder);
                                          qm::AppSettings::shared().setExtractFolder(
                                              QStringLiteral("/home/someone/Unpacked <b>zips</b>/from the long folder"));
                                          f.properties["scroll"] = 260.0;
                                      },
                                      .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsSearch, {.name = "settings.search",
                                  .description = "The Search pane",
                                  .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                  .size = {820, 560},
                                  .setup = [](qm::viewshot::Fixture&) { onPanesPane(QStringLiteral("search")); },
                                  .settleMs = 300})
