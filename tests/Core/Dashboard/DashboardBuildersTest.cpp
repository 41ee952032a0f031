/*
 * Checks the building blocks of the dashboard one at a time, mostly on small inputs made by hand:
 * insights, treemap, recent groups, largest files, index readiness, conversion estimates and
 * folder trees. Many tests are tables of named cases, where a case changes a fresh input, the
 * builder runs, and the result is reduced to a list of kinds, ids or paths for comparison. The
 * tree tests follow the data from FolderNode::build over the index to TreemapBuilder::build, which
 * cuts a tree for display and links its folders by path. Several inputs sit exactly on a limit and
 * one step beside it.
 */
#include "DashboardFixture.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

using namespace qm;
using namespace dashtest;

namespace {

constexpr qint64 GB = 1'000'000'000;

// Stands in for the real size formatter that InsightBuilder::build takes as an argument, so the
// expected texts hold plain byte counts and do not depend on units or locale.
QString bytesText(qint64 b)
{
    return QString::number(b) + QStringLiteral(" B");
}

// Keeps the order of the list, which several tests rely on to check the ranking.
QList<InsightKind> kindsOf(const QList<Insight>& list)
{
    QList<InsightKind> out;
    for (const Insight& i : list)
        out.append(i.kind);
    return out;
}

// Makes a folder whose bytes include those of its children; what the children do not account for
// becomes directBytes. A folder of 9000 with one child of 8500 has 500 of its own, and a leaf has
// all of its bytes directly. The depth is not worked out from the nesting and stays 0 for the
// callers here.
FolderNode node(const QString& path, qint64 bytes, QList<FolderNode> children = {}, int depth = 0)
{
    FolderNode n;
    n.path = path;
    n.name = FolderNode::nameOf(path);
    n.depth = depth;
    n.bytes = bytes;
    n.files = 1;
    qint64 childBytes = 0;
    for (const FolderNode& c : children)
        childBytes += c.bytes;
    n.directBytes = bytes - childBytes;
    // Moved only after the sum above has read the children.
    n.children = std::move(children);
    return n;
}

} // namespace

TEST(Insights, ThresholdsAtTheirBoundaries)
{
    struct Case {
        const char* name;
        // Changes a default InsightFigures, which gives no insight by itself, so the result comes
        // from what the case sets.
        std::function<void(InsightFigures&)> set;
        QList<InsightKind> expected;
    };
    // Limits are inclusive: exactly GB of rebuildable data gives an insight and GB - 1 does not,
    // and ten zero-byte files do where nine do not. A huge file counts at any size here, since the
    // builder takes the figure as given.
    const QList<Case> cases{
        {"rebuildable at the minimum", [](InsightFigures& f) { f.rebuildable = {3, GB}; }, {InsightKind::rebuildable}},
        {"rebuildable one byte short", [](InsightFigures& f) { f.rebuildable = {3, GB - 1}; }, {}},
        {"trash without a measurement", [](InsightFigures& f) { f.trash = std::nullopt; }, {}},
        {"one huge file of any size", [](InsightFigures& f) { f.huge = {1, 10}; }, {InsightKind::huge}},
        {"nine zero-byte files", [](InsightFigures& f) { f.zeroByte = 9; }, {}},
        {"ten zero-byte files", [](InsightFigures& f) { f.zeroByte = 10; }, {InsightKind::zeroByte}},
        {"ten empty folders", [](InsightFigures& f) { f.emptyFolders = 10; }, {InsightKind::emptyFolders}},
        {"a small conversion", [](InsightFigures& f) {
             // Ten bytes are enough, because the minimum for conversions is an argument of
             // ConversionEstimate::figures and is not applied again here.
             f.conversions = {{ConversionEstimate::rules().first(), {1, 10}, 5}};
         }, {InsightKind::convertible}},
        {"versions without enough families", [](InsightFigures& f) { f.versionFamiliesCouldFree = 2 * GB; }, {}},
        {"versions present", [](InsightFigures& f) {
             // All three are set together. The row before sets only the bytes that could be freed,
             // and that alone gives nothing.
             f.versionsPresent = true;
             f.versionFamilies = 3;
             f.versionFamiliesCouldFree = GB;
         }, {InsightKind::versions}},
        {"not opened absent", [](InsightFigures& f) { f.notOpened = std::nullopt; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsightFigures f;
        c.set(f);
        EXPECT_EQ(kindsOf(InsightBuilder::build(f, {}, bytesText)), c.expected);
    }
}

TEST(Insights, TextsEvidenceAndTargets)
{
    InsightFigures f;
    f.trash = CategoryStat{4, 2 * GB};
    // Turns the plain amount into "At least" in the text, because part of the Trash could not be
    // measured.
    f.trashIsPartial = true;
    f.volumeName = QStringLiteral("System");
    f.huge = {2, 12 * GB};
    f.installers = {1, GB};
    f.installersGuessed = true;
    f.zeroByte = 10;
    // Lets paths below the home folder be shortened: /home/me/Photos becomes ~/Photos in the
    // detail.
    f.home = QStringLiteral("/home/me");
    f.growingFastest = InsightFigures::GrowingFastest{QStringLiteral("Photos"), QStringLiteral("/home/me/Photos"), 3 * GB, 30};
    const QList<Insight> list = InsightBuilder::build(f, {}, bytesText);
    // Ordered by bytes: 12, 3, 2 and 1 GB, then the zero-byte files with 0. Asserted because the
    // checks below read the list by position.
    ASSERT_EQ(kindsOf(list), (QList<InsightKind>{InsightKind::huge, InsightKind::growingFastest, InsightKind::trash,
                                                 InsightKind::installers, InsightKind::zeroByte}));
    EXPECT_EQ(list[0].text, "2 files are larger than 5000000000 B, 12000000000 B together.");
    EXPECT_FALSE(list[0].detail);
    EXPECT_EQ(*list[1].detail, "~/Photos");
    EXPECT_EQ(list[2].text, "At least 2000000000 B is waiting in the Trash.");
    EXPECT_EQ(*list[2].evidence, "Read from the Trash on System");
    EXPECT_EQ(list[2].target, InsightTarget::toList(ListTarget::trash));
    EXPECT_EQ(list[3].confidence, Confidence::guessed);
    EXPECT_EQ(*list[3].evidence, "Matched by name");
    EXPECT_EQ(list[4].text, "10 files have no content at all.");
    EXPECT_EQ(list[4].bytes, 0);
}

TEST(Insights, CapAndTieOrder)
{
    InsightFigures f;
    f.rebuildable = {1, 2 * GB};
    f.trash = CategoryStat{1, 5 * GB};
    f.oldDownloads = {1, 3 * GB};
    f.installers = {1, 4 * GB};
    f.screenRecordings = {1, 6 * GB};
    f.stale = {1, 7 * GB};
    f.notOpened = CategoryStat{1, 8 * GB};
    f.huge = {1, 5 * GB};   // equal to the Trash: the Trash comes first
    f.zeroByte = 50;
    f.emptyFolders = 50;
    // Ten figures are set and five insights come out: 8, 7, 6, 5 and 5 GB. Installers with 4 GB,
    // old downloads with 3 and rebuildable with 2 fall off the end, as do the two that are mere
    // counts. The stale figure appears as the kind untouched.
    EXPECT_EQ(kindsOf(InsightBuilder::build(f, {}, bytesText)),
              (QList<InsightKind>{InsightKind::notOpened, InsightKind::untouched, InsightKind::screenRecordings,
                                  InsightKind::trash, InsightKind::huge}));
}

// The path a link names, or an empty text when there is none.
QString linked(const QString* path)
{
    return path ? *path : QString();
}

TEST(Treemap, ShareThresholdOtherBlockAndLanding)
{
    // root 10000: a 9000 chain, a child of exactly 1 %, and three below 1 %.
    const FolderNode deep = node("/r/a/b/c/d/e", 7000, {node("/r/a/b/c/d/e/f", 6900, {node("/r/a/b/c/d/e/f/g", 6800)})});
    // Each step of the chain keeps far more than 80 % of its parent, for example 8500 of 9000, so
    // size does not end the descent and the other limits become visible.
    const FolderNode chain = node("/r/a", 9000, {node("/r/a/b", 8500, {node("/r/a/b/c", 8000, {node("/r/a/b/c/d", 7500, {deep})})})});
    // The bytes are chosen around 1 % of 10000, which is 100: the folder of exactly 100 stays by
    // itself, 99 + 50 + 1 = 150 are merged, and the folder of 0 is dropped altogether.
    const FolderNode tree = node("/r", 10000,
                                 {chain, node("/r/one", 100), node("/r/s1", 99), node("/r/s2", 50), node("/r/s3", 1), node("/r/zero", 0)});
    // The extra root has no effect, because the primary root is the tree itself.
    const TreemapData data = TreemapBuilder::build(tree, QStringLiteral("/r"), {QStringLiteral("/ignored")}, {});
    EXPECT_EQ(data.total, 10000);
    QStringList shown;
    for (const FolderNode& c : data.root.children)
        shown.append(c.isMerged ? c.name : c.path);
    // The merged block is ranked by its joint size like a folder, so its 150 bytes put it before
    // /r/one with 100.
    EXPECT_EQ(shown, (QStringList{"/r/a", "Other (3 folders)", "/r/one"}));   // 150 bytes merged, 100 alone
    EXPECT_FALSE(data.links.contains(u"/r/zero"));
    // s1 is hidden inside the merged block, yet its parent is the real folder /r and not the
    // block's made-up path.
    EXPECT_EQ(linked(data.links.parentOf(u"/r/s1")), "/r");   // members belong to the holding folder
    EXPECT_EQ(linked(data.links.parentOf(TreemapData::otherPath("/r"))), "/r");
    EXPECT_EQ(linked(data.links.parentOf(u"/r/a/b")), "/r/a");
    EXPECT_EQ(linked(data.links.parentOf(u"/r")), "");
    // Landing hops at most four levels; every step above holds over 80 % of its parent.
    EXPECT_EQ(linked(data.links.landingOf(u"/r")), "/r/a/b/c/d");
    // The treemap opens where the root's landing leads, not on the root.
    EXPECT_EQ(data.entry.path, "/r/a/b/c/d");
    // From here the hops go to e and then f. The descent ends there although two more would be
    // allowed, because g has no children and would be an empty view.
    EXPECT_EQ(linked(data.links.landingOf(u"/r/a/b/c/d")), "/r/a/b/c/d/e/f");
    EXPECT_FALSE(data.links.landingOf(u"/r/a/b/c/d/e/f"));   // its child has no children
    EXPECT_FALSE(data.links.landingOf(TreemapData::otherPath("/r")));   // a merged block opens a list
    // A missing primary root gives the empty treemap.
    EXPECT_EQ(TreemapBuilder::build(tree, QStringLiteral("/nowhere"), {}, {}).total, 0);

    // The lookup by path points into the cut tree every copy shares: a copy outlives the data it came from.
    std::optional<TreemapData> built = TreemapBuilder::build(tree, QStringLiteral("/r"), {}, {});
    const TreemapData kept = *built;
    // Destroys the original, so the lookups below can only work if the copy keeps the shared tree
    // alive.
    built.reset();
    ASSERT_TRUE(kept.links.nodeAt(u"/r/a/b/c"));
    EXPECT_EQ(kept.links.nodeAt(u"/r/a/b/c")->bytes, 8000);
    // Compares addresses, not contents: the link must point into the very tree that the copy
    // holds.
    EXPECT_EQ(kept.links.nodeAt(u"/r/a/b/c"), kept.tree->descendant("/r/a/b/c"));
    EXPECT_EQ(kept.links.nodeAt(u"/r"), kept.tree.get());
}

TEST(Treemap, DescendShareAndSingleSmallFolder)
{
    struct Case {
        qint64 bigChild;
        bool lands;
    };
    // The share must be over 80 %: 8100 of 10000 descends, while 8000, exactly 80 %, does not.
    for (const Case& c : {Case{8100, true}, Case{8000, false}}) {
        SCOPED_TRACE(c.bigChild);
        // big gets a child that takes all of its bytes, because a folder without children is no
        // landing place and the share would then not be what decides. The rest is sized so that
        // the children add up to 10000, with tiny at 50, below the 1 % limit of 100.
        const FolderNode tree = node("/r", 10000, {node("/r/big", c.bigChild, {node("/r/big/x", c.bigChild)}),
                                                   node("/r/rest", 10000 - c.bigChild - 50), node("/r/tiny", 50)});
        const TreemapData data = TreemapBuilder::build(tree, QStringLiteral("/r"), {}, {});
        EXPECT_EQ(data.links.landingOf(u"/r") != nullptr, c.lands);
        // A single folder below 1 % is shown by itself, not as an Other block.
        EXPECT_TRUE(data.links.parentOf(u"/r/tiny"));
        EXPECT_FALSE(data.links.contains(TreemapData::otherPath("/r")));
    }
}

TEST(RecentGroups, TimeSplitsOrderAndLabels)
{
    const Instant t0 = 800'000'000;
    struct Case {
        const char* name;
        QList<double> offsets;   // seconds after t0 in one folder
        int groups;
    };
    // The limit of 300 seconds applies to the step between neighbours, not to the length of the
    // group. 0, 300, 600 holds together; in 0, 300, 601 the last step is 301 and starts a second
    // group; sixteen files 240 seconds apart stay one group over a whole hour.
    const QList<Case> cases{
        {"three files five minutes apart", {0, 300, 600}, 1},
        {"one second over the span", {0, 300, 601}, 2},
        {"every four minutes for an hour", {0, 240, 480, 720, 960, 1200, 1440, 1680, 1920, 2160, 2400, 2640, 2880, 3120, 3360, 3600}, 1},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FileEntry> files;
        for (double o : c.offsets)
            files.append(file(QStringLiteral("/home/me/Pics/%1.jpg").arg(o), 10, t0 + o, "image"));
        EXPECT_EQ(RecentGrouping::group(files, 300, QStringLiteral("/home/me"), QStringLiteral("/"), {}).size(), c.groups);
    }

    // Same time, different folders: two groups; equal bytes go by the later newest, then id.
    const QList<FileEntry> files{file("/a/x.mov", 100, t0, "video"), file("/b/y.jpg", 100, t0, "image"),
                                 file("/b/z.jpg", 100, t0 + 2000, "image", t0 - 5), file("/c/w", 300, t0 - 9000, "nonsense")};
    // Gives a floor for /a alone, so the group of /a is marked isFloor and those of /b are not.
    const QHash<QString, Instant> floors{{QStringLiteral("/a"), t0}};
    const QList<RecentGroup> groups = RecentGrouping::group(files, 300, QString(), QStringLiteral("/"), floors);
    QStringList ids;
    for (const RecentGroup& g : groups)
        ids.append(g.id);
    // /c leads with 300 bytes. The other three have 100 each: the later time puts /b at t0 + 2000
    // first, and at the same t0 the id puts /a before /b. The two files of /b are 2000 seconds
    // apart and so form two groups.
    EXPECT_EQ(ids, (QStringList{"/c|799991000", "/b|800002000", "/a|800000000", "/b|800000000"}));
    // The kind text "nonsense" is not known and falls back to other.
    EXPECT_EQ(groups[0].kind, FileKind::other);
    EXPECT_TRUE(groups[2].isFloor);
    EXPECT_FALSE(groups[3].isFloor);

    struct Label {
        const char* folder;
        const char* mount;
        const char* expected;
    };
    // Below the home folder or an external mount the label is the path from there. /home/meta
    // begins with the same letters as /home/me but is not inside it, so it gets just its last
    // name, like /var/cache.
    for (const Label& l : {Label{"/home/me", "/", "Home"}, Label{"/home/me/Documents/Invoices", "/", "Documents/Invoices"},
                           Label{"/var/cache", "/", "cache"}, Label{"/media/Archive", "/media/Archive", "Archive"},
                           Label{"/media/Archive/Photos/2024", "/media/Archive", "Photos/2024"},
                           Label{"/home/meta", "/", "meta"}}) {
        SCOPED_TRACE(l.folder);
        EXPECT_EQ(RecentGrouping::label(QString::fromLatin1(l.folder), QStringLiteral("/home/me"), QString::fromLatin1(l.mount)),
                  QString::fromLatin1(l.expected));
    }
}

TEST(RecentGroups, KindTieAndRepresentative)
{
    // One file of each kind with 50 bytes each, so neither count nor bytes can decide and the tie
    // rule picks the kind.
    const RecentGroup g = RecentGrouping::make(QStringLiteral("/f"),
                                               {file("/f/b.mov", 50, 10, "video"), file("/f/a.jpg", 50, 20, "image")},
                                               QString(), QStringLiteral("/"), std::nullopt);
    EXPECT_EQ(g.kind, FileKind::image);
    // The representative is a file of the kind that won, so the two agree.
    EXPECT_EQ(g.representative.path, "/f/a.jpg");
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.bytes, 100);
    EXPECT_EQ(g.newest, 20);
    EXPECT_EQ(g.oldest, 10);
}

TEST(LargestFiles, KeysAndTags)
{
    const Instant now = 900'000'000;
    QList<FileEntry> ranked;
    ranked.append(file("/home/me/Downloads/setup.dmg", 5000, now, "archive"));
    // Being a package is what rules out trashing for this first file; its neighbour with the same
    // name and size has no such mark and can be trashed.
    ranked.last().isPackage = true;
    ranked.append(file("/home/me/Downloads2/setup.dmg", 5000, now, "archive"));
    ranked.append(file("/home/me/Movies/CleanShot 2024-05-01.mp4", 4000, now, "video"));
    ranked.append(file("/home/me/Movies/CleanShot 2024-05-01.png", 3900, now, "image"));
    ranked.append(file("/home/me/Movies/Screen-Capture.mov", 3800, now, "video"));
    ranked.append(file("/home/me/a/Movie.MOV", 3000, now, "video"));
    ranked.append(file("/home/me/b/movie.mov", 3000, now, "video"));
    ranked.append(file("/home/me/c/old.bin", 2000, now));
    ranked.append(file("/home/me/c/older.bin", 1999, now));
    ranked.append(file("/home/me/c/app.log", 1998, now));
    ranked.append(file("/home/me/c/mine.bin", 1997, now));
    for (int i = 0; i < 40; ++i)
        ranked.append(file(QStringLiteral("/home/me/fill/%1").arg(i), 1000 - i, now));
    ranked.append(file("/home/me/late/MOVIE.mov", 3000, now, "video"));   // beyond the 40 listed

    // One year is 31'536'000 seconds, 365 days. A file opened exactly that long ago is not yet
    // tagged; one second more is.
    const QHash<QString, Instant> opened{{QStringLiteral("/home/me/c/old.bin"), now - 31'536'000},
                                         {QStringLiteral("/home/me/c/older.bin"), now - 31'536'001}};
    const QSet<QString> notTheUsers{QStringLiteral("/home/me/c/mine.bin")};
    IndexScope::Configuration config;
    const LargestFilesFigure f =
        LargestFilesFigure::make(ranked, ConcentrationFigure{1, 0.5, 2}, 77, QStringLiteral("/home/me"), opened, notTheUsers, now, config);
    ASSERT_EQ(f.files.size(), 40);
    EXPECT_EQ(f.floor, 77);
    // Counts the copies beyond the first of each name and size, not all possible pairs: two
    // setup.dmg give 1 and three movie.mov give 2. Letter case is ignored, and the third movie
    // counts although it lies past the 40 listed files.
    EXPECT_EQ(f.sameNameAndSizePairs, 1 + 2);   // setup.dmg twice, movie.mov three times
    using T = LargestFileTag;
    struct Row {
        int at;
        QList<T> tags;
        bool canTrash;
    };
    // The rows hold near misses too. Downloads2 is not Downloads, a CleanShot picture is not a
    // recording, and the name Screen-Capture.mov is not recognised as one. Row 10 has no tags but
    // cannot be trashed, because its path is in notTheUsers.
    for (const Row& r : {Row{0, {T::package, T::inDownloads, T::sameNameAndSize}, false}, Row{1, {T::sameNameAndSize}, true},
                         Row{2, {T::screenRecording}, true}, Row{3, {}, true}, Row{4, {}, true},
                         Row{5, {T::sameNameAndSize}, true}, Row{7, {}, true}, Row{8, {T::notOpenedInAYear}, true},
                         Row{10, {}, false}}) {
        SCOPED_TRACE(r.at);
        EXPECT_EQ(f.files[r.at].tags, r.tags);
        EXPECT_EQ(f.files[r.at].canTrash, r.canTrash);
    }
    // The builder hands the files largest first: in that order the same files pair the same way,
    // the late MOVIE.mov now among the listed ones with its tag.
    QList<FileEntry> bySize = ranked;
    // A stable sort keeps files of equal size in their given order. The late MOVIE.mov with 3000
    // bytes thereby moves up behind the other two movies and into the first 40.
    std::stable_sort(bySize.begin(), bySize.end(), [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; });
    const LargestFilesFigure sorted =
        LargestFilesFigure::make(bySize, ConcentrationFigure{1, 0.5, 2}, 77, QStringLiteral("/home/me"), opened, notTheUsers, now, config);
    EXPECT_EQ(sorted.sameNameAndSizePairs, 1 + 2);
    for (const LargestFile& s : sorted.files) {
        SCOPED_TRACE(qPrintable(s.entry.path));
        // Comparing names is enough here, because the files sharing one of these names also share
        // their size in this data.
        const bool paired = s.entry.name().compare(u"setup.dmg", Qt::CaseInsensitive) == 0
            || s.entry.name().compare(u"movie.mov", Qt::CaseInsensitive) == 0;
        EXPECT_EQ(s.tags.contains(T::sameNameAndSize), paired);
    }
    // A log file is trashable only while the transient-files rule is switched off.
    EXPECT_EQ(f.files[9].canTrash, !IndexScope::isTransientName(u"app.log"));
    IndexScope::Configuration off;
    off.disabledRules.insert(IndexScope::Rule::transientFiles);
    // The same log file as above with the rule off, and with no path excluded as not the user's.
    EXPECT_TRUE(LargestFilesFigure::make(ranked, std::nullopt, 0, QStringLiteral("/home/me"), {}, {}, now, off).files[9].canTrash);

    // Without files the result is the constant empty figure, so the floor of 99 that was passed in
    // is not kept.
    EXPECT_EQ(LargestFilesFigure::make({}, ConcentrationFigure{}, 99, QString(), {}, {}, now, config), LargestFilesFigure::empty());
}

TEST(IndexReadiness, ReasonsInOrder)
{
    using K = IndexReadiness::Unsettled::Kind;
    struct Case {
        const char* name;
        std::function<void(StorageSnapshot&, VolumeIdentity&)> change;
        // No value means that the index is settled for this volume.
        std::optional<K> expected;
        QStringList paths;
    };
    // An outdated version wins over an incomplete index when both apply. The paths name only what
    // concerns this volume: a pending external root is not listed, and /elsewhere is dropped
    // because it is no root. Without roots on the startup disk there is nothing to filter by, so
    // an unreadable /x counts. Where the folders are cleared, rebuildTotals follows so that the
    // totals match them.
    const QList<Case> cases{
        {"settled", [](StorageSnapshot&, VolumeIdentity&) {}, std::nullopt, {}},
        {"not mounted", [](StorageSnapshot&, VolumeIdentity& v) { v.isMounted = false; }, K::notMounted, {}},
        {"outdated before incomplete", [](StorageSnapshot& s, VolumeIdentity&) { s.version = 7; s.complete = false; }, K::outdatedVersion, {}},
        {"incomplete", [](StorageSnapshot& s, VolumeIdentity&) { s.complete = false; }, K::incomplete, {}},
        {"roots pending", [](StorageSnapshot& s, VolumeIdentity&) { s.directories.clear(); s.rebuildTotals(); },
         K::rootsPending, {"/home/me"}},
        {"unreadable root", [](StorageSnapshot& s, VolumeIdentity&) { s.inaccessible = {"/elsewhere", "/home/me"}; },
         K::inaccessible, {"/home/me"}},
        {"unreadable folder that is no root", [](StorageSnapshot& s, VolumeIdentity&) { s.inaccessible = {"/elsewhere"}; },
         std::nullopt, {}},
        {"startup disk without roots", [](StorageSnapshot& s, VolumeIdentity&) { s.roots.removeFirst(); s.inaccessible = {"/x"}; },
         K::inaccessible, {"/x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StorageSnapshot s = twoVolumeIndex();
        VolumeIdentity v = boot();
        c.change(s, v);
        const auto answer = IndexReadiness::check(s, v);
        // Both must have an answer or both none; otherwise reading *c.expected below would not be
        // valid.
        ASSERT_EQ(answer.has_value(), c.expected.has_value());
        if (answer) {
            EXPECT_EQ(answer->kind, *c.expected);
            EXPECT_EQ(answer->paths, c.paths);
        }
    }
    StorageSnapshot s = twoVolumeIndex();
    // Takes away the external volume's root. Unlike the startup disk in the last case, an external
    // volume without roots reports noRoots.
    s.roots.removeLast();
    EXPECT_EQ(IndexReadiness::check(s, external())->kind, K::noRoots);
}

TEST(ConversionEstimate, SavingsMinimumAndOrder)
{
    // Spellings of one format are added up across letter case: jpg, JPEG and jpeg make 2 GB. bmp
    // has bytes but no files and is left out, and heic has no rule to convert it.
    const QHash<QString, CategoryStat> ext{{"PNG", {10, 3 * GB}}, {"jpg", {1, GB}}, {"JPEG", {1, GB}}, {"jpeg", {1, 0}},
                                           {"avi", {1, 2 * GB}}, {"mpg", {1, 2 * GB}}, {"bmp", {0, 9 * GB}}, {"heic", {1, 9 * GB}}};
    const auto figures = ConversionEstimate::figures(ext, GB);
    QStringList ids;
    for (const auto& f : figures)
        ids.append(f.rule.id + QLatin1Char(':') + QString::number(f.saving()));
    // PNG saves half of 3 GB. avi and mpg save 1 GB each, exactly the minimum, which is enough,
    // and the tie puts avi first. The joined jpeg figure saves less than that and is missing here.
    EXPECT_EQ(ids, (QStringList{"png:1500000000", "avi:1000000000", "mpeg:1000000000"}));
    EXPECT_EQ(ConversionEstimate::figures(ext, 0).size(), 4);   // jpeg saves 900,000,000
    EXPECT_EQ(ConversionEstimate::rule("JPG")->id, "jpeg");
    EXPECT_FALSE(ConversionEstimate::rule("heic"));
    // Two of the three figures share the target HEVC (MP4), which must be named once, at the place
    // where it first appears. The expected text goes through QLocale as well, so the test holds
    // under any locale.
    EXPECT_EQ(ConversionEstimate::targets({figures[1], figures[0], figures[2]}),
              QLocale().createSeparatedList({"HEVC (MP4)", "HEIC"}));
}

TEST(FolderTree, BuildAndDescendant)
{
    StorageSnapshot s;
    addFiles(s.directories["/home/me"], "other", "x", 1, 10);
    // Only the names are listed; neither folder has a record of its own. a must still appear in
    // the tree because a/deep is recorded below it.
    s.directories["/home/me"].subfolders = {"a", "ab"};
    addFiles(s.directories["/home/me/a/deep"], "other", "x", 2, 30);
    addFiles(s.directories["/opt"], "other", "x", 1, 5);
    const FolderNode tree = FolderNode::build(s);
    EXPECT_EQ(tree.path, "/");
    EXPECT_EQ(tree.bytes, 45);
    ASSERT_EQ(tree.children.size(), 2);
    const FolderNode* a = tree.descendant("/home/me/a");
    ASSERT_TRUE(a);
    // a holds nothing itself and takes its 30 bytes from a/deep.
    EXPECT_EQ(a->directBytes, 0);
    EXPECT_EQ(a->bytes, 30);
    EXPECT_EQ(a->depth, 1);
    // A path matches by whole folder names, so neither a nor ab may answer for abc.
    EXPECT_FALSE(tree.descendant("/home/me/abc"));
    EXPECT_FALSE(tree.descendant("/home/me/a/deep/below"));
    EXPECT_EQ(FolderNode::build(StorageSnapshot{}).path, "/");
}

// A built tree keeps its nodes in one block that the tree's root and every node copied out of it
// hold: what the treemap and the views keep of a tree must read the same once the tree itself is
// gone, and changing a copied list of children must leave the tree as it was. 15,000 folders, so
// that the block is a mapping of its own, gone from the address space once released.
TEST(FolderTree, NodesCopiedOutOutliveTheTree)
{
    StorageSnapshot s;
    addFiles(s.directories["/home/me"], "other", "x", 1, 5);
    for (int d = 0; d < 3000; ++d)
        addFiles(s.directories[QStringLiteral("/home/me/d%1").arg(d)], "other", "x", 1, 17);
    // e / 4 puts four folders into each d: d7 gets e28 to e31, with 10 + e = 38 to 41 bytes.
    for (int e = 0; e < 12000; ++e)
        addFiles(s.directories[QStringLiteral("/home/me/d%1/e%2").arg(e / 4).arg(e)], "other", "x", 1, 10 + e);
    std::optional<FolderNode> tree = FolderNode::build(s);
    // Points into the tree's own block, so it is used only up to the reset below; the copies taken
    // from it are what must last.
    const FolderNode* deep = tree->descendant("/home/me/d7");
    ASSERT_TRUE(deep);
    ASSERT_EQ(deep->children.size(), 4);
    const FolderNode copied = *deep;
    FolderNodeList appended = deep->children;
    appended.append(node("/elsewhere", 1));
    FolderNodeList sorted = deep->children;
    // Sorts the copy smallest first, the reverse of the tree's order, so a change that reached the
    // tree would show in the check on its first child.
    sorted.stableSort([](const FolderNode& a, const FolderNode& b) { return a.bytes < b.bytes; });
    // Moving from a node of the tree has to act as a copy, because others share its block: taken
    // gets the four children and the node keeps them.
    FolderNodeList taken = std::move(const_cast<FolderNode*>(deep)->children);   // as a careless caller might
    EXPECT_EQ(deep->children.size(), 4) << "a node of the tree gave its children away";
    EXPECT_EQ(deep->children.constFirst().path, "/home/me/d7/e31") << "largest first";
    EXPECT_EQ(sorted.constFirst().path, "/home/me/d7/e28");
    const TreemapData map = TreemapBuilder::build(*tree, "/home/me", {}, {});
    // Lets go of the tree. From here on the copied nodes, the lists and the treemap must keep the
    // memory they read alive by themselves.
    tree.reset();

    QStringList paths;
    for (const FolderNode& child : copied.children)
        paths.append(child.path + QLatin1Char(':') + QString::number(child.bytes));
    EXPECT_EQ(paths, (QStringList{"/home/me/d7/e31:41", "/home/me/d7/e30:40", "/home/me/d7/e29:39", "/home/me/d7/e28:38"}));
    ASSERT_EQ(appended.size(), 5);
    EXPECT_EQ(appended.constLast().path, "/elsewhere");
    EXPECT_EQ(appended.constFirst().path, "/home/me/d7/e31");
    EXPECT_EQ(taken.size(), 4);
    EXPECT_EQ(taken.constLast().path, "/home/me/d7/e28");
    const FolderNode* inMap = map.links.nodeAt(QStringLiteral("/home/me/d7"));
    ASSERT_TRUE(inMap);
    // The folder's own 17 bytes and those of its four children, 175 in all.
    EXPECT_EQ(inMap->bytes, 17 + 41 + 40 + 39 + 38);
    qint64 mapped = 0;
    for (int row = 0; row < int(map.links.size()); ++row)
        mapped += map.links.node(row).isMerged ? 0 : 1;
    // The root, 3000 and 12000 folders: a folder too small to be shown by itself still has its own
    // row, and the merged blocks are not counted.
    EXPECT_EQ(mapped, 1 + 3000 + 12000);
}

// The volume's other roots stand beside the primary root's children, but only when the primary root
// is not the tree itself and the other root is a direct child of the tree; they count in the root's size.
TEST(Treemap, ExtraRootsBesideThePrimaryRoot)
{
    // "/" holds the home root and two other roots; one more root lies deeper.
    const FolderNode home = node("/home", 6000, {node("/home/docs", 4000), node("/home/pics", 2000)});
    const FolderNode tree = node("/", 10000, {home, node("/srv", 3000), node("/opt", 900, {node("/opt/deep", 800)}),
                                              node("/tmp", 100)});
    struct Case {
        const char* name;
        QString primary;
        QStringList others;
        QStringList shown;
        qint64 total;
    };
    // Extra roots are placed by size among the primary root's children, whatever order they are
    // given in: 4000, 3000, 2000, 900. The total grows with them, 6000 + 3000 = 9000, and 9900
    // with /opt as well. In the last case /tmp with 100 of 10000 is exactly 1 % and so is still
    // shown by itself.
    const Case cases[] = {
        {"no other roots", "/home", {}, {"/home/docs", "/home/pics"}, 6000},
        {"a direct child of the tree", "/home", {"/srv"}, {"/home/docs", "/srv", "/home/pics"}, 9000},
        {"in the order given", "/home", {"/opt", "/srv"}, {"/home/docs", "/srv", "/home/pics", "/opt"}, 9900},
        {"deeper than a direct child: left out", "/home", {"/opt/deep"}, {"/home/docs", "/home/pics"}, 6000},
        {"the primary root or the tree itself: skipped", "/home", {"/home", "/"}, {"/home/docs", "/home/pics"}, 6000},
        {"the primary root is the tree: others ignored", "/", {"/srv"}, {"/home", "/srv", "/opt", "/tmp"}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreemapData data = TreemapBuilder::build(tree, c.primary, c.others, {});
        QStringList shown;
        for (const FolderNode& child : data.root.children)
            shown.append(child.isMerged ? child.name : child.path);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(data.total, c.total);
        // The root keeps the primary path even when folders from outside it are shown among its
        // children.
        EXPECT_EQ(data.root.path, c.primary);
    }
}
