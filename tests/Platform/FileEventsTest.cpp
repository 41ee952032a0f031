#include "Platform/FileEvents.h"
#include "Platform/NativePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Collects what a stream reports, from its thread, for the test's thread to look at.
struct Recorder {
    std::mutex mutex;
    std::vector<QStringList> batches;
    QStringList lost;

    FileEvents::Options options(const QStringList& roots, std::chrono::milliseconds latency = 50ms)
    {
        FileEvents::Options o;
        o.roots = roots;
        o.latency = latency;
        o.handler = [this](const QStringList& paths) {
            std::lock_guard lock(mutex);
            batches.push_back(paths);
        };
        o.lost = [this](const QStringList& paths) {
            std::lock_guard lock(mutex);
            lost += paths;
        };
        return o;
    }
    bool saw(const QString& path)
    {
        std::lock_guard lock(mutex);
        for (const QStringList& batch : batches) {
            if (batch.contains(path))
                return true;
        }
        return false;
    }
    bool lostRoot(const QString& root)
    {
        std::lock_guard lock(mutex);
        return lost.contains(root);
    }
    size_t batchCount()
    {
        std::lock_guard lock(mutex);
        return batches.size();
    }
};

void touch(const QString& path)
{
    ASSERT_TRUE(qmtest::writeFile(path, "x"));
}

std::unique_ptr<FileEvents> startReady(FileEvents::Options options)
{
    auto events = FileEvents::create(std::move(options));
    EXPECT_TRUE(events);
    if (events) {
        EXPECT_TRUE(qmtest::waitUntil([&] { return events->isReady(); }, 20s));
    }
    return events;
}

} // namespace

TEST(FileEvents, ReportsTheFolderOfAChangedFileDeepInTheTree)
{
    const QString root = qmtest::makeTempDir();
    QDir().mkpath(root + "/a/b/c");
    Recorder rec;
    auto events = startReady(rec.options({root + "/"}));
    EXPECT_EQ(events->roots(), QStringList{root});
    EXPECT_EQ(events->watchCount(), 4);

    touch(root + "/a/b/c/file.txt");
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/a/b/c"); }, 10s));
    EXPECT_FALSE(rec.saw(root + "/a"));
}

TEST(FileEvents, NewFolderTreeIsReportedAndWatched)
{
    const QString root = qmtest::makeTempDir();
    QDir().mkpath(root + "/a");
    Recorder rec;
    auto events = startReady(rec.options({root}));

    ASSERT_TRUE(QDir().mkpath(root + "/a/new/deep/er"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/a") && rec.saw(root + "/a/new/deep/er"); }, 10s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return events->watchCount() == 5; }, 10s));

    // The new deepest folder has its own watch now.
    touch(root + "/a/new/deep/er/file");
    const auto before = rec.batchCount();
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.batchCount() > before && rec.saw(root + "/a/new/deep/er"); }, 10s));

    // A tree moved in from outside the roots is watched too; one moved out is dropped.
    const QString outside = qmtest::makeTempDir();
    QDir().mkpath(outside + "/moved/inner");
    ASSERT_TRUE(QDir().rename(outside + "/moved", root + "/moved"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/moved/inner") && events->watchCount() == 7; }, 10s));
    ASSERT_TRUE(QDir().rename(root + "/a/new", outside + "/new"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return events->watchCount() == 4; }, 10s));
    ASSERT_TRUE(QDir(root + "/moved").removeRecursively());
    EXPECT_TRUE(qmtest::waitUntil([&] { return events->watchCount() == 2; }, 10s));
    EXPECT_TRUE(rec.lost.isEmpty());
}

// Folders are watched as their parent's watch and their own name: after a folder is renamed, and
// after a folder above it is, a change deep inside is reported by its new path.
TEST(FileEvents, RenamedFoldersReportTheirNewPaths)
{
    const QString root = qmtest::makeTempDir();
    QDir().mkpath(root + "/top/mid/deep");
    QDir().mkpath(root + "/other");
    Recorder rec;
    auto events = startReady(rec.options({root}));
    ASSERT_EQ(events->watchCount(), 5);

    struct Case {
        const char* name;
        QString from, to, changed;
    };
    const Case cases[] = {
        {"the deepest folder", root + "/top/mid/deep", root + "/top/mid/renamed", root + "/top/mid/renamed"},
        {"a folder above it", root + "/top", root + "/other/top2", root + "/other/top2/mid/renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().rename(c.from, c.to));
        touch(c.changed + "/file");
        EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(c.changed); }, 10s));
        EXPECT_EQ(events->watchCount(), 5);
    }
    EXPECT_FALSE(rec.saw(root + "/top/mid/deep"));
    EXPECT_TRUE(rec.lost.isEmpty());
}

TEST(FileEvents, RefusedSubtreesGetNoWatch)
{
    const QString root = qmtest::makeTempDir();
    for (const char* sub : {"/keep/x", "/.hidden/y", "/node_modules/pkg/lib"})
        QDir().mkpath(root + sub);
    Recorder rec;
    auto options = rec.options({root});
    options.watches = [](const QString& folder) {
        const QString name = folder.section('/', -1);
        return !name.startsWith('.') && name != QLatin1String("node_modules");
    };
    auto events = startReady(std::move(options));
    EXPECT_EQ(events->watchCount(), 3);   // root, keep, keep/x

    touch(root + "/.hidden/y/f");
    touch(root + "/node_modules/pkg/lib/f");
    ASSERT_TRUE(QDir().mkpath(root + "/keep/.cache/z"));   // appears later: refused as well
    touch(root + "/keep/x/f");
    // Events are read in the order they happened: once the last change is reported, any report of
    // the refused folders, changed before it, would have come too.
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/keep/x"); }, 10s));
    EXPECT_FALSE(rec.saw(root + "/.hidden/y"));
    EXPECT_FALSE(rec.saw(root + "/node_modules/pkg/lib"));
    EXPECT_FALSE(rec.saw(root + "/keep/.cache"));
    EXPECT_EQ(events->watchCount(), 3);
}

TEST(FileEvents, WatchLimitReportsTheOwningRootLost)
{
    const QString root = qmtest::makeTempDir();
    const QString other = qmtest::makeTempDir();
    for (int i = 0; i < 6; ++i)
        QDir().mkpath(root + QStringLiteral("/d%1").arg(i));
    Recorder rec;
    auto options = rec.options({other, root});
    options.watchLimit = 3;
    auto events = startReady(std::move(options));
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.lostRoot(root); }, 10s));
    EXPECT_FALSE(rec.lostRoot(other));
    EXPECT_EQ(events->watchCount(), 3);

    // A folder that appears while the limit is reached is reported lost again.
    { std::lock_guard lock(rec.mutex); rec.lost.clear(); }
    QDir().mkpath(other + "/late");
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.lostRoot(other); }, 10s));
}

TEST(FileEvents, QueueOverflowReportsEveryRootLost)
{
    const QString root = qmtest::makeTempDir();
    touch(root + "/one");
    touch(root + "/two");
    Recorder rec;
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool open = false;
    bool entered = false;
    auto options = rec.options({root}, 0ms);
    auto record = options.handler;
    options.handler = [&](const QStringList& paths) {
        {
            // The first batch holds the stream's thread so that the kernel queue fills up.
            std::unique_lock lock(gateMutex);
            entered = true;
            gateOpened.wait(lock, [&] { return open; });
        }
        record(paths);
    };
    auto events = startReady(std::move(options));
    touch(root + "/one");
    ASSERT_TRUE(qmtest::waitUntil([&] { std::lock_guard l(gateMutex); return entered; }, 10s));

    const QByteArray one = QFile::encodeName(root + "/one");
    const QByteArray two = QFile::encodeName(root + "/two");
    for (int i = 0; i < 20000; ++i)   // alternating, so the kernel cannot merge them
        ::chmod(i % 2 ? one.constData() : two.constData(), i % 4 < 2 ? 0644 : 0600);
    ASSERT_TRUE(QDir().mkpath(root + "/during/inner"));   // its events are lost with the rest
    {
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gateOpened.notify_all();
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.lostRoot(root); }, 20s));

    // The stream catches up with its watches: the folders made meanwhile are followed.
    EXPECT_TRUE(qmtest::waitUntil([&] { return events->watchCount() == 3; }, 10s));
    touch(root + "/during/inner/f");
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/during/inner"); }, 10s));
}

// Time runs only when the test moves it, from 100 ms after the clock's zero: a machine just started,
// less than one latency window since boot.
TEST(FileEvents, FirstChangeGoesAtOnceAndLaterOnesArriveAsOneBatch)
{
    const QString root = qmtest::makeTempDir();
    QDir().mkpath(root + "/a");
    QDir().mkpath(root + "/b");
    const auto latency = 200ms;
    std::atomic<std::chrono::steady_clock::rep> ticks{std::chrono::steady_clock::duration(100ms).count()};
    const auto advance = [&](std::chrono::milliseconds by) { ticks += std::chrono::steady_clock::duration(by).count(); };
    Recorder rec;
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool open = false;
    auto options = rec.options({root}, latency);
    options.clock = [&] { return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(ticks.load())); };
    auto record = options.handler;
    options.handler = [&](const QStringList& paths) {
        record(paths);
        // The first batch holds the stream's thread until the next changes are all queued, so that
        // they are read together whatever the machine's load.
        std::unique_lock lock(gateMutex);
        gateOpened.wait(lock, [&] { return open; });
    };
    auto events = startReady(std::move(options));

    // The first change of the stream goes out at once (a new folder: one event, nothing after).
    ASSERT_TRUE(QDir().mkdir(root + "/first"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rec.batchCount() == 1; }, 10s));
    touch(root + "/a/f");
    touch(root + "/b/f");
    touch(root + "/a/g");
    {
        std::lock_guard lock(gateMutex);
        open = true;
    }
    gateOpened.notify_all();
    // Held while the clock stands; one batch once the window has passed.
    advance(latency);
    ASSERT_TRUE(qmtest::waitUntil([&] { return rec.batchCount() == 2; }, 10s));
    // After a quiet window the first change goes out at once again.
    advance(2 * latency);
    touch(root + "/b/h");
    ASSERT_TRUE(qmtest::waitUntil([&] { return rec.batchCount() == 3; }, 10s));
    std::lock_guard lock(rec.mutex);
    EXPECT_EQ(rec.batches[0], (QStringList{root, root + "/first"}));
    EXPECT_EQ(rec.batches[1], (QStringList{root + "/a", root + "/b"}));
    EXPECT_EQ(rec.batches[2], (QStringList{root + "/b"}));
}

TEST(FileEvents, MissingRootsAndNoHandler)
{
    EXPECT_FALSE(FileEvents::create({}));
    Recorder rec;
    const QString root = qmtest::makeTempDir();
    auto events = startReady(rec.options({root + "/absent", root}));
    EXPECT_EQ(events->watchCount(), 1);
    QDir().mkpath(root + "/absent");   // appears later: the parent root sees it and watches it
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/absent") && events->watchCount() == 2; }, 10s));
}

// A root removed or moved away is reported as itself: nothing watched above it would tell.
TEST(FileEvents, RootThatGoesIsReported)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& root)> remove;
    };
    const Case cases[] = {
        {"removed", [](const QString& root) { return QDir().rmdir(root); }},
        {"moved", [](const QString& root) { return QDir().rename(root, root + "-away"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        const QString root = qmtest::makeTempDir() + "/root";
        ASSERT_TRUE(QDir().mkpath(root));
        auto events = startReady(rec.options({root}));
        ASSERT_TRUE(c.remove(root));
        EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root); }, 10s));
    }
}

// A folder whose name is not UTF-8 is watched by its own bytes: a change in it is reported under the
// path that reaches it again, and moving it out drops its watch and the one below it.
TEST(FileEvents, FolderNamedInOtherBytes)
{
    Recorder rec;
    const QString root = qmtest::makeTempDir();
    const QByteArray folder = QFile::encodeName(root) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/inner").constData(), 0755), 0);
    const QString path = NativePath::decode(folder);
    auto events = startReady(rec.options({root}));
    EXPECT_EQ(events->watchCount(), 3);

    const int fd = ::open((folder + "/file").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(path); }, 10s));

    const QByteArray away = QFile::encodeName(qmtest::makeTempDir()) + "/away";
    ASSERT_EQ(::rename(folder.constData(), away.constData()), 0);
    EXPECT_TRUE(qmtest::waitUntil([&] { return events->watchCount() == 1; }, 10s));
}

namespace {

// A walk that feeds a stream as the index's walk does: each folder opened, handed over, then listed;
// its subfolders only after it. Feeds at most `folders` folders (a walk cut short), in name order.
void feedTree(const FileEvents::Feed& feed, const QString& root, int& folders, int parent = -1, const QString& path = {})
{
    const QString here = path.isEmpty() ? root : path;
    if (folders <= 0)
        return;
    --folders;
    const int fd = ::open(QFile::encodeName(here).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QByteArray name = path.isEmpty() ? QByteArray() : QFile::encodeName(here.section('/', -1));
    const int watch = feed(fd, here, parent, std::string_view(name.constData(), size_t(name.size())));
    const QStringList subfolders = QDir(here).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    ::close(fd);
    for (const QString& sub : subfolders)
        feedTree(feed, root, folders, watch, here + '/' + sub);
}

} // namespace

// A stream fed by a walk that opens the folders anyway lists nothing itself while fed: it watches the
// folders handed to it (not those its predicate refuses, nor anything below them), reports changes
// made in them before the walk has even ended, is ready only once it has, then adds what the feed
// left out: a root never fed, or, when the walk was cut short, every folder it did not reach.
TEST(FileEvents, AFedStreamWatchesWhatTheWalkOpensAndFillsInWhatItMissed)
{
    struct Case {
        const char* what;
        int fed;              // folders the walk hands over before it ends
        bool whole;
        int watchesWhileFed;  // watched before the walk's end
    };
    // The tree: root, a, a/b, c, skip (refused), skip/x; a second root, never fed.
    for (const Case& c : {Case{"whole walk", 6, true, 4}, Case{"walk cut short", 2, false, 2}}) {
        SCOPED_TRACE(c.what);
        const QString root = qmtest::makeTempDir();
        const QString other = qmtest::makeTempDir();
        for (const char* sub : {"/a/b", "/c", "/skip/x"})
            ASSERT_TRUE(QDir().mkpath(root + sub));
        Recorder rec;
        auto options = rec.options({root, other});
        options.watches = [](const QString& folder) { return !folder.endsWith(QLatin1String("/skip")); };
        options.awaitsFeed = true;
        auto events = FileEvents::create(std::move(options));
        ASSERT_TRUE(events);
        const FileEvents::Feed feed = events->feed();
        ASSERT_TRUE(feed);
        int folders = c.fed;
        feedTree(feed, root, folders);
        EXPECT_EQ(events->watchCount(), c.watchesWhileFed);
        EXPECT_FALSE(events->isReady());

        // A change in a folder already fed and listed: only its watch can tell.
        touch(root + "/a/late.txt");
        EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/a"); }, 10s));

        events->feedEnded(c.whole);
        ASSERT_TRUE(qmtest::waitUntil([&] { return events->isReady(); }, 20s));
        EXPECT_EQ(events->watchCount(), 5);   // root, a, a/b, c, the other root
        touch(root + "/a/b/f");
        touch(other + "/f");
        EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(root + "/a/b") && rec.saw(other); }, 10s));
        EXPECT_FALSE(rec.saw(root + "/skip/x"));
        EXPECT_TRUE(rec.lost.isEmpty());
        EXPECT_FALSE(events->feed()) << "a feed is handed out only while the stream awaits one";
    }
}

// The index's walk feeds from several threads at once. Each thread hands over folders of its own and
// writes a file in each the moment its watch is added: every change is reported (the stream knows each
// watch by the time its events are read), every folder is watched once, and with a limit the stream
// keeps to it exactly and reports the root lost.
TEST(FileEvents, SeveralThreadsFeedingAtOnceLoseNoChangeAndKeepTheLimit)
{
    constexpr int threads = 4;
    constexpr int perThread = 60;
    struct Case {
        const char* what;
        int limit;   // 0: none
    };
    for (const Case& c : {Case{"no limit", 0}, Case{"a limit reached", 100}}) {
        SCOPED_TRACE(c.what);
        const QString root = qmtest::makeTempDir();
        for (int t = 0; t < threads; ++t)
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/t%1/f%2").arg(t).arg(i)));
        Recorder rec;
        auto options = rec.options({root});
        options.awaitsFeed = true;
        options.watchLimit = c.limit;
        auto events = FileEvents::create(std::move(options));
        ASSERT_TRUE(events);
        const FileEvents::Feed feed = events->feed();
        ASSERT_TRUE(feed);
        const auto open = [](const QString& path) {
            return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        };
        const int rootFd = open(root);
        ASSERT_GE(rootFd, 0);
        const int rootWatch = feed(rootFd, root, -1, {});
        ::close(rootFd);
        ASSERT_GE(rootWatch, 0);

        std::atomic<int> added{0};
        std::vector<std::thread> feeders;
        for (int t = 0; t < threads; ++t) {
            feeders.emplace_back([&, t] {
                const QString mine = root + QStringLiteral("/t%1").arg(t);
                const int fd = open(mine);
                const QByteArray name = QFile::encodeName(QStringLiteral("t%1").arg(t));
                const int parent = feed(fd, mine, rootWatch, std::string_view(name.constData(), size_t(name.size())));
                ::close(fd);
                if (parent >= 0)
                    added.fetch_add(1);
                for (int i = 0; i < perThread && parent >= 0; ++i) {
                    const QString folder = mine + QStringLiteral("/f%1").arg(i);
                    const int sub = open(folder);
                    const QByteArray subName = QFile::encodeName(QStringLiteral("f%1").arg(i));
                    if (feed(sub, folder, parent, std::string_view(subName.constData(), size_t(subName.size()))) >= 0) {
                        added.fetch_add(1);
                        qmtest::writeFile(folder + "/new.txt", "x");
                    }
                    ::close(sub);
                }
            });
        }
        for (std::thread& feeder : feeders)
            feeder.join();
        events->feedEnded(c.limit == 0);
        ASSERT_TRUE(qmtest::waitUntil([&] { return events->isReady(); }, 20s));
        if (c.limit == 0) {
            EXPECT_EQ(added.load(), threads * (perThread + 1));
            EXPECT_EQ(events->watchCount(), 1 + threads * (perThread + 1));
        } else {
            EXPECT_EQ(events->watchCount(), c.limit);
            EXPECT_TRUE(qmtest::waitUntil([&] { return rec.lostRoot(root); }, 10s));
        }
        // Each folder that got its watch from the feed reports the file written in it just after.
        if (c.limit != 0)
            continue;
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < perThread; ++i) {
                const QString folder = root + QStringLiteral("/t%1/f%2").arg(t).arg(i);
                EXPECT_TRUE(qmtest::waitUntil([&] { return rec.saw(folder); }, 10s)) << qPrintable(folder);
            }
        }
    }
}
