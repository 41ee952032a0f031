// The product tour through the program's own window: Help's "Show Product Tour" starts it, every
// stop's hole encloses its anchor's frame with the card beside it, the window's shortcuts keep still
// under it, Escape ends it with the user's query, view mode, selection and panel as they were (also
// in the middle of a stop's demonstration), each stop's demonstration plays on the window, the hole
// follows its anchor through a resize, closing the window ends it, and the end of the first run
// starts it half a second later.
#include "App/CommandContext.h"
#include "App/MenuCommands.h"
#include "Core/Browser/Browser.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Tour/TourPointerDriver.h"
#include "Core/Window/WindowPresenter.h"
#include "ProgramWindow.h"
#include "RootView/WindowContext.h"
#include "support/ManualTourClock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class TourWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("tour"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt", "song.wav", "photo.png"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Inner")));
    }
    void TearDown() override
    {
        ProductTourFlow::shared().finish();
        ProductTourFlow::shared().setTimers({});
        qmtest::ProgramWindow::TearDown();
    }
    QQuickItem* shown(const char* name) const { return findShown(window->contentItem(), QString::fromLatin1(name)); }
    void launch()
    {
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 6; }, 90s));
        context = findShown(window->contentItem(), QStringLiteral("rootView"))->property("context").value<WindowContext*>();
        ASSERT_NE(context, nullptr);
    }
    // Help's "Show Product Tour", as the menu item and the palette run it.
    void showTour()
    {
        delegate->commands().trigger(Command::ShowProductTour);
        ASSERT_TRUE(qmtest::waitUntil([&] { return (layout = shown("tourLayout")) != nullptr; }, 20s));
        // A loaded machine may take its time to show a view; the tour's own patience is not what
        // this test measures.
        layout->setProperty("anchorPatience", 600000);
    }
    int displayed() const { return layout->property("displayedStep").toInt(); }
    // The stop `step` shows, its anchor resolved and the card laid out at rest.
    bool showsStop(int step) const
    {
        return qmtest::waitUntil([&] {
            QMetaObject::invokeMethod(layout, "relayout");
            QQuickItem* card = shown("tourCard");
            QQuickItem* scrim = shown("tourScrim");
            // The keys are the tour's again: a list the window listed anew (a demonstration undone)
            // takes the focus for a turn before the tour takes it back.
            QQuickItem* overlay = shown("productTourOverlay");
            const bool keys = overlay && (overlay->hasActiveFocus() || (card && card->hasActiveFocus()));
            return keys && displayed() == step && layout->property("resolved").toBool()
                   && layout->property("hasSpotlight").toBool() && card && card->opacity() == 1
                   && card->scale() == 1 && scrim && scrim->property("holeOpacity").toDouble() == 1
                   && scrim->property("holeScale").toDouble() == 1;
        }, 20s);
    }
    std::string state() const
    {
        QQuickItem* focus = window->activeFocusItem();
        return QStringLiteral("shown %1 anchor %2 resolved %3 spotlight %4 anchors [%5] focus %6 %7")
            .arg(displayed()).arg(layout->property("currentAnchor").toString())
            .arg(layout->property("resolved").toBool()).arg(layout->property("hasSpotlight").toBool())
            .arg(context->anchorIds().join(','))
            .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"))
            .arg(focus ? focus->objectName() : QString())
            .toStdString();
    }
    QSizeF overlaySize() const { return layout->size(); }
    QRectF hole() const { return layout->property("hole").toRectF(); }
    QRectF anchorFrame() const { return context->anchorFrame(layout->property("currentAnchor").toString()); }
    QRectF cardFrame() const
    {
        QQuickItem* card = shown("tourCard");
        // In the overlay's coordinates, as the hole and the anchors' frames (the menu bar is above).
        return card ? card->mapRectToItem(layout, QRectF(0, 0, card->width(), card->height())) : QRectF();
    }
    void shoot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("QM_TOUR_SHOTS");
        if (!dir.isEmpty())
            window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    struct Snapshot {
        QString query;
        ViewMode mode;
        QSet<QString> selected;
        std::optional<QString> focus;
        ControlPanelStore::Layout panel;
        QString location;
        int historyIndex;
        qsizetype history;
    };
    static Snapshot snapshot()
    {
        const Browser& b = Browser::shared();
        return {b.query(), b.viewMode(), b.selected(), b.selection(), ControlPanelStore::shared().layout(),
                b.location(), b.historyIndex(), b.history().size()};
    }
    static void expectSame(const Snapshot& a, const Snapshot& b)
    {
        EXPECT_EQ(a.query, b.query);
        EXPECT_EQ(a.mode, b.mode);
        EXPECT_EQ(a.selected, b.selected);
        EXPECT_EQ(a.focus, b.focus);
        EXPECT_EQ(a.panel.isOpen, b.panel.isOpen);
        EXPECT_EQ(a.panel.visible, b.panel.visible);
        EXPECT_EQ(a.panel.isSplit, b.panel.isSplit);
        EXPECT_EQ(a.panel.weights, b.panel.weights);
        EXPECT_EQ(a.location, b.location);
        EXPECT_EQ(a.historyIndex, b.historyIndex);
        EXPECT_EQ(a.history, b.history);
    }
    // The user's own view: a query, the grid, two files selected, the panel open on the shelf.
    void arrangeUsersView()
    {
        Browser& b = Browser::shared();
        b.setViewMode(ViewMode::grid);
        b.setSelected({folder + "/apple.txt", folder + "/banana.txt"});
        b.setSelection(folder + "/banana.txt");
        b.setQuery(QStringLiteral("a"));
        ControlPanelStore::shared().setLayout({true, {ControlPanelStore::Section::shelf}, false, ControlPanelStore::equalWeights()});
    }

    // The tour's waits run on `clock`, moved by the test (before the tour shows).
    void useManualClock() { ProductTourFlow::shared().setTimers(clock.timers()); }
    // Moves the tour's clock on in 20 ms ticks until `done` holds (at most `limit` ms of tour time);
    // the window lays out and lists between ticks as it would.
    bool play(const std::function<bool()>& done, int limit = 8000)
    {
        for (int t = 0; t <= limit; t += 20) {
            QMetaObject::invokeMethod(layout, "relayout");
            if (done())
                return true;
            clock.advance(20);
        }
        return done();
    }

    WindowContext* context = nullptr;
    QQuickItem* layout = nullptr;
    qmtest::ManualTourClock clock;
};

} // namespace

TEST_F(TourWindow, EveryStopShowsItsCardBesideItsAnchorAndTheEndPutsTheWindowBack)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    window->resize(1440, 900);
    arrangeUsersView();
    const Snapshot before = snapshot();
    ASSERT_NO_FATAL_FAILURE(showTour());
    EXPECT_TRUE(ProductTourFlow::shared().isActive());
    EXPECT_TRUE(WindowPresenter::of(Browser::shared()).tourActive());

    for (int step = 0; step < kTourStepCount; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(showsStop(step)) << state();
        const QRectF anchor = anchorFrame();
        ASSERT_FALSE(anchor.isEmpty());
        EXPECT_TRUE(hole().contains(anchor.intersected(QRectF(QPointF(2, 2), overlaySize() - QSizeF(4, 4)))))
            << "the hole encloses the anchor";
        QRectF card;
        ASSERT_TRUE(qmtest::waitUntil([&] { card = cardFrame(); return !card.isEmpty(); }, 20s));
        if (layout->property("cardEdge").toString() != QLatin1String("inside")) {
            EXPECT_FALSE(card.intersects(hole().adjusted(1, 1, -1, -1)))
                << "the card stands beside the hole: card " << card.x() << "," << card.y() << " " << card.width() << "x"
                << card.height() << " hole " << hole().x() << "," << hole().y() << " " << hole().width() << "x"
                << hole().height() << " " << layout->property("cardEdge").toString().toStdString();
        }
        EXPECT_TRUE(QRectF(QPointF(0, 0), overlaySize()).contains(card)) << "the card is in the window";
        ASSERT_NE(findShown(shown("tourCard"), QStringLiteral("tourNextControl")), nullptr);
        EXPECT_EQ(findShown(shown("tourCard"), QStringLiteral("tourBackControl")) != nullptr, step > 0);
        shoot(QStringLiteral("tour-step-%1").arg(step + 1, 2, 10, QLatin1Char('0')));
        if (step + 1 < kTourStepCount)
            QTest::keyClick(window, Qt::Key_Right);
    }
    // The last stop's Done (Return) ends the tour.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
    EXPECT_TRUE(AppSettings::shared().hasCompletedProductTour());
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("tourLayout") == nullptr; }, 20s));
    expectSame(snapshot(), before);
}

TEST_F(TourWindow, EscapeAtFilterEndsItWithNothingRunBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    arrangeUsersView();
    const Snapshot before = snapshot();
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(1)) << state();
    QTest::keyClick(window, Qt::Key_Left);
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(showsStop(1)) << state();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(2)) << state();
    // Delete and the palette's shortcut do nothing under the tour.
    QTest::keyClick(window, Qt::Key_Delete);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
    EXPECT_FALSE(presenter.hasPendingTrash());
    EXPECT_FALSE(presenter.showCommandCenter());
    EXPECT_EQ(presenter.queuedIds(), QStringList{WindowPresenter::tour});
    EXPECT_EQ(displayed(), 2);

    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
    EXPECT_FALSE(presenter.tourActive());
    expectSame(snapshot(), before);
}

// The folder's rows take the keyboard when the place changes (a demonstration that opens a folder or
// puts the old one back): never from the tour, or the step key pressed in that turn went to the rows.
TEST_F(TourWindow, ThePlaceChangingUnderItLeavesTheKeysWithTheTour)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    QQuickItem* overlay = shown("productTourOverlay");
    ASSERT_NE(overlay, nullptr);
    QStringList takers;
    const QMetaObject::Connection watch = QObject::connect(window, &QQuickWindow::activeFocusItemChanged, overlay, [&] {
        QQuickItem* focus = window->activeFocusItem();
        if (focus != nullptr && focus != overlay && !overlay->isAncestorOf(focus))
            takers << QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
    });
    const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
    Browser::shared().navigate(folder + QStringLiteral("/Inner"));
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().isEmpty(); }, 20s));
    Browser::shared().navigate(folder);
    ASSERT_TRUE(qmtest::waitUntil([] { return Browser::shared().visibleItems().size() == 6; }, 20s));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(takers.isEmpty()) << "the keys left the tour for " << takers.join(QStringLiteral(", ")).toStdString();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(1)) << state();
}

// A menu of the window's menu bar opened over the tour keeps Escape: it closes the menu, and the
// tour goes on; the next Escape ends the tour.
TEST_F(TourWindow, AnOpenMenuKeepsEscapeFromTheTour)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    auto* bar = window->property("menuBar").value<QQuickItem*>();
    ASSERT_TRUE(bar);
    QQuickItem* title = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, 0)));
    ASSERT_TRUE(title);
    auto* menu = title->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    // Opened as the menu bar's titles open it, no item current yet.
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "openMenu", Q_ARG(QVariant, 0)));
    ASSERT_TRUE(qmtest::waitUntil([&] { return menu->property("opened").toBool(); }, 20s));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !menu->property("opened").toBool(); }, 20s));
    EXPECT_TRUE(ProductTourFlow::shared().isActive()) << "Escape in the menu ended the tour";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
}

// When the tour ends the keyboard is the rows' again: Down selects, as before the tour.
TEST_F(TourWindow, TheRowsHaveTheKeysWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(1)) << state();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("tourLayout") == nullptr; }, 20s));
    QQuickItem* pane = shown("folderPane");
    ASSERT_NE(pane, nullptr);
    const auto focusName = [&] {
        QQuickItem* focus = window->activeFocusItem();
        return focus ? std::string(focus->metaObject()->className()) + " " + focus->objectName().toStdString() : std::string("none");
    };
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* focus = window->activeFocusItem();
        return focus != nullptr && pane->isAncestorOf(focus);
    }, 20s)) << "the keys are with " << focusName();
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(qmtest::waitUntil([] { return !Browser::shared().selectedItems().isEmpty(); }, 20s)) << focusName();
}

TEST_F(TourWindow, TheHoleFollowsItsAnchorThroughAResize)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    window->resize(1440, 900);
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(1)) << state();
    const QRectF wide = hole();
    window->resize(1100, 700);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QMetaObject::invokeMethod(layout, "relayout");
        return hole() != wide && hole().contains(anchorFrame()) && !anchorFrame().isEmpty();
    }, 20s)) << "the hole stays on the search field";
    EXPECT_TRUE(QRectF(QPointF(0, 0), overlaySize()).contains(cardFrame()));
}

TEST_F(TourWindow, ClosingTheWindowEndsTheTourAndPutsTheStopBack)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    arrangeUsersView();
    const Snapshot before = snapshot();
    ASSERT_NO_FATAL_FAILURE(showTour());
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(showsStop(1)) << state();
    Browser::shared().setQuery(QStringLiteral("cherry"));   // as the search stop's typing does
    window->close();
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
    EXPECT_TRUE(AppSettings::shared().hasCompletedProductTour());
    expectSame(snapshot(), before);
}

TEST_F(TourWindow, EachStopsDemonstrationPlaysOnTheWindowAndTheEndPutsItBack)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    window->resize(1440, 900);
    arrangeUsersView();
    const Snapshot before = snapshot();
    useManualClock();
    ASSERT_NO_FATAL_FAILURE(showTour());
    const Browser& b = Browser::shared();
    const ControlPanelStore& panel = ControlPanelStore::shared();
    using Section = ControlPanelStore::Section;
    auto* pointer = layout->property("pointer").value<TourPointerDriver*>();
    ASSERT_NE(pointer, nullptr);
    int entrances = 0;   // the drawn pointer came in, over all stops
    QObject::connect(pointer, &TourPointerDriver::visibleChanged, layout, [&] { entrances += pointer->visible(); });
    // What each stop's demonstration visibly does to the window (none: the pointer only hovers).
    const QHash<int, std::function<bool()>> shows = {
        {1, [&] { return b.query().size() > 1 && b.query().startsWith(QLatin1Char('a')); }},
        {2, [&] { return b.viewMode() == ViewMode::list; }},
        {3, [&] { return b.showStorage(); }},
        {4, [&] { return b.isFavoritesView() && layout->property("spotlightMoved").toBool(); }},
        {6, [&] { return panel.isOpen() && layout->property("spotlightMoved").toBool(); }},
        {8, [&] { return panel.isShowing(Section::shelf); }},
        {9, [&] { return panel.isShowing(Section::operations); }},
        {10, [&] { return panel.weight(Section::details) > panel.weight(Section::shelf); }},
    };
    for (int step = 0; step < kTourStepCount; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(showsStop(step)) << state();
        if (shows.contains(step)) {
            EXPECT_TRUE(play(shows[step])) << state();
        }
        EXPECT_TRUE(play([&] { return !layout->property("demonstrating").toBool(); })) << "the demonstration ends";
        EXPECT_FALSE(pointer->visible()) << "the pointer left";
        if (step + 1 < kTourStepCount)
            QTest::keyClick(window, Qt::Key_Right);
    }
    EXPECT_EQ(entrances, 10) << "every stop but the first and the details shows the pointer";
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
    expectSame(snapshot(), before);
}

TEST_F(TourWindow, EscapeMidDemonstrationLeavesTheWindowAsItWas)
{
    struct Case {
        int step;
        const char* what;
        std::function<bool()> midway;
    };
    const Browser& b = Browser::shared();
    const QList<Case> cases = {
        {1, "typing", [&] { return b.query().size() == 3; }},
        {2, "view flipped", [&] { return b.viewMode() == ViewMode::list; }},
        {4, "favourites open", [&] { return b.isFavoritesView(); }},
        {8, "shelf added", [&] { return ControlPanelStore::shared().isShowing(ControlPanelStore::Section::shelf); }},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    window->resize(1440, 900);
    arrangeUsersView();
    const Snapshot before = snapshot();
    useManualClock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(showTour());
        for (int step = 0; step < c.step; ++step) {
            ASSERT_TRUE(showsStop(step)) << state();
            QTest::keyClick(window, Qt::Key_Right);
        }
        ASSERT_TRUE(showsStop(c.step)) << state();
        ASSERT_TRUE(play(c.midway)) << state();
        ASSERT_TRUE(layout->property("demonstrating").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([] { return !ProductTourFlow::shared().isActive(); }, 20s));
        clock.advance(5000);   // nothing of the demonstration runs behind the end
        ASSERT_TRUE(qmtest::waitUntil([&] { return shown("tourLayout") == nullptr; }, 20s));
        expectSame(snapshot(), before);
    }
}

TEST_F(TourWindow, FinishingTheFirstRunStartsTheTourHalfASecondLater)
{
    AppSettings::shared().setHasCompletedProductTour(false);
    useManualClock();
    ASSERT_NO_FATAL_FAILURE(start(false));
    QQuickItem* done = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (done = shown("onboardingDone")) != nullptr; }, 30s));
    // The introduction's last page, whose button ends the first run.
    OnboardingFlow::shared().land(OnboardingFlow::Step::ready);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (done->isEnabled() && !AppSettings::shared().hasCompletedFirstLaunch())
            QTest::mouseClick(window, Qt::LeftButton, {}, done->mapToScene(QPointF(done->width() / 2, done->height() / 2)).toPoint());
        return AppSettings::shared().hasCompletedFirstLaunch();
    }, 20s));
    ProductTourFlow& tour = ProductTourFlow::shared();
    EXPECT_FALSE(tour.isActive());
    clock.advance(499);
    EXPECT_FALSE(tour.isActive());
    clock.advance(1);
    ASSERT_TRUE(tour.isActive());
    ASSERT_TRUE(qmtest::waitUntil([&] { return (layout = shown("tourLayout")) != nullptr; }, 20s));
    EXPECT_TRUE(WindowPresenter::of(Browser::shared()).tourActive());
    // It opens on its first stop: the window coming out from under the first run is no reason to skip one.
    ASSERT_TRUE(showsStop(0)) << state();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !tour.isActive(); }, 20s));
}
