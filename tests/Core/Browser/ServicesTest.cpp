#include "BrowserFixtures.h"
#include "../Media/MediaFixtures.h"
#include "Core/Covers/CoverPicker.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Settings/StoreFormat.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace browsertest;
using qm::Browser;
using namespace std::chrono_literals;

TEST(Services, NavigationAndListingCallTheirHooks)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("hooks"));
    makeFiles(dir, 300, "f");
    const QString start = qmtest::makeTempDir(QStringLiteral("hooks-start"));

    QStringList scopes;
    QList<QPair<QString, bool>> gitRefreshes;
    QList<qsizetype> coverLists;
    QList<qm::ViewportBand> bands;
    struct Warm {
        QList<qm::FileItem> rows;
        QList<int> sides;
        int draw = -1;
        int deadline = -1;
        std::function<void()> done;
    };
    std::optional<Warm> pendingWarm;

    qm::BrowserServices services;
    services.openThumbnailScope = [&](const QString& folder) { scopes.append(folder); };
    services.refreshGitStatus = [&](const QString& folder, bool force) { gitRefreshes.append({folder, force}); };
    services.warmCovers = [&](const QList<qm::FileItem>& records) { coverLists.append(records.size()); };
    services.viewportChanged = [&](const qm::ViewportBand& band) { bands.append(band); };
    services.warmThumbnails = [&](const QList<qm::FileItem>& rows, const QList<int>& sides, int draw, int deadline,
                                  std::function<void()> done) {
        pendingWarm = Warm{rows, sides, draw, deadline, std::move(done)};
    };

    TestSettings settings;
    settings.values.density = qm::Density::compact;
    Browser browser(start, settings.source(), services);
    ASSERT_TRUE(qmtest::waitUntil([&] { return pendingWarm.has_value(); }));
    pendingWarm->done();
    pendingWarm.reset();
    settle(browser);

    browser.setAscending(false);
    // The first batch is the first 128 entries however slowly they are read (under a sanitizer the
    // 150 ms pace may send one entry first), so the warm-up below always sees the opening rows.
    browser.setListingInterval(std::chrono::hours(1));
    browser.navigate(dir);
    ASSERT_TRUE(qmtest::waitUntil([&] { return pendingWarm.has_value(); }));
    // The first rows are prepared before any of them shows: 48 of them, in the window's order.
    EXPECT_TRUE(browser.items().isEmpty());
    EXPECT_EQ(pendingWarm->rows.size(), Browser::openingRows);
    EXPECT_EQ(pendingWarm->sides, QList<int>{24});
    EXPECT_EQ(pendingWarm->draw, 0);
    EXPECT_EQ(pendingWarm->deadline, Browser::openingDeadlineMs);
    for (int i = 0; i + 1 < pendingWarm->rows.size(); ++i)
        EXPECT_TRUE(qm::Arranging::precedes(pendingWarm->rows[i], pendingWarm->rows[i + 1], browser.currentArrangement()));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the reader is done and all it read delivered: still held
    EXPECT_TRUE(browser.items().isEmpty());
    pendingWarm->done();
    pendingWarm.reset();
    ASSERT_TRUE(settle(browser));
    EXPECT_EQ(browser.items().size(), 300);

    EXPECT_EQ(scopes, (QStringList{start, dir}));
    ASSERT_EQ(gitRefreshes.size(), 2);
    EXPECT_EQ(gitRefreshes.last(), qMakePair(dir, false));
    EXPECT_EQ(coverLists.last(), 300);

    browser.reload({qm::FinishedOperation::Kind::trash, std::nullopt, {{dir + QStringLiteral("/f1"), QStringLiteral("/t/f1")}}});
    EXPECT_EQ(gitRefreshes.last(), qMakePair(dir, true)); // forced after a re-listing
    // A re-listing keeps the old rows on screen while its own first rows are prepared.
    ASSERT_TRUE(qmtest::waitUntil([&] { return pendingWarm.has_value(); }));
    EXPECT_EQ(browser.items().size(), 300);
    pendingWarm->done();
    ASSERT_TRUE(settle(browser));

    browser.viewportChanged(qm::ViewportBand{0, 10, 0, 20, 1});
    ASSERT_EQ(bands.size(), 1);
    EXPECT_EQ(bands[0].last, 20);
}

TEST(Services, FirstRowsOfAFolderNotShown)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("first"));
    makeFiles(dir, 3500, "f");
    qm::Arrangement plan;
    plan.ascending = false;
    const QList<qm::FileItem> rows = qm::Arranging::firstRows(dir, plan, 48);
    ASSERT_EQ(rows.size(), 48);
    for (int i = 0; i + 1 < rows.size(); ++i)
        EXPECT_TRUE(qm::Arranging::precedes(rows[i], rows[i + 1], plan));
    EXPECT_EQ(qm::Arranging::firstRows(dir, plan, 5000).size(), qm::Arranging::firstRowsEntryLimit);
    EXPECT_TRUE(qm::Arranging::firstRows(dir, plan, 48, [](const QString&) { return false; }).isEmpty());
    EXPECT_TRUE(qm::Arranging::firstRows(dir + QStringLiteral("/missing"), plan, 48).isEmpty());
}

TEST(Services, PatchesFoldIntoABackgroundArrangement)
{
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("fold")), settings);
    browser->setItems({file(QStringLiteral("a"), 100), folder(QStringLiteral("d"))});
    qm::Arranged stale = qm::Arranging::arrange(
        {file(QStringLiteral("a"), 100), folder(QStringLiteral("d")), file(QStringLiteral("gone"), 7)},
        browser->currentArrangement());
    const qint64 before = stale.stats.totalBytes;

    // A package size and a count reach `items` while the arrangement was away.
    QList<qm::FileItem> patched = browser->items();
    patched[0].size = 100 + 4096;
    patched[1].childCount = 3;
    browser->setItems(patched);
    browser->foldPatches(stale);
    EXPECT_EQ(stale.stats.totalBytes, before + 4096);
    EXPECT_EQ(stale.rows[stale.index.value(QStringLiteral("/f/a"))].size, 100 + 4096);
    EXPECT_EQ(stale.rows[stale.index.value(QStringLiteral("/f/d"))].childCount, 3);
    EXPECT_EQ(stale.rows[stale.index.value(QStringLiteral("/f/gone"))].size, 7); // no longer listed: left alone
}

// The program's own browser (the wiring main uses) lists a folder of songs and pictures and builds a
// collection of them while no view shows covers: no cover warm-up waits or runs, the cover picker has
// judged nothing and the thumbnail cache nothing, so nothing was read or decoded. A view that shows
// covers starts the warm-up over the latest build, as before.
TEST(Services, ListingsAndCollectionsThatNoViewShowsCoversOfDecodeNothing)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    Browser& browser = Browser::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading() && !browser.isListing(); }, 20s));
    browser.setShowStorage(false);
    const QString dir = qmtest::makeTempDir(QStringLiteral("songs"));
    for (const char* name : {"a.mp3", "b.flac", "c.ogg", "cover.jpg"})
        qmtest::writeFile(dir + "/" + QLatin1String(name), QByteArray(4096, 'x'));

    browser.navigate(dir);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return browser.location() == dir && !browser.isLoading() && !browser.isListing() && browser.visibleCount() == 4;
    }, 20s));
    EXPECT_FALSE(qm::CoverPicker::shared().isWarming()) << "after the listing";

    const qm::FileCollection made = qm::CollectionStore::shared().create(QStringLiteral("Songs"));
    QStringList members;
    for (const qm::FileItem& item : browser.visibleItems())
        members.append(item.path);
    qm::CollectionStore::shared().add(members, made.id);
    browser.showCollection(qm::StoreFormat::uuidText(made.id));
    // The build's rows and its cover warm-up come in one step.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return browser.activeCollection() && !browser.isLoading() && browser.visibleCount() == 4;
    }, 20s));
    EXPECT_FALSE(qm::CoverPicker::shared().isWarming()) << "after the collection";
    EXPECT_EQ(qm::CoverPicker::shared().viewerCount(), 0);
    EXPECT_EQ(qm::CoverPicker::shared().judgedCount(), 0);
    EXPECT_EQ(qm::ThumbnailCache::shared().memoCount(), 0);

    int warmed = 0;
    QObject::connect(&qm::CoverPicker::shared(), &qm::CoverPicker::warmed, [&] { ++warmed; });
    const qm::CoverPicker::Viewer viewer = qm::CoverPicker::shared().showCovers();
    EXPECT_TRUE(qm::CoverPicker::shared().isWarming());
    ASSERT_TRUE(qmtest::waitUntil([&] { return warmed > 0; }, 30s));
    EXPECT_GT(qm::CoverPicker::shared().judgedCount(), 0);
    EXPECT_GT(qm::ThumbnailCache::shared().memoCount(), 0);
    EXPECT_TRUE(qm::CoverPicker::shared().remembered(qm::CoverPicker::candidates(browser.visibleItems())));
    qm::CollectionStore::shared().drain();
}

// The program's own browser asks the program's prober: a song's row gets its duration, its codec
// and, having no tempo tag, a tempo estimate; "Analyse BPM Again" estimates it anew.
TEST(Services, RowsGetMediaFactsAndATempoFromTheProgramsProber)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    Browser& browser = Browser::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading() && !browser.isListing(); }, 20s));
    const QString dir = qmtest::makeTempDir(QStringLiteral("beats"));
    ASSERT_TRUE(mediatest::write(dir + QStringLiteral("/beat.wav"), mediatest::clicks(120.0, 44100, 30.0)));
    browser.navigate(dir);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return browser.location() == dir && !browser.isLoading() && !browser.isListing() && browser.visibleCount() == 1;
    }, 20s));
    browser.ensureMetadata(browser.visibleItems().first());
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.visibleItems().first().media.has_value(); }, 60s));
    const qm::MediaInfo facts = *browser.visibleItems().first().media;
    EXPECT_NEAR(facts.duration, 30.0, 0.01);
    EXPECT_EQ(facts.codec, std::optional<QString>(QStringLiteral("PCMS16LE")));
    ASSERT_TRUE(facts.bpm.has_value());
    EXPECT_NEAR(*facts.bpm, 120.0, 0.5);
    EXPECT_TRUE(facts.bpmIsEstimated);

    // Again on request: the estimate is made anew and lands on the row.
    qm::FileItem row = browser.visibleItems().first();
    qm::MediaInfo stale = facts;
    stale.bpm = 60.0;
    row.media = stale;
    browser.reanalyzeBPM(row);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const auto& media = browser.visibleItems().first().media;
        return media && media->bpm && std::abs(*media->bpm - 120.0) < 0.5 && media->duration == stale.duration
               && media->bpmAnalysed;
    }, 60s));
}
