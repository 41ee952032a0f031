// Watched folders: one notice per burst after the quiet period, partial downloads and our own files
// left out, switching off cancels what is pending.

#include "AlertsFixture.h"

#include "Core/Alerts/FolderWatch.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace alertstest;
using namespace std::chrono_literals;

namespace {

// Drives a FolderWatch over a fresh temporary folder with a clock moved by hand and a list that
// catches the notices, so quiet periods pass without waiting. The constructor writes the settings
// first, then calls reconfigure to put them into force and waits for the start before a test adds
// files. From there a test adds names, lets the listing settle, moves the clock and calls
// settleCheck, which posts once the quiet period is over.
struct WatchedFolder {
    std::chrono::nanoseconds clock{1'000'000'000'000};
    QList<QPair<QString, QString>> posted;
    QString folder = qmtest::makeTempDir(QStringLiteral("Incoming"));
    // Declared last and so destroyed first: both callbacks reach clock and posted through this,
    // which must outlive the watch.
    FolderWatch watch{FolderWatch::Environment{[this] { return clock; },
                                               [this](const QString& t, const QString& b) { posted.append({t, b}); }, 50ms}};

    WatchedFolder()
    {
        AppSettings::shared().setAlertFolders({folder});
        AppSettings::shared().setAlertNewFiles(true);
        watch.reconfigure();
        EXPECT_TRUE(qmtest::waitUntil([&] { return watch.isStarted(); }));
    }
    void add(const char* name) { EXPECT_TRUE(qmtest::writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), "x")); }
    // One event batch for the folder, its listing compared.
    void settleListing()
    {
        watch.changed({folder});
        // The comparison runs on the global thread pool; without the drain, settleCheck could run
        // before the new names are found.
        ASSERT_TRUE(qmtest::drainGlobalPool());
    }
};

} // namespace

TEST(FolderWatch, OneNoticePerBurstFiveSecondsAfterTheLast)
{
    FakeAlertWorld world;
    WatchedFolder w;
    for (const char* name : {"e.pdf", "c.pdf", "a.pdf"})
        w.add(name);
    w.settleListing();
    w.clock += 4s;
    // Only d.pdf and b.pdf count here; Big.PART shows that the suffix is matched whatever its
    // case.
    for (const char* name : {"d.pdf", "b.pdf", "movie.crdownload", "Big.PART", ".hidden", "~lock"})
        w.add(name);
    w.settleListing();
    w.clock += 4s;   // 8 s after the first find, 4 s after the last: still quiet
    w.watch.settleCheck();
    EXPECT_TRUE(w.posted.isEmpty());
    // Now 5 s after the last find: five names from two batches make one notice, three listed in
    // sorted order and two as a number.
    w.clock += 1s;
    w.watch.settleCheck();
    ASSERT_EQ(w.posted.size(), 1);
    EXPECT_EQ(w.posted[0].first, QStringLiteral("New files in ") + QFileInfo(w.folder).fileName());
    EXPECT_EQ(w.posted[0].second, QStringLiteral("a.pdf, c.pdf, e.pdf and 2 more"));

    // The finished download's own name counts; a deletion does not.
    QFile::rename(w.folder + QStringLiteral("/movie.crdownload"), w.folder + QStringLiteral("/movie.mkv"));
    QFile::remove(w.folder + QStringLiteral("/a.pdf"));
    w.settleListing();
    w.clock += 5s;
    w.watch.settleCheck();
    ASSERT_EQ(w.posted.size(), 2);
    EXPECT_EQ(w.posted[1].second, QStringLiteral("movie.mkv"));
}

TEST(FolderWatch, SwitchOffCancelsAndOwnFilesAreNotNews)
{
    FakeAlertWorld world;
    WatchedFolder w;
    w.add("ours.iso");
    w.watch.ownChanges({w.folder + QStringLiteral("/ours.iso"), w.folder});
    w.settleListing();
    EXPECT_FALSE(w.watch.isSettling());

    w.add("theirs.iso");
    w.settleListing();
    EXPECT_TRUE(w.watch.isSettling());
    AppSettings::shared().setAlertNewFiles(false);
    w.watch.reconfigure();
    EXPECT_FALSE(w.watch.isSettling());
    // Twice the quiet period, so a notice still held would be due by now.
    w.clock += 10s;
    w.watch.settleCheck();
    EXPECT_TRUE(w.posted.isEmpty());
    EXPECT_TRUE(w.watch.watched().isEmpty());
}

TEST(FolderWatch, TheRealStreamReportsAnArrival)
{
    FakeAlertWorld world;
    WatchedFolder w;
    // This test never calls changed itself, so the folder may only be made once the system's
    // events are being watched.
    ASSERT_TRUE(qmtest::waitUntil([&] { return w.watch.isWatching(); }));
    QDir(w.folder).mkdir(QStringLiteral("sub"));
    // The event arrives in real time, hence the long wait; the quiet period still runs on the fake
    // clock.
    ASSERT_TRUE(qmtest::waitUntil([&] { return w.watch.isSettling(); }, 10s));
    w.clock += 5s;
    w.watch.settleCheck();
    ASSERT_EQ(w.posted.size(), 1);
    EXPECT_EQ(w.posted[0].second, QStringLiteral("sub"));
}
