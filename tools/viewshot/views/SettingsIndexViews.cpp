// The settings window on its index and analysis panes: Indexing (scanning a tree, excluded folders,
// activity folders with a rule's note), Activity & History (empty, and a year of readings),
// Dashboard (some cards off), Storage Intelligence and Performance.

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/History/HistoryStore.h"
#include "Core/Time/DayIndex.h"
#include "Views/Shell/Support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using qm::viewshot::View;

namespace {

// Prepares the shared settings, index and history for the settings window and registers a view for
// each pane. The setups write the settings a pane shows, build the index or history where the pane
// needs one, and end with `onIndexPane`, which selects the pane. Settings that bear on a scan are
// written before `scannedIndex` starts it. The constant is here for its initialiser, which
// registers the shell's QML types while the program's static objects are set up.
[[maybe_unused]] const bool settingsIndexViewsShellTypes = (qm::registerShellQmlTypes(), true);

// The pane is chosen through the saved last pane, and the search text is emptied so that no query
// narrows the window.
void onIndexPane(qm::viewshot::Fixture& f, const QString& pane)
{
    qm::AppSettings::shared().setLastPane(pane);
    f.properties["query"] = QString();
}

// An index over the fixture's folder holding a few hundred files in nested folders, scanned once.
void scannedIndex(qm::viewshot::Fixture& f, bool keepScanning)
{
    const QString tree = f.folder + QStringLiteral("/Documents");
    // A finished scan covers 20 folders of 10 files, 200 in all; the view of a running scan gets
    // 150 folders, 1,500 files, to keep the scan busy for longer.
    for (int d = 0; d < (keepScanning ? 150 : 20); ++d) {
        QDir().mkpath(tree + QStringLiteral("/project%1/src").arg(d));
        for (int i = 0; i < 10; ++i) {
            QFile file(tree + QStringLiteral("/project%1/src/file%2.txt").arg(d).arg(i));
            // Sizes run from 1,000 bytes for file0 to 1,333 for file9. A file of the same number
            // has the same size and content in every project, so each one has identical copies
            // across the tree.
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(1000 + 37 * i, 'x'));
        }
    }
    // The tree is written before this point because the quiet index neither starts a scan nor
    // follows changes on disk; files added after the scan would go unnoticed.
    qm::viewshot::quietIndex(f);
    qm::StorageIndex& index = qm::StorageIndex::shared();
    // The scan is started only after the index has loaded. The wait gives up after 10 seconds
    // without reporting it, and the setup then goes on.
    qm::viewshot::waitFor([&index] { return index.isLoaded(); }, 10000);
    index.runScan(index.scanRoots(), false);
    // For the running view the function returns at once, with the scan still going. Otherwise it
    // waits up to 20 seconds for the end, so that the pane shows settled figures.
    if (!keepScanning)
        qm::viewshot::waitFor([&index] { return !index.isScanning(); }, 20000);
}

void indexingSetup(qm::viewshot::Fixture& f, bool scanning)
{
    qm::AppSettings& s = qm::AppSettings::shared();
    // Written before the scan, so that project3, a folder of the tree made below, is already
    // excluded when it runs. The second path lies outside the tree and is there for the list
    // alone, with markup in its name.
    s.setExcludedFolders({f.folder + QStringLiteral("/Documents/project3"), QStringLiteral("/home/someone/Videos/raw <b>footage</b>")});
    s.setActivityExcludedFolders({QDir::homePath() + QStringLiteral("/.cache/thumbnails"), QStringLiteral("/home/someone/Work/.DS_Store"),
                                  QStringLiteral("/home/someone/Work/exports")});
    s.setActivityRulesDisabled({QStringLiteral("packages")});
    scannedIndex(f, scanning);
    onIndexPane(f, QStringLiteral("indexing"));
}

void historySetup(qm::viewshot::Fixture& f, int days)
{
    qm::viewshot::quietIndex(f);
    qm::HistoryStore& history = qm::HistoryStore::shared();
    // The store is shared, so readings from an earlier view are cleared; with `days` at 0 this
    // alone gives the empty pane.
    history.clear();
    const qint64 today = qm::DayIndex::index(QDateTime::currentDateTime());
    // One reading every third day. For 365 days that makes 122 readings, from 364 days ago to
    // yesterday. With 0 days the start would be tomorrow, so the loop does not run.
    for (qint64 day = today - days + 1; days > 0 && day <= today; day += 3) {
        qm::HistoryStore::Reading reading;
        // Used space grows by 150 MB a day towards 200 GB today: 364 days ago it is 200 − 54.6 =
        // 145.4 GB, and yesterday 199.85 GB. Free space and the indexed figures stay level.
        reading.volumeUsed = 200'000'000'000 + (day - today) * 150'000'000;
        reading.volumeFree = 300'000'000'000;
        reading.indexedBytes = 90'000'000'000;
        reading.indexedFiles = 120'000;
        // The time is set 3,600 seconds after the moment `DayIndex` gives for the day, so each
        // reading is stamped by its own day and not by the present.
        history.record(reading, day, qm::DayIndex::referenceSeconds(qm::DayIndex::date(day)) + 3600);
    }
    onIndexPane(f, QStringLiteral("history"));
}

} // namespace

QM_VIEWSHOT_VIEW(settingsIndexing, {.name = "settings.indexing",
                                    .description = "The Indexing pane: a finished index, excluded folders, activity folders with notes",
                                    .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                    .size = {820, 560},
                                    .setup = [](qm::viewshot::Fixture& f) { indexingSetup(f, false); },
                                    .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsIndexingScanning, {.name = "settings.indexing.scanning",
                                            .description = "The Indexing pane while a scan runs",
                                            .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                            .size = {820, 560},
                                            .setup = [](qm::viewshot::Fixture& f) { indexingSetup(f, true); },
                                            .settleMs = 100})
QM_VIEWSHOT_VIEW(settingsHistoryEmpty, {.name = "settings.history",
                                        .description = "The Activity & History pane with nothing recorded",
                                        .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                        .size = {820, 560},
                                        .setup = [](qm::viewshot::Fixture& f) { historySetup(f, 0); },
                                        .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsHistoryYear, {.name = "settings.history.year",
                                       .description = "The Activity & History pane after a year of readings",
                                       .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                       .size = {820, 560},
                                       .setup = [](qm::viewshot::Fixture& f) { historySetup(f, 365); },
                                       .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsDashboard, {.name = "settings.dashboard",
                                     .description = "The Dashboard pane with two cards switched off",
                                     .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                     .size = {820, 560},
                                     .setup = [](qm::viewshot::Fixture& f) {
                                         qm::AppSettings& s = qm::AppSettings::shared();
                                         // Starts from no cards and switches on all but two, so
                                         // the result does not depend on earlier settings, and a
                                         // card added to the enum shows up switched on.
                                         s.setDashboardCards({});
                                         for (qm::DashboardCard card : qm::allCases<qm::DashboardCard>())
                                             if (card != qm::DashboardCard::hourly && card != qm::DashboardCard::treemap)
                                                 s.setCard(card, true);
                                         onIndexPane(f, QStringLiteral("dashboard"));
                                     },
                                     .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsIntelligence, {.name = "settings.intelligence",
                                        .description = "The Storage Intelligence pane over a small index",
                                        .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                        .size = {820, 560},
                                        .setup = [](qm::viewshot::Fixture& f) {
                                            qm::AppSettings& s = qm::AppSettings::shared();
                                            // The exclusions are in place before the scan starts,
                                            // as in `indexingSetup`.
                                            s.setDuplicateExcludedExtensions({QStringLiteral("iso"), QStringLiteral("dmg")});
                                            s.setDuplicateExcludedFolders({QStringLiteral("/home/someone/Pictures/Library")});
                                            scannedIndex(f, false);
                                            onIndexPane(f, QStringLiteral("intelligence"));
                                        },
                                        .settleMs = 300})
QM_VIEWSHOT_VIEW(settingsPerformance, {.name = "settings.performance",
                                       .description = "The Performance pane with previews on and kept",
                                       .source = "qrc:/viewshot/views/SettingsFixture.qml",
                                       .size = {820, 560},
                                       .setup = [](qm::viewshot::Fixture& f) {
                                           qm::AppSettings::shared().setPersistThumbnails(true);
                                           // No scan is started and loading is not awaited, since
                                           // only the reset index is needed here.
                                           qm::viewshot::quietIndex(f);
                                           onIndexPane(f, QStringLiteral("performance"));
                                       },
                                       .settleMs = 600})
