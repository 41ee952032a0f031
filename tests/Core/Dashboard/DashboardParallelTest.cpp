// The build runs the folder tree, the treemap, the bursts and the growing-fastest figures on helper
// threads: on an index large enough for every stage to split its work, the snapshot must be the one
// the single-threaded build gave (a digest recorded from it), every time, and the caller's
// cancellation check must only ever run on the calling thread.

#include "DashboardFixture.h"

#include <QCryptographicHash>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

using namespace dashtest;

namespace {

// About 10,000 folders under the home folder (five subfolders each, some listed but never
// measured, some empty, some tiny enough to merge), a second root, daily tallies over a year,
// recent files and one burst of arrivals.
StorageSnapshot largeIndex()
{
    const qint64 today = fixedToday();
    const Instant now = fixedNow();
    StorageSnapshot s;
    s.version = 8;
    s.complete = true;
    s.roots = {IndexRoot{QStringLiteral("/home/me"), boot(), false}, IndexRoot{QStringLiteral("/srv/data"), boot(), false}};
    quint32 seed = 12345;
    auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    static const char* const kinds[] = {"image", "document", "audio", "video", "code", "archive", "other"};
    static const char* const exts[] = {"jpg", "pdf", "mp3", "mov", "cpp", "zip", "bin"};
    const int count = 10000;
    QStringList paths{QStringLiteral("/home/me")};
    for (int i = 1; i < count; ++i)
        paths.append(paths[(i - 1) / 5] + QStringLiteral("/d%1").arg(i));
    for (int i = 0; i < count; ++i) {
        DirectoryAggregate& a = s.directories[paths[i]];
        const int files = i % 11 == 0 ? 0 : 1 + int(next(4));
        for (int f = 0; f < files; ++f) {
            const int k = int(next(7));
            const qint64 bytes = i % 7 == 0 ? 10 + f : 1000 + next(4'000'000);
            addFiles(a, kinds[k], exts[(k + f) % 7], 1, bytes);
            const qint64 age = next(420);
            if (age < 400)
                a.ageByDay[today - age].add(1, bytes);
            else
                a.ageBeyondWindow[QStringLiteral("older")].add(1, bytes);
            if (age < 365) {
                a.touchedByDay[today - age] += 1;
                a.bytesTouchedByDay[today - age] += bytes;
                a.touchedByHour[qint64(next(24))] += 1;
                a.arrivedTouchByDay[today - age] += 1;
            }
            if (age < 30) {
                const Instant at = now - double(age) * 86400 - double(i) - f / 8.0;
                a.arrivalsBySlot[qint64(std::floor(at / 600))] += 1;
                a.recent.append(file(paths[i] + QStringLiteral("/f%1").arg(f), bytes, at, kinds[k], at));
            }
        }
        if (i % 40 == 0)
            a.sizable.append(file(paths[i] + QStringLiteral("/big.mov"), 200'000'000 + i, now - 86400.0 * (i % 900), "video"));
        for (int c = 1; c <= 5; ++c) {
            if (i * 5 + c < count)
                a.subfolders.append(QStringLiteral("d%1").arg(i * 5 + c));
        }
        if (i % 50 == 0)
            a.subfolders.append(QStringLiteral("unmeasured%1").arg(i));
    }
    // 2,500 files arriving in one folder within ten minutes an hour ago.
    DirectoryAggregate& burst = s.directories[paths[7]];
    const Instant at = now - 3600;
    burst.arrivalsBySlot[qint64(std::floor(at / 600))] += 2500;
    burst.arrivedTouchByDay[today] += 2500;
    burst.touchedByDay[today] += 2500;
    burst.bytesTouchedByDay[today] += 2'500'000'000;
    burst.touchedByHour[10] += 2500;
    addFiles(burst, "image", "jpg", 2500, 2'500'000'000);
    for (int i = 0; i < 30; ++i)
        addFiles(s.directories[QStringLiteral("/srv/data/x%1").arg(i)], "video", "mkv", 1, 50'000'000 + i);
    s.rebuildTotals();
    return s;
}

QString hex(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

// Children are written largest first with equal sizes by path: the order among equal sizes follows
// the index's map order, which varies from run to run.
void writeTree(QTextStream& out, const FolderNode& node)
{
    out << hex(node.path) << ' ' << node.name << ' ' << node.depth << ' ' << node.directFiles << ' ' << node.directBytes
        << ' ' << node.files << ' ' << node.bytes << ' ' << node.isMerged << '\n';
    QList<const FolderNode*> children;
    for (const FolderNode& child : node.children)
        children.append(&child);
    std::sort(children.begin(), children.end(), [](const FolderNode* a, const FolderNode* b) {
        return a->bytes != b->bytes ? a->bytes > b->bytes : a->path < b->path;
    });
    for (const FolderNode* child : children)
        writeTree(out, *child);
}

bool largestFirst(const FolderNode& node)
{
    for (qsizetype i = 0; i < node.children.size(); ++i) {
        if ((i > 0 && node.children[i].bytes > node.children[i - 1].bytes) || !largestFirst(node.children[i]))
            return false;
    }
    return true;
}

// The treemap's lookup as three sorted lists of lines: every node by path, then the parent and the
// landing of those that have one.
void writeLinks(QTextStream& out, const TreemapLinks& links)
{
    QStringList nodes;
    QStringList parents;
    QStringList landings;
    for (int row = 0; row < int(links.size()); ++row) {
        const FolderNode& n = links.node(row);
        QStringList children;
        for (const FolderNode& c : n.children)
            children.append(hex(c.path));
        children.sort();
        nodes.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                         .arg(hex(links.path(row)), hex(n.path), n.name)
                         .arg(n.depth)
                         .arg(n.directBytes)
                         .arg(n.files)
                         .arg(n.bytes)
                         .arg(n.isMerged)
                         .arg(children.join(QLatin1Char(','))));
        if (links.parent(row) != TreemapLinks::none)
            parents.append(hex(links.path(row)) + QLatin1Char(' ') + hex(links.path(links.parent(row))));
        if (links.landing(row) != TreemapLinks::none)
            landings.append(hex(links.path(row)) + QLatin1Char(' ') + hex(links.path(links.landing(row))));
    }
    for (auto [title, lines] : {std::pair{"byPath", &nodes}, std::pair{"parent", &parents}, std::pair{"landing", &landings}}) {
        lines->sort();
        out << title << ' ' << lines->size() << '\n' << lines->join(QLatin1Char('\n')) << '\n';
    }
}

// The snapshot as text, with the whole folder tree the build walks (the snapshot keeps its top).
std::string digest(const DashboardSnapshot& s, const FolderNode& tree)
{
    QString text;
    QTextStream out(&text);
    out << s.indexed.count << ' ' << s.indexed.bytes << ' ' << s.excluded.count << ' ' << s.folderCount << '\n';
    for (const CategoryFigure& c : s.categories)
        out << "category " << int(c.kind) << ' ' << c.stat.count << ' ' << c.stat.bytes << '\n';
    for (auto it = s.formats.cbegin(); it != s.formats.cend(); ++it) {
        for (const FormatFigure& f : *it)
            out << "format " << int(it.key()) << ' ' << f.ext << ' ' << f.stat.count << ' ' << f.stat.bytes << '\n';
    }
    for (const AgeFigure& a : s.ageBuckets)
        out << "age " << a.stat.count << ' ' << a.stat.bytes << '\n';
    for (auto it = s.activity.cbegin(); it != s.activity.cend(); ++it) {
        out << "activity " << int(it.key()) << ' ' << it->filesTouched << ' ' << it->bytes << ' ' << it->created << ' '
            << it->bulkEvents.size() << '\n';
        for (const ActivityDay& d : it->days)
            out << ' ' << d.day - s.today << ':' << d.count << ':' << d.bytes;
        out << '\n';
    }
    for (const BulkEvent& b : s.bulkEvents)
        out << "burst " << b.directory << ' ' << b.files << ' ' << b.bytes << ' ' << b.day - s.today << '\n';
    for (const FileEntry& e : s.recent)
        out << "recent " << e.path << '\n';
    QStringList empty;
    for (const FolderNode& n : s.emptyFolders)
        empty.append(n.path);
    empty.sort();
    out << "empty " << empty.join(QLatin1Char(' ')) << '\n';
    for (auto it = s.growingFastest.cbegin(); it != s.growingFastest.cend(); ++it) {
        out << "fastest " << int(it.key()) << ' ' << it->total << '\n';
        for (const GrowingFastestEntry& e : it->entries) {
            out << e.path << ' ' << e.level << ' ' << e.bytes << ' ' << e.newFiles << ' ' << e.touchedFiles << ' '
                << e.bulkEvents.size();
            for (const FileEntry& f : e.topNewFiles)
                out << ' ' << f.path;
            for (qint64 v : e.dailyBytes)
                out << ' ' << v;
            out << '\n';
        }
    }
    out << "tree\n";
    writeTree(out, tree);
    out << "treemap " << s.treemap.total << ' ' << hex(s.treemap.entry.path) << '\n';
    writeTree(out, s.treemap.root);
    writeLinks(out, s.treemap.links);
    out.flush();
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

TEST(DashboardParallel, SameSnapshotAsTheSingleThreadedBuildEveryTime)
{
    const StorageSnapshot index = largeIndex();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const auto s = buildFor(index, boot());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->bulkEvents.size(), 1);
        EXPECT_GT(s->treemap.links.size(), 8000);
        const FolderNode tree = FolderNode::build(DashboardScope::restricted(index, boot()));
        EXPECT_TRUE(largestFirst(tree));
        EXPECT_EQ(s->folderTop.bytes, tree.bytes);
        EXPECT_EQ(s->folderTop.children.size(), tree.children.size());
        EXPECT_TRUE(largestFirst(s->treemap.root));
        EXPECT_EQ(digest(*s, tree), "146a5994b23ad83c79be19ded7aa50c7810f442399eba95a87c786984d3e2f6c");
    }
}

TEST(DashboardParallel, CancellationChecksRunOnTheCallingThreadOnly)
{
    const StorageSnapshot index = largeIndex();
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    int elsewhere = 0;
    const auto built = buildFor(index, boot(), homeSources(), {}, {}, [&] {
        ++calls;
        elsewhere += std::this_thread::get_id() != caller;
        return false;
    });
    ASSERT_TRUE(built);
    EXPECT_EQ(elsewhere, 0);
    // The pass alone polls before every 512th of its 10,000 records; the helpers' polls come on top.
    EXPECT_GT(calls, 19);

    // Given up at a helper's poll, the build returns nothing and calls the check no more.
    int seen = 0;
    EXPECT_FALSE(buildFor(index, boot(), homeSources(), {}, {}, [&] { return ++seen >= calls - 3; }));
    EXPECT_EQ(seen, calls - 3);
}
