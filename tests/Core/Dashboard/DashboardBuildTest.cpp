/*
 * Runs the whole dashboard build against the fixture's index of two volumes and compares the
 * finished snapshot with totals worked out by hand. A test takes a copy of that index, changes
 * folder records or sources where it needs to, and hands them to buildFor with the volume to build
 * for. The changes must come before that call. buildFor can return nothing, which is how a
 * cancelled build shows, so the result is asserted before its figures are read. Two small helpers
 * flatten categories and formats into lists, so that one comparison covers both content and order.
 */
#include "DashboardFixture.h"

#include "Core/Index/VolumeReader.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

namespace {

// Keeps the order of the snapshot's categories, so a comparison with the result checks the ranking
// as well as which kinds are present.
QList<FileKind> kindsOf(const DashboardSnapshot& s)
{
    QList<FileKind> kinds;
    for (const CategoryFigure& c : s.categories)
        kinds.append(c.kind);
    return kinds;
}

// Writes a format as EXT=count/bytes, for example JPG=15/30000, so one list comparison checks
// order, file count and bytes together. A kind without formats yields an empty list, because
// value() then returns a default one.
QStringList extsOf(const DashboardSnapshot& s, FileKind kind)
{
    QStringList exts;
    for (const FormatFigure& f : s.formats.value(kind))
        exts.append(f.ext + QLatin1Char('=') + QString::number(f.stat.count) + QLatin1Char('/') + QString::number(f.stat.bytes));
    return exts;
}

} // namespace

TEST(DashboardBuild, StartupVolumeTotalsCategoriesFormatsAndAges)
{
    const auto s = buildFor(twoVolumeIndex(), boot());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isBuilt);
    EXPECT_EQ(s->today, fixedToday());
    // Folders outside every root (/opt/tools, /media/u/Other/x) count for the startup volume.
    EXPECT_EQ(s->indexed, (CategoryStat{46, 112444}));
    EXPECT_EQ(s->excluded, (CategoryStat{3, 900}));
    // Excluded files stay inside indexed and are taken out here: 46 - 3 = 43 files and 112444 -
    // 900 = 111544 bytes.
    EXPECT_EQ(s->userContent, (CategoryStat{43, 111544}));
    EXPECT_EQ(s->rebuildable, (CategoryStat{4, 4000}));
    EXPECT_EQ(s->folderCount, 12);
    // The order follows the bytes: video has 50000, image 30000 + 6000 = 36000, audio 8000.
    EXPECT_EQ(kindsOf(*s), (QList<FileKind>{FileKind::video, FileKind::image, FileKind::audio, FileKind::archive,
                                            FileKind::other, FileKind::document, FileKind::code}));
    // A category's share is taken of all indexed bytes, excluded files included, while the age
    // share further down is taken of the 111544 bytes of user content.
    EXPECT_DOUBLE_EQ(s->categories.first().share, 50000.0 / 112444.0);
    EXPECT_EQ(extsOf(*s, FileKind::image), (QStringList{"JPG=15/30000", "PNG=2/6000"}));
    EXPECT_EQ(extsOf(*s, FileKind::document), (QStringList{"PDF=6/3700", "DOCX=1/1000"}));
    // The unreadable extension keys of the music folder left nothing behind.
    EXPECT_EQ(extsOf(*s, FileKind::audio), (QStringList{"MP3=4/8000"}));
    ASSERT_TRUE(s->formats.value(FileKind::image).first().conversion);
    EXPECT_EQ(s->formats.value(FileKind::image).first().conversion->id, "jpeg");

    EXPECT_TRUE(s->ageKnown);
    ASSERT_EQ(s->ageBuckets.size(), 9);
    for (const AgeFigure& a : s->ageBuckets) {
        SCOPED_TRACE(AgeBuckets::rawValue(a.bucket).toStdString());
        // Two of the nine buckets hold anything, together 7 files with 10507 bytes. The user
        // content has 43 files, so files without age data must land in no bucket instead of being
        // counted as old.
        const CategoryStat expected = a.bucket == AgeBucket::today ? CategoryStat{5, 10000}
            : a.bucket == AgeBucket::older                         ? CategoryStat{2, 507}
                                                                   : CategoryStat{};
        EXPECT_EQ(a.stat, expected);
        EXPECT_EQ(a.isLargest, a.bucket == AgeBucket::today);
    }
    EXPECT_DOUBLE_EQ(s->ageBuckets[0].share, 10000.0 / 111544.0);
    EXPECT_EQ(s->stale, (CategoryStat{2, 507}));

    // The folder tree joins the three top folders, kept without what lies below them; the treemap
    // opens on the home folder.
    EXPECT_EQ(s->folderTop.path, "/");
    EXPECT_EQ(s->folderTop.bytes, 112444);
    EXPECT_EQ(s->folderTop.children.size(), 3);
    for (const FolderNode& top : s->folderTop.children)
        EXPECT_TRUE(top.children.isEmpty()) << qPrintable(top.path);
    EXPECT_TRUE(s->treemap.links.nodeAt(u"/home/me/Pictures/2024")) << "the treemap keeps the levels below";
    EXPECT_EQ(s->treemap.root.path, "/home/me");
    // The treemap covers the home folder alone, so the 1234 and 10 bytes outside it are taken off:
    // 112444 - 1234 - 10 = 111200. folderTop above still holds the full 112444.
    EXPECT_EQ(s->treemap.total, 112444 - 1234 - 10);
    ASSERT_EQ(s->emptyFolders.size(), 1);
    EXPECT_EQ(s->emptyFolders.first().path, "/home/me/Empty");
    EXPECT_EQ(s->health.emptyFolders, 1);
    EXPECT_EQ(s->absentCards, QSet<DashboardCard>{DashboardCard::versions});
    EXPECT_FALSE(s->unsettled);
}

TEST(DashboardBuild, ExternalVolumeKeepsOnlyItsRoots)
{
    const auto s = buildFor(twoVolumeIndex(), external());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->indexed, (CategoryStat{114, 1800005}));
    EXPECT_EQ(kindsOf(*s), (QList<FileKind>{FileKind::video, FileKind::image, FileKind::other, FileKind::archive}));
    // Bytes decide the order, not the number of files: 10 TIF files with 500000 bytes stand before
    // 100 JPG files with 300000.
    EXPECT_EQ(extsOf(*s, FileKind::image), (QStringList{"TIF=10/500000", "JPG=100/300000"}));
    EXPECT_EQ(s->folderTop.path, "/media/u/Archive");
    EXPECT_EQ(s->treemap.root.path, "/media/u/Archive");
    EXPECT_EQ(s->treemap.total, 1800005);
    // No age data on the external folders, and nothing of the startup volume leaks in.
    for (const AgeFigure& a : s->ageBuckets)
        EXPECT_EQ(a.stat, CategoryStat{});
    EXPECT_EQ(s->duplicateFreshness, DuplicateFreshness::none());
}

TEST(DashboardBuild, RestrictionRules)
{
    StorageSnapshot index = twoVolumeIndex();
    // With every root on the startup volume the whole map is kept, outside folders included.
    QList<IndexRoot> bootOnly{index.roots.first()};
    // Drops the external volume's root but leaves its folder records in place. They now lie
    // outside every remaining root, and such folders count for the startup volume, so the map must
    // keep its size.
    index.roots = bootOnly;
    EXPECT_EQ(DashboardScope::restricted(index, boot()).directories.size(), index.directories.size());
    // An external volume without a root of its own gets nothing.
    EXPECT_TRUE(DashboardScope::restricted(index, external()).directories.isEmpty());
    // A volume without a root is not a failed build: a snapshot still comes back with zero
    // figures, and unsettled carries the reason.
    const auto s = buildFor(index, external());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->indexed, CategoryStat{});
    ASSERT_TRUE(s->unsettled);
    EXPECT_EQ(s->unsettled->kind, IndexReadiness::Unsettled::Kind::noRoots);
}

// Tells two kinds of empty apart: the constant snapshot, where isBuilt is false, and a real build
// over an index without folders, where isBuilt is true and the age buckets, the "/" folder and the
// date ranges must still be filled in.
TEST(DashboardBuild, EmptySnapshotAndEmptyIndex)
{
    const DashboardSnapshot& e = DashboardSnapshot::empty();
    EXPECT_FALSE(e.isBuilt);
    EXPECT_EQ(e.absentCards, QSet<DashboardCard>{DashboardCard::versions});
    ASSERT_EQ(e.ageBuckets.size(), 9);
    // The nine buckets must be present in the order of AgeBuckets::all even without data, with no
    // files, a zero share and no bucket marked as the largest.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(e.ageBuckets[i].bucket, AgeBuckets::all[std::size_t(i)]);
        EXPECT_EQ(e.ageBuckets[i], (AgeFigure{AgeBuckets::all[std::size_t(i)], {}, 0, false}));
    }
    // The boot disk's name as the volume reader gives it: the root file system's label, else "File System".
    EXPECT_EQ(e.onDisk.name, VolumeReader::bootName());
    EXPECT_FALSE(e.onDisk.name.isEmpty());
    EXPECT_NE(e.onDisk.name, "Macintosh HD");
    EXPECT_EQ(e.volume.mountPoint, "/");
    EXPECT_EQ(e.duplicateFloor, 4'000'000);
    EXPECT_EQ(e.lastUsedCoverage.minimumBytes, 100'000'000);
    EXPECT_FALSE(e.unsettled);
    // Absent, not zero: without last-use data or a Trash reading these figures have no value, so a
    // missing measurement can be told from a measured zero.
    EXPECT_FALSE(e.notOpenedInYear);
    EXPECT_FALSE(e.health.trash);
    EXPECT_EQ(e.hourly, HourlyFigure::empty());

    StorageSnapshot nothing;
    // Version 7 counts as outdated. The build completes all the same, and the reason shows up in
    // unsettled at the end of the test.
    nothing.version = 7;
    const auto s = buildFor(nothing, boot());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isBuilt);
    EXPECT_EQ(s->indexed, CategoryStat{});
    EXPECT_TRUE(s->categories.isEmpty());
    EXPECT_FALSE(s->ageKnown);
    EXPECT_EQ(s->ageBuckets, DashboardSnapshot::emptyAgeBuckets());
    EXPECT_EQ(s->folderTop.path, "/");
    EXPECT_TRUE(s->insights.isEmpty());
    ASSERT_EQ(s->activity.size(), 4);
    // The week holds seven day entries ending today although no folder recorded any activity.
    EXPECT_EQ(s->activity[DashRange::week].days.size(), 7);
    EXPECT_EQ(s->activity[DashRange::week].days.last().day, s->today);
    ASSERT_TRUE(s->unsettled);
    EXPECT_EQ(s->unsettled->kind, IndexReadiness::Unsettled::Kind::outdatedVersion);
}

TEST(DashboardBuild, CancellationDuringThePassAndAfterTheLastCheck)
{
    StorageSnapshot index = twoVolumeIndex();
    // Adds 2000 folders of one file each, so that the pass over the records is long enough to ask
    // about cancellation several times.
    for (int i = 0; i < 2000; ++i)
        addFiles(index.directories[QStringLiteral("/home/me/bulk/%1").arg(i)], "other", "dat", 1, 1);

    // Cancelled from the start: the build stops at its first check, before the 512th record.
    int calls = 0;
    // Returning true tells the build to stop. The count has to be exactly 1, because a second call
    // would mean that the build went on after being told.
    EXPECT_FALSE(buildFor(index, boot(), homeSources(), {}, {}, [&] { ++calls; return true; }));
    EXPECT_EQ(calls, 1);

    // Count the checks of a whole build, then cancel at the last one and just after it.
    int total = 0;
    // This run is never cancelled and counts the checks. The two runs below rely on the same input
    // giving the same number of checks again.
    ASSERT_TRUE(buildFor(index, boot(), homeSources(), {}, {}, [&] { ++total; return false; }));
    ASSERT_GT(total, 12);
    int seen = 0;
    // seen reaches total at the last check, so a build that is almost done must still give up and
    // return nothing.
    EXPECT_FALSE(buildFor(index, boot(), homeSources(), {}, {}, [&] { return ++seen >= total; }));
    seen = 0;
    // The condition turns true only on a check beyond total, so a finished build proves that no
    // such check is made. seen had to go back to 0 first, as the lambda shares it with the run
    // before.
    const auto late = buildFor(index, boot(), homeSources(), {}, {}, [&] { return ++seen > total; });
    ASSERT_TRUE(late);
    EXPECT_TRUE(late->isBuilt);
    EXPECT_EQ(late->indexed.count, 46 + 2000);
}

TEST(DashboardBuild, BurstCountsAsOneTouch)
{
    StorageSnapshot index = twoVolumeIndex();
    const qint64 today = fixedToday();
    auto& downloads = index.directories[QStringLiteral("/home/me/Downloads")];
    // Of today's 2600 touches, 2500 are arrivals, and the burst below covers 2500 files. That
    // leaves 100 single changes, and the burst itself stands for one touch.
    downloads.touchedByDay[today] = 2600;
    downloads.arrivedTouchByDay[today] = 2500;
    downloads.touchedByHour[10] = 2600;
    downloads.bytesTouchedByDay[today] = 123;
    BulkEvent burst;
    burst.id = QStringLiteral("/home/me/Downloads|1");
    burst.directory = QStringLiteral("/home/me/Downloads");
    burst.day = today;
    burst.hour = 10;
    burst.files = 2500;
    burst.bytes = 5'000'000'000;
    burst.startedAt = fixedNow() - 3600;
    burst.endedAt = fixedNow() - 3000;
    // Shares the burst's folder, day and hour, so if its volume were ignored it would take another
    // 2500 files from the same counts.
    BulkEvent foreign = burst;
    foreign.volume = external().id;   // kept for another volume: never counted here
    foreign.id = QStringLiteral("x");

    // A file that arrived inside the burst is not a recent file; one after it is.
    downloads.recent = {file(QStringLiteral("/home/me/Downloads/a.zip"), 10, fixedNow() - 7200, "archive", fixedNow() - 3300),
                        file(QStringLiteral("/home/me/Downloads/b.zip"), 20, fixedNow() - 7200, "archive", fixedNow() - 60)};

    const auto s = buildFor(index, boot(), homeSources(), {burst, foreign});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bulkEvents, QList<BulkEvent>{burst});
    const RangeActivity& week = s->activity[DashRange::week];
    // The burst's files are replaced by a single touch: 2600 - 2500 + 1 = 101. Its 5'000'000'000
    // bytes are not added either; the day keeps the 123 bytes of the folder's record.
    EXPECT_EQ(week.days.last(), (ActivityDay{today, 101, 123}));
    // Split the same way: 2500 arrivals - 2500 + 1 = 1 created, and 2600 - 2500 = 100 modified.
    EXPECT_EQ(week.created, 1);
    EXPECT_EQ(week.modified, 100);
    EXPECT_EQ(week.bulkEvents, QList<BulkEvent>{burst});
    // Counts bursts per day, not the files in them.
    EXPECT_EQ(week.bulkByDay, (QMap<qint64, qint64>{{today, 1}}));
    ASSERT_TRUE(week.peak);
    // The peak, like the hourly figure below, leaves the burst out altogether: 2600 - 2500 = 100,
    // without the one touch that the day gets for it.
    EXPECT_EQ(week.peak->count, 100);
    EXPECT_EQ(s->activityWindows.value(1), (CategoryStat{101, 123}));
    EXPECT_EQ(s->hourly.all[10], 100);
    // Both files carry the time fixedNow() - 7200, before the burst, so their arrival decides: -
    // 3300 lies between the burst's start at - 3600 and its end at - 3000, while - 60 lies after
    // it.
    ASSERT_EQ(s->recent.size(), 1);
    EXPECT_EQ(s->recent.first().path, "/home/me/Downloads/b.zip");
    ASSERT_TRUE(s->insights.size() >= 1);
    EXPECT_EQ(s->insights.first().kind, InsightKind::bulkOperation);
}

TEST(DashboardBuild, LargeFilesLastUseTrashAndFreshness)
{
    StorageSnapshot index = twoVolumeIndex();
    const Instant now = fixedNow();
    const qint64 GB = 1'000'000'000;
    auto& videos = index.directories[QStringLiteral("/home/me/Videos")];
    // late.mkv stands after the smaller small.mkv on purpose: unless the files are ranked first,
    // the cut at 100 MB would stop at small.mkv and lose it.
    videos.sizable = {file(QStringLiteral("/home/me/Videos/film.mkv"), 6 * GB, now - 86400 * 800, "video"),
                      file(QStringLiteral("/home/me/Videos/clip.mkv"), 2 * GB, now - 86400, "video"),
                      file(QStringLiteral("/home/me/Videos/small.mkv"), 50'000'000, now, "video"),
                      file(QStringLiteral("/home/me/Videos/late.mkv"), 200'000'000, now, "video")};
    index.directories[QStringLiteral("/home/me/.cache")].sizable = {
        file(QStringLiteral("/home/me/.cache/blob"), 3 * GB, now, "other")};
    // This file is on the other volume. It has to stay out of the ranked lists below and yet be
    // counted by the duplicate freshness.
    index.directories[QStringLiteral("/media/u/Archive/Movies")].sizable = {
        file(QStringLiteral("/media/u/Archive/Movies/a.avi"), 1 * GB, now, "video")};
    index.candidateFloor = 4'194'304;

    DashboardSources sources = homeSources();
    // One of the three entries can be used: film.mkv is a candidate, blob lies in an excluded
    // folder, and /elsewhere matches no large file.
    sources.lastUsed = {{QStringLiteral("/home/me/Videos/film.mkv"), now - 86400 * 400},
                        {QStringLiteral("/home/me/.cache/blob"), now - 86400 * 400},
                        {QStringLiteral("/elsewhere"), now}};
    DuplicateFigures dup;
    dup.finishedAt = now - 86400 * 10;
    dup.filesAtScan = 6;   // the scan counted the large files of both volumes
    sources.duplicates = dup;
    TrashReading denied;
    denied.volume = boot().id;
    denied.state = TrashReading::State::denied;
    sources.trash.insert(boot().id, denied);

    const auto s = buildFor(index, boot(), sources);
    ASSERT_TRUE(s);
    QStringList ranked;
    for (const FileEntry& e : s->sizableByBytes)
        ranked.append(e.name());
    EXPECT_EQ(ranked, (QStringList{"film.mkv", "blob", "clip.mkv", "late.mkv", "small.mkv"}));
    EXPECT_EQ(s->huge, (CategoryStat{1, 6 * GB}));
    EXPECT_EQ(s->staleList.size(), 1);
    // sample reports how many files there really were, not how many were asked for. With five
    // files the top 100 and the top 1000 cover the same ones, so both figures must be equal.
    EXPECT_EQ(s->concentration.value(100).sample, 5);
    EXPECT_EQ(s->concentration.value(100), s->concentration.value(1000));
    // Candidates skip the excluded folder's file and stop at the first file below 100 MB.
    QStringList candidates;
    for (const LastUsedCandidate& c : s->lastUsedCandidates)
        candidates.append(c.path);
    EXPECT_EQ(candidates, (QStringList{"/home/me/Videos/film.mkv", "/home/me/Videos/clip.mkv", "/home/me/Videos/late.mkv"}));
    EXPECT_EQ(s->lastUsed.keys(), QList<QString>{"/home/me/Videos/film.mkv"});
    EXPECT_EQ(s->notOpenedInYear, (CategoryStat{1, 6 * GB}));
    // One of the three candidates has a known last use, and the 100 MB bound travels with the
    // figure.
    EXPECT_EQ(s->lastUsedCoverage, (LastUsedCoverage{1, 3, 100'000'000}));
    EXPECT_EQ(s->duplicateFloor, 4'000'000);
    ASSERT_FALSE(s->largestFilesFigure.files.isEmpty());
    EXPECT_FALSE(s->largestFilesFigure.files[1].canTrash);   // the excluded folder's file
    EXPECT_TRUE(s->largestFilesFigure.files[0].canTrash);

    // The denied Trash gives a plate without a stat that asks for permission.
    const auto trashPlate = std::find_if(s->health.plates.cbegin(), s->health.plates.cend(),
                                         [](const HealthPlate& p) { return p.reading == HealthReading::trash; });
    ASSERT_NE(trashPlate, s->health.plates.cend());
    EXPECT_TRUE(trashPlate->needsPermission);
    // The stat must be missing, not zero: a Trash that may not be read is not an empty one.
    EXPECT_FALSE(trashPlate->stat);
    EXPECT_EQ(s->health.plates.last().reading, HealthReading::trash);

    // Freshness counts the same files the scan did: every volume's large files, not this volume's.
    EXPECT_EQ(s->duplicateFreshness.filesNow, 6);
    EXPECT_EQ(s->duplicateFreshness.filesAtScan, 6);
    // The scan ended ten days before now. Five of the six files were modified later; film.mkv,
    // last changed 800 days ago, was not.
    EXPECT_EQ(s->duplicateFreshness.touchedSince, 5);

    // An unmounted volume without a reading gets an unavailable one.
    VolumeIdentity gone = external();
    gone.isMounted = false;
    const auto g = buildFor(index, gone, sources);
    ASSERT_TRUE(g && g->trash.reading);
    EXPECT_EQ(g->trash.reading->state, TrashReading::State::unavailable);
    EXPECT_EQ(g->unsettled->kind, IndexReadiness::Unsettled::Kind::notMounted);
}

// The build makes the large files' entries from their places in the records' lists, in the order it
// ranks them: equal sizes keep the order the index holds the folders in (Movies was recorded
// first) and each list's own, a home with fewer files than
// the lists show gives them all, and the reclaim row's pass over the duplicates' extra copies still
// meets them (with no extra copies known nothing reads them).
TEST(DashboardBuild, LargeFilesOfEqualSizeKeepTheirOrderAndExtraCopiesAreFound)
{
    StorageSnapshot index = twoVolumeIndex();
    const Instant now = fixedNow();
    const qint64 GB = 1'000'000'000;
    // Neither folders nor files are in name order here: sorted by path, Films would come before
    // Movies and a.mkv before b.mkv. The expected list can therefore only come from the recorded
    // order.
    index.directories[QStringLiteral("/home/me/Movies")].sizable = {
        file(QStringLiteral("/home/me/Movies/b.mkv"), 2 * GB, now - 86400, "video"),
        file(QStringLiteral("/home/me/Movies/a.mkv"), 2 * GB, now - 86400, "video")};
    index.directories[QStringLiteral("/home/me/Films")].sizable = {
        file(QStringLiteral("/home/me/Films/z.mkv"), 2 * GB, now - 86400, "video"),
        file(QStringLiteral("/home/me/Films/big.mkv"), 5 * GB, now - 86400, "video")};
    struct Case {
        const char* name;
        bool extraCopies;
        CategoryStat duplicates;
    };
    // Both cases use the same index, so the ranked lists must come out the same and only the
    // reclaim row may differ.
    for (const Case& c : {Case{"no extra copies known", false, {}}, Case{"one extra copy", true, {1, 2 * GB}}}) {
        SCOPED_TRACE(c.name);
        DashboardSources sources = homeSources();
        if (c.extraCopies) {
            DuplicateFigures dup;
            dup.source = DuplicateFigures::Source::live;
            dup.extraCopies = {{QStringLiteral("/home/me/Films/z.mkv"), 2 * GB}};
            sources.duplicates = dup;
        }
        const auto s = buildFor(index, boot(), sources);
        ASSERT_TRUE(s);
        QStringList largest;
        for (const FileEntry& e : s->largestFiles)
            largest.append(e.path.section(u'/', -2));
        EXPECT_EQ(largest, (QStringList{"Films/big.mkv", "Movies/b.mkv", "Movies/a.mkv", "Films/z.mkv"}));
        QStringList ranked;
        for (const FileEntry& e : s->sizableByBytes)
            ranked.append(e.path.section(u'/', -2));
        // Four files are fewer than either list can show, so neither is cut and both hold the same
        // entries.
        EXPECT_EQ(ranked, largest);
        EXPECT_EQ(s->reclaimable.row(ReclaimCategory::duplicates).stat, c.duplicates);
    }
}

// Follows the confidence of a name match from the catalog through the build to the health plate,
// the insight and the insight's evidence text.
TEST(DashboardBuild, InstallerConfidenceFollowsTheMatch)
{
    const qint64 GB = 1'000'000'000;
    InstalledApp app;
    app.path = QStringLiteral("/usr/share/applications/firefox.desktop");
    app.name = QStringLiteral("firefox");
    app.bundleName = QStringLiteral("Firefox");
    app.bundleID = QStringLiteral("firefox");
    DashboardSources sources = homeSources();
    sources.installedApps = InstalledAppsCatalog({app}, QDateTime::currentDateTime());

    struct Case {
        const char* name;
        Confidence expected;
    };
    // The first file name equals the app's name once its suffix is gone, which is exact. The
    // second merely begins with it, which is a guess.
    for (const Case& c : {Case{"firefox.deb", Confidence::exact}, Case{"firefoxnightlybuilds.deb", Confidence::guessed}}) {
        SCOPED_TRACE(c.name);
        const auto match = sources.installedApps->match(QString::fromLatin1(c.name));
        ASSERT_TRUE(match);
        // Checks the catalog by itself first, so that a failure further down points at the
        // dashboard and not at the matching.
        ASSERT_EQ(match->confidence, c.expected);
        // A fresh index for each case keeps the other case's installer out of the count.
        StorageSnapshot index = twoVolumeIndex();
        index.directories[QStringLiteral("/home/me/Downloads")].sizable = {
            file(QStringLiteral("/home/me/Downloads/") + QString::fromLatin1(c.name), 2 * GB, fixedNow() - 86400 * 100, "archive")};
        const auto s = buildFor(index, boot(), sources);
        ASSERT_TRUE(s);
        // A guessed match counts in full, one file of 2 GB, just like an exact one; the confidence
        // changes how it is presented, not the figure.
        EXPECT_EQ(s->health.installers, (CategoryStat{1, 2 * GB}));
        const auto plate = std::find_if(s->health.plates.cbegin(), s->health.plates.cend(),
                                        [](const HealthPlate& p) { return p.reading == HealthReading::installers; });
        EXPECT_EQ(plate->confidence, c.expected);
        const auto insight = std::find_if(s->insights.cbegin(), s->insights.cend(),
                                          [](const Insight& i) { return i.kind == InsightKind::installers; });
        ASSERT_NE(insight, s->insights.cend());
        EXPECT_EQ(insight->confidence, c.expected);
        EXPECT_EQ(*insight->evidence, c.expected == Confidence::exact ? "Matched by the installed app's full name" : "Matched by name");
    }
}
