// Media probes by the viewport band, requests from rows, thumbnail warm-ups and the collection view.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace browsertest;
using qm::Browser;
using qm::ViewportBand;

namespace {

// A prober that answers only when told to, recording what was asked in order.
struct FakeProber {
    QStringList asked;
    QHash<QString, std::function<void(std::optional<qm::MediaInfo>)>> pending;
    void answer(const QString& path, std::optional<qm::MediaInfo> info = qm::MediaInfo{42})
    {
        pending.take(path)(info);
    }
};

struct ProbeFixture {
    FakeProber prober;
    int warms = 0;
    QList<QList<qm::FileItem>> warmed;
    TestSettings settings;
    std::unique_ptr<Browser> browser;

    ProbeFixture()
    {
        qm::BrowserServices services;
        services.watchMounts = false;
        services.probeMedia = [this](const QString& path, qm::FileKind, bool, std::function<void(std::optional<qm::MediaInfo>)> done) {
            prober.asked.append(path);
            prober.pending.insert(path, std::move(done));
        };
        services.startWarm = [this](const QList<qm::FileItem>& rows, const QList<int>&, int) {
            ++warms;
            warmed.append(rows);
            return qm::makeCancelToken();
        };
        browser = std::make_unique<Browser>(qmtest::makeTempDir(QStringLiteral("probes")), settings.source(), services);
        settle(*browser);
        QList<qm::FileItem> records;
        for (int i = 0; i < 100; ++i)
            records.append(file(QStringLiteral("s%1.mp3").arg(i, 3, 10, QLatin1Char('0')), 1, qm::FileKind::audio));
        records.append(file(QStringLiteral("z.png"), 1, qm::FileKind::image));
        browser->setItems(records);
        settle(*browser);
    }
    QString row(int i) const { return browser->visibleItems().at(i).path; }
};

} // namespace

// The list model holds the browser's rows as a shared copy. Reading them (a scroll's probes and
// warm-ups, moving or widening the selection) must leave that copy shared: a row list copied on the
// first scroll of a folder of 100,000 files cost a frame of ~80 ms and another copy of every row.
TEST(Probes, ReadingTheRowsCopiesNone)
{
    struct Case {
        const char* name;
        std::function<void(ProbeFixture&)> act;
    };
    const QList<Case> cases = {
        {"a band scrolled into view", [](ProbeFixture& f) { f.browser->viewportChanged({40, 59, 30, 71, 1}); }},
        {"probes answered (no facts: nothing to patch) and more started",
         [](ProbeFixture& f) {
             f.browser->viewportChanged({0, 19, 0, 31, 1});
             for (int i = 0; i < 3; ++i)
                 f.prober.answer(f.prober.asked.at(i), std::nullopt);
         }},
        {"a request served from the rows",
         [](ProbeFixture& f) {
             f.browser->ensureMetadata(f.browser->visibleItems().at(90));
             f.browser->viewportChanged({0, -1, 0, -1, 0});
         }},
        {"the selection moved and widened",
         [](ProbeFixture& f) {
             f.browser->select(f.browser->visibleItems().at(5), false, false);
             f.browser->moveSelection(3, false);
             f.browser->select(f.browser->visibleItems().at(20), true, false);
             f.browser->selectAllVisible();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeFixture f;
        const QList<qm::FileItem> held = f.browser->visibleItems();   // as the list model keeps them
        c.act(f);
        EXPECT_EQ(held.constData(), f.browser->visibleItems().constData());
    }
}

TEST(Probes, RowPriorityFollowsTheBand)
{
    struct Case {
        const char* name;
        int first;
        int last;
        ViewportBand band;
        QList<int> startsWith;
    };
    const QList<Case> cases = {
        {"scrolling down: rows on screen top to bottom, then below", 0, 31, {0, 19, 0, 31, 1}, {0, 1, 2, 3}},
        // Row 49 (distance 1) before row 70 (1, tripled behind the motion); 47 (3) ties with 70 and is higher.
        {"scrolling up: above first, below tripled", 38, 75, {50, 69, 38, 75, -1}, {50}},
        {"before any scrolling the rows above count triple", 0, 12, {5, 8, 0, 12, 0}, {5, 6, 7, 8, 9, 10, 4, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> order = Browser::byRowPriority(c.first, c.last, c.band);
        EXPECT_EQ(order.size(), c.last - c.first + 1);
        EXPECT_EQ(order.mid(0, c.startsWith.size()), c.startsWith);
    }
    const QList<int> up = Browser::byRowPriority(38, 75, {50, 69, 38, 75, -1});
    EXPECT_LT(up.indexOf(49), up.indexOf(70));
    EXPECT_LT(up.indexOf(47), up.indexOf(70));
    EXPECT_EQ(up.indexOf(70), up.indexOf(47) + 1);
}

TEST(Probes, AtMostThreeNearestFirstThenRequests)
{
    ProbeFixture f;
    f.browser->viewportChanged({0, 19, 0, 31, 1});
    EXPECT_EQ(f.prober.asked, (QStringList{f.row(0), f.row(1), f.row(2)}));
    EXPECT_EQ(f.browser->probing().size(), 3);

    f.prober.answer(f.row(1));
    EXPECT_EQ(f.prober.asked.last(), f.row(3)) << "an answer frees a slot for the next row";
    EXPECT_TRUE(f.browser->probed().contains(f.row(1)));
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.browser->visibleItems().at(1).media.has_value(); }))
        << "the facts reach the row through the count flush";

    // Requests wait while the band's rows take every slot; they are kept, at most 240.
    for (int i = 99; i >= 40; --i)
        f.browser->ensureMetadata(f.browser->visibleItems().at(i));
    f.browser->ensureMetadata(f.browser->visibleItems().at(99));
    f.browser->ensureMetadata(f.browser->visibleItems().at(100));   // an image: nothing
    EXPECT_EQ(f.browser->requested().size(), 60);
    EXPECT_EQ(f.browser->requested().first(), f.row(99));

    // An empty band starts no band probe; the requests are served as slots free up.
    f.browser->viewportChanged({0, -1, 0, -1, 0});
    f.prober.answer(f.row(0));
    EXPECT_EQ(f.prober.asked.last(), f.row(99));
}

TEST(Probes, RequestLimitAndStaleAnswers)
{
    ProbeFixture f;
    f.browser->viewportChanged({0, 2, 0, 2, 1});   // three probes hold every slot
    QList<qm::FileItem> many;
    for (int i = 0; i < 241; ++i)
        many.append(file(QStringLiteral("r%1.mp3").arg(i), 1, qm::FileKind::audio));
    for (const qm::FileItem& item : many)
        f.browser->ensureMetadata(item);
    EXPECT_EQ(f.browser->requested().size(), Browser::requestLimit);
    EXPECT_EQ(f.browser->requested().first(), many[1].path) << "the 241st request drops the oldest";

    // An answer after the user moved on changes no record but still counts as probed.
    const QString first = f.row(0);
    f.browser->navigate(qmtest::makeTempDir(QStringLiteral("elsewhere")));
    settle(*f.browser);
    EXPECT_TRUE(f.browser->requested().isEmpty());
    f.prober.answer(first);
    EXPECT_TRUE(f.browser->probed().contains(first));
    EXPECT_TRUE(f.browser->items().isEmpty());
}

TEST(Probes, WarmUpsHonourTheSetting)
{
    ProbeFixture f;
    const int opening = f.warms;   // the listing's own opening warm-up
    f.browser->viewportChanged({10, 12, 8, 14, 1});
    ASSERT_EQ(f.warms, opening + 1);
    EXPECT_EQ(f.warmed.last().size(), 7);
    EXPECT_EQ(f.warmed.last().first().path, f.row(10)) << "warmed in the probes' order";

    f.settings.values.generatePreviews = false;
    f.browser->viewportChanged({20, 22, 18, 24, 1});
    f.browser->prewarm({qmtest::makeTempDir(QStringLiteral("next"))}, 16, std::chrono::milliseconds(0));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // a zero patience is a queued call: run, with what it starts
    EXPECT_EQ(f.warms, opening + 1) << "previews off: nothing is asked of the cache";
}

TEST(Probes, PrewarmWaitsForItsPatienceAndListsAFolderOnce)
{
    ProbeFixture f;
    const QString next = qmtest::makeTempDir(QStringLiteral("hovered"));
    qmtest::writeFile(next + QStringLiteral("/a.png"), "x");
    const int before = f.warms;

    // A zero patience runs as a queued call: delivering the queued calls and letting the pool finish
    // is the point where a prewarm that ignored its cancellation would have warmed.
    f.browser->prewarm({next}, 16, std::chrono::milliseconds(0));
    f.browser->cancelPrewarm();   // the pointer left early: before the event loop ran again
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(f.warms, before);

    f.browser->prewarm({next}, 16, std::chrono::milliseconds(20));
    ASSERT_TRUE(qmtest::waitUntil([&] { return f.warms == before + 1; }));
    EXPECT_EQ(names(f.warmed.last()), QStringList{QStringLiteral("a.png")});
    f.browser->prewarm({next}, 16, std::chrono::milliseconds(0));
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(f.warms, before + 1) << "hovering again within a minute does nothing";
}

// A prewarm's step holds what it captured (here the services' persistence check) only while something
// may still call it: once its browser is gone and its wait over, whether the wait was still running or
// cancelled, it is freed; it never holds itself (the leak reports of the sanitized browser suite).
TEST(Probes, APrewarmThatNeverRanIsFreedWithItsBrowser)
{
    const struct {
        const char* name;
        std::chrono::milliseconds patience;
        bool cancel;
    } cases[] = {
        {"still waiting", std::chrono::milliseconds(100), false},
        {"cancelled before it ran", std::chrono::milliseconds(0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watch = held;
        {
            TestSettings settings;
            qm::BrowserServices services;
            services.watchMounts = false;
            services.mayPersistThumbnails = [held](const QString&) { return false; };
            services.startWarm = [](const QList<qm::FileItem>&, const QList<int>&, int) { return qm::makeCancelToken(); };
            Browser browser(qmtest::makeTempDir(QStringLiteral("left")), settings.source(), services);
            settle(browser);
            browser.prewarm({qmtest::makeTempDir(QStringLiteral("hovered"))}, 16, c.patience);
            if (c.cancel) {
                browser.cancelPrewarm();
                ASSERT_TRUE(qmtest::drainGlobalPool());
            }
        }
        held.reset();
        ASSERT_TRUE(qmtest::drainGlobalPool());
        EXPECT_TRUE(qmtest::waitUntil([&] { return watch.expired(); }, std::chrono::seconds(20)))
            << "the step outlived its browser and its wait";
    }
}

TEST(Collections, ListsMembersInOrderAndPrunesTheGone)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("collection"));
    QStringList members;
    for (const char* name : {"e.txt", "a.txt", "gone1.txt", "c.txt", "gone2.txt"}) {
        members.append(dir + QLatin1Char('/') + QLatin1String(name));
        qmtest::writeFile(members.last(), "x");
    }
    QFile::remove(members[2]);
    QFile::remove(members[4]);
    QHash<QString, QStringList> store{{QStringLiteral("A"), members}, {QStringLiteral("B"), {members[0]}}};
    QStringList keptArgs;

    qm::BrowserServices services;
    services.watchMounts = false;
    services.collections.paths = [&](const QString& id) -> std::optional<QStringList> {
        if (!store.contains(id))
            return std::nullopt;
        return store.value(id);
    };
    services.collections.keepOnly = [&](const QStringList& listed, const QString& id) {
        keptArgs = listed;
        store[id] = listed;
    };
    services.collections.add = [&](const QStringList& paths, const QString& id) { store[id] += paths; };
    services.collections.remove = [&](const QString& path, const QString& id) { store[id].removeAll(path); };
    TestSettings settings;
    Browser browser(dir, settings.source(), services);
    settle(browser);
    const QString location = browser.location();
    const auto historySize = browser.history().size();
    browser.setQuery(QStringLiteral("zzz"));

    browser.showCollection(QStringLiteral("A"));
    EXPECT_TRUE(browser.query().isEmpty());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading(); }));
    EXPECT_EQ(browser.location(), location);
    EXPECT_EQ(browser.history().size(), historySize);
    settle(browser);
    EXPECT_EQ(names(browser.items()), (QStringList{"e.txt", "a.txt", "c.txt"}));
    EXPECT_EQ(keptArgs, (QStringList{members[0], members[1], members[3]}));

    // Adding to a collection not shown changes the store only; to the shown one lists it again.
    const QString extra = dir + QStringLiteral("/extra.txt");
    qmtest::writeFile(extra, "x");
    browser.addToCollection(QStringLiteral("B"), {extra});
    EXPECT_EQ(store.value(QStringLiteral("B")).size(), 2);
    browser.addToCollection(QStringLiteral("A"), {extra});
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.items().size() == 4; }));
    browser.removeFromCollection({extra});
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.items().size() == 3; }));
    EXPECT_TRUE(QFile::exists(extra)) << "removing from a collection touches no file";

    // Switching before a listing ends shows only the second.
    browser.showCollection(QStringLiteral("A"));
    browser.showCollection(QStringLiteral("B"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading(); }));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the first listing, too, has ended and landed
    EXPECT_EQ(names(browser.items()), (QStringList{"e.txt", "extra.txt"}));
    browser.showCollection(QStringLiteral("unknown"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading(); }));
    EXPECT_TRUE(browser.items().isEmpty());
}

