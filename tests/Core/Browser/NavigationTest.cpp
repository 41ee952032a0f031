/*
 * Opens a Browser on real temporary folders and checks what its history, pane and view flags hold
 * after a series of moves. The fixture builds the folder tree and a browser standing in A; tests
 * that run a table of cases open a new browser per case so that history starts again from one
 * stop. Steps call the browser directly, and the results are read back from its history, index,
 * location and pane. Listing a folder finishes later than the call that opens it, so tests that
 * look at the files call settle first, while location and history are checked straight away.
 */
#include "BrowserFixtures.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace browsertest;
using qm::Browser;

namespace {

// Settings are declared before the browser, so the browser is destroyed first. The browser sees
// later edits to settings.values, which the dashboard and hidden-files tests rely on.
class Navigation : public ::testing::Test {
public:
    void SetUp() override
    {
        root = qmtest::makeTempDir(QStringLiteral("nav"));
        // mkpath creates missing parents, so the order of the names does not matter. These must be
        // real folders, because navigation resolves links on disk.
        for (const char* name : {"A", "B", "C", "D", "A/inner"})
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
        browser = openBrowser(path("A"), settings);
    }
    QString path(const char* name) const { return root + QLatin1Char('/') + QLatin1String(name); }
    QStringList stops() const
    {
        // Turns the history into short names that a table can state: the root and its slash are
        // cut off, so root + "/A/inner" becomes "A/inner". This suits stops under root; a
        // dashboard stop is recognised by its kind, and its path is not looked at.
        QStringList out;
        for (const Browser::Stop& stop : browser->history())
            out.append(stop.pane.kind == qm::PaneContent::Kind::dashboard ? QStringLiteral("dashboard")
                                                                    : stop.path.mid(root.size() + 1));
        return out;
    }

    QString root;
    TestSettings settings;
    std::unique_ptr<Browser> browser;
};

} // namespace

TEST_F(Navigation, HistoryStops)
{
    // Each row gives the steps and the expected end state. The index counts from 0 within the
    // history, and the location is a name below root.
    const struct {
        const char* title;
        std::function<void(Navigation&)> steps;
        QStringList history;
        int index;
        const char* location;
    } cases[] = {
        {"back twice then a new folder drops the forward stops",
         [](Navigation& t) {
             // After three folders the index is 2, and two steps back bring it to 0. Opening D
             // then cuts off B and C before adding itself, which leaves A, D with index 1.
             t.browser->navigate(t.path("B"));
             t.browser->navigate(t.path("C"));
             t.browser->goBack();
             t.browser->goBack();
             t.browser->navigate(t.path("D"));
         },
         {"A", "D"}, 1, "D"},
        {"the same folder twice adds one stop",
         [](Navigation& t) {
             t.browser->navigate(t.path("B"));
             t.browser->navigate(t.path("B"));
         },
         {"A", "B"}, 1, "B"},
        {"back and forward move without recording",
         [](Navigation& t) {
             t.browser->navigate(t.path("B"));
             t.browser->goBack();
             t.browser->goForward();
             t.browser->goForward(); // nothing further
         },
         {"A", "B"}, 1, "B"},
        {"back at the first stop does nothing",
         [](Navigation& t) { t.browser->goBack(); }, {"A"}, 0, "A"},
        {"the dashboard twice records one stop, and history returns to it",
         [](Navigation& t) {
             // Closing the dashboard in between does not remove its stop, so the second
             // showDashboard finds it already current and adds nothing. The location stays A
             // throughout, since a dashboard stop brings no folder of its own.
             t.browser->showDashboard();
             t.browser->setShowStorage(false);
             t.browser->showDashboard();
             t.browser->goBack();
             t.browser->goForward();
         },
         {"A", "dashboard"}, 1, "A"},
        {"the duplicates review records the dashboard's stop, and comes back as the dashboard",
         [](Navigation& t) {
             // The review adds a dashboard stop, so showDashboard has nothing to add and C becomes
             // the fourth stop. Going back reaches index 2, the dashboard, but the location is
             // still C: returning to a dashboard stop leaves the last opened folder in place.
             t.browser->navigate(t.path("B"));
             t.browser->setShowDuplicates(true);
             t.browser->showDashboard();
             t.browser->navigate(t.path("C"));
             t.browser->goBack();
         },
         {"A", "B", "dashboard", "C"}, 2, "C"},
        {"back from the favourites goes to the stop before the current one",
         [](Navigation& t) {
             // Favourites are not recorded, so the index still points at B while they show. Going
             // back therefore moves from 1 to 0 and lands on A, not on B.
             t.browser->navigate(t.path("B"));
             t.browser->showFavorites();
             t.browser->goBack();
         },
         {"A", "B"}, 0, "A"},
        {"the same folder again drops the forward stops",
         [](Navigation& t) {
             // Opening A while already standing on it adds no second stop, yet it still counts as
             // a new move and discards B.
             t.browser->navigate(t.path("B"));
             t.browser->goBack();
             t.browser->navigate(t.path("A"));
         },
         {"A"}, 0, "A"},
        {"going up records the parent",
         [](Navigation& t) {
             // Only neighbouring repeats are merged: A may appear again at index 2 because A/inner
             // lies between.
             t.browser->navigate(t.path("A/inner"));
             t.browser->goUp();
         },
         {"A", "A/inner", "A"}, 2, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new browser per row keeps stops from one case out of the next; the settings object is
        // shared by all rows.
        browser = openBrowser(path("A"), settings);
        c.steps(*this);
        EXPECT_EQ(stops(), c.history);
        EXPECT_EQ(browser->historyIndex(), c.index);
        EXPECT_EQ(browser->location(), path(c.location));
        // Forward must be possible exactly when a later stop exists. With four stops, index 2
        // gives 2 < 3 and true; with two stops, index 1 gives 1 < 1 and false.
        EXPECT_EQ(browser->canGoForward(), browser->historyIndex() < browser->history().size() - 1);
    }
}

TEST_F(Navigation, NavigationResetsTheViewAndRemembersTheFolder)
{
    ASSERT_TRUE(QFile::link(path("B"), path("link-to-B")));
    // Puts every view option away from its default, so that the checks below can tell what
    // navigation clears (query, kind filter, duplicates) from what it keeps (sort).
    browser->setQuery(QStringLiteral("abc"));
    browser->setKindFilter(qm::FileKind::image);
    browser->setShowDuplicates(true);
    browser->setSort(qm::SortField::size);
    browser->navigate(path("link-to-B"));
    EXPECT_EQ(browser->location(), path("B")); // links resolved
    EXPECT_EQ(browser->history().last().path, path("B"));
    // The remembered folder is the resolved one, so it does not depend on the link still being
    // there.
    EXPECT_EQ(qm::Defaults::shared().stringValue(QStringLiteral("QVR.lastFolder")), path("B"));
    EXPECT_EQ(browser->query(), QString());
    EXPECT_FALSE(browser->kindFilter());
    EXPECT_FALSE(browser->showDuplicates());
    EXPECT_EQ(browser->sort(), qm::SortField::size); // the window keeps its sort
}

TEST_F(Navigation, UpAtTheRootBreadcrumbsAndElsewhere)
{
    browser->navigate(QStringLiteral("/"));
    const int stopsBefore = int(browser->history().size());
    // The root has no parent, so going up must neither move nor add a stop.
    browser->goUp();
    EXPECT_EQ(browser->location(), QStringLiteral("/"));
    EXPECT_EQ(browser->history().size(), stopsBefore);
    EXPECT_EQ(browser->breadcrumbs(), QStringList{"/"});

    browser->navigate(path("A/inner"));
    const QStringList crumbs = browser->breadcrumbs();
    EXPECT_EQ(crumbs.first(), QStringLiteral("/"));
    EXPECT_EQ(crumbs.last(), path("A/inner"));
    EXPECT_EQ(crumbs[crumbs.size() - 2], path("A"));
    // One crumb for "/", one per slash in root, and two for A and inner. A root of /tmp/nav has
    // two slashes and gives 2 + 3 = 5 crumbs: /, /tmp, /tmp/nav, /tmp/nav/A and /tmp/nav/A/inner.
    EXPECT_EQ(crumbs.size(), root.count(QLatin1Char('/')) + 3);

    ASSERT_TRUE(QFile::link(path("A"), path("via")));
    browser->navigate(path("via"));
    // The browser now stands in A, reached through a link. A file counts as being here whether its
    // folder is written as A or as the link, so the comparison cannot be one of plain path text.
    EXPECT_FALSE(browser->isElsewhere(file(QStringLiteral("x"), 0, qm::FileKind::other, path("A"))));
    EXPECT_FALSE(browser->isElsewhere(file(QStringLiteral("x"), 0, qm::FileKind::other, path("via"))));
    EXPECT_TRUE(browser->isElsewhere(file(QStringLiteral("x"), 0, qm::FileKind::other, path("B"))));
    // Favourites gather files from many folders, so even a file in the current location A is
    // elsewhere in this view.
    browser->showFavorites();
    EXPECT_TRUE(browser->isElsewhere(file(QStringLiteral("x"), 0, qm::FileKind::other, path("A"))));
}

TEST_F(Navigation, DashboardOnLaunchAndRestore)
{
    // Both values must be set before the constructor runs, because that is where the start is
    // decided. With no folder passed, startupLocation is used; C becomes the first stop and the
    // dashboard the second, so going back closes the dashboard onto C.
    settings.values.openDashboardOnLaunch = true;
    settings.values.startupLocation = path("C");
    Browser launched(std::nullopt, settings.source());
    EXPECT_TRUE(launched.showStorage());
    ASSERT_EQ(launched.history().size(), 2);
    EXPECT_EQ(launched.history().last(), Browser::Stop::dashboard());
    launched.goBack();
    EXPECT_FALSE(launched.showStorage());
    EXPECT_EQ(launched.location(), path("C"));
    settle(launched);

    // A snapshot from another folder leaves the current folder and resets only the view flags.
    const Browser::ViewState snapshot = browser->viewState();
    // The snapshot belongs to A, but the browser is in B with the dashboard open when it is
    // restored. The dashboard closes, the folder stays B, and the three stops A, B, dashboard
    // remain.
    browser->navigate(path("B"));
    browser->showDashboard();
    const qsizetype stopsBefore = browser->history().size();
    browser->restore(snapshot);
    EXPECT_EQ(browser->location(), path("B"));
    EXPECT_FALSE(browser->showStorage());
    EXPECT_EQ(browser->history().size(), stopsBefore);
}

// The pane shows one thing at a time: each way of showing something leaves every reading of the
// others off, and what may receive dropped files follows.
TEST_F(Navigation, PaneShowsOneThing)
{
    using Kind = qm::PaneContent::Kind;
    const struct {
        const char* title;
        std::function<void(Browser&)> show;
        Kind kind;
    } cases[] = {
        {"folder", [](Browser& b) { b.showFavorites(); b.navigate(b.location()); }, Kind::folder},
        {"dashboard from a collection", [](Browser& b) { b.showCollection(QStringLiteral("c1")); b.showDashboard(); },
         Kind::dashboard},
        {"dashboard from the favourites", [](Browser& b) { b.showFavorites(); b.setShowStorage(true); },
         Kind::dashboard},
        {"duplicates from the favourites", [](Browser& b) { b.showFavorites(); b.setShowDuplicates(true); },
         Kind::duplicates},
        {"duplicates closed returns to the folder",
         [](Browser& b) { b.setShowDuplicates(true); b.setShowDuplicates(false); }, Kind::folder},
        {"the dashboard closed while the duplicates show returns to the folder",
         [](Browser& b) { b.setShowDuplicates(true); b.setShowStorage(false); }, Kind::folder},
        {"favourites over the duplicates", [](Browser& b) { b.setShowDuplicates(true); b.showFavorites(); },
         Kind::favorites},
        {"collection over the dashboard", [](Browser& b) { b.showDashboard(); b.showCollection(QStringLiteral("c1")); },
         Kind::collection},
        {"favourites turned off shows the folder", [](Browser& b) { b.showFavorites(); b.setFavoritesView(false); },
         Kind::folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        browser = openBrowser(path("A"), settings);
        // Counting starts after the browser has opened, so signals sent while it was being set up
        // are left out.
        int storageSignals = 0;
        QObject::connect(browser.get(), &Browser::showStorageChanged, [&] { ++storageSignals; });
        c.show(*browser);
        // The duplicates review is part of the dashboard, so showStorage reads true for both kinds
        // and showDuplicates tells them apart.
        const bool storage = c.kind == Kind::dashboard || c.kind == Kind::duplicates;
        EXPECT_EQ(browser->pane().kind, c.kind);
        EXPECT_EQ(browser->showStorage(), storage);
        EXPECT_EQ(browser->showDuplicates(), c.kind == Kind::duplicates);
        EXPECT_EQ(browser->isFavoritesView(), c.kind == Kind::favorites);
        EXPECT_EQ(browser->activeCollection().has_value(), c.kind == Kind::collection);
        EXPECT_EQ(browser->canReceiveFiles(), c.kind == Kind::folder);
        // The reading starts false and flips with each signal, so an odd count must end in true
        // and an even one in false. Opening the duplicates and closing them again gives two
        // signals and 2 % 2 = 0.
        EXPECT_EQ(storageSignals % 2, storage ? 1 : 0); // each change of the reading was signalled
    }
}

// Ctrl+H is the window's choice: every navigation keeps it until the hidden-files setting changes;
// then the setting wins once, in the folder open now, and a later Ctrl+H holds again.
TEST_F(Navigation, CtrlHHoldsUntilTheHiddenSettingChangesWhichShowsAtOnce)
{
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(qmtest::writeFile(path(name) + QStringLiteral("/.dot"), "x"));
        ASSERT_TRUE(qmtest::writeFile(path(name) + QStringLiteral("/seen"), "x"));
    }
    // Looks at the files the window shows, not at the flag, so that a flag which changes without
    // the list following is noticed.
    const auto dotShown = [&] { return names(browser->visibleItems()).contains(QStringLiteral(".dot")); };
    browser->navigate(path("B"));   // listed after the dotfiles were made
    ASSERT_TRUE(settle(*browser));
    EXPECT_FALSE(dotShown());

    // No settle comes between the switch and the check: turning hidden files on must show them
    // from the listing already loaded.
    browser->setShowHidden(true);   // Ctrl+H, the setting off
    EXPECT_TRUE(dotShown());
    for (const char* name : {"A", "C"}) {
        browser->navigate(path(name));
        ASSERT_TRUE(settle(*browser));
        EXPECT_TRUE(browser->showHidden()) << name;
        EXPECT_TRUE(dotShown()) << name;
    }

    // The setting goes on and back off while C is open: each change shows in C as it is told.
    settings.values.showHiddenFiles = true;
    // Sets the window's own choice to hidden first, so that a true reading afterwards can only
    // have come from the setting.
    browser->setShowHidden(false);
    browser->followHiddenSetting();
    EXPECT_TRUE(browser->showHidden());
    EXPECT_TRUE(dotShown());
    settings.values.showHiddenFiles = false;
    browser->followHiddenSetting();
    EXPECT_FALSE(browser->showHidden());
    EXPECT_FALSE(dotShown());

    // A change nobody told of reaches the next folder; after it, Ctrl+H holds again everywhere.
    settings.values.showHiddenFiles = true;
    // No followHiddenSetting call here: navigation itself must notice that the setting differs
    // from the value last seen. From then on that value counts as seen, so the false chosen next
    // survives B, C and A although the setting stays true.
    browser->navigate(path("A"));
    ASSERT_TRUE(settle(*browser));
    EXPECT_TRUE(browser->showHidden());
    browser->setShowHidden(false);
    for (const char* name : {"B", "C", "A"}) {
        browser->navigate(path(name));
        ASSERT_TRUE(settle(*browser));
        EXPECT_FALSE(browser->showHidden()) << name;
        EXPECT_FALSE(dotShown()) << name;
    }
    browser->followHiddenSetting();   // told of no change: the choice stays
    EXPECT_FALSE(browser->showHidden());
}
