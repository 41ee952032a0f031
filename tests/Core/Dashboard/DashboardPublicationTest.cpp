/*
 * Builds dashboard records from a small index with a fixed clock and checks the figures they
 * carry. The first test compares single values and shows that a stopped build or an empty record
 * is told apart by isBuilt. The second builds a whole record for each set of Trash and last-used
 * readings, refigures each record with the inputs of each case, and expects what the whole build
 * of that case gave. The helpers between them make the index, the cases and the inputs, and name
 * the figures in which two records differ.
 */
#include "DashboardFixture.h"

#include "Core/Dashboard/DashboardPublication.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

TEST(DashboardPublication, RecordCarriesTheFiguresTheIndexReads)
{
    DashboardBuildInputs inputs;
    inputs.snapshot = twoVolumeIndex();
    inputs.volume = boot();
    inputs.home = QStringLiteral("/home/me");
    // today is not assigned in this test, yet the record is expected to carry fixedToday();
    // inputsWith() further down sets it outright.
    inputs.now = fixedNow();
    inputs.volumeInfo = VolumeInfo{QStringLiteral("System"), 2'000'000, 1'000'000};
    const IndexDerived d = DashboardPublication::build(inputs, makeCancelToken());
    EXPECT_TRUE(d.isBuilt);
    EXPECT_EQ(d.volume, boot());
    EXPECT_EQ(d.today, fixedToday());
    // The expected total is the first number given to VolumeInfo, not the second and not their
    // difference, which would both be 1,000,000.
    EXPECT_EQ(d.onDiskTotal, 2'000'000);
    // The whole set is compared, so one more absent card fails the test just as a missing one
    // does.
    EXPECT_EQ(d.absentCards, QSet<QString>{"versions"});
    // A fatal check, because last() below must not be called on an empty list. The 365 days end
    // with today itself.
    ASSERT_EQ(d.yearActivity.size(), 365);
    EXPECT_EQ(d.yearActivity.last().day, fixedToday());
    EXPECT_EQ(d.activityWindows.keys().size(), 3);
    const DashboardSnapshot& s = DashboardPublication::snapshotOf(d);
    EXPECT_TRUE(s.isBuilt);
    // The first number counts files and the second bytes. The extra parentheses keep the comma
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(s.indexed, (CategoryStat{46, 112444}));

    // A stopped build publishes the empty record.
    CancelToken stop = makeCancelToken();
    // Cancelled before the build begins, so the outcome doesn't depend on how far a running build
    // would have come.
    stop->cancel();
    const IndexDerived stopped = DashboardPublication::build(inputs, stop);
    EXPECT_FALSE(stopped.isBuilt);
    EXPECT_TRUE(stopped.insights.isEmpty());
    EXPECT_FALSE(DashboardPublication::snapshotOf(stopped).isBuilt);
    EXPECT_FALSE(DashboardPublication::snapshotOf(IndexDerived::empty()).isBuilt);
}

namespace {

// Large files on the startup volume whose last-used dates and Trash readings the cases vary.
StorageSnapshot largeFilesIndex()
{
    StorageSnapshot index = twoVolumeIndex();
    const Instant now = fixedNow();
    const qint64 GB = 1'000'000'000;
    // Replaces the folder's list of sizable files and leaves its other figures alone. The third
    // argument is the modification time, counted back from the fixed clock in seconds: 86400 * 800
    // is 800 days.
    index.directories[QStringLiteral("/home/me/Videos")].sizable = {
        file(QStringLiteral("/home/me/Videos/film.mkv"), 6 * GB, now - 86400 * 800, "video"),
        file(QStringLiteral("/home/me/Videos/clip.mkv"), 2 * GB, now - 86400, "video"),
        file(QStringLiteral("/home/me/Videos/late.mkv"), 200'000'000, now, "video")};
    index.directories[QStringLiteral("/home/me/Downloads")].sizable = {
        file(QStringLiteral("/home/me/Downloads/setup.iso"), 3 * GB, now - 86400 * 500, "archive")};
    return index;
}

struct SourceCase {
    const char* name;
    // Keyed by volume id, while lastUsed below is keyed by file path.
    QHash<QString, TrashReading> trash;
    QHash<QString, Instant> lastUsed;
    // No value and 0 are different inputs: the first and the last case both have no dates, but
    // only the last says that a check was made.
    std::optional<qint64> checked;
};

TrashReading trashOf(TrashReading::State state, std::optional<CategoryStat> stat)
{
    TrashReading r;
    r.volume = boot().id;
    r.path = QStringLiteral("/home/me/.local/share/Trash");
    r.state = state;
    r.stat = stat;
    // A fixed time, so that two calls with the same arguments give equal readings and
    // differences() sees no change that the case didn't ask for.
    r.readAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return r;
}

// The test below picks cases by position, so a new case belongs at the end. The dates lie on both
// sides of a year: 400 and 20 days in the second case, 900, 500 and 370 in the third.
QList<SourceCase> sourceCases()
{
    const Instant now = fixedNow();
    const qint64 GB = 1'000'000'000;
    return {
        {"nothing read yet", {}, {}, std::nullopt},
        {"a full Trash, two dates",
         {{boot().id, trashOf(TrashReading::State::measured, CategoryStat{12, 5 * GB})}},
         {{QStringLiteral("/home/me/Videos/film.mkv"), now - 86400 * 400},
          {QStringLiteral("/home/me/Downloads/setup.iso"), now - 86400 * 20},
          {QStringLiteral("/elsewhere"), now}},
         2},
        {"a partial Trash, all dates old",
         {{boot().id, trashOf(TrashReading::State::partial, CategoryStat{3, 40 * GB})},
          {external().id, trashOf(TrashReading::State::measured, CategoryStat{1, 1})}},
         {{QStringLiteral("/home/me/Videos/film.mkv"), now - 86400 * 900},
          {QStringLiteral("/home/me/Videos/clip.mkv"), now - 86400 * 500},
          {QStringLiteral("/home/me/Downloads/setup.iso"), now - 86400 * 370}},
         4},
        {"a denied Trash, dates cleared", {{boot().id, trashOf(TrashReading::State::denied, std::nullopt)}}, {}, 0},
    };
}

// Everything but the last three fields is the same for each case, so whatever differs between two
// whole builds comes from the Trash readings and the last-used dates.
DashboardBuildInputs inputsWith(const StorageSnapshot& index, const SourceCase& c)
{
    DashboardBuildInputs inputs;
    inputs.snapshot = index;
    inputs.volume = boot();
    inputs.home = QStringLiteral("/home/me");
    inputs.now = fixedNow();
    inputs.today = fixedToday();
    inputs.volumeInfo = VolumeInfo{QStringLiteral("System"), 2'000'000, 1'000'000};
    inputs.trash = c.trash;
    inputs.lastUsed = c.lastUsed;
    inputs.lastUsedChecked = c.checked;
    return inputs;
}

// The names of the figures two records differ in (the figures the sources feed, and a few they do not).
QStringList differences(const IndexDerived& a, const IndexDerived& b)
{
    const DashboardSnapshot& x = DashboardPublication::snapshotOf(a);
    const DashboardSnapshot& y = DashboardPublication::snapshotOf(b);
    QStringList out;
    // Collects names instead of stopping at the first mismatch, so a failure lists all the
    // compared figures that went wrong.
    const auto check = [&out](const char* name, bool same) {
        if (!same)
            out.append(QString::fromLatin1(name));
    };
    check("record insights", a.insights == b.insights);
    check("record absent cards", a.absentCards == b.absentCards);
    check("candidates", a.lastUsedCandidates == b.lastUsedCandidates);
    check("trash", x.trash == y.trash);
    check("trash by volume", x.trashByVolume == y.trashByVolume);
    check("health", x.health == y.health);
    check("reclaimable", x.reclaimable == y.reclaimable);
    check("last used", x.lastUsed == y.lastUsed);
    check("coverage", x.lastUsedCoverage == y.lastUsedCoverage);
    check("not opened", x.notOpenedInYear == y.notOpenedInYear);
    check("not opened list", x.notOpenedInYearList == y.notOpenedInYearList);
    check("largest files", x.largestFilesFigure == y.largestFilesFigure);
    check("insights", x.insights == y.insights);
    check("indexed", x.indexed == y.indexed);
    check("huge", x.hugeList == y.hugeList);
    check("raw readings", x.rawReadings == y.rawReadings);
    return out;
}

} // namespace

// New Trash readings and last-used dates figured into a built record give every figure a whole
// build with them gives, from each case to each other.
TEST(DashboardPublication, RefiguredSourcesMatchAWholeBuild)
{
    const StorageSnapshot index = largeFilesIndex();
    const QList<SourceCase> cases = sourceCases();
    QList<IndexDerived> whole;
    for (const SourceCase& c : cases)
        whole.append(DashboardPublication::build(inputsWith(index, c), makeCancelToken()));
    // The cases differ where they should (else the comparisons below prove nothing).
    EXPECT_TRUE(differences(whole[0], whole[1]).contains("reclaimable"));
    // In case 1 only film.mkv has a date more than a year old, as setup.iso was used 20 days ago;
    // in case 2 film.mkv, clip.mkv and setup.iso all do.
    EXPECT_TRUE(differences(whole[1], whole[2]).contains("not opened"));
    EXPECT_TRUE(differences(whole[1], whole[2]).contains("largest files"));
    EXPECT_TRUE(differences(whole[0], whole[1]).contains("record insights"));
    EXPECT_TRUE(differences(whole[2], whole[3]).contains("health"));
    for (qsizetype from = 0; from < cases.size(); ++from) {
        // Runs all 16 pairs, including a case onto itself, which must change nothing. Going back
        // to a case with no dates shows that old readings are dropped and not merged with the new
        // ones.
        for (qsizetype to = 0; to < cases.size(); ++to) {
            const IndexDerived refigured = DashboardPublication::refigure(whole[from], inputsWith(index, cases[to]));
            EXPECT_TRUE(refigured.isBuilt);
            EXPECT_EQ(differences(refigured, whole[to]), QStringList())
                << cases[from].name << " -> " << cases[to].name;
        }
    }
    // A record without a built snapshot stays as it is.
    EXPECT_FALSE(DashboardPublication::refigure(IndexDerived::empty(), inputsWith(index, cases[1])).isBuilt);
}
