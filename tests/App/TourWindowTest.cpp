// The product tour through the program's own window: Help's "Show Product Tour" starts it, every
// stop's hole encloses its anchor's frame with the card beside it, the window's shortcuts keep still
// under it, Escape ends it with the user's query, view mode, selection and panel as they were, the
// hole follows its anchor through a resize, and closing the window ends it.
#include "App/CommandContext.h"
#include "App/MenuCommands.h"
#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Tour/ProductTourFlow.h"
#include "Core/Window/WindowPresenter.h"
#include "ProgramWindow.h"
#include "RootView/WindowContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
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
            return displayed() == step && layout->property("resolved").toBool()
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

    WindowContext* context = nullptr;
    QQuickItem* layout = nullptr;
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
