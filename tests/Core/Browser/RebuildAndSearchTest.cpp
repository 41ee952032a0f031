#include "BrowserFixtures.h"
#include "Core/Browser/FolderMeasure.h"
#include "Core/Browser/TextFolding.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace browsertest;
using qm::Browser;
using qm::FileItem;

namespace {

QList<FileItem> numbered(int count)
{
    QList<FileItem> out;
    for (int i = 0; i < count; ++i)
        out.append(file(QStringLiteral("n%1").arg(i), count - i));
    return out;
}

QString folded(const char* text)
{
    return qm::TextFolding::fold(QString::fromUtf8(text));
}

} // namespace

TEST(Rebuild, SmallSourcesAtOnceLargeOnesCoalesced)
{
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("rb")), settings);

    browser->setItems(numbered(Browser::syncArrangeLimit));
    EXPECT_EQ(browser->visibleCount(), Browser::syncArrangeLimit); // adopted before returning

    const quint64 before = browser->adoptions();
    browser->setItems(numbered(5000));
    EXPECT_EQ(browser->visibleCount(), Browser::syncArrangeLimit); // not yet: deferred
    browser->setSort(qm::SortField::size);
    EXPECT_TRUE(browser->isArranging());   // waiting out its delay: the next request joins it
    browser->setSort(qm::SortField::name);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 5000; }));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // every arrangement asked for has ended and landed
    EXPECT_EQ(browser->adoptions(), before + 1); // the superseded requests were never applied
    EXPECT_EQ(browser->visibleItems().first().name, QStringLiteral("n0"));
    EXPECT_EQ(browser->visibleItems()[1].name, QStringLiteral("n1"));
    EXPECT_EQ(browser->visibleItems()[2].name, QStringLiteral("n2"));
    EXPECT_EQ(browser->visibleItems().last().name, QStringLiteral("n4999"));

    // A small source meanwhile makes a pending large arrangement stale.
    browser->setSort(qm::SortField::size);
    browser->setItems(numbered(3));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser->isArranging(); }));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // a stale arrangement, had one run, has landed by now
    EXPECT_EQ(browser->visibleCount(), 3);
}

TEST(Rebuild, ArrangementSupersededWhileComputingIsNeverApplied)
{
    // A request made while a large arrangement is computing stops that one early; only the newest
    // plan is adopted, once, and a stopped arrangement hands back nothing usable.
    qm::CancelFlag stopped;
    stopped.cancel();
    const qm::Arranged none = qm::Arranging::arrange(numbered(5000), qm::Arrangement{}, &stopped);
    EXPECT_TRUE(none.rows.isEmpty());

    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("rb")), settings);
    const quint64 before = browser->adoptions();
    browser->setItems(numbered(40'000));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->isComputingArrangement(); })); // the name order
    browser->setSort(qm::SortField::size);
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 40'000; }));
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(browser->adoptions(), before + 1);
    EXPECT_EQ(browser->visibleItems().first().name, QStringLiteral("n39999")); // smallest size first
    EXPECT_EQ(browser->visibleItems().last().name, QStringLiteral("n0"));
}

TEST(Rebuild, LargeArrangementSeesPatchesMadeBeforeIt)
{
    // A background arrangement takes the records as they are when it is asked for, patches included:
    // a media fact written into one record makes the search by artist find it.
    TestSettings settings;
    settings.values.searchWhileTyping = true;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("rb")), settings);
    const QList<FileItem> source = numbered(5000);
    browser->setItems(source);
    qm::MediaInfo media;
    media.artist = QStringLiteral("Zed Quartet");
    browser->applyMedia(source[7].path, media);
    browser->setQuery(QStringLiteral("zed quartet"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 1; }));
    EXPECT_EQ(browser->visibleItems().first().name, QStringLiteral("n7"));
    EXPECT_EQ(browser->items()[7].media->artist, media.artist);
}

TEST(Rebuild, SearchTextFollowsTheTypingSetting)
{
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("typing")), settings);
    browser->setItems({file(QStringLiteral("alpha")), file(QStringLiteral("beta"))});

    browser->setQuery(QStringLiteral("   "));
    EXPECT_EQ(browser->visibleCount(), 2); // trimmed to nothing
    browser->setQuery(QStringLiteral("alp"));
    EXPECT_EQ(browser->visibleCount(), 1);
    browser->setQuery(QString());

    settings.values.searchWhileTyping = false;
    browser->setQuery(QStringLiteral("alp"));
    EXPECT_EQ(browser->visibleCount(), 2); // typing alone does not filter
    browser->setSort(qm::SortField::size);
    EXPECT_EQ(browser->visibleCount(), 1); // the next rebuild applies the text
    browser->setQuery(QString());
    EXPECT_EQ(browser->visibleCount(), 2);
}

TEST(Rebuild, SizesArriveInPlaceThenResortOnce)
{
    TestSettings settings;
    auto browser = openBrowser(qmtest::makeTempDir(QStringLiteral("resort")), settings);
    browser->setSort(qm::SortField::duration);
    FileItem a = file(QStringLiteral("a"), 0, qm::FileKind::audio);
    FileItem b = file(QStringLiteral("b"), 0, qm::FileKind::audio);
    browser->setItems({a, b});
    ASSERT_EQ(names(browser->visibleItems()), (QStringList{"a", "b"}));
    qm::MediaInfo longTrack;
    longTrack.duration = 300;
    qm::MediaInfo shortTrack;
    shortTrack.duration = 10;
    browser->applyMedia(a.path, longTrack);
    browser->applyMedia(b.path, shortTrack);
    // Figures are patched into the rows at once; their order changes only after the pause.
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleItems()[0].media.has_value(); }));
    EXPECT_EQ(browser->visibleItems()[0].name, QStringLiteral("a"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleItems()[0].name == QLatin1String("b"); }));
    EXPECT_EQ(browser->visibleItems()[1].media->duration, 300);
}

class DeepSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = qmtest::makeTempDir(QStringLiteral("deep"));
        for (const char* path : {"top-match.txt", "sub/inner-match.txt", "sub/deeper/match-folder/x.txt",
                                 ".hidden-dir/match-in-hidden.txt", ".match-hidden.txt", "sub/École.txt", "plain.txt"})
            ASSERT_TRUE(qmtest::writeFile(root + QLatin1Char('/') + QString::fromUtf8(path), "x"));
    }
    QStringList found(const char* term, bool hidden, int limit = 100)
    {
        QStringList out;
        for (const FileItem& item : qm::FolderMeasure::search(root, folded(term), limit, hidden))
            out.append(item.path.mid(root.size() + 1));
        out.sort();
        return out;
    }
    QString root;
};

TEST_F(DeepSearch, NamesHiddenEntriesAndFolding)
{
    EXPECT_EQ(found("MATCH", false),
              (QStringList{"sub/deeper/match-folder", "sub/inner-match.txt", "top-match.txt"}));
    EXPECT_EQ(found("match", true),
              (QStringList{".hidden-dir/match-in-hidden.txt", ".match-hidden.txt", "sub/deeper/match-folder",
                           "sub/inner-match.txt", "top-match.txt"}));
    EXPECT_EQ(found("ec", false), QStringList{"sub/École.txt"});
    EXPECT_TRUE(found("nothing-like-this", true).isEmpty());
    EXPECT_TRUE(qm::FolderMeasure::search(root + QStringLiteral("/missing"), folded("x"), 100, true).isEmpty());
}

TEST_F(DeepSearch, LimitLoopsAndCancellation)
{
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/many/hit%1").arg(i), "x"));
    EXPECT_EQ(qm::FolderMeasure::search(root, folded("hit"), 100, false).size(), 100);

    // A link back up the tree is listed by name but never walked into.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/loop-match")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/sub/deeper/up")));
    EXPECT_EQ(found("inner-match", false), QStringList{"sub/inner-match.txt"});
    EXPECT_TRUE(found("loop-match", false).contains(QStringLiteral("sub/loop-match")));

    const qm::CancelToken cancelled = qm::makeCancelToken();
    cancelled->cancel();
    EXPECT_TRUE(qm::FolderMeasure::search(root, folded("hit"), 1000, true, cancelled).isEmpty());
}

// What a deep search finds and shows follows "Search hidden files" alone: neither the "Show hidden
// files" setting nor the window's Ctrl+H choice adds hidden entries or takes them away.
TEST_F(DeepSearch, FollowsSearchHiddenNotShowHidden)
{
    const QStringList plain{"sub/deeper/match-folder", "sub/inner-match.txt", "top-match.txt"};
    const QStringList all = QStringList{".hidden-dir/match-in-hidden.txt", ".match-hidden.txt"} + plain;
    struct Case {
        bool searchHidden, showHiddenSetting, ctrlH;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, false},
                         Case{true, true, false}, Case{true, false, true}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "search hidden " << c.searchHidden << ", show hidden setting "
                                        << c.showHiddenSetting << ", Ctrl+H " << c.ctrlH);
        TestSettings settings;
        settings.values.searchHiddenFiles = c.searchHidden;
        settings.values.showHiddenFiles = c.showHiddenSetting;
        auto browser = openBrowser(root, settings);
        browser->setShowHidden(c.ctrlH);
        browser->setQuery(QStringLiteral("match"));
        browser->runDeepSearch();
        ASSERT_TRUE(qmtest::waitUntil([&] { return !browser->isSearchingDeep(); }));
        ASSERT_TRUE(settle(*browser));
        QStringList shown;
        for (const FileItem& item : browser->visibleItems())
            shown.append(item.path.mid(root.size() + 1));
        shown.sort();
        EXPECT_EQ(shown, c.searchHidden ? all : plain);
    }
}

TEST_F(DeepSearch, ThroughTheBrowser)
{
    TestSettings settings;
    settings.values.deepSearchLimit = 100;
    auto browser = openBrowser(root, settings);
    browser->setShowHidden(true);

    browser->setQuery(QStringLiteral(" m "));
    browser->runDeepSearch(); // one character: a plain filter, no walk
    EXPECT_FALSE(browser->isSearchingDeep());
    EXPECT_FALSE(browser->deepResults());

    browser->setQuery(QStringLiteral("match"));
    browser->runDeepSearch();
    EXPECT_TRUE(browser->isSearchingDeep());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser->isSearchingDeep(); }));
    ASSERT_TRUE(browser->deepResults());
    EXPECT_EQ(browser->deepResults()->size(), 3); // hidden entries are not searched by default
    EXPECT_EQ(browser->visibleCount(), 3);
    EXPECT_TRUE(browser->isGatheredView());

    // Typing afterwards neither walks again nor filters the results; emptying clears them.
    browser->setQuery(QStringLiteral("inner"));
    EXPECT_EQ(browser->visibleCount(), 3);
    browser->setQuery(QString());
    EXPECT_FALSE(browser->deepResults());

    // A walk that is overtaken by a navigation is dropped.
    browser->setQuery(QStringLiteral("match"));
    browser->runDeepSearch();
    browser->navigate(root + QStringLiteral("/sub"));
    EXPECT_FALSE(browser->isSearchingDeep());
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the overtaken walk has ended and its answer landed
    EXPECT_FALSE(browser->deepResults());

    // Clearing the field stops everything and shows the folder again.
    browser->setQuery(QStringLiteral("match"));
    browser->runDeepSearch();
    browser->clearSearch();
    EXPECT_FALSE(browser->isSearchingDeep());
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_FALSE(browser->deepResults());
    EXPECT_EQ(browser->query(), QString());
}
