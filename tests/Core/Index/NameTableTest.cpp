#include "Core/Index/NameTable.h"
#include "Core/Index/StorageScanner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <utime.h>

using namespace qm;

// A tree of named files, each modified `age` seconds before a fixed moment.
class NameTableTree : public ::testing::Test {
protected:
    void SetUp() override { root = QFileInfo(qmtest::makeTempDir(QStringLiteral("names"))).canonicalFilePath(); }
    void add(const QString& relative, int age = 0)
    {
        const QString path = root + "/" + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(qmtest::writeFile(path, "x"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 - age), QFileDevice::FileModificationTime));
    }
    QStringList names(const NameTable& table, const QString& term) const
    {
        QStringList out;
        for (const NameTable::Hit& hit : table.query(term))
            out.append(hit.path.mid(root.size() + 1));
        return out;
    }
    QString root;
};

TEST_F(NameTableTree, RanksEqualPrefixContainsNewestFirstAndKeepsHiddenOut)
{
    add("a/old-report.txt", 50);
    add("a/report.txt", 40);
    add("b/new-report.txt", 10);
    add("b/REPORT", 30);
    add("b/Report.pdf", 5);
    add(".cache/report-cache");
    add("c/.report");
    add("c/.git/report.orig");
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    EXPECT_EQ(names(table, "report"),
              (QStringList{"b/REPORT", "b/Report.pdf", "a/report.txt", "b/new-report.txt", "a/old-report.txt"}));
    EXPECT_EQ(names(table, ".rep"), QStringList{"c/.report"});
    EXPECT_EQ(names(table, "report.orig"), QStringList{}) << "inside a hidden folder";
    EXPECT_EQ(names(table, ".git"), QStringList{"c/.git"});
    EXPECT_EQ(table.query("r").size(), 0) << "one character finds nothing";
    const QList<NameTable::Hit> hits = table.query("report.pdf");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].name, "Report.pdf");
    EXPECT_EQ(hits[0].kind, "document");
}

TEST_F(NameTableTree, OddNamesMatchLiterallyAndRunNothing)
{
    const QStringList odd = {"it's", "say \"hi\"", "back\\slash", "star*name", "what?", "$(touch x)", "-rf"};
    for (const QString& name : odd)
        add("odd/" + name);
    add("odd/plain");
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    for (const QString& name : odd) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(names(table, name), QStringList{"odd/" + name});
    }
    EXPECT_EQ(names(table, "*"), QStringList{}) << "one character";
    EXPECT_EQ(names(table, "*n"), QStringList{"odd/star*name"});
    EXPECT_EQ(names(table, "rfplain"), QStringList{}) << "a match never spans two names";
    EXPECT_FALSE(QFileInfo::exists(root + "/odd/x"));
    EXPECT_FALSE(QFileInfo::exists("x"));
}

TEST_F(NameTableTree, FolderRefreshesFollowCreatedRenamedAndDeletedNames)
{
    add("work/draft.txt");
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    ASSERT_EQ(names(table, "draft"), QStringList{"work/draft.txt"});

    add("work/created.txt");
    add("work/new/inner-created.txt");
    table.refreshFolder(root + "/work");
    EXPECT_EQ(names(table, "created").size(), 2);

    ASSERT_TRUE(QFile::rename(root + "/work/draft.txt", root + "/work/final.txt"));
    table.refreshFolder(root + "/work");
    EXPECT_EQ(names(table, "draft"), QStringList{});
    EXPECT_EQ(names(table, "final"), QStringList{"work/final.txt"});

    ASSERT_TRUE(QDir(root + "/work/new").removeRecursively());
    table.refreshFolder(root + "/work/new");   // gone: its nearest known folder is read again
    EXPECT_EQ(names(table, "inner"), QStringList{});

    ASSERT_TRUE(QFile::remove(root + "/work/final.txt"));
    EXPECT_EQ(names(table, "final"), QStringList{}) << "a vanished name is dropped before any refresh";
}

TEST_F(NameTableTree, CacheRoundTripsAndRefusesWhatDoesNotCheckOut)
{
    add("k/keep-me.txt");
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    const QString cache = qmtest::makeTempDir(QStringLiteral("cache")) + "/names.cache";
    ASSERT_TRUE(table.save(cache, 42));

    EXPECT_TRUE(table.isMapped()) << "saved, its store leaves the heap";
    EXPECT_EQ(names(table, "keep"), QStringList{"k/keep-me.txt"});

    NameTable loaded;
    EXPECT_FALSE(loaded.load(cache, 41)) << "another stamp is stale";
    ASSERT_TRUE(loaded.load(cache, 42));
    EXPECT_TRUE(loaded.isMapped());
    EXPECT_EQ(names(loaded, "keep"), QStringList{"k/keep-me.txt"});
    EXPECT_EQ(loaded.roots(), QStringList{root});

    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The header: magic, then the stamp, root count, ordered entry count, their name bytes and four
    // more counts; then the roots and the ordered entries (20 bytes each).
    quint64 header[8];
    std::memcpy(header, good.constData() + 8, sizeof header);
    ASSERT_EQ(header[2], 3u) << "the root, k and keep-me.txt";
    const qsizetype lastEntry = qsizetype(8 + sizeof header + header[1] * 4 + (header[2] - 1) * 20);
    QByteArray badOffset = good;
    badOffset[lastEntry + 7] = char(0x7f);   // its name offset, far past the names
    QByteArray loop = good;
    loop[lastEntry] = char(header[2] - 1);   // its own parent
    loop[lastEntry + 1] = loop[lastEntry + 2] = loop[lastEntry + 3] = 0;
    QByteArray unordered = good;
    std::memset(unordered.data() + lastEntry + 12, 0xff, 4);   // the oldest made newer than all
    QByteArray overlapping = good;
    std::memcpy(overlapping.data() + lastEntry + 4, good.constData() + lastEntry - 20 + 4, 4);   // the name before it
    QByteArray removedPast = good;
    removedPast[8 + 6 * 8] = 1;   // one entry removed since, its number past the end of the file
    std::vector<Case> cases{{"garbage", QByteArray(200, 'z')}, {"empty", {}}, {"bad offset", badOffset},
                            {"parent loop", loop}, {"out of age order", unordered},
                            {"names overlapping", overlapping}, {"a removed entry read past the end", removedPast}};
    for (qsizetype cut = 1; cut < good.size(); cut += 5)
        cases.push_back({"truncated", good.left(good.size() - cut)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = cache + ".bad";
        ASSERT_TRUE(qmtest::writeFile(bad, c.bytes));
        NameTable refused;
        EXPECT_FALSE(refused.load(bad, 42));
        EXPECT_EQ(refused.count(), 0);
    }
    const QString link = cache + ".link";
    ASSERT_TRUE(QFile::link(cache, link));
    EXPECT_FALSE(NameTable().load(link, 42)) << "a link is never followed";
    const QString fifo = cache + ".fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(NameTable().load(fifo, 42)) << "a FIFO is refused without blocking";

    // The tables read from the file keep answering once it is cut short and rewritten underneath.
    ASSERT_TRUE(QFile::resize(cache, 0));
    ASSERT_TRUE(qmtest::writeFile(cache, QByteArray(good.size(), 'z')));
    EXPECT_EQ(names(loaded, "keep"), QStringList{"k/keep-me.txt"});
    EXPECT_EQ(names(table, "keep"), QStringList{"k/keep-me.txt"});
    EXPECT_FALSE(NameTable().load(cache, 42));
}

// A table of tens of thousands of names fed from two threads makes a cache of megabytes: whole
// pieces go past the page cache and its tail the usual way. It reads back whole, and the table read
// back saves the very same bytes.
TEST_F(NameTableTree, ACacheOfMegabytesReadsBackWhole)
{
    NameTable::Feed feed({root}, {});
    std::vector<std::string> folderNames;
    std::vector<ListedName> top;
    for (int f = 0; f < 160; ++f)
        folderNames.push_back("folder-" + std::to_string(f));
    for (int f = 0; f < 160; ++f)
        top.push_back(ListedName{folderNames[std::size_t(f)], true, 1700000000 - f});
    feed.folderRead(root, top);
    const auto feedHalf = [&](int first) {
        for (int f = first; f < 160; f += 2) {
            std::vector<std::string> files;
            for (int i = 0; i < 400; ++i)
                files.push_back("a-rather-long-file-name-" + std::to_string(f) + "-" + std::to_string(i) + ".txt");
            std::vector<ListedName> listed;
            for (int i = 0; i < 400; ++i)
                listed.push_back(ListedName{files[std::size_t(i)], false, 1700000000 - (i * 7 + f) % 500});
            feed.folderRead(root + "/" + QString::fromStdString(folderNames[std::size_t(f)]), listed);
        }
    };
    std::thread other(feedHalf, 1);
    feedHalf(0);
    other.join();
    NameTable fed;
    fed.adopt(feed);
    ASSERT_EQ(fed.count(), 1 + 160 + 160 * 400);

    const QString folder = qmtest::makeTempDir(QStringLiteral("cache"));
    ASSERT_TRUE(fed.save(folder + "/names.cache", 5));
    const QByteArray first = qmtest::readFile(folder + "/names.cache");
    ASSERT_GT(first.size(), 3 << 20) << "several whole pieces";
    ASSERT_NE(first.size() % 4096, 0) << "and a tail that is not a whole block";
    NameTable loaded;
    ASSERT_TRUE(loaded.load(folder + "/names.cache", 5));
    EXPECT_EQ(loaded.count(), fed.count());
    ASSERT_TRUE(loaded.save(folder + "/again.cache", 5));
    EXPECT_TRUE(qmtest::readFile(folder + "/again.cache") == first);
}

TEST_F(NameTableTree, BoundedWalkStopsAtItsLimit)
{
    for (int i = 0; i < 40; ++i)
        add(QStringLiteral("many/file-%1.txt").arg(i));
    const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
    NameTable bounded;
    ASSERT_TRUE(bounded.buildBounded(root, 10, far));
    EXPECT_EQ(bounded.count(), 1 + 10) << "the folder and the first ten names";
    NameTable whole;
    ASSERT_TRUE(whole.buildBounded(root, 20000, far));
    EXPECT_EQ(whole.query("file-").size(), NameTable::kept);
    NameTable late;
    ASSERT_TRUE(late.buildBounded(root, 20000, std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    EXPECT_LE(late.count(), 1 + 256) << "a deadline already passed stops at the first check";
}

// The table filled from the storage index's walk as it reads each folder holds what a walk of its
// own finds; the walk tells each folder once, before any of its subfolders, and names the hidden
// files the index itself leaves out.
TEST_F(NameTableTree, FedByTheIndexWalkHoldsWhatItsOwnWalkFinds)
{
    add("Projects/report.txt", 30);
    add("Projects/q3/deep/Report-final.pdf", 10);
    add("Projects/q3/notes.md", 20);
    add("Photos/2023/beach-report.jpg", 40);
    add(".report-draft", 5);
    const QList<IndexRoot> roots{IndexRoot{root, VolumeIdentity{"/", "Disk", "/", true, true}, false}};
    ScanContext context(IndexScope::Configuration({}, {}, false, QStringLiteral("/nonexistent-home")), {}, roots, {},
                        QStringList{}, LocalClock::around(QDateTime::currentDateTimeUtc()));
    NameTable::Feed feed({root}, {});
    std::mutex mutex;
    QStringList order;
    context.folderNames = [&](const QString& folder, const std::vector<ListedName>& listed) {
        feed.folderRead(folder, listed);
        std::lock_guard lock(mutex);
        order.append(folder);
    };
    ASSERT_TRUE(StorageScanner::scan(roots, std::nullopt, nullptr, false, context, {}));
    EXPECT_EQ(order.size(), QSet<QString>(order.begin(), order.end()).size()) << "each folder once";
    for (const QString& folder : order) {
        SCOPED_TRACE(folder.toStdString());
        if (folder != root) {
            EXPECT_LT(order.indexOf(QFileInfo(folder).path()), order.indexOf(folder)) << "its parent first";
        }
    }
    EXPECT_EQ(order.size(), 6);

    NameTable fed;
    fed.adopt(feed);
    NameTable own;
    ASSERT_TRUE(own.build({root}));
    EXPECT_EQ(fed.count(), own.count());
    EXPECT_EQ(fed.roots(), QStringList{root});
    for (const char* term : {"report", "q3", "deep", "notes", "2023", "jpg"}) {
        SCOPED_TRACE(term);
        EXPECT_EQ(names(fed, term), names(own, term));
    }
    EXPECT_EQ(names(fed, "report").size(), 3);
    EXPECT_EQ(names(fed, ".report"), QStringList{".report-draft"});
    add("inbox/quarterly.ods");
    fed.refreshFolder(root + "/inbox");
    EXPECT_EQ(names(fed, "quarterly"), QStringList{"inbox/quarterly.ods"}) << "patched like a table of its own walk";
    NameTable::Feed emptied({root}, {});
    fed.adopt(emptied);
    fed.adopt(emptied);   // taken already: nothing changes
    EXPECT_EQ(fed.count(), 1) << "the root alone";
}

// A walk of several threads feeds each folder from whichever thread read it, so a folder's names and
// its parent's land in different threads' parts: the adopted table holds the same paths, hidden marks
// and order as a walk of its own, whatever thread fed what.
TEST_F(NameTableTree, FedFromSeveralThreadsAtOnceHoldsWhatItsOwnWalkFinds)
{
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            add(QStringLiteral("Top%1/inner%2/Leaf-%1-%2.TXT").arg(i).arg(j), 10 * i + j);
    add(".hidden/inner/Leaf-secret.txt", 8);
    add("Top0/inner0/deeper/Leaf-deep.txt", 7);   // every file its own age
    struct Folder {
        QString path;
        std::vector<std::string> names;
        std::vector<ListedName> listed;
    };
    auto read = [](const QString& path) {
        Folder f{path, {}, {}};
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            f.names.push_back(info.fileName().toStdString());
        for (const std::string& name : f.names) {
            const QFileInfo info(path + "/" + QString::fromStdString(name));
            f.listed.push_back({name, info.isDir(), info.lastModified().toSecsSinceEpoch()});
        }
        return f;
    };
    NameTable::Feed feed({root}, {});
    // Level by level, each level's folders dealt out over four threads: every folder after its parent.
    std::vector<QString> level{root};
    while (!level.empty()) {
        std::vector<Folder> folders;
        for (const QString& path : level)
            folders.push_back(read(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = std::size_t(t); k < folders.size(); k += 4)
                    feed.folderRead(folders[k].path, folders[k].listed);
            });
        for (std::thread& thread : threads)
            thread.join();
        std::vector<QString> next;
        for (const Folder& f : folders)
            for (const ListedName& n : f.listed)
                if (n.isFolder)
                    next.push_back(f.path + "/" + QString::fromStdString(std::string(n.name)));
        level = std::move(next);
    }
    NameTable fed;
    fed.adopt(feed);
    NameTable own;
    ASSERT_TRUE(own.build({root}));
    EXPECT_EQ(fed.count(), own.count());
    EXPECT_EQ(fed.roots(), QStringList{root});
    // The folders were all made in the same second: their order among themselves is the feed's.
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    for (const char* term : {"leaf", "LEAF-3", "inner2", "top5", "deep", ".hidden", "secret"}) {
        SCOPED_TRACE(term);
        EXPECT_EQ(sorted(names(fed, term)), sorted(names(own, term)));
    }
    EXPECT_EQ(names(fed, "leaf"), names(own, "leaf")) << "the files newest first";
    EXPECT_EQ(names(fed, "leaf-deep"), QStringList{"Top0/inner0/deeper/Leaf-deep.txt"});
    EXPECT_EQ(names(fed, "leaf-secret"), QStringList{}) << "below a hidden folder fed by another thread";
    EXPECT_EQ(names(fed, "leaf-5-4"), QStringList{"Top5/inner4/Leaf-5-4.TXT"});
}

// A query meets the names newest first and stops once it holds the 150 newest matches (or reads the
// whole store for a rare fragment): its hits are those worked out from the files on disk, also once
// refreshes have touched, added and removed names since the table was ordered.
// A folder read again after deletions: its deleted names leave the table, not only the hits, so that
// 150 newer deleted names never crowd an older live file out of a query (which looks at the 150
// newest matches only); a file or folder made later inside a hidden folder stays out of plain queries.
TEST_F(NameTableTree, ARefreshAfterDeletionsDropsTheirNamesAndHiddenFoldersStayHidden)
{
    add("crowd/keeper-crowd.txt", 1000);   // older than every name deleted below
    for (int i = 0; i < NameTable::inspected; ++i)
        add(QStringLiteral("crowd/gone-crowd-%1.txt").arg(i), i);
    add(".secret/first.txt");
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    const qint64 before = table.count();
    for (int i = 0; i < NameTable::inspected; ++i)
        ASSERT_TRUE(QFile::remove(root + QStringLiteral("/crowd/gone-crowd-%1.txt").arg(i)));
    const QStringList live{"crowd", "crowd/keeper-crowd.txt"};
    table.refreshFolder(root + "/crowd");
    EXPECT_EQ(table.count(), before - NameTable::inspected);
    EXPECT_EQ(names(table, "crowd"), live);
    EXPECT_EQ(names(table, "gone-crowd"), QStringList{});

    add(".secret/later-note.txt");
    add(".secret/made-later/deep-later.txt");
    table.refreshFolder(root + "/.secret");
    EXPECT_EQ(table.count(), before - NameTable::inspected + 3);
    EXPECT_EQ(names(table, "later"), QStringList{}) << "inside a hidden folder";
    EXPECT_EQ(names(table, "made-later"), QStringList{});
    EXPECT_EQ(names(table, ".secret"), QStringList{".secret"});

    // Read back from its cache, the table holds the same.
    const QString cache = qmtest::makeTempDir(QStringLiteral("cache")) + "/names.cache";
    ASSERT_TRUE(table.save(cache, 3));
    NameTable loaded;
    ASSERT_TRUE(loaded.load(cache, 3));
    EXPECT_EQ(loaded.count(), table.count());
    EXPECT_EQ(names(loaded, "crowd"), live);
    EXPECT_EQ(names(loaded, "later"), QStringList{});
}

TEST_F(NameTableTree, HitsAreTheNewestMatchesOnDiskRanked)
{
    for (int i = 0; i < 200; ++i)
        add(QStringLiteral("log/%1/entry-%2.log").arg(i % 7).arg(i), 1000 + i * 37 % 500);   // every age apart
    for (int i = 0; i < 20; ++i)
        add(QStringLiteral("misc/Rare-%1.TXT").arg(i), 100 + i);
    add(".hidden/entry-secret.log", 1);
    // The 150 newest names on disk holding the term, ranked equal, prefix, contains, newest first.
    const auto expected = [&](const QString& term) {
        struct Name {
            QString path;
            int rank;
            qint64 modified;
        };
        std::vector<Name> found;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString relative = info.filePath().mid(root.size() + 1);
            const QString name = info.fileName().toLower();
            if (!name.contains(term) || (!term.startsWith(u'.') && (u'/' + relative).contains(u"/.")))
                continue;
            found.push_back({relative, name == term ? 0 : name.startsWith(term) ? 1 : 2,
                             info.lastModified().toSecsSinceEpoch()});
        }
        std::sort(found.begin(), found.end(), [](const Name& a, const Name& b) { return a.modified > b.modified; });
        found.resize(std::min<std::size_t>(found.size(), NameTable::inspected));
        std::stable_sort(found.begin(), found.end(), [](const Name& a, const Name& b) { return a.rank < b.rank; });
        QStringList out;
        for (std::size_t i = 0; i < found.size() && i < std::size_t(NameTable::kept); ++i)
            out.append(found[i].path);
        return out;
    };
    NameTable table;
    ASSERT_TRUE(table.build({root}));
    const QStringList terms = {"entry", "log", "entry-1", "rare", "rare-1", ".log", "misc", "nothing-like-it", "y-19"};
    const auto agree = [&](const char* when) {
        for (const QString& term : terms) {
            SCOPED_TRACE(when + (": " + term).toStdString());
            EXPECT_EQ(names(table, term), expected(term));
        }
    };
    agree("built");
    EXPECT_EQ(names(table, "entry").size(), NameTable::kept);

    // The oldest entry made the newest, a new one, one gone.
    ASSERT_EQ(::utime(QFile::encodeName(root + "/log/3/entry-136.log").constData(), nullptr), 0);
    add("log/9/entry-new.log", 0);
    ASSERT_TRUE(QFile::remove(root + "/log/0/entry-7.log"));
    for (const char* folder : {"/log/3", "/log", "/log/0"})
        table.refreshFolder(root + folder);
    agree("refreshed");
    const QStringList entries = names(table, "entry");
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"log/3/entry-136.log", "log/9/entry-new.log"}));

    // Saved and read back, the touched and added names take their places in the order.
    const QString cache = qmtest::makeTempDir(QStringLiteral("cache")) + "/names.cache";
    ASSERT_TRUE(table.save(cache, 7));
    agree("saved");
    NameTable loaded;
    ASSERT_TRUE(loaded.load(cache, 7));
    const auto loadedAgrees = [&](const char* when) {
        for (const QString& term : terms) {
            SCOPED_TRACE(when + (": " + term).toStdString());
            EXPECT_EQ(names(loaded, term), expected(term));
        }
    };
    loadedAgrees("loaded");

    // The table read back patched: a folder added, one removed, a name touched; then saved with its
    // changes beside the ordered store and read back again.
    add("log/new/rare-fresh.txt", 2);
    add("log/new/deeper/entry-deep.log", 3);
    ASSERT_TRUE(QDir(root + "/log/5").removeRecursively());
    ASSERT_EQ(::utime(QFile::encodeName(root + "/misc/Rare-0.TXT").constData(), nullptr), 0);
    for (const char* folder : {"/log/new", "/log/5", "/misc"})
        loaded.refreshFolder(root + folder);
    loadedAgrees("loaded and patched");
    EXPECT_EQ(names(loaded, "rare").mid(0, 2), (QStringList{"misc/Rare-0.TXT", "log/new/rare-fresh.txt"}));
    EXPECT_EQ(names(loaded, "entry-deep"), QStringList{"log/new/deeper/entry-deep.log"});
    ASSERT_TRUE(loaded.save(cache, 8));
    ASSERT_TRUE(loaded.load(cache, 8));
    loadedAgrees("patched, saved and read back");
    EXPECT_TRUE(loaded.isMapped());
}

// A table whose store is mapped tells its keeper once that a search read the store, and again only
// after the keeper let the pages go; the hits are the same either way. A table in the heap says nothing.
TEST_F(NameTableTree, SearchesTellTheirKeeperOnceUntilThePagesAreLetGo)
{
    add("p/plan-a.txt", 10);
    add("p/plan-b.txt", 20);
    NameTable table;
    int told = 0;
    table.setSearched([&told] { ++told; });
    ASSERT_TRUE(table.build({root}));
    EXPECT_EQ(names(table, "plan"), (QStringList{"p/plan-a.txt", "p/plan-b.txt"}));
    EXPECT_EQ(told, 0) << "in the heap";
    ASSERT_TRUE(table.save(qmtest::makeTempDir(QStringLiteral("cache")) + "/names.cache", 1));
    ASSERT_TRUE(table.isMapped());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(names(table, "plan"), (QStringList{"p/plan-a.txt", "p/plan-b.txt"}));
        EXPECT_EQ(names(table, "plan-b"), QStringList{"p/plan-b.txt"});
        EXPECT_EQ(told, round);
        table.releaseStore();
    }
}
