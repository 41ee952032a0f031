// The frame's texts and figures, as tables: status texts, the last-indexed label's edges, the disk
// meter's segments, the progress gate under a fake clock, the folder header's title, kicker, symbol,
// stat line and project chip, the kind-filter chips, the crumbs and the typed path.

#include "ActionRowModel.h"
#include "FolderHeaderModel.h"
#include "PaneToolbarModel.h"
#include "ProgressGate.h"
#include "StatusBarModel.h"
#include "StorageIndicatorModel.h"
#include "TickerQuote.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/DashboardFixture.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Browser/Arrangement.h"
#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Format/ByteFormat.h"
#include "Core/DiskCards/DiskDeck.h"
#include "Core/Index/VolumeReader.h"
#include "Core/IndexService/StorageIndex.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qm;

// Each row's expected text is also its trace name. The kind picks the verb, and the two counts
// follow as done/total, so 2 of 5 copied gives "Copying 2/5". A trash operation has wording of its
// own, apart from a plain move.
TEST(StatusTexts, OperationChipCountsStepsOrTheExtractionPlan)
{
    struct Case { FileOperationKind kind; qint64 done; qint64 total; const char* text; };
    const Case cases[] = {
        {FileOperationKind::copy, 2, 5, "Copying 2/5"},
        {FileOperationKind::extract, 3, 40, "Extracting 3/40"},
        {FileOperationKind::move, 0, 1, "Moving 0/1"},
        {FileOperationKind::trash, 7, 9, "Moving to Trash 7/9"},
        {FileOperationKind::rename, 1, 1, "Renaming 1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusBarModel::operationText(c.kind, c.done, c.total), QString::fromUtf8(c.text));
    }
}

// The arguments are the indexing flag, the count of files indexed so far and the flag for reading
// a folder. With neither flag set the text is empty.
TEST(StatusTexts, IndexingWinsOverReadingAndCarriesGrouping)
{
    EXPECT_EQ(StatusBarModel::activityText(false, 0, false), QString());
    EXPECT_EQ(StatusBarModel::activityText(false, 0, true), QStringLiteral("Reading folder…"));
    // Both flags are set here, so the reading text must give way. The expected number goes through
    // the default QLocale, which keeps the check valid whatever grouping sign the machine's locale
    // uses.
    EXPECT_EQ(StatusBarModel::activityText(true, 12345, true),
              QStringLiteral("Indexing %1 files…").arg(QLocale().toString(12345)));
    // 100 total less 250 free would be -150, and the figure is held at 0.
    EXPECT_EQ(StatusBarModel::usedBytes({QStringLiteral("d"), 100, 250}), 0) << "free above total";
    EXPECT_EQ(StatusBarModel::usedBytes({QStringLiteral("d"), 1000, 250}), 750);
}

TEST(StatusTexts, LastIndexedLabelEdges)
{
    struct Case { std::optional<double> last; bool scanning; double now; const char* text; };
    // Rows sit on both sides of each change of unit. Ages are cut down, not rounded: 3599 seconds
    // is 59.98 minutes and reads "59 min ago", 86399 seconds is 23.99 hours and reads "23 h ago".
    // A clock that stands before the last scan (900 against 1000) gives a negative age and reads
    // "just now". With no last scan, the scanning flag decides between "indexing…" and "never".
    const Case cases[] = {
        {std::nullopt, false, 100, "never"},
        {std::nullopt, true, 100, "indexing…"},
        {1000, false, 1009.9, "just now"},
        {1000, false, 1010, "10 sec ago"},
        {1000, false, 1059, "59 sec ago"},
        {1000, false, 1060, "1 min ago"},
        {1000, false, 1000 + 3599, "59 min ago"},
        {1000, false, 1000 + 3600, "1 h ago"},
        {1000, false, 1000 + 86399, "23 h ago"},
        {1000, false, 1000 + 86400, "1 day ago"},
        {1000, false, 1000 + 2 * 86400, "2 days ago"},
        {1000, false, 900, "just now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StorageIndex::lastIndexedLabel(c.last, c.scanning, c.now), QString::fromUtf8(c.text));
    }
}

TEST(DiskMeter, AtMostSixSegmentsLargestFirstEqualBytesInKindOrder)
{
    RootTotals totals;
    // Folders carry the most bytes on purpose: they must get no segment. Of the seven kinds left,
    // image leads with 400, audio and video tie at 100, and "other" with 10 is the one cut by the
    // limit of six.
    const QList<QPair<QString, qint64>> kinds = {{"folder", 900}, {"audio", 100}, {"video", 100}, {"image", 400},
                                                 {"document", 50}, {"archive", 30}, {"code", 20}, {"other", 10}};
    for (const auto& [kind, bytes] : kinds)
        totals.byKind[kind] = CategoryStat{1, bytes};
    // The second argument is the volume's used bytes, the whole that each segment's fraction is
    // measured against.
    const auto segments = StorageIndicatorModel::segments(StorageIndex::categories(totals), 1000);
    // This has to be an ASSERT, because the loop and the fraction checks below index into the
    // list.
    ASSERT_EQ(segments.size(), 6);
    // A segment is told by its colour alone, so this table pins the order, the two kinds tied at
    // 100 bytes included.
    const quint32 expected[] = {0xFFB340, 0xFF453A, 0x5E9BFF, 0xE0E0E0, 0xC792EA, 0x4FD1C5};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].hex, expected[i]);
    }
    // 400 of 1000 used bytes. The 900 bytes of folders neither take this first place nor change
    // the divisor.
    EXPECT_DOUBLE_EQ(segments[0].fraction, 0.4);
    EXPECT_DOUBLE_EQ(segments[1].fraction, 0.1);

    RootTotals none;
    // A kind that is present in the totals but holds nothing yields no segment, not one of zero
    // width.
    none.byKind[QStringLiteral("audio")] = CategoryStat{0, 0};
    EXPECT_TRUE(StorageIndicatorModel::segments(StorageIndex::categories(none), 1000).isEmpty());
    // Nothing used: fractions are shares of at least one byte, and the meter clamps them.
    RootTotals one;
    one.byKind[QStringLiteral("video")] = CategoryStat{2, 5000};
    // The used figure of 0 is raised to 1 before the division, so 5000 / 1 comes back as 5000.
    // Code that draws these fractions can't take them to lie within 0 to 1.
    EXPECT_DOUBLE_EQ(StorageIndicatorModel::segments(StorageIndex::categories(one), 0).front().fraction, 5000);
}

TEST(DiskMeter, UsedFractionAndPercent)
{
    // A volume of size 0 must answer 0 and not divide by its total.
    EXPECT_DOUBLE_EQ(StorageIndicatorModel::usedFraction({QStringLiteral("d"), 0, 0}), 0);
    EXPECT_DOUBLE_EQ(StorageIndicatorModel::usedFraction({QStringLiteral("d"), 100, 250}), 0);
    // (200 - 50) / 200 = 0.75.
    EXPECT_DOUBLE_EQ(StorageIndicatorModel::usedFraction({QStringLiteral("d"), 200, 50}), 0.75);
    EXPECT_EQ(StorageIndicatorModel::wholePercent(0), QLocale().toString(0) + QLocale().percent());
    // 37.5 percent rounds up to 38. The value 0.375 is exact in binary, so the half is a true half
    // and the result doesn't hang on floating-point noise.
    EXPECT_EQ(StorageIndicatorModel::wholePercent(0.375), QLocale().toString(38) + QLocale().percent());
}

// The status bar, the sidebar's disk card and the dashboard's disk card read one volume's figures
// alike, a root reserve kept apart in all three (statvfs: 1000 blocks of 1 kB, 900 free, 300 for users).
TEST(DiskMeter, StatusBarSidebarAndDiskCardAgree)
{
    // Used is (1000 - 900) blocks, or 100,000 bytes. Users may still take 300,000, and the 600,000
    // between free and available is the reserve.
    const Volumes::Capacity capacity = Volumes::Capacity::fromBlocks(1000, 900, 300, 1000);
    const VolumeInfo volume{QStringLiteral("d"), capacity.total, capacity.available, capacity.reserved};
    DiskDeckInput deck;
    deck.selected = {QStringLiteral("root"), QStringLiteral("Root"), QStringLiteral("/"), true, true};
    deck.selectedInfo = volume;
    const VolumeFigures figures = VolumeFigures::of(volume);
    EXPECT_EQ(figures.used, 100'000);
    EXPECT_EQ(StatusBarModel::usedBytes(volume), figures.used);
    EXPECT_EQ(DiskDeck::value(deck, {DiskCard::Kind::disk, {}}), figures.used);
    // 100,000 used / (100,000 used + 300,000 available) = 0.25. The reserve is left out of the
    // divisor; measured against the full 1,000,000 bytes the share would be 0.1.
    EXPECT_DOUBLE_EQ(StorageIndicatorModel::usedFraction(volume), 0.25);
    EXPECT_DOUBLE_EQ(DiskDeck::share(deck, {DiskCard::Kind::disk, {}}), 0.25);
}

TEST(ProgressGateTest, PassesAtMostOneValuePerIntervalAndTheNewestLast)
{
    // The gate reads this variable through its clock function, so time moves only where the test
    // assigns it. It's declared before the gate because the lambda holds a reference to it.
    qint64 now = 0;
    ProgressGate gate(100, [&] { return now; });
    QList<qint64> seen;
    // A connection to a plain functor without a context object runs directly in the emitting call,
    // so the list is up to date as soon as offer or poll returns.
    QObject::connect(&gate, &ProgressGate::deliver, [&](qint64 v) { seen.append(v); });
    gate.offer(1);                       // the first goes at once
    now = 30;
    gate.offer(2);
    now = 60;
    // 3 takes the place of the waiting 2, which is never delivered.
    gate.offer(3);                       // waits; only the newest counts
    EXPECT_EQ(seen, QList<qint64>{1});
    gate.poll();
    EXPECT_EQ(seen, QList<qint64>{1}) << "not before the interval is over";
    // Exactly 100 after the delivery at 0: the end of the interval counts as over, and the waiting
    // 3 goes out.
    now = 100;
    gate.poll();
    EXPECT_EQ(seen, (QList<qint64>{1, 3}));
    // The last delivery was at 100, so 150 have passed and nothing is waiting. The next offer
    // needs no poll.
    now = 250;
    gate.offer(4);                       // a quiet interval passed: at once
    EXPECT_EQ(seen, (QList<qint64>{1, 3, 4}));
    // Only 10 after the delivery at 250, so 5 is held back and there is something for reset to
    // drop.
    now = 260;
    gate.offer(5);
    gate.reset();                        // the scan ended: nothing stale arrives later
    // 150 past the last delivery, long enough for a waiting value to go out. That none does is
    // therefore the work of reset and not of the interval.
    now = 400;
    gate.poll();
    EXPECT_EQ(seen, (QList<qint64>{1, 3, 4}));
    EXPECT_FALSE(gate.hasWaiting());
}

namespace {
// Sets only the location and leaves the other inputs at their defaults, the state of a plain
// folder. The cases below change single fields from there.
FolderHeaderModel::Inputs folder(const QString& location)
{
    FolderHeaderModel::Inputs in;
    in.location = location;
    return in;
}
} // namespace

TEST(FolderHeader, TitleSizesAtTheLengths)
{
    // The lengths stand on both sides of each step: up to 18 characters gives 36, 19 to 30 gives
    // 30, and from 31 on it's 24.
    const std::pair<int, int> cases[] = {{1, 36}, {18, 36}, {19, 30}, {30, 30}, {31, 24}, {200, 24}};
    for (const auto& [chars, size] : cases) {
        SCOPED_TRACE(chars);
        EXPECT_EQ(FolderHeaderModel::titleSize(chars), size);
    }
    // The title is the last part of the path. The root "/" has no such part, so the name passed as
    // second argument stands in for it.
    EXPECT_EQ(FolderHeaderModel::heroTitle(folder(QStringLiteral("/home/ann/Music")), QStringLiteral("Root")),
              QStringLiteral("Music"));
    EXPECT_EQ(FolderHeaderModel::heroTitle(folder(QStringLiteral("/")), QStringLiteral("Root")), QStringLiteral("Root"));
}

TEST(FolderHeader, KickerAndSymbolTable)
{
    struct Case {
        const char* name;
        FolderHeaderModel::Inputs in;
        const char* kicker;
        const char* symbol;
        const char* title;
    };
    // Applies one change to a fresh copy of the same folder, so no row inherits a field set by
    // another.
    auto with = [](auto change) {
        FolderHeaderModel::Inputs in = folder(QStringLiteral("/srv/media/Mixes"));
        change(in);
        return in;
    };
    // Some rows set competing fields to pin the precedence. The collection row is also marked as
    // favourites and still reads as a collection; the search row also has an audio filter and
    // still reads as search results. A kind filter changes the kicker and symbol but leaves the
    // folder's title. The "other" filter changes the symbol alone. A collection id without a name
    // falls back to the plain folder.
    const Case cases[] = {
        {"folder", folder(QStringLiteral("/srv/media/Mixes")), "FOLDER", "folder.fill", "Mixes"},
        {"favourites", with([](auto& in) { in.isFavorites = true; }), "FAVORITES", "heart.fill", "Favorites"},
        {"collection", with([](auto& in) { in.collectionName = QStringLiteral("Gig"); in.collectionSymbol = QStringLiteral("star.fill"); in.collectionIdSet = true; in.isFavorites = true; }),
         "COLLECTION", "star.fill", "Gig"},
        {"search", with([](auto& in) { in.hasDeepResults = true; in.kindFilter = FileKind::audio; }), "SEARCH RESULTS", "magnifyingglass", "Mixes"},
        {"audio", with([](auto& in) { in.kindFilter = FileKind::audio; }), "AUDIO", "waveform", "Mixes"},
        {"video", with([](auto& in) { in.kindFilter = FileKind::video; }), "VIDEO", "film.fill", "Mixes"},
        {"image", with([](auto& in) { in.kindFilter = FileKind::image; }), "PICTURES", "photo.fill", "Mixes"},
        {"document", with([](auto& in) { in.kindFilter = FileKind::document; }), "DOCUMENTS", "doc.text.fill", "Mixes"},
        {"archive", with([](auto& in) { in.kindFilter = FileKind::archive; }), "ARCHIVES", "shippingbox.fill", "Mixes"},
        {"code", with([](auto& in) { in.kindFilter = FileKind::code; }), "CODE", "chevron.left.forwardslash.chevron.right", "Mixes"},
        {"folder filter", with([](auto& in) { in.kindFilter = FileKind::folder; }), "FOLDER", "folder.fill", "Mixes"},
        {"other filter", with([](auto& in) { in.kindFilter = FileKind::other; }), "FOLDER", "doc.fill", "Mixes"},
        {"stale collection id", with([](auto& in) { in.collectionIdSet = true; }), "FOLDER", "folder.fill", "Mixes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kicker, symbol and title come from three separate calls on the same inputs. Checking
        // them together keeps one from following a different precedence than the others.
        EXPECT_EQ(FolderHeaderModel::heroKicker(c.in), QString::fromUtf8(c.kicker));
        EXPECT_EQ(FolderHeaderModel::heroSymbol(c.in), QString::fromUtf8(c.symbol));
        EXPECT_EQ(FolderHeaderModel::heroTitle(c.in, QStringLiteral("Root")), QString::fromUtf8(c.title));
    }
}

TEST(FolderHeader, StatLineParts)
{
    // The file count and the size are shown even at zero, while the folder, audio and video parts
    // drop out when their count is 0.
    FolderStats empty;
    EXPECT_EQ(FolderHeaderModel::statLine(empty, SizeUnits::decimal),
              QStringLiteral("0 files · ") + ByteFormat::string(0, SizeUnits::decimal));
    FolderStats videos;
    videos.files = 7;
    videos.video = 7;
    videos.totalBytes = 3'000'000;
    EXPECT_EQ(FolderHeaderModel::statLine(videos, SizeUnits::binary),
              QStringLiteral("7 files · 7 videos · ") + ByteFormat::string(3'000'000, SizeUnits::binary));
    // Four parts: folders, files, audio and size. The 9 hidden entries add no part of their own,
    // and neither does the zero video count.
    FolderStats mixed;
    mixed.folders = 3;
    mixed.files = 12;
    mixed.audio = 4;
    mixed.hidden = 9;
    mixed.totalBytes = 1'200'000'000;
    EXPECT_EQ(FolderHeaderModel::statLine(mixed, SizeUnits::decimal).split(QStringLiteral(" · ")).size(), 4);
    // Each count of 1 must take the singular form.
    FolderStats single;
    single.folders = 1;
    single.files = 1;
    single.video = 1;
    EXPECT_EQ(FolderHeaderModel::statLine(single, SizeUnits::decimal),
              QStringLiteral("1 folder · 1 file · 1 video · ") + ByteFormat::string(0, SizeUnits::decimal));

    // Large counts are grouped as every other count of the program is ("20,000 files", not "20000").
    const QLocale before;
    // The default locale belongs to the whole process, so the earlier one is put back at the end.
    // The checks in between are EXPECTs, which carry on after a failure; a failing ASSERT would
    // return early and leave later tests with this locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FolderStats large;
    large.folders = 1'200;
    large.files = 20'000;
    large.audio = 15'000;
    large.video = 4'000;
    EXPECT_EQ(FolderHeaderModel::statLine(large, SizeUnits::decimal),
              QStringLiteral("1,200 folders · 20,000 files · 15,000 audio files · 4,000 videos · ")
                  + ByteFormat::string(0, SizeUnits::decimal));
    // The general item count must group its digits the same way as the stat line.
    EXPECT_EQ(itemCountText(20'000), QStringLiteral("20,000 items"));
    QLocale::setDefault(before);
}

TEST(FolderHeader, ProjectChipOnlyBelowAProjectsRoot)
{
    DetectedProject site;
    site.path = QStringLiteral("/home/ann/code/site");
    site.name = QStringLiteral("Website");
    site.kind = QStringLiteral("code");
    DetectedProject film;
    film.path = QStringLiteral("/home/ann/film");
    film.name = QStringLiteral("Short");
    film.kind = QStringLiteral("video");
    const QList<DetectedProject> projects{site, film};

    struct Case { const char* name; FolderHeaderModel::Inputs in; const char* chip; };
    // Builds the inputs for one path. The collection flag sets only the id and no name, which is
    // the stale case.
    auto at = [](const char* path, bool favorites = false, bool collection = false) {
        FolderHeaderModel::Inputs in = folder(QString::fromUtf8(path));
        in.isFavorites = favorites;
        in.collectionIdSet = collection;
        return in;
    };
    // The chip needs a path strictly below a project's root. "/home/ann/code/site2" starts with
    // the same characters as "/home/ann/code/site" but isn't inside it, so a bare prefix
    // comparison would fail that row. A collection id alone hides the chip, although the same id
    // without a name leaves the kicker reading "FOLDER".
    const Case cases[] = {
        {"the root itself", at("/home/ann/code/site"), ""},
        {"a subfolder", at("/home/ann/code/site/src/lib"), "Website"},
        {"a sibling with the same prefix", at("/home/ann/code/site2"), ""},
        {"outside", at("/home/ann"), ""},
        {"favourites", at("/home/ann/film/cuts", true), ""},
        {"a collection id, even stale", at("/home/ann/film/cuts", false, true), ""},
        {"video project", at("/home/ann/film/cuts"), "Short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chip = FolderHeaderModel::projectChipFor(projects, c.in);
        // No chip is compared as an empty name, which works because both projects in the list have
        // a name.
        EXPECT_EQ(chip ? chip->name : QString(), QString::fromUtf8(c.chip));
    }
    // Symbol, colour and label are looked up from the project's kind text, the same strings that
    // DetectedProject carries in its kind field.
    EXPECT_EQ(FolderHeaderModel::projectSymbol(QStringLiteral("photo")), QStringLiteral("camera"));
    EXPECT_EQ(FolderHeaderModel::projectHex(QStringLiteral("design")), 0xC792EAu);
    EXPECT_EQ(FolderHeaderModel::projectLabel(QStringLiteral("code")), QStringLiteral("Development"));
}

// The repository chip: none outside a working copy; the branch (or "…" when git names none) and the
// count of changed paths only from one change on; the working copy's root as help.
TEST(FolderHeader, RepositoryChip)
{
    using S = std::optional<QString>;
    struct Case { const char* name; S root; S branch; int changes; const char* shown; int count; };
    // The first row passes a branch and 3 changes but no root, and must still give an empty map:
    // the root alone decides whether there is a chip.
    const Case cases[] = {
        {"not a working copy", std::nullopt, QStringLiteral("main"), 3, "", 0},
        {"clean", QStringLiteral("/home/ann/code/site"), QStringLiteral("main"), 0, "main", 0},
        {"twelve changes", QStringLiteral("/home/ann/code/site"), QStringLiteral("feature/x"), 12, "feature/x", 12},
        {"no branch name", QStringLiteral("/home/ann/code/site"), std::nullopt, 1, "\u2026", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap chip = FolderHeaderModel::repositoryChipFor(c.root, c.branch, c.changes);
        EXPECT_EQ(chip.isEmpty(), !c.root);
        // A key missing from a QVariantMap reads as an empty string or as 0. The same three checks
        // therefore hold for the empty chip, and a count of 0 doesn't tell whether the key is
        // there.
        EXPECT_EQ(chip.value("branch").toString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(chip.value("count").toInt(), c.count);
        EXPECT_EQ(chip.value("help").toString(), c.root.value_or(QString()));
    }
}

TEST(KindFilter, ChipStateAndClicks)
{
    using K = std::optional<FileKind>;
    // An empty optional stands for the "All" chip, meaning no filter.
    const K all, audio = FileKind::audio, video = FileKind::video, folderKind = FileKind::folder;
    EXPECT_TRUE(ActionRowModel::kindActive(all, all));
    EXPECT_FALSE(ActionRowModel::kindActive(video, all));
    EXPECT_TRUE(ActionRowModel::kindActive(video, video));
    EXPECT_FALSE(ActionRowModel::kindActive(all, video));
    int activeForFolder = 0;
    // Sums the active chips over the whole list. The folder kind equals none of the options, and
    // since it's a set filter it doesn't equal the empty one of "All" either.
    for (const auto& option : ActionRowModel::kindOptions())
        activeForFolder += ActionRowModel::kindActive(option.kind, folderKind);
    EXPECT_EQ(activeForFolder, 0) << "no chip for folders, All included";

    // Clicking an inactive chip selects its kind, and clicking the active one clears the filter. A
    // click on "All" always ends at no filter.
    EXPECT_EQ(ActionRowModel::kindAfterClick(video, all), video);
    EXPECT_EQ(ActionRowModel::kindAfterClick(video, video), all);
    EXPECT_EQ(ActionRowModel::kindAfterClick(audio, video), audio);
    EXPECT_EQ(ActionRowModel::kindAfterClick(all, video), all);

    QStringList labels;
    for (const auto& option : ActionRowModel::kindOptions())
        labels << option.label;
    EXPECT_EQ(labels, (QStringList{"All", "Audio", "Video", "Pictures", "Documents", "Code", "Archives"}));
    const auto& quick = ActionRowModel::quickSorts();
    // The size must hold before the entries are reached by index below.
    ASSERT_EQ(quick.size(), 4);
    EXPECT_EQ(quick[3].label, QStringLiteral("A\u2013Z"));
    // A quick sort is active only when both the field and the direction match: the first entry
    // goes with modified and false, and the same field with true leaves it off.
    EXPECT_TRUE(ActionRowModel::quickActive(quick[0], SortField::modified, false));
    EXPECT_FALSE(ActionRowModel::quickActive(quick[0], SortField::modified, true));
    EXPECT_TRUE(ActionRowModel::quickActive(quick[3], SortField::name, true));
    // A sort field that none of the quick buttons offers leaves all four unlit.
    for (const auto& q : quick)
        EXPECT_FALSE(ActionRowModel::quickActive(q, SortField::dateAdded, false));
}

TEST(Toolbar, CrumbsFromTheRootDown)
{
    // The root path has no last part to show, so its crumb takes the disk's name. Each further
    // crumb shows only the last part of its path.
    const auto crumbs = PaneToolbarModel::crumbs({"/", "/mnt", "/mnt/Backup", "/mnt/Backup/Photos"}, "Disk");
    QStringList texts;
    for (const auto& c : crumbs)
        texts << c.text;
    EXPECT_EQ(texts, (QStringList{"Disk", "mnt", "Backup", "Photos"}));
    EXPECT_EQ(PaneToolbarModel::crumbs({"/"}, "Disk").size(), 1);

    // Twenty nested folders plus the root must give 21 crumbs: the model shortens nothing, however
    // deep the path.
    QStringList deep{"/"};
    QString path;
    for (int i = 0; i < 20; ++i) {
        path += QStringLiteral("/d%1").arg(i);
        deep << path;
    }
    EXPECT_EQ(PaneToolbarModel::crumbs(deep, "Disk").size(), 21);
}

TEST(Toolbar, TypedPathResolves)
{
    struct Case { const char* typed; const char* folder; };
    // Blank input gives an empty result and not the current folder. A relative path is joined to
    // /home/ann and then tidied: "Music/..//Pictures" becomes /home/ann/Pictures, and ".." climbs
    // to /home. A file URL is decoded, so %20 turns into a space, and blanks around a path are
    // trimmed.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"/usr//share/", "/usr/share"},
        {"~", "/home/ann"},
        {"~/Music", "/home/ann/Music"},
        {"Music/..//Pictures", "/home/ann/Pictures"},
        {"..", "/home"},
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"  /srv  ", "/srv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PaneToolbarModel::resolveTypedPath(QString::fromUtf8(c.typed), "/home/ann", "/home/ann"),
                  QString::fromUtf8(c.folder));
    }
}

namespace {
// The smallest snapshot that yields quotes: built, with files indexed and a volume that is 6 GB of
// 10 GB used. Tests add to their own copy whatever further facts they need.
DashboardSnapshot builtSnapshot()
{
    DashboardSnapshot s;
    s.isBuilt = true;
    s.indexed = CategoryStat{1200, 5'000'000'000};
    s.onDisk = VolumeInfo{QStringLiteral("Disk"), 10'000'000'000, 4'000'000'000};
    return s;
}
QStringList symbolsOf(const QList<TickerQuote>& quotes)
{
    QStringList out;
    for (const auto& q : quotes)
        out << q.symbol;
    return out;
}
} // namespace

TEST(TickerFacts, UnbuiltOrEmptyGivesNothing)
{
    EXPECT_TRUE(TickerQuote::all(DashboardSnapshot{}, SizeUnits::decimal).isEmpty());
    // Built and with a volume known, but with a file count of 0. That alone must empty the strip,
    // even though the indexed bytes are still set.
    DashboardSnapshot empty = builtSnapshot();
    empty.indexed.count = 0;
    EXPECT_TRUE(TickerQuote::all(empty, SizeUnits::decimal).isEmpty());
}

// The record the index publishes after a Trash change (refigured, not built again) keeps every fact
// the strip showed and adds the Trash's; another change takes it away again.
TEST(TickerFacts, ARecordRefiguredAfterATrashChangeKeepsItsFacts)
{
    // The same inputs serve the build and both refigurings; only the Trash entry changes between
    // them, so any difference in the quotes comes from it.
    DashboardBuildInputs inputs;
    inputs.snapshot = dashtest::twoVolumeIndex();
    inputs.volume = dashtest::boot();
    inputs.home = QStringLiteral("/home/me");
    inputs.now = dashtest::fixedNow();
    inputs.today = dashtest::fixedToday();
    inputs.volumeInfo = VolumeInfo{QStringLiteral("System"), 2'000'000, 1'000'000};
    const IndexDerived built = DashboardPublication::build(inputs, makeCancelToken());
    const QList<TickerQuote> facts = TickerQuote::all(DashboardPublication::snapshotOf(built), SizeUnits::decimal);
    // The comparison below leaves out the last fact, so there must be enough facts for it to mean
    // something.
    ASSERT_GE(facts.size(), 3);

    TrashReading trash;
    trash.volume = dashtest::boot().id;
    trash.path = QStringLiteral("/home/me/.local/share/Trash");
    trash.state = TrashReading::State::measured;
    trash.stat = CategoryStat{12, 5'000'000};
    trash.readAt = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Readings are keyed by volume id, which has to be the id of the volume the record was built
    // for.
    inputs.trash = {{dashtest::boot().id, trash}};
    const IndexDerived filled = DashboardPublication::refigure(built, inputs);
    const QList<TickerQuote> withTrash = TickerQuote::all(DashboardPublication::snapshotOf(filled), SizeUnits::decimal);
    // The same facts, the freeable space grown by the Trash, and the Trash's own at the end.
    EXPECT_EQ(symbolsOf(withTrash), symbolsOf(facts) + QStringList{QStringLiteral("TRASH")});
    // Leaves out the last of the earlier facts, the freeable space, because its figure grows with
    // the Trash. This relies on that quote standing last when there is no Trash.
    EXPECT_EQ(withTrash.mid(0, facts.size() - 1), facts.mid(0, facts.size() - 1));

    inputs.trash.clear();
    // Starts from the filled record and not from the first one, so the Trash's share has to be
    // taken out again. The result must equal the first facts in full, the freeable figure
    // included.
    const IndexDerived emptied = DashboardPublication::refigure(filled, inputs);
    EXPECT_EQ(TickerQuote::all(DashboardPublication::snapshotOf(emptied), SizeUnits::decimal), facts);
}

TEST(TickerFacts, VolumeFigures)
{
    DashboardSnapshot s = builtSnapshot();
    auto quotes = TickerQuote::all(s, SizeUnits::decimal);
    ASSERT_EQ(symbolsOf(quotes), (QStringList{"FILES", "USED", "FREE"}));
    EXPECT_EQ(quotes[0].value, QLocale().toString(1200));
    // (10 GB - 4 GB) / 10 GB = 0.6.
    EXPECT_EQ(quotes[1].change, TickerQuote::percent(0.6));

    // Used would be 100 - 250 = -150 and is held at 0, while free would be 250 / 100 = 2.5 and is
    // held at a share of 1.
    s.onDisk = VolumeInfo{QStringLiteral("Disk"), 100, 250};   // free larger than total
    quotes = TickerQuote::all(s, SizeUnits::decimal);
    EXPECT_EQ(quotes[1].value, ByteFormat::string(0, SizeUnits::decimal));
    EXPECT_EQ(quotes[1].change, TickerQuote::percent(0));
    EXPECT_EQ(quotes[2].change, TickerQuote::percent(1));

    // With a total of 0 both volume quotes disappear, as there is nothing to measure them against.
    // The freeable bytes don't depend on the total, so their quote stays but loses its percentage.
    s.onDisk = VolumeInfo{QStringLiteral("Disk"), 0, 0};
    s.reclaimable.total = CategoryStat{3, 4000};
    quotes = TickerQuote::all(s, SizeUnits::decimal);
    EXPECT_EQ(symbolsOf(quotes), (QStringList{"FILES", "FREEABLE"}));
    EXPECT_FALSE(quotes[1].change.has_value()) << "no share of a volume of size 0";
}

TEST(TickerFacts, CategoryChangesAndAtMostFour)
{
    DashboardSnapshot s = builtSnapshot();
    // Five of the six kinds hold something. The strip takes four, so archive with its 400 bytes is
    // cut, and "other" is empty anyway.
    s.categories = {{FileKind::audio, {1, 3'000'000'000}, 0.3}, {FileKind::video, {1, 2'000'000'000}, 0.2},
                    {FileKind::image, {1, 1'000'000'000}, 0.1}, {FileKind::code, {1, 500}, 0.01},
                    {FileKind::archive, {1, 400}, 0.01}, {FileKind::other, {0, 0}, 0}};
    KindHistory grew;   // from nothing to 3 GB
    StorageDay from, to;
    from.dayIndex = 100;
    to.dayIndex = 130;
    // The earlier day has no audio entry and so counts as 0. Growth from 0 has no percentage,
    // which is why the quote gives the added bytes instead. The two days lie 130 - 100 = 30 apart.
    to.byKind[QStringLiteral("audio")] = 3'000'000'000;
    grew.change30 = KindChange{FileKind::audio, from, to};
    s.kindHistory[FileKind::audio] = grew;
    KindHistory halved;
    StorageDay vFrom = from, vTo = to;
    vFrom.byKind[QStringLiteral("video")] = 4'000'000'000;
    // The copy still carries the audio bytes of the later day. They don't disturb the result,
    // since the change is read for video: (2 GB - 4 GB) / 4 GB = -0.5.
    vTo.byKind[QStringLiteral("video")] = 2'000'000'000;
    halved.change30 = KindChange{FileKind::video, vFrom, vTo};
    s.kindHistory[FileKind::video] = halved;

    const auto quotes = TickerQuote::all(s, SizeUnits::decimal);
    const QStringList symbols = symbolsOf(quotes);
    // Skips the three volume quotes FILES, USED and FREE, which come before the categories.
    EXPECT_EQ(symbols.mid(3), (QStringList{FileKind(FileKind::audio).label().toUpper(),
                                           FileKind(FileKind::video).label().toUpper(),
                                           FileKind(FileKind::image).label().toUpper(),
                                           FileKind(FileKind::code).label().toUpper()}));
    const TickerQuote& audio = quotes[3];
    EXPECT_EQ(audio.move, TickerQuote::Move::up);
    EXPECT_EQ(audio.change, QStringLiteral("+") + ByteFormat::string(3'000'000'000, SizeUnits::decimal));
    EXPECT_EQ(audio.period, QStringLiteral("30 DAYS"));
    const TickerQuote& video = quotes[4];
    EXPECT_EQ(video.move, TickerQuote::Move::down);
    EXPECT_EQ(video.change, TickerQuote::signedPercent(-0.5));
    // The sign is U+2212, the true minus, and not a hyphen, so text compared with this output must
    // use the same character. One decimal is kept even for a whole 50.
    EXPECT_EQ(TickerQuote::signedPercent(-0.5), QStringLiteral("\u2212") + QLocale().toString(50.0, 'f', 1) + QLocale().percent());
    // Image has no history, so the quote falls back to its share, 1 GB of 10 GB, with a flat move
    // and no period.
    const TickerQuote& image = quotes[5];
    EXPECT_EQ(image.move, TickerQuote::Move::flat);
    EXPECT_EQ(image.change, TickerQuote::percent(0.1));
    EXPECT_FALSE(image.period.has_value());
    EXPECT_EQ(TickerQuote::signedPercent(0), QStringLiteral("+") + QLocale().toString(0.0, 'f', 1) + QLocale().percent());
}

TEST(TickerFacts, WeekGrowthLargestAndTrash)
{
    DashboardSnapshot s = builtSnapshot();
    // The week feeds two quotes: the 12 created files become the signed change on FILES, and the
    // 40 touched files become the plain count on WRITTEN.
    RangeActivity week;
    week.created = 12;
    week.filesTouched = 40;
    week.bytes = 9000;
    s.activity[DashRange::week] = week;
    GrowingFastestFigure month;
    // The entry's name becomes the quote's symbol in capitals, and its 7000 bytes make the signed
    // value. No count of new files is set, so the quote has no change.
    GrowingFastestEntry top;
    top.name = QStringLiteral("Renders");
    top.bytes = 7000;
    month.entries = {top};
    s.growingFastest[DashRange::month] = month;
    // Only the file's name reaches the strip, in capitals and without its folder.
    s.largestFiles = {FileEntry{QStringLiteral("/srv/big film.mkv"), 8000}};
    TrashReading trash;
    trash.stat = CategoryStat{5, 6000};
    s.trash.reading = trash;
    const auto quotes = TickerQuote::all(s, SizeUnits::decimal);
    // There is no FREEABLE here although the Trash holds 6000 bytes: the strip takes the
    // reclaimable total as the snapshot gives it and doesn't add the Trash itself.
    EXPECT_EQ(symbolsOf(quotes), (QStringList{"FILES", "USED", "FREE", "WRITTEN", "RENDERS", "LARGEST", "TRASH"}));
    EXPECT_EQ(quotes[0].change, QStringLiteral("+") + QLocale().toString(12));
    EXPECT_EQ(quotes[0].period, QStringLiteral("7 DAYS"));
    EXPECT_EQ(quotes[3].change, QLocale().toString(40)) << "a count without a sign";
    EXPECT_TRUE(quotes[4].value.startsWith(QLatin1Char('+')));
    EXPECT_FALSE(quotes[4].change.has_value()) << "no new files";
    EXPECT_EQ(quotes[5].change, QStringLiteral("BIG FILM.MKV"));
    EXPECT_EQ(quotes[6].change, QLocale().toString(5));
}
