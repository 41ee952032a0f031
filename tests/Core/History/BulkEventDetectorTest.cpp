/*
 * Checks how files arriving in time slots are grouped into bursts, placed on a folder, given a
 * kind and merged with bursts kept earlier. Most tests build a small index in a Fixture, run the
 * detector and compare the folders and file counts it reports. DirectoryTable, which links each
 * folder to its nearest present ancestor, is tested on its own as well, since the detector also
 * accepts one in place of a snapshot.
 */
#include "Core/History/BulkEventDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

using namespace qm;

namespace {

const qint64 slot0 = 1'300'000;   // an arbitrary slot number

// A snapshot with one root whose folder already exists. Its detect() fixes the threshold at 2,000
// files and the window at 600 seconds.
struct Fixture {
    StorageSnapshot snapshot;
    QList<IndexRoot> roots;

    Fixture(const QString& rootPath = QStringLiteral("/r"))
    {
        IndexRoot root;
        root.path = rootPath;
        root.volume = VolumeIdentity{"boot", "Disk", "/", true, true};
        roots.append(root);
        folder(rootPath);
    }
    // Looking a folder up also creates it, so a bare call is enough to put an empty folder into
    // the index.
    DirectoryAggregate& folder(const QString& path) { return snapshot.directories[path]; }
    // Repeated calls for one slot add up. Each file counts as 10 bytes, which is where the 36,000
    // bytes for 3,600 files in EventFields come from.
    void arrive(const QString& path, qint64 slot, qint64 count)
    {
        folder(path).arrivalsBySlot[slot] += count;
        folder(path).arrivalBytesBySlot[slot] += count * 10;
    }
    QList<BulkEvent> detect() const { return BulkEventDetector::detect(snapshot, roots, 2000, 600); }
};

struct Expected {
    QString directory;
    qint64 files;
};

std::vector<Expected> summary(const QList<BulkEvent>& events)
{
    std::vector<Expected> out;
    for (const auto& e : events)
        out.push_back({e.directory, e.files});
    // Events with equal start times come in folder-map order, which is not fixed.
    std::stable_sort(out.begin(), out.end(), [](const Expected& a, const Expected& b) { return a.directory < b.directory; });
    return out;
}

// This and PrintTo are found through the type's namespace when GoogleTest compares and prints
// vectors of Expected, so both have to stay beside it.
bool operator==(const Expected& a, const Expected& b)
{
    return a.directory == b.directory && a.files == b.files;
}

void PrintTo(const Expected& e, std::ostream* os)
{
    *os << e.directory.toStdString() << ":" << e.files;
}

} // namespace

TEST(BulkEventDetector, ThresholdAndPlacement)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&)> arrange;
        std::vector<Expected> expected;
    };
    // A burst goes to the child holding most of the files, otherwise to the parent with everything
    // counted together. In "dominant child", 2,100 of 2,500 files is 84%, so the child gets it.
    const Case cases[] = {
        {"1,999 over two slots", [](Fixture& f) { f.arrive("/r/x", slot0, 1000); f.arrive("/r/x", slot0 + 1, 999); }, {}},
        {"2,000 split evenly",
         [](Fixture& f) { f.arrive("/r/x", slot0, 1000); f.arrive("/r/x", slot0 + 1, 1000); },
         {{"/r/x", 2000}}},
        {"dominant child",
         [](Fixture& f) { f.arrive("/r/x/a", slot0, 2100); f.arrive("/r/x/b", slot0, 400); f.folder("/r/x"); },
         {{"/r/x/a", 2100}}},
        {"no dominant child",
         [](Fixture& f) {
             // Neither child has a majority: 2,100 of 4,500 is about 47%, so the parent takes the
             // sum.
             f.arrive("/r/x/a", slot0, 2100);
             f.arrive("/r/x/b", slot0, 2100);
             f.arrive("/r/x", slot0, 300);
         },
         {{"/r/x", 4500}}},
        {"dominant and other qualifying child",
         [](Fixture& f) {
             // 3,100 of 6,000 is about 52%, enough to dominate. The other child passes 2,000 by
             // itself and stays a separate event, while the parent's own 800 files appear in
             // neither.
             f.arrive("/r/x/a", slot0, 3100);
             f.arrive("/r/x/b", slot0, 2100);
             f.arrive("/r/x", slot0, 800);
         },
         {{"/r/x/a", 3100}, {"/r/x/b", 2100}}},
        {"root mostly in subfolders, none qualifying",
         [](Fixture& f) {
             // The total is 300 + 4 * 550 = 2,500, above the threshold, but the root holds only
             // 12% of it itself, so nothing is reported.
             f.arrive("/r", slot0, 300);
             for (int i = 0; i < 4; ++i)
                 f.arrive(QStringLiteral("/r/s%1").arg(i), slot0, 550);
         },
         {}},
        {"root holding half itself",
         [](Fixture& f) {
             // Here 1,300 of 2,500 files, 52%, lie in the root itself, so the root may carry the
             // event.
             f.arrive("/r", slot0, 1300);
             f.arrive("/r/s0", slot0, 600);
             f.arrive("/r/s1", slot0, 600);
         },
         {{"/r", 2500}}},
        {"two sibling bursts",
         [](Fixture& f) { f.arrive("/r/p/a", slot0, 2200); f.arrive("/r/p/b", slot0, 2200); f.folder("/r/p"); },
         {{"/r/p/a", 2200}, {"/r/p/b", 2200}}},
        {"three slots make one event",
         [](Fixture& f) {
             // Both neighbouring pairs reach 3,000 and share the middle slot. They must become one
             // event that counts that slot once: 4,500, not 6,000.
             f.arrive("/r/x", slot0, 1500);
             f.arrive("/r/x", slot0 + 1, 1500);
             f.arrive("/r/x", slot0 + 2, 1500);
         },
         {{"/r/x", 4500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f);
        EXPECT_EQ(summary(f.detect()), c.expected);
    }
}

TEST(BulkEventDetector, EventFields)
{
    Fixture f;
    IndexRoot other;
    other.path = "/media/ext";
    other.volume = VolumeIdentity{"EXT-1", "Ext", "/media/ext", false, true};
    f.roots.append(other);
    f.folder("/media/ext");
    // No slot reaches 2,000 alone, but each neighbouring pair holds 2,100.
    f.arrive("/r/x", slot0, 1500);
    f.arrive("/r/x", slot0 + 1, 600);
    f.arrive("/r/x", slot0 + 2, 1500);   // joins through the overlapping windows
    // The later start fixes the order of the two events, which the checks by index rely on.
    f.arrive("/media/ext/y", slot0 + 10, 2000);
    const auto events = f.detect();
    ASSERT_EQ(events.size(), 2);
    const BulkEvent& e = events[0];
    // The id joins the folder and the number of the burst's first slot.
    EXPECT_EQ(e.id, QStringLiteral("/r/x|%1").arg(slot0));
    EXPECT_EQ(e.volume, QString());
    EXPECT_EQ(e.startedAt, double(slot0 * 600));
    // The end is the close of the last slot: slots 0 to 2 end where slot 3 begins.
    EXPECT_EQ(e.endedAt, double((slot0 + 3) * 600));
    EXPECT_EQ(e.files, 3600);
    EXPECT_EQ(e.bytes, 36000);
    EXPECT_EQ(events[1].volume, QStringLiteral("EXT-1"));
    EXPECT_EQ(BulkEventDetector::detect(DirectoryTable(f.snapshot.directories), f.roots, 2000, 600), events);
    // A threshold of 0 yields no events instead of making every arrival a burst.
    EXPECT_TRUE(BulkEventDetector::detect(f.snapshot, f.roots, 0, 600).isEmpty());
}

TEST(BulkEventDetector, KindRulesAndRepositoryDepth)
{
    // A repository is looked for up to three folders above the burst and wins over a package
    // folder. The last two rows differ only in having subfolders, which decides between a copied
    // folder and unknown.
    const struct {
        const char* name;
        QString burst;
        QString repositoryAt;
        QString archiveIn;
        bool subfolders;
        BulkKind kind;
    } cases[] = {
        {"repository three levels up beats package folder", "/r/g/node_modules/a/b", "/r/g", {}, false,
         BulkKind::repository},
        {"repository four levels up is too far", "/r/g/node_modules/a/b/c", "/r/g", {}, false,
         BulkKind::packageInstall},
        {"repository on the folder", "/r/clone", "/r/clone", {}, true, BulkKind::repository},
        {"archive beside it", "/r/dl/unzipped", {}, "/r/dl", true, BulkKind::unpackedArchive},
        {"copied folder", "/r/copy", {}, {}, true, BulkKind::copiedFolder},
        {"plain files", "/r/flat", {}, {}, false, BulkKind::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Every folder on the way exists in the index.
        QString path = c.burst;
        // The climb stops at "/r", two characters long, which the Fixture has already created.
        while (path.size() > 2) {
            f.folder(path);
            path = path.left(path.lastIndexOf('/'));
        }
        if (!c.repositoryAt.isEmpty())
            f.folder(c.repositoryAt).hasRepository = true;
        // The archive is recorded in the folder above the burst, /r/dl for /r/dl/unzipped.
        if (!c.archiveIn.isEmpty())
            f.folder(c.archiveIn).byExtension.insert("archive|zip", CategoryStat{1, 100});
        if (c.subfolders)
            f.folder(c.burst).subfolders = {"sub"};
        f.arrive(c.burst, slot0, 2500);
        const auto events = f.detect();
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().directory, c.burst);
        EXPECT_EQ(events.first().kind, c.kind);
    }
}

TEST(BulkEventDetector, MergedKeepsTheStrongerOfOverlappingEvents)
{
    const auto event = [](QString id, QString dir, QString volume, double start, double end, qint64 files) {
        return BulkEvent{id, dir, volume, start, end, 0, 0, files, 0, BulkKind::unknown};
    };
    const BulkEvent kept = event("/a|1", "/a", {}, 600, 1200, 2000);
    const BulkEvent fresh = event("/a|1", "/a", {}, 600, 1800, 2600);
    auto result = BulkEventDetector::merged({fresh}, {kept});
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result.first().files, 2600);

    // The parent runs from 600 to 1800. The first child overlaps it with fewer files and is
    // dropped, the second starts exactly at 1800 and stays, and the third is on another volume and
    // is not compared.
    const BulkEvent parent = event("/p|1", "/p", {}, 600, 1800, 5000);
    const BulkEvent insideOverlap = event("/p/c|2", "/p/c", {}, 1200, 2400, 2100);
    const BulkEvent insideTouching = event("/p/d|3", "/p/d", {}, 1800, 2400, 2100);
    const BulkEvent otherVolume = event("/p/e|2", "/p/e", "ext", 1200, 2400, 2100);
    result = BulkEventDetector::merged({parent, insideOverlap, insideTouching}, {otherVolume});
    QStringList ids;
    for (const auto& e : result)
        ids.append(e.id);
    // The survivors come out by start time: 600, 1200, 1800.
    EXPECT_EQ(ids, (QStringList{"/p|1", "/p/e|2", "/p/d|3"}));
}

TEST(DirectoryTable, LinksOrderAndRollUp)
{
    DirectoryRecords map;
    // "/x" is left out on purpose, so "/x/y" has to be linked to "/".
    for (const char* p : {"/", "/a", "/a/b/c", "/x/y", "/a/b"})
        map.insert(p, {});
    const DirectoryTable table(map);
    const auto at = [&](const char* p) { return table.indexOf(p); };
    EXPECT_EQ(table.parent()[std::size_t(at("/a"))], at("/"));
    EXPECT_EQ(table.parent()[std::size_t(at("/a/b/c"))], at("/a/b"));
    EXPECT_EQ(table.parent()[std::size_t(at("/x/y"))], at("/"));   // nearest present ancestor
    EXPECT_EQ(table.roots(), (std::vector<int>{at("/")}));
    // Each folder's children in table order, a leaf none.
    const auto children = [&](const char* p) {
        const std::span<const int> c = table.children(at(p));
        return std::vector<int>(c.begin(), c.end());
    };
    // Positions in the table are not known beforehand, so the expected children are sorted by
    // index.
    std::vector<int> underRoot{at("/a"), at("/x/y")};
    std::sort(underRoot.begin(), underRoot.end());
    EXPECT_EQ(children("/"), underRoot);
    EXPECT_EQ(children("/a"), (std::vector<int>{at("/a/b")}));
    EXPECT_EQ(children("/a/b"), (std::vector<int>{at("/a/b/c")}));
    EXPECT_TRUE(children("/a/b/c").empty());
    EXPECT_EQ(table.path(table.order().front()), QStringLiteral("/"));
    // With 1 for each folder, the rolled-up value counts the folder and all below it: 3 for "/a",
    // 5 for "/".
    std::vector<qint64> own(std::size_t(table.size()), 1);
    const auto rolled = table.rolledUp(own);
    EXPECT_EQ(rolled[std::size_t(at("/"))], 5);
    EXPECT_EQ(rolled[std::size_t(at("/a"))], 3);
    EXPECT_EQ(table.indexOf("/missing"), -1);

    // Order goes by UTF-8 bytes, not characters: "/abc" (4 bytes) precedes paths that have fewer
    // characters but more bytes.
    DirectoryRecords names;
    names.insert(QString::fromUtf8("/\u00e9\u00e9"), {});   // 5 bytes, 3 characters
    names.insert("/abcd", {});                               // 5 bytes
    names.insert("/abc", {});                                // 4 bytes
    names.insert(QString::fromUtf8("/\U0001F600"), {});        // 5 bytes, 3 UTF-16 units
    const DirectoryTable byBytes(names);
    EXPECT_EQ(byBytes.path(byBytes.order().front()), QStringLiteral("/abc"));
}

// The window is the build's setting, not a constant: the same arrivals make a burst or not by it.
TEST(BulkEventDetector, TheWindowDecidesWhichSlotsJoin)
{
    struct Case {
        const char* name;
        double window;
        qint64 gap;                        // slots between the two halves
        std::vector<Expected> expected;
    };
    // With slots of 600 seconds, a window of 1800 reaches three slots and not four. A window
    // shorter than a slot still joins direct neighbours.
    const Case cases[] = {
        {"default window, neighbouring slots", 600, 1, {{"/r/x", 2000}}},
        {"default window, two slots apart", 600, 2, {}},
        {"half an hour, three slots apart", 1800, 3, {{"/r/x", 2000}}},
        {"half an hour, four slots apart", 1800, 4, {}},
        {"a minute still joins neighbours", 60, 1, {{"/r/x", 2000}}},
        {"a minute, two slots apart", 60, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Each half is below the threshold and together they just meet it, so an event appears
        // only when the window joins them.
        f.arrive("/r/x", slot0, 1000);
        f.arrive("/r/x", slot0 + c.gap, 1000);
        EXPECT_EQ(summary(BulkEventDetector::detect(f.snapshot, f.roots, 2000, c.window)), c.expected);
    }
}
