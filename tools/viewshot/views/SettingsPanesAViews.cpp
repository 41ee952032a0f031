// The General pane (its top and, scrolled, its lower groups) and the Updates group with no update
// feed set up and after a check.

#include "ViewRegistry.h"

#include "Core/Settings/AppSettings.h"
#include "Views/SettingsView/UpdateChecks.h"
#include "Views/Shell/Support.h"

using qm::viewshot::View;

namespace {

[[maybe_unused]] const bool settingsPanesATypes = (qm::registerShellQmlTypes(), true);

// A set-up updater that checked yesterday and found nothing newer.
class CheckedUpdates final : public qm::UpdateChecks {
public:
    bool configured() const override { return true; }
    bool checking() const override { return false; }
    bool automaticChecks() const override { return true; }
    void setAutomaticChecks(bool) override {}
    int checkInterval() const override { return kWeek; }
    void setCheckInterval(int) override {}
    QDateTime lastCheck() const override { return QDateTime::currentDateTime().addDays(-1); }
    QString outcomeText() const override { return QStringLiteral("Quillmoor is up to date."); }
    void checkNow() override {}
};

void onPane(const QString& pane)
{
    qm::AppSettings::shared().setLastPane(pane);
    qm::UpdateChecks::install(nullptr);
}

} // namespace

QM_VIEWSHOT_VIEW(settingsGeneral, {.name = "settings.general",
                                   .description = "The General pane as it opens",
                                   .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                   .size = {820, 560},
                                   .setup = [](qm::viewshot::Fixture&) { onPane(QStringLiteral("general")); },
                                   .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsGeneralLower, {.name = "settings.general.lower",
                                        .description = "The General pane scrolled to its lower groups, a chosen start folder",
                                        .source = "qrc:/viewshot/views/SettingsPaneFixture.qml",
                                        .size = {820, 560},
                                        .setup = [](qm::viewshot::Fixture& f) {
                                            onPane(QStringLiteral("general"));
                                            qm::AppSettings::shared().setOpenDashboardOnLaunch(false);
                                            qm::AppSettings::shared().setRestoreLastFolder(false);
                                            qm::AppSettings::shared().setStartupFolder(
                                                QStringLiteral("/home/someone/Projects/a rather long folder <b>name</b>/that goes on"));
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
                                              static CheckedUpdates checked;
                                              qm::UpdateChecks::install(&checked);
                                          },
                                          .settleMs = 200})
