#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace browsertest;
using namespace std::chrono_literals;

namespace {

// A browser on `start` that follows the shown folder at the given spacing.
std::unique_ptr<qm::Browser> following(const QString& start, TestSettings& settings, std::chrono::milliseconds spacing)
{
    qm::BrowserServices services;
    services.watchMounts = false;
    services.folderChangeSpacing = spacing;
    auto browser = std::make_unique<qm::Browser>(start, settings.source(), std::move(services));
    settle(*browser);
    // The watch is added on its own thread: a change made before it is in place is never seen.
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser->watchIsReady(); }, 20s));
    return browser;
}

bool lists(const qm::Browser& browser, const QString& name) { return names(browser.items()).contains(name); }

} // namespace

// What another program does to the shown folder shows up without leaving it, and the selection of
// entries that stay is kept.
TEST(Follow, OutsideChangesReachTheListing)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("follow"));
    for (const char* name : {"keep", "doomed", "old"})
        ASSERT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x"));
    TestSettings settings;
    auto browser = following(dir, settings, 50ms);
    ASSERT_EQ(browser->watchedFolder(), dir);
    ASSERT_EQ(browser->items().size(), 3);
    const QString keep = dir + QStringLiteral("/keep");
    browser->setSelected({keep});

    struct Case {
        const char* name;
        std::function<bool()> change;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"created", [&] { return qmtest::writeFile(dir + QStringLiteral("/new.txt"), "n"); }, {"new.txt"}, {}},
        {"removed", [&] { return QFile::remove(dir + QStringLiteral("/doomed")); }, {}, {"doomed"}},
        {"renamed", [&] { return QFile::rename(dir + QStringLiteral("/old"), dir + QStringLiteral("/young")); },
         {"young"}, {"old"}},
        {"folder made", [&] { return QDir(dir).mkdir(QStringLiteral("sub")); }, {"sub"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.change());
        EXPECT_TRUE(qmtest::waitUntil([&] {
            for (const QString& name : c.present)
                if (!lists(*browser, name))
                    return false;
            for (const QString& name : c.absent)
                if (lists(*browser, name))
                    return false;
            return true;
        }, 20s)) << names(browser->items()).join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(browser->selected(), QSet<QString>{keep});
    }
    // A file written inside a subfolder is not the shown folder's change.
    ASSERT_TRUE(settle(*browser));
    const quint64 before = browser->followedChanges();
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/sub/deep"), "d"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/marker"), "m"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return lists(*browser, QStringLiteral("marker")); }, 20s));
    ASSERT_TRUE(settle(*browser));
    EXPECT_GE(browser->followedChanges(), before + 1);
    EXPECT_FALSE(lists(*browser, QStringLiteral("deep")));
}

// A burst of files is gathered: the first change re-lists at once, the rest wait for the spacing
// (an hour here, so the count cannot depend on how fast the machine writes); with a short spacing
// the whole burst arrives in the end.
TEST(Follow, BurstsAreGathered)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds spacing;
    };
    for (const Case& c : {Case{"held", 1h}, Case{"paced", 100ms}}) {
        SCOPED_TRACE(c.name);
        const QString dir = qmtest::makeTempDir(QStringLiteral("burst"));
        TestSettings settings;
        auto browser = following(dir, settings, c.spacing);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/f%1").arg(i), "b"));
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->followedChanges() >= 1; }, 20s));
        if (c.spacing == 1h) {
            ASSERT_TRUE(settle(*browser));
            // One at once, and at most one more for changes seen while that listing ran; with an
            // hour's spacing nothing else can come, however long the test waited.
            EXPECT_LE(browser->followedChanges(), 2u);
            EXPECT_FALSE(browser->items().isEmpty());
        } else {
            EXPECT_TRUE(qmtest::waitUntil([&] { return browser->items().size() == 200 && !browser->isListing(); }, 30s));
        }
    }
}

// The watch moves with navigation, stops for gathered views, and stops when the folder goes.
TEST(Follow, WatchMovesAndStops)
{
    const QString first = qmtest::makeTempDir(QStringLiteral("first"));
    const QString second = qmtest::makeTempDir(QStringLiteral("second"));
    TestSettings settings;
    auto browser = following(first, settings, 1h);
    ASSERT_EQ(browser->watchedFolder(), first);

    browser->navigate(second);
    ASSERT_TRUE(settle(*browser));
    EXPECT_EQ(browser->watchedFolder(), second);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->watchIsReady(); }, 20s));
    const quint64 before = browser->followedChanges();
    ASSERT_TRUE(qmtest::writeFile(first + QStringLiteral("/left-behind"), "x"));
    ASSERT_TRUE(qmtest::writeFile(second + QStringLiteral("/here"), "x"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return lists(*browser, QStringLiteral("here")); }, 20s));
    ASSERT_TRUE(settle(*browser));
    // Only the shown folder's change re-listed it (the hour's spacing holds any later report).
    EXPECT_EQ(browser->followedChanges(), before + 1);

    browser->showFavorites();
    EXPECT_TRUE(browser->watchedFolder().isEmpty());
    browser->navigate(second);
    ASSERT_TRUE(settle(*browser));
    EXPECT_EQ(browser->watchedFolder(), second);
    // The new watch is in place before the folder goes (on a busy machine its thread may lag).
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->watchIsReady(); }, 20s));

    // The shown folder removed: the listing reports it missing and the watch ends.
    ASSERT_TRUE(QDir(second).removeRecursively());
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->loadError().has_value() && !browser->isListing(); }, 20s));
    EXPECT_TRUE(browser->watchedFolder().isEmpty());
}

TEST(Follow, SwitchedOff)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("off"));
    TestSettings settings;
    qm::BrowserServices services;
    services.watchMounts = false;
    services.watchShownFolder = false;
    qm::Browser browser(dir, settings.source(), std::move(services));
    ASSERT_TRUE(settle(browser));
    EXPECT_TRUE(browser.watchedFolder().isEmpty());
}
