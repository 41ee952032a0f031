#include "BrowserFixtures.h"
#include "Core/Browser/FolderMeasure.h"
#include "Core/Browser/FolderReader.h"
#include "Platform/NativePath.h"
#include "Platform/TransferLeftovers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace browsertest;
using qm::Browser;
using qm::ListingEvent;

namespace {

std::vector<ListingEvent> readAll(const QString& folder)
{
    std::vector<ListingEvent> events;
    qm::FolderReader::read(folder, qm::makeCancelToken(), [&](ListingEvent e) { events.push_back(std::move(e)); });
    return events;
}

} // namespace

// The batch pace is the reader's only tie to the clock: with none left (a stalled machine) each entry
// goes alone; with a pace no reading outlasts, the first batch is always the first 128 entries.
TEST(Listing, BatchPaceDecidesTheFirstBatchNotTheMachine)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("paced"));
    makeFiles(dir, 300);
    struct Case {
        const char* name;
        std::chrono::milliseconds interval;
        QList<qsizetype> sizes;
    };
    const Case cases[] = {
        {"stalled", std::chrono::milliseconds(0), QList<qsizetype>(300, 1)},
        {"unhurried", std::chrono::hours(1), {128, 172}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qsizetype> sizes;
        qm::FolderReader::read(dir, qm::makeCancelToken(), [&](ListingEvent e) { sizes.append(e.records.size()); },
                               c.interval);
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST(Listing, BatchesOfALargeFolder)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("big"));
    makeFiles(dir, 10'000);
    // The first batch holds 128 records unless 150 ms passed first (a stalled machine), never more.
    std::vector<ListingEvent> events;
    QElapsedTimer clock;
    clock.start();
    qint64 firstAtMs = -1;
    qm::FolderReader::read(dir, qm::makeCancelToken(), [&](ListingEvent e) {
        if (firstAtMs < 0)
            firstAtMs = clock.elapsed();
        events.push_back(std::move(e));
    });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, ListingEvent::Type::batch);
    if (firstAtMs < qm::FolderReader::batchIntervalMs)
        EXPECT_EQ(events.front().records.size(), qm::FolderReader::firstBatchSize);
    else
        EXPECT_LE(events.front().records.size(), qm::FolderReader::firstBatchSize);
    qsizetype total = 0;
    for (const ListingEvent& e : events) {
        EXPECT_EQ(e.type, ListingEvent::Type::batch);
        EXPECT_FALSE(e.records.isEmpty());
        total += e.records.size();
    }
    EXPECT_EQ(total, 10'000);

    // The browser shows the first batch on its own before the rest, and ends with everything.
    TestSettings settings;
    QList<qsizetype> seen;
    Browser browser(dir, settings.source());
    QObject::connect(&browser, &Browser::itemsChanged, [&] { seen.append(browser.items().size()); });
    ASSERT_TRUE(settle(browser));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_LE(seen.first(), qm::FolderReader::firstBatchSize);
    EXPECT_GT(seen.first(), 0);
    EXPECT_LT(seen.first(), 10'000); // the first rows come before the rest
    EXPECT_EQ(browser.items().size(), 10'000);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.visibleCount() == 10'000; }));
    EXPECT_EQ(browser.visibleItems().first().name, QStringLiteral("file0"));
    EXPECT_EQ(browser.visibleItems()[1].name, QStringLiteral("file1"));
    EXPECT_EQ(browser.visibleItems()[2].name, QStringLiteral("file2")); // natural: file2 before file10
    EXPECT_FALSE(browser.loadError());
}

TEST(Listing, EmptyUnreadableAndCountedFolders)
{
    const QString empty = qmtest::makeTempDir(QStringLiteral("empty"));
    auto events = readAll(empty);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, ListingEvent::Type::batch);
    EXPECT_TRUE(events[0].records.isEmpty());

    const QString root = qmtest::makeTempDir(QStringLiteral("bad"));
    ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/plain.txt"), "x"));
    const struct {
        QString folder;
        const char* error;
    } failures[] = {
        {root + QStringLiteral("/missing"), "No such file or directory"},
        {root + QStringLiteral("/plain.txt"), "Not a directory"},
    };
    TestSettings settings;
    Browser browser(empty, settings.source());
    settle(browser);
    EXPECT_TRUE(browser.items().isEmpty());
    EXPECT_FALSE(browser.loadError());
    for (const auto& f : failures) {
        SCOPED_TRACE(f.error);
        events = readAll(f.folder);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, ListingEvent::Type::failed);
        EXPECT_EQ(events[0].error, QString::fromLatin1(f.error));

        browser.navigate(f.folder);
        settle(browser);
        EXPECT_EQ(browser.location(), f.folder); // still navigated to
        EXPECT_TRUE(browser.items().isEmpty());
        EXPECT_EQ(browser.loadError(), QString::fromLatin1(f.error));
        EXPECT_FALSE(browser.isLoading());
    }
    browser.navigate(empty);
    settle(browser);
    EXPECT_FALSE(browser.loadError()); // a later good listing clears it
}

TEST(Listing, NavigatingAwayNeverMixesFolders)
{
    const QString big = qmtest::makeTempDir(QStringLiteral("mixbig"));
    makeFiles(big, 20'000, "old");
    const QString small = qmtest::makeTempDir(QStringLiteral("mixsmall"));
    makeFiles(small, 5, "new");

    TestSettings settings;
    Browser browser(small, settings.source());
    settle(browser);
    bool mixed = false;
    bool armed = false;
    QObject::connect(&browser, &Browser::itemsChanged, [&] {
        if (!armed)
            return;
        for (const qm::FileItem& item : browser.items())
            mixed = mixed || !item.path.startsWith(small);
    });
    for (int round = 0; round < 3; ++round) {
        armed = false;
        browser.navigate(big);
        qmtest::waitUntil([&] { return !browser.items().isEmpty(); }); // the big folder is mid-listing
        armed = true;
        browser.navigate(small);
        settle(browser);
        ASSERT_TRUE(qmtest::drainGlobalPool());   // the overtaken listing has ended and landed
        EXPECT_FALSE(mixed);
        EXPECT_EQ(browser.items().size(), 5);
        EXPECT_EQ(browser.visibleCount(), 5);
    }
}

TEST(Listing, RevealSelectsAfterTheListing)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("reveal"));
    makeFiles(dir, 3, "doc");
    ASSERT_TRUE(QFile::link(dir, dir + QStringLiteral("-link")));
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("start")), settings);
    browser->revealInApp(dir + QStringLiteral("-link/doc1"));
    ASSERT_TRUE(settle(*browser));
    EXPECT_EQ(browser->location(), dir);
    EXPECT_EQ(browser->selected(), QSet<QString>{dir + QStringLiteral("/doc1")});
    EXPECT_EQ(browser->selection(), dir + QStringLiteral("/doc1"));
    EXPECT_EQ(browser->scrollTarget(), dir + QStringLiteral("/doc1"));
    EXPECT_EQ(browser->scrollTargetAnchor(), QPointF(0.5, 0.5));
    EXPECT_FALSE(browser->pendingSelection());
}

TEST(Listing, ReloadAfterOperations)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("ops"));
    const QString other = qmtest::makeTempDir(QStringLiteral("ops-other"));
    makeFiles(dir, 2, "a");
    TestSettings settings;
    auto browser = openBrowser(dir, settings);
    using Kind = qm::FinishedOperation::Kind;

    // A copy into the shown folder re-lists it and selects the copy.
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/copy.txt"), "c"));
    browser->reload({Kind::copy, dir, {{other + QStringLiteral("/copy.txt"), dir + QStringLiteral("/copy.txt")}}});
    ASSERT_TRUE(settle(*browser));
    EXPECT_EQ(browser->items().size(), 3);
    EXPECT_EQ(browser->selected(), QSet<QString>{dir + QStringLiteral("/copy.txt")});

    // An operation elsewhere changes nothing; a rename here re-lists and selects the new name.
    // (The folder's own watch may report the copy late, on a busy machine after the listing above
    // settled: such a re-listing is the watch's, so the count is only compared when none came.)
    const quint64 before = browser->adoptions();
    const quint64 followed = browser->followedChanges();
    browser->reload({Kind::move, other, {{other + QStringLiteral("/x"), other + QStringLiteral("/y")}}});
    ASSERT_TRUE(qmtest::drainGlobalPool());
    if (browser->followedChanges() == followed) {
        EXPECT_EQ(browser->adoptions(), before);
    }
    ASSERT_TRUE(settle(*browser));
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("/a0"), dir + QStringLiteral("/renamed")));
    browser->reload({Kind::rename, std::nullopt, {{dir + QStringLiteral("/a0"), dir + QStringLiteral("/renamed")}}});
    ASSERT_TRUE(settle(*browser));
    EXPECT_TRUE(names(browser->items()).contains(QStringLiteral("renamed")));
    EXPECT_EQ(browser->selected(), QSet<QString>{dir + QStringLiteral("/renamed")});
    EXPECT_EQ(browser->selection(), dir + QStringLiteral("/renamed"));
    EXPECT_EQ(browser->scrollTarget(), dir + QStringLiteral("/renamed"));

    // Moves out of the shown folder drop the moved records from deep results.
    browser->setDeepResults(QList<qm::FileItem>{file(QStringLiteral("renamed"), 0, qm::FileKind::other, dir),
                                                file(QStringLiteral("a1"), 0, qm::FileKind::other, dir)});
    browser->reload({Kind::trash, std::nullopt, {{dir + QStringLiteral("/renamed"), QStringLiteral("/trash/renamed")}}});
    ASSERT_TRUE(browser->deepResults());
    EXPECT_EQ(names(*browser->deepResults()), QStringList{"a1"});
}

// After a Trash the keyboard carries on where the rows went: the row after the last trashed one is
// selected, or the one before when the last rows went.
TEST(Listing, TrashSelectsTheRowThatFollows)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("trash-next"));
    makeFiles(dir, 5, "a");   // a0 .. a4
    TestSettings settings;
    auto browser = openBrowser(dir, settings);
    using Kind = qm::FinishedOperation::Kind;
    struct Case {
        QStringList trashed;
        QString next;
    };
    const Case cases[] = {
        {{"a1", "a2"}, "a3"},
        {{"a4"}, "a3"},   // the last row: the one before
        {{"a0"}, "a3"},   // a0 and a3 are all that is left by then
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trashed.join(',').toStdString());
        QSet<QString> selected;
        qm::FinishedOperation done;
        done.kind = Kind::trash;
        for (const QString& name : c.trashed) {
            selected.insert(dir + "/" + name);
            done.landed.append({dir + "/" + name, "/trash/" + name});
        }
        browser->setSelected(selected);
        for (const QString& name : c.trashed)
            ASSERT_TRUE(QFile::remove(dir + "/" + name));
        browser->reload(done);
        ASSERT_TRUE(settle(*browser));
        EXPECT_EQ(browser->selected(), QSet<QString>{dir + "/" + c.next});
        EXPECT_EQ(browser->selection(), dir + "/" + c.next);
    }
}

TEST(Counts, SubfolderCountsPackageSizesAndLimits)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("counts"));
    makeFiles(dir + QStringLiteral("/two"), 2, "f");
    makeFiles(dir + QStringLiteral("/two"), 3, ".hidden");
    QDir().mkpath(dir + QStringLiteral("/empty"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/file.bin"), QByteArray(10, 'x')));

    TestSettings settings;
    auto browser = openBrowser(dir, settings);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const auto& rows = browser->visibleItems();
        return std::all_of(rows.begin(), rows.end(), [](const qm::FileItem& r) { return !r.isDirectory || r.childCount; });
    }));
    for (const qm::FileItem& row : browser->visibleItems()) {
        if (row.name == QLatin1String("two")) {
            EXPECT_EQ(row.childCount, 2); // hidden entries are not counted
        } else if (row.name == QLatin1String("empty")) {
            EXPECT_EQ(row.childCount, 0);
        }
    }

    // With a limit of 0 no folder is counted.
    settings.values.folderCountLimit = 0;
    browser->navigate(dir);
    settle(*browser);
    ASSERT_TRUE(qmtest::drainGlobalPool());   // any count that was asked for has landed
    for (const qm::FileItem& row : browser->visibleItems())
        EXPECT_FALSE(row.childCount) << row.name.toStdString();

    // The bounded size walk of a package counts at most `limit` entries.
    const QString package = qmtest::makeTempDir(QStringLiteral("pkg"));
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(qmtest::writeFile(package + QLatin1Char('/') + QLatin1String(name), QByteArray(5000, 'x')));
    const qint64 all = qm::FolderMeasure::directorySize(package, 100);
    EXPECT_GE(all, 15000);
    const qint64 two = qm::FolderMeasure::directorySize(package, 2);
    EXPECT_GT(two, 0);
    EXPECT_LT(two, all);
    EXPECT_EQ(qm::FolderMeasure::directorySize(package + QStringLiteral("/missing"), 100), 0);
    EXPECT_FALSE(qm::FolderMeasure::countEntries(package + QStringLiteral("/missing")));
}

TEST(Counts, PackageSizesPatchRowsAndTotals)
{
    // Linux folders are never packages; a gathered record that is one is measured all the same.
    const QString dir = qmtest::makeTempDir(QStringLiteral("bundle"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/Tool.app/Contents/bin"), QByteArray(8192, 'x')));
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("bundle-start")), settings);
    qm::FileItem bundle = *qm::FileItem::make(dir + QStringLiteral("/Tool.app"));
    bundle.isDirectory = false;
    bundle.isPackage = true;
    browser->setItems({bundle, file(QStringLiteral("x"), 100)});
    EXPECT_EQ(browser->stats().totalBytes, 100);
    browser->startCounting();
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->stats().totalBytes > 100; }));
    EXPECT_GE(browser->stats().totalBytes, 100 + 8192);
    const int row = browser->visibleIndex().value(bundle.path);
    EXPECT_EQ(browser->visibleItems()[row].size, browser->stats().totalBytes - 100);
}

// Names that are not UTF-8 list as distinct items whose paths reach their files again, also inside a
// folder whose own name is not UTF-8; the shown name may carry a replacement character.
TEST(Listing, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("bytes"));
    const QByteArray nativeDir = qm::NativePath::encode(dir);
    ASSERT_EQ(::mkdir((nativeDir + "/in\xfc").constData(), 0755), 0);
    for (const QByteArray& name : {QByteArray("/x\xff"), QByteArray("/x\xfe"), QByteArray("/in\xfc/y\xfd")}) {
        const int fd = ::open((nativeDir + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    struct Case {
        QString folder;
        QList<QByteArray> expected;   // the native paths of the items
    };
    const QString inner = dir + qm::NativePath::decode("/in\xfc");
    const Case cases[] = {
        {dir, {nativeDir + "/in\xfc", nativeDir + "/x\xfe", nativeDir + "/x\xff"}},
        {inner, {nativeDir + "/in\xfc/y\xfd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qm::NativePath::encode(c.folder).toHex().toStdString());
        QList<QByteArray> paths;
        for (const ListingEvent& e : readAll(c.folder)) {
            ASSERT_EQ(e.type, ListingEvent::Type::batch);
            for (const qm::FileItem& item : e.records) {
                paths.append(qm::NativePath::encode(item.path));
                EXPECT_TRUE(qm::NativePath::display(item.name).contains(QChar(QChar::ReplacementCharacter)));
                // A record made again from its path finds the same file.
                const auto again = qm::FileItem::make(item.path);
                ASSERT_TRUE(again);
                EXPECT_EQ(again->path, item.path);
            }
        }
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, c.expected);
    }
}

TEST(Listing, ADeadCopysTemporaryIsLeftOutAndSweptALiveOneStays)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("sweep"));
    using Writer = qm::TransferLeftovers::Writer;
    const Writer self = qm::TransferLeftovers::self();
    const Writer deadWriter{self.boot, self.pid, self.started + 1, self.machine};
    const QByteArray dead = qm::TransferLeftovers::temporaryName(deadWriter);
    const QByteArray live = qm::TransferLeftovers::temporaryName(self);
    // An entry of an archive or a copied folder carrying such a name: no record of this program
    // names it and it was made in this boot, so it is the user's item like any other.
    const QByteArray planted = qm::TransferLeftovers::temporaryName(
        Writer{self.boot == "ffffffff" ? "eeeeeeee" : "ffffffff", 4242, 4242, self.machine});
    const QByteArray native = qm::NativePath::encode(dir);
    ASSERT_TRUE(qmtest::writeFile(qm::NativePath::decode(native + '/' + dead + "/part/of/a/tree.bin"), "dead"));
    ASSERT_TRUE(qmtest::writeFile(qm::NativePath::decode(native + '/' + live), "live"));
    ASSERT_TRUE(qmtest::writeFile(qm::NativePath::decode(native + '/' + planted + "/mine.txt"), "mine"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/.hidden"), "h"));
    // The dead run recorded this folder before it died, as every copy does.
    qm::TransferLeftovers::recordFolder(dir, qm::TransferLeftovers::recordsFolder(), deadWriter);

    TestSettings settings;
    settings.values.showHiddenFiles = true;
    Browser browser(dir, settings.source());
    ASSERT_TRUE(settle(browser));
    QStringList listed = names(browser.items());
    listed.sort(); // what is listed matters here, not the order the arrangement has reached
    QStringList expected{QStringLiteral(".hidden"), QString::fromLatin1(live), QString::fromLatin1(planted)};
    expected.sort();
    EXPECT_EQ(listed, expected);
    struct stat st;
    EXPECT_TRUE(qmtest::waitUntil([&] { return ::lstat((native + '/' + dead).constData(), &st) != 0; }))
        << "the dead run's tree is removed after the listing";
    EXPECT_EQ(::lstat((native + '/' + live).constData(), &st), 0);
    EXPECT_EQ(::lstat((native + '/' + planted + "/mine.txt").constData(), &st), 0);
}
