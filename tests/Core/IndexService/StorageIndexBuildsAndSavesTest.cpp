#include "IndexServiceFixture.h"

#include "Core/Index/IndexFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>

using namespace qm;
using namespace qmtest;
using namespace std::chrono_literals;

namespace {

// A dashboard build that waits until the test lets it finish, and what the index made of each.
struct Builds {
    std::mutex mutex;
    std::condition_variable wake;
    int allowed = 0;
    std::atomic<int> started{0};
    std::atomic<int> refigured{0};
    QList<VolumeIdentity> startedFor;            // main thread reads only after waiting
    struct Published {
        QString volume;
        bool prune;
    };
    QList<Published> published;                  // main thread

    void allow(int n = 1)
    {
        {
            std::lock_guard lock(mutex);
            allowed += n;
        }
        wake.notify_all();
    }

    void wire(StorageIndex::Options& o)
    {
        o.selfStarting = false;
        o.followsFileEvents = false;
        o.environment.buildDashboard = [this](const DashboardBuildInputs& inputs, const CancelToken& stop) {
            {
                std::unique_lock lock(mutex);
                startedFor.append(inputs.volume);
                ++started;
                while (allowed == 0 && !stop->isCancelled())
                    wake.wait_for(lock, 10ms);
                if (allowed > 0)
                    --allowed;
            }
            IndexDerived d;
            d.volume = inputs.volume;
            d.today = inputs.today;
            d.isBuilt = true;
            return d;
        };
        o.environment.refigureDashboard = [this](const IndexDerived& built, const DashboardBuildInputs&) {
            ++refigured;
            return built;
        };
        o.environment.dashboardPublished = [this](const IndexDerived& d, bool prune) {
            published.append({d.volume.id, prune});
        };
    }
};

struct DerivedService {
    FakeWorld world;
    QString tree = makeTree();
    QString store = makeTempDir(QStringLiteral("support")) + "/storage-index.plist";
    Builds builds;
    std::unique_ptr<StorageIndex> index;

    StorageIndex& start()
    {
        auto options = world.options(tree, store);
        builds.wire(options);
        index = std::make_unique<StorageIndex>(std::move(options));
        EXPECT_TRUE(waitUntil([&] { return index->isLoaded(); }, 20s));
        return *index;
    }
    // Runs a full scan and lets the builds it asks for finish.
    void scan()
    {
        int finished = 0;
        auto c = QObject::connect(index.get(), &StorageIndex::scanFinished, [&] { ++finished; });
        index->rescanEverything(true);
        ASSERT_TRUE(waitUntil([&] { return finished == 1 && !index->isScanning(); }, 30s));
        QObject::disconnect(c);
        settle();
    }
    // Lets every build in flight finish and waits until none is left.
    void settle()
    {
        builds.allow(100);
        EXPECT_TRUE(index->settleWork(20s));
        std::lock_guard lock(builds.mutex);
        builds.allowed = 0;
    }
    bool startedCount(int n) { return waitUntil([&] { return builds.started.load() == n; }, 10s); }
};

std::string publishedText(const Builds& builds)
{
    std::string out;
    for (const Builds::Published& p : builds.published)
        out += p.volume.toStdString() + (p.prune ? " (prune) " : " ");
    return out;
}

const VolumeIdentity stick{QStringLiteral("stick-uuid"), QStringLiteral("Stick"), QStringLiteral("/media/stick"),
                           false, true};

} // namespace

// Requests that arrive while a build runs cost one more build in all; the running one, older but for
// the volume on screen, is still published. Only the newest build of a finished index of the current
// layout lets the last-used records be pruned.
TEST(StorageIndexDerived, FiveRequestsDuringABuildGiveOneFollowUp)
{
    DerivedService s;
    auto& index = s.start();

    // Before any scan: the index is not complete, so even the newest build passes no pruning.
    index.rebuildDerived();
    ASSERT_TRUE(s.startedCount(1));
    s.builds.allow();
    ASSERT_TRUE(waitUntil([&] { return s.builds.published.size() == 1; }));
    EXPECT_FALSE(s.builds.published.last().prune);

    s.scan();
    ASSERT_TRUE(index.snapshot().isFinished());
    const int before = s.builds.started.load();
    s.builds.published.clear();

    index.rebuildDerived();
    ASSERT_TRUE(s.startedCount(before + 1));
    for (int i = 0; i < 5; ++i)
        index.rebuildDerived();
    EXPECT_EQ(s.builds.started.load(), before + 1);   // one build at a time (more would never end below)
    s.builds.allow();
    ASSERT_TRUE(s.startedCount(before + 2));
    ASSERT_EQ(s.builds.published.size(), 1);
    EXPECT_FALSE(s.builds.published[0].prune);        // an older generation prunes nothing
    s.builds.allow();
    ASSERT_TRUE(waitUntil([&] { return s.builds.published.size() == 2; }));
    EXPECT_TRUE(s.builds.published[1].prune);
    ASSERT_TRUE(index.settleWork(10s));               // a second follow-up would wait at the gate
    EXPECT_EQ(s.builds.started.load(), before + 2);   // exactly one follow-up
    EXPECT_TRUE(index.derived().isBuilt);
}

// New Trash readings or last-used dates refigure the published build instead of building again: at
// once when nothing runs, once after a running build however often they change meanwhile, and not
// at all when a build waits (it reads them as it starts).
TEST(StorageIndexDerived, SourceChangesRefigureTheBuildOnce)
{
    DerivedService s;
    auto& index = s.start();
    s.scan();
    const int builds = s.builds.started.load();
    const int published = int(s.builds.published.size());

    index.dashboardSourcesChanged();
    ASSERT_TRUE(waitUntil([&] { return s.builds.refigured.load() == 1; }));
    ASSERT_TRUE(index.settleWork(10s));
    EXPECT_EQ(s.builds.started.load(), builds);
    EXPECT_EQ(int(s.builds.published.size()), published + 1);   // published as a build is

    index.rebuildDerived();
    ASSERT_TRUE(s.startedCount(builds + 1));
    for (int i = 0; i < 3; ++i)
        index.dashboardSourcesChanged();
    EXPECT_EQ(s.builds.refigured.load(), 1);   // not while the build runs
    s.builds.allow();
    ASSERT_TRUE(waitUntil([&] { return s.builds.refigured.load() == 2; }));
    ASSERT_TRUE(index.settleWork(10s));
    EXPECT_EQ(s.builds.started.load(), builds + 1);

    index.rebuildDerived();
    ASSERT_TRUE(s.startedCount(builds + 2));
    index.rebuildDerived();                    // waits for the running one
    index.dashboardSourcesChanged();
    s.settle();
    EXPECT_EQ(s.builds.started.load(), builds + 3);
    EXPECT_EQ(s.builds.refigured.load(), 2);
    EXPECT_TRUE(index.derived().isBuilt);
}

// A build for a volume nobody looks at any more is cancelled and never published; an older build is
// only published when it is built and for the selected volume.
TEST(StorageIndexDerived, AVolumeChangeCancelsTheRunningBuild)
{
    DerivedService s;
    auto& index = s.start();
    s.scan();
    const int before = s.builds.started.load();
    s.builds.published.clear();

    struct Case {
        const char* name;
        QList<VolumeIdentity> selections;   // made while the first build runs
        QString publishedFor;               // the one build published
    };
    const VolumeIdentity boot = FakeWorld::boot();
    const Case cases[] = {
        {"another volume", {stick}, stick.id},
        {"away and back: the cancelled build is not built", {stick, boot}, boot.id},
    };
    int started = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.builds.published.clear();
        index.select(boot);
        index.rebuildDerived();
        s.settle();
        started = s.builds.started.load();
        s.builds.published.clear();

        index.rebuildDerived();
        ASSERT_TRUE(s.startedCount(started + 1));
        for (const VolumeIdentity& v : c.selections)
            index.select(v);
        // The cancelled build ends without being let through; the follow-up waits for the test.
        ASSERT_TRUE(s.startedCount(started + 2));
        EXPECT_TRUE(s.builds.published.isEmpty()) << publishedText(s.builds);
        {
            std::lock_guard lock(s.builds.mutex);
            EXPECT_EQ(s.builds.startedFor.last().id, c.publishedFor);
        }
        s.builds.allow();
        ASSERT_TRUE(waitUntil([&] { return s.builds.published.size() == 1; }));
        EXPECT_EQ(s.builds.published[0].volume, c.publishedFor);
        EXPECT_EQ(index.derived().volume.id, c.publishedFor);
        s.settle();
    }
}

// The first scan of an empty index lasts, for the dashboard, until the build of its result is
// published: a build of the empty index that ends meanwhile does not end it, and the cards never show
// their empty states over a home full of files. A scan over an index counting files is no first scan,
// and a first scan stopped before its result leaves nothing to wait for.
TEST(StorageIndexDerived, AFirstScanLastsUntilItsDashboardIsPublished)
{
    DerivedService s;
    auto& index = s.start();
    QList<bool> seen;
    qsizetype publishedWhenItEnded = -1;
    QObject::connect(&index, &StorageIndex::firstScanChanged, [&] {
        seen.append(index.firstScan());
        if (!index.firstScan())
            publishedWhenItEnded = s.builds.published.size();
    });

    index.rebuildDerived();   // a build of the empty index, still running when the scan's result comes
    ASSERT_TRUE(s.startedCount(1));
    index.rescanEverything(true);
    EXPECT_TRUE(index.firstScan());
    ASSERT_TRUE(waitUntil([&] { return !index.isScanning(); }, 30s));
    EXPECT_GT(index.snapshot().totalFiles(), 0);
    EXPECT_TRUE(index.firstScan()) << "the scan has ended, its dashboard is not built";
    s.builds.allow();
    ASSERT_TRUE(waitUntil([&] { return s.builds.published.size() == 1; }));
    EXPECT_TRUE(index.firstScan()) << "the build published showed the empty index";
    s.settle();
    EXPECT_FALSE(index.firstScan());
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    EXPECT_GE(publishedWhenItEnded, 2);
    EXPECT_TRUE(index.derived().isBuilt);

    seen.clear();
    s.scan();
    EXPECT_TRUE(seen.isEmpty()) << "a scan over an index counting files";

    DerivedService stopped;
    auto& fresh = stopped.start();
    fresh.rescanEverything(true);
    EXPECT_TRUE(fresh.firstScan());
    fresh.cancelScan();
    ASSERT_TRUE(waitUntil([&] { return !fresh.isScanning(); }, 30s));
    EXPECT_FALSE(fresh.firstScan());
    EXPECT_EQ(fresh.snapshot().totalFiles(), 0);
}

namespace {

struct LogCapture {
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (QLatin1String(context.category) == QLatin1String("quillmoor.index"))
                lines.append(text);
            else if (previous)
                previous(type, context, text);
        });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static int count(const QString& part)
    {
        int n = 0;
        for (const QString& l : std::as_const(lines))
            n += l.contains(part) ? 1 : 0;
        return n;
    }
};

} // namespace

// A save that fails says so once in the log (not once per try) and leaves the stored file as it was.
TEST(StorageIndexDerived, AFailedSaveIsLoggedOnceAndKeepsTheOldFile)
{
    const QString failure = QStringLiteral("Could not save the storage index");
    struct Case {
        const char* name;
        bool fullDisk;
    };
    for (const Case& c : {Case{"a folder that cannot be made", false}, Case{"a full disk", true}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        FakeWorld world;
        const QString tree = makeTree();
        QString store;
        QString mounted;
        QByteArray old;
        if (!c.fullDisk) {
            const QString blocker = makeTempDir(QStringLiteral("blocked")) + "/file";
            ASSERT_TRUE(writeFile(blocker, "not a folder"));
            store = blocker + "/storage-index.plist";
        } else {
            mounted = makeTempDir(QStringLiteral("full"));
            if (::geteuid() != 0
                || ::mount("quillmoor-test", QFile::encodeName(mounted).constData(), "tmpfs", 0, "size=64k") != 0)
                GTEST_SKIP() << "filling a small tmpfs needs root and mount rights, which this run does not have";
            store = mounted + "/storage-index.plist";
            StorageSnapshot small;
            small.roots = {IndexRoot{tree, FakeWorld::boot(), false}};
            small.directories.insert(tree, DirectoryAggregate{});
            small.complete = true;
            small.version = StorageSnapshot::currentVersion;
            small.scannedAt = small.fullyScannedAt = StorageScanner::nowReference();
            ASSERT_TRUE(IndexFile::save(store, small));
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            old = f.readAll();
            // Fill what is left.
            const int filler = ::open(QFile::encodeName(mounted + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(filler, 0);
            const QByteArray page(4096, 'f');
            while (::write(filler, page.constData(), std::size_t(page.size())) > 0) {
            }
            ::close(filler);
        }
        auto options = world.options(tree, store);
        options.selfStarting = false;
        options.followsFileEvents = false;
        options.timing.saveDebounce = 20ms;
        {
            StorageIndex index(std::move(options));
            ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
            int finished = 0;
            QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++finished; });
            index.rescanEverything(true);
            ASSERT_TRUE(waitUntil([&] { return finished == 1 && !index.isScanning(); }, 30s));
            index.writerDrain();
            // More changes, more tries: still one line.
            for (int i = 0; i < 3; ++i) {
                bool done = false;
                index.fold({{tree + QStringLiteral("/x%1").arg(i), DirectoryAggregate{}}}, [&](bool) { done = true; });
                ASSERT_TRUE(waitUntil([&] { return done && !index.isSavePending(); }, 10s));   // the save was tried
                index.writerDrain();
            }
            index.flush();
            EXPECT_EQ(LogCapture::count(failure), 1);
        }
        if (c.fullDisk) {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
            EXPECT_EQ(QDir(mounted).entryList(QDir::Files | QDir::Hidden).size(), 2);   // no half-written file
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        } else {
            EXPECT_FALSE(QFileInfo::exists(store));
        }
    }
}

// A FIFO in the index file's place holds up neither the load nor the quit: it is set aside like an
// undecodable file, and the next save writes a real file.
TEST(StorageIndexDerived, AFifoInPlaceOfTheIndexFileNeverHangs)
{
    FakeWorld world;
    const QString tree = makeTree();
    const QString store = makeTempDir(QStringLiteral("fifo")) + "/storage-index.plist";
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    auto options = world.options(tree, store);
    options.selfStarting = false;
    options.followsFileEvents = false;
    StorageIndex index(std::move(options));
    ASSERT_TRUE(waitUntil([&] { return index.isLoaded(); }, 20s));
    EXPECT_TRUE(index.snapshot().directories.isEmpty());
    const QStringList aside = QDir(QFileInfo(store).path()).entryList({"storage-index.unreadable-*"}, QDir::System | QDir::Files);
    EXPECT_EQ(aside.size(), 1);
    int finished = 0;
    QObject::connect(&index, &StorageIndex::scanFinished, [&] { ++finished; });
    index.rescanEverything(true);
    ASSERT_TRUE(waitUntil([&] { return finished == 1 && !index.isScanning(); }, 30s));
    index.flush();
    const auto loaded = IndexFile::load(store);
    EXPECT_TRUE(loaded.loaded);
}
