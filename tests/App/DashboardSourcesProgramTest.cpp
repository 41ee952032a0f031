// The dashboard's outside sources in the program: the Trash reading and the last-used dates that the
// first scan's dashboard asks for reach its cards without building the whole dashboard again, and
// so do later changes of them alone (an item another program puts in the Trash, the dates cleared).

#include "ProgramWindow.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Sources/SourceCoordinator.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Trash.h"

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class DashboardSourcesProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        const QString home = QDir::homePath();
        for (int i = 0; i < 2; ++i) {
            const QString path = home + QStringLiteral("/Documents/gone%1.bin").arg(i);
            ASSERT_TRUE(qmtest::writeFile(path, QByteArray(100'000, 'g')));
            ASSERT_TRUE(Trash::moveToTrash(path));
        }
        // A large film (sparse) last opened two years ago: a last-used candidate not opened in a year.
        film = home + QStringLiteral("/Videos/old-film.mkv");
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Videos")));
        const QByteArray name = QFile::encodeName(film);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 300'000'000), 0);
        ::close(fd);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const timespec times[2] = {{now - 2 * 366 * 86400, 0}, {now - 3 * 366 * 86400, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    }
    static const DashboardSnapshot& shown() { return DashboardPublication::snapshotOf(StorageIndex::existing()->derived()); }
    static qint64 trashItems()
    {
        const auto& reading = shown().trash.reading;
        return reading && reading->stat ? reading->stat->count : -1;
    }
    static qint64 notOpened() { return shown().notOpenedInYear ? shown().notOpenedInYear->count : -1; }

    QString film;
};

} // namespace

TEST_F(DashboardSourcesProgram, TrashAndDatesReachTheCardsWithoutWholeBuilds)
{
    // Launched on the dashboard as startOnDashboard() does, watching each publication from the start.
    StorageIndex::dropShared();
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    AppSettings::shared().setDashboardLayout({});
    delegate = std::make_unique<AppDelegate>(makeShellServices());
    delegate->exitEventLoop = [] {};
    ASSERT_TRUE(delegate->launch({QStringLiteral("quillmoor"), QStringLiteral("--storage")}, QDir::homePath()));
    window = delegate->mainWindow();
    ASSERT_NE(window, nullptr);
    window->resize(1400, 1000);
    StorageIndex* index = StorageIndex::existing();
    ASSERT_NE(index, nullptr);
    // The whole builds started once the first scan's dashboard was out, and whether that one was
    // built before the disk's capacity was read (the one further build that may follow then).
    std::optional<int> atFirstScan;
    bool withoutCapacity = false;
    QObject::connect(index, &StorageIndex::derivedChanged, index, [&] {
        if (!atFirstScan && index->snapshot().isFinished() && index->derived().isBuilt) {
            atFirstScan = index->dashboardBuildsStarted();
            withoutCapacity = index->derived().onDiskTotal == 0;
        }
    });
    // The first scan's dashboard, then the Trash reading and the film's date it asked for.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return atFirstScan && !index->isScanning() && trashItems() == 2 && notOpened() == 1;
    }, 120s)) << "Trash items " << trashItems() << ", not opened " << notOpened();
    ASSERT_TRUE(index->settleWork(60s));
    const int builds = index->dashboardBuildsStarted();
    EXPECT_LE(builds - *atFirstScan, withoutCapacity ? 1 : 0) << "whole builds in all: " << builds;

    // Another program puts an item in the Trash: the card counts it, no whole build runs.
    const QString trash = Trash::homeTrash();
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/files/dropped.bin"), QByteArray(50'000, 'd')));
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/info/dropped.bin.trashinfo"),
                                  "[Trash Info]\nPath=/tmp/dropped.bin\nDeletionDate=2026-01-01T10:00:00\n"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return trashItems() == 3; }, 60s)) << "Trash items " << trashItems();
    // The dates cleared in the settings: the film is no longer known as unopened.
    ASSERT_NE(SourceCoordinator::ofIndex(), nullptr);
    SourceCoordinator::ofIndex()->clearLastUsed();
    ASSERT_TRUE(qmtest::waitUntil([&] { return notOpened() == -1 && shown().lastUsed.isEmpty(); }, 60s));
    ASSERT_TRUE(index->settleWork(60s));
    EXPECT_EQ(index->dashboardBuildsStarted(), builds);
    EXPECT_EQ(shown().trash.reading->state, TrashReading::State::measured);
}
