// The window's frame around the folder view: toolbar and crumbs, folder header, action row and kind
// filter, status bar and the startup-disk card, over a small fixture folder indexed for the picture.

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Views/Chrome/ChromeSources.h"
#include "Views/FolderView/MainPaneModel.h"
#include "Core/Browser/Browser.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using qm::viewshot::View;

namespace {

void writeChromeFile(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

// A music folder with subfolders and files of several kinds, listed by a browser of its own and
// indexed by an index of its own (no timers, no watcher), so the frame shows real figures.
void fixture(qm::viewshot::Fixture& f)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    const QString root = f.folder + QStringLiteral("/Studio Sessions");
    writeChromeFile(root + "/Takes/take-01.wav", 300'000);
    writeChromeFile(root + "/Takes/take-02.wav", 280'000);
    writeChromeFile(root + "/Mixes/final mix.flac", 900'000);
    writeChromeFile(root + "/Stems/vocals.mp3", 120'000);
    writeChromeFile(root + "/cover.png", 60'000);
    writeChromeFile(root + "/session notes.txt", 2'000);
    writeChromeFile(root + "/render.mp4", 1'400'000);
    writeChromeFile(root + "/backup.zip", 500'000);
    writeChromeFile(root + "/intro.mp3", 90'000);
    writeChromeFile(root + "/outro.mp3", 80'000);

    auto* browser = new qm::Browser(f.folder, &qm::BrowserSettings::fromAppSettings, {}, f.keep);
    browser->navigate(root, true);
    qm::ChromeSources::setBrowser(browser);
    qm::MainPaneModel::setDefaultBrowser(browser);

    qm::StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = f.folder + QStringLiteral("/index/storage-index.plist");
    options.home = f.folder;
    // A fixed reading of the startup volume (the picture must not depend on the machine's disk)
    // and the program's own dashboard build, so the ticker has facts.
    options.environment.readVolumes = [](const QList<qm::VolumeReader::Target>& targets,
                                         const qm::IndexEnvironment::Readings&) {
        qm::IndexEnvironment::Readings out;
        for (const auto& t : targets)
            out.insert(t.id, qm::VolumeReader::Reading{{QStringLiteral("Studio Disk"), 10'000'000, 5'600'000},
                                                       5'600'000});
        return out;
    };
    options.environment.buildDashboard = [](const qm::DashboardBuildInputs& inputs, const qm::CancelToken& stop) {
        return qm::DashboardPublication::build(inputs, stop);
    };
    auto* index = new qm::StorageIndex(options, f.keep);
    qm::IndexRoot indexRoot{f.folder, index->bootVolume(), false};
    // The index reads its store off the main thread first; the scan and the volume reading follow.
    using qm::viewshot::waitFor;
    waitFor([index] { return index->isLoaded(); }, 5000);
    bool scanned = false;
    index->runScan({indexRoot}, false, [&scanned] { scanned = true; });
    waitFor([&scanned] { return scanned; }, 8000);
    index->refreshVolumes(qm::ReadingKind::daily);
    waitFor([index] { return index->volume().total > 0; }, 3000);
    index->rebuildDerived();
    waitFor([index] { return index->derived().dashboard != nullptr; }, 5000);
    qm::ChromeSources::setIndex(index);
}

} // namespace

QM_VIEWSHOT_VIEW(chromeWindow, {.name = "chrome.window",
                                .description = "The main window with the top bar's light and ticker, toolbar, crumbs, "
                                               "header, action row, kind filter, folder list, status bar and the "
                                               "sidebar's disk card",
                                .source = "qrc:/viewshot/views/ChromeFixture.qml",
                                .size = {1440, 900},
                                .setup = fixture,
                                .settleMs = 600,
                                .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(chromeStatusBar, {.name = "chrome.statusbar",
                                   .description = "The status bar over a fixture index",
                                   .source = "qrc:/Quillmoor/Chrome/StatusBar.qml",
                                   .size = {1100, 32},
                                   .setup = fixture})
QM_VIEWSHOT_VIEW(chromeTopBar, {.name = "chrome.topbar",
                                .description = "The top bar: ambient light and the fact ticker over a fixture index",
                                .source = "qrc:/Quillmoor/Chrome/TopBar.qml",
                                .size = {1100, 44},
                                .setup = fixture,
                                .settleMs = 1600,
                                .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(chromeDisk, {.name = "chrome.disk",
                              .description = "The startup-disk card of the sidebar's foot",
                              .source = "qrc:/viewshot/views/ChromeDiskFixture.qml",
                              .size = {260, 120},
                              .setup = fixture})
