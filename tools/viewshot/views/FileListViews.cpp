// The dashboard's health and version cards and the health list sheet, over a small home indexed for
// the picture (zero-byte files, an empty folder, three families of versions) and over an index with
// nothing in it.

#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

using qm::viewshot::View;

namespace {

// A count of zero still leaves a file behind, because opening for writing creates it. The
// zero-byte entries depend on that.
void fileListViewsWrite(const QString& path, qint64 bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(bytes, 'x'));
}

// An index of the fixture's own folder as home, scanned when `scan`.
void fileListViewsIndex(qm::viewshot::Fixture& f, bool scan)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    if (scan) {
        const QString home = f.folder;
        // These three are the zero-byte files that the final wait below looks for. One name looks
        // like markup, to show that it is displayed literally.
        for (const char* name : {"blank.txt", "<b>x<i>.txt", "notes-empty.md"})
            fileListViewsWrite(home + "/Documents/" + name, 0);
        QDir().mkpath(home + "/Documents/Nothing Here");
        // The families have four, three and seven members. Within each family the sizes differ,
        // for example 400,000 to 1,600,000 bytes for the thesis and 900,001 to 900,003 for the
        // poster, so no two versions are identical files.
        for (int v = 1; v <= 4; ++v)
            fileListViewsWrite(home + QStringLiteral("/Documents/Thesis/thesis v%1.odt").arg(v), 400'000 * v);
        for (int v = 1; v <= 3; ++v)
            fileListViewsWrite(home + QStringLiteral("/Pictures/poster v%1.png").arg(v), 900'000 + v);
        for (int v = 1; v <= 7; ++v)
            fileListViewsWrite(home + QStringLiteral("/Music/demo v%1.flac").arg(v), 5'000'000 + v * 1000);
        fileListViewsWrite(home + "/Videos/holiday.mkv", 9'000'000);
    }
    // With self-starting and file events off, the index is driven by the calls below. Store and
    // home both point into the fixture folder, which keeps the picture apart from the user's own
    // index.
    qm::StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = f.folder + QStringLiteral("/index/storage-index.plist");
    options.home = f.folder;
    // A fixed reading of the startup volume and the program's own dashboard build.
    options.environment.readVolumes = [](const QList<qm::VolumeReader::Target>& targets,
                                         const qm::IndexEnvironment::Readings&) {
        qm::IndexEnvironment::Readings out;
        // Every requested target gets the same name and figures, so the cards do not change with
        // the disk of the machine that draws them.
        for (const auto& t : targets)
            out.insert(t.id, qm::VolumeReader::Reading{{QStringLiteral("Home Disk"), 10'000'000'000, 5'600'000'000},
                                                       5'600'000'000});
        return out;
    };
    options.environment.buildDashboard = [](const qm::DashboardBuildInputs& inputs, const qm::CancelToken& stop) {
        return qm::DashboardPublication::build(inputs, stop);
    };
    // The options must be complete before this call, and it must come before shared() is used
    // below, so that the index fetched there is the one built for the fixture.
    qm::StorageIndex::resetShared(options);
    // The empty variant stops here: the shared index has been replaced, but no files were written
    // and no scan is started.
    if (!scan)
        return;
    qm::StorageIndex& index = qm::StorageIndex::shared();
    // The stored state is loaded before the scan starts. Each wait in this function has a limit,
    // after which the setup carries on regardless.
    qm::viewshot::waitFor([&] { return index.isLoaded(); }, 5000);
    bool scanned = false;
    index.runScan({qm::IndexRoot{f.folder, index.bootVolume(), false}}, false, [&scanned] { scanned = true; });
    qm::viewshot::waitFor([&] { return scanned; }, 20000);
    // The volume is read before the derived data is rebuilt, so that the rebuild can take its
    // figures into account. A total above zero shows that the reading has arrived.
    index.refreshVolumes(qm::ReadingKind::daily);
    qm::viewshot::waitFor([&] { return index.volume().total > 0; }, 3000);
    index.rebuildDerived();
    // The dashboard is built after the scan: wait for the one that holds the fixture's files.
    qm::viewshot::waitFor([&] {
        const auto& dashboard = index.derived().dashboard;
        // The pointer is tested first because there may be no dashboard yet. A filled empty-file
        // list marks the right build, since the fixture wrote three such files; without them this
        // condition could never hold and the wait would run its full twenty seconds.
        return scanned && !index.isScanning() && dashboard && !dashboard->emptyFileList.isEmpty();
    }, 20000);
}

// A setup takes only the fixture, so these two wrappers fix the `scan` argument.
void fileListViewsFilled(qm::viewshot::Fixture& f) { fileListViewsIndex(f, true); }
void fileListViewsEmpty(qm::viewshot::Fixture& f) { fileListViewsIndex(f, false); }

} // namespace

// The first two views use the same QML and size, one over the filled index and one over the empty
// one. The other two reuse the filled setup, so a change to its files alters three pictures.
QM_VIEWSHOT_VIEW(fileListCards, {.name = "filelists.cards",
                                 .description = "Worth a look and Version families in their five variants over a small home",
                                 .source = "qrc:/viewshot/views/FileListCardsFixture.qml",
                                 .size = {1500, 3140},
                                 .setup = fileListViewsFilled,
                                 .settleMs = 600})
QM_VIEWSHOT_VIEW(fileListCardsEmpty, {.name = "filelists.cards.empty",
                                      .description = "The same cards over an empty index",
                                      .source = "qrc:/viewshot/views/FileListCardsFixture.qml",
                                      .size = {1500, 3140},
                                      .setup = fileListViewsEmpty,
                                      .settleMs = 600})
QM_VIEWSHOT_VIEW(fileListHealthSheet, {.name = "filelists.healthsheet",
                                       .description = "The zero-byte health list in the file-list sheet (a name in markup shown literally)",
                                       .source = "qrc:/viewshot/views/FileListHealthSheetFixture.qml",
                                       .size = {520, 520},
                                       .setup = fileListViewsFilled,
                                       .settleMs = 400,
                                       .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(fileListCardArt, {.name = "filelists.cardart",
                                   .description = "Treemap discs, the largest files' picture or file stack and the small activity card's peak beam",
                                   .source = "qrc:/viewshot/views/CardArtCardsFixture.qml",
                                   .size = {1380, 960},
                                   .setup = fileListViewsFilled,
                                   .settleMs = 800})
