// The first-run introduction in the program's own window (as main wires it): it opens on the welcome
// page, the keys page forward to the last page one page at a time, Tab reaches Back and Space presses
// it, a wheel event over the window is counted once, the last page's button ends the first run, and
// the window then takes its keys; the stored setting says the next start shows no introduction.
#include "Core/Browser/Browser.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "OnboardingPaging.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickItem>
#include <QTest>
#include <QWheelEvent>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class OnboardingProgram : public qmtest::OnboardingPaging<qmtest::ProgramWindow> {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("intro"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/apple.txt", "a"));
        ASSERT_TRUE(qmtest::writeFile(folder + "/banana.txt", "b"));
        AppSettings::shared().setHasCompletedProductTour(true);   // the tour has tests of its own
    }
    // One wheel event, as the window system hands it to the window.
    void wheel(QPoint pixels, QPoint angle, Qt::ScrollPhase phase)
    {
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(window, &event);
    }
};

} // namespace

TEST_F(OnboardingProgram, KeysWalkTheIntroductionAndTheLastPageEndsTheFirstRun)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    QQuickItem* view = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (view = shown("onboardingView")) != nullptr; }, 30s));
    EXPECT_EQ(step(), 0);
    QQuickItem* next = shown("onboardingNext");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->property("title").toString(), QStringLiteral("Get started"));
    QQuickItem* back = findShown(view, QStringLiteral("onboardingBack"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->isEnabled());   // not on the first page

    // A precise wheel event of 40 points leans the stage and turns no page: the window's event alone
    // is counted (counted again as Qt Quick passes it on to its items, it would make 80 and page).
    wheel(QPoint(0, -40), QPoint(0, -40), Qt::ScrollUpdate);
    EXPECT_EQ(step(), 0);
    wheel(QPoint(0, 0), QPoint(0, 0), Qt::ScrollEnd);

    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Return, 1));
    EXPECT_EQ(next->property("title").toString(), QStringLiteral("Next"));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Space, 2));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 3));
    // No account backend is named here, as in a default build: the user goes on without one.
    EXPECT_EQ(next->property("title").toString(), QStringLiteral("Continue without account"));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_PageDown, 4));
    EXPECT_FALSE(next->isVisible());   // the last page has its own button

    // Tab reaches Back; Space presses it.
    ASSERT_TRUE(qmtest::waitUntil([&] { return back->isEnabled(); }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (!back->hasActiveFocus())
            QTest::keyClick(window, Qt::Key_Tab);
        return back->hasActiveFocus();
    }, 20s));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Space, 3));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Down, 4));   // a focused button leaves the arrows to the pages

    // Tab to "Start using Quillmoor"; Return presses it and the first run ends.
    QQuickItem* done = shown("onboardingDone");
    ASSERT_TRUE(done);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        if (!done->hasActiveFocus())
            QTest::keyClick(window, Qt::Key_Tab);
        return done->hasActiveFocus();
    }, 20s));
    // Return presses it (again, while the beat of the last page change refuses it).
    ASSERT_NO_FATAL_FAILURE(finishBy([&] { QTest::keyClick(window, Qt::Key_Return); }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !shown("onboardingView"); }, 20s));

    // The window takes the keys: the rows move the selection.
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("fileList") && shown("fileList")->hasActiveFocus(); }, 30s));
    Browser& b = Browser::shared();
    const std::optional<QString> before = b.selection();
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_TRUE(qmtest::waitUntil([&] { return b.selection() != before; }, 20s));
    quit();
}

// Return alone walks the whole introduction: it presses the next button on every page, on the
// account page too when it holds no address and code fields (accounts unavailable here: the button
// reads "Continue without account"), and on the last page its "Start using Quillmoor".
// After a mouse click on Next, which leaves the keys on that button, Return presses the focused button
// on every page in the same way, to the end.
TEST_F(OnboardingProgram, ReturnAlonePassesEveryPageAlsoAfterAMouseClick)
{
    for (const bool clickFirst : {false, true}) {
        SCOPED_TRACE(clickFirst ? "after a click on Next" : "Return alone");
        AppSettings::shared().setHasCompletedFirstLaunch(false);
        OnboardingFlow::shared().land(OnboardingFlow::Step::welcome);
        ASSERT_NO_FATAL_FAILURE(start(false));
        ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
        QQuickItem* next = shown("onboardingNext");
        ASSERT_TRUE(next);
        int from = 0;
        if (clickFirst) {
            // Clicked again until the page turns: the first round's last press may still hold the beat.
            const QPointF centre = next->mapToScene(QPointF(next->width() / 2, next->height() / 2));
            ASSERT_NO_FATAL_FAILURE(turnBy([&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint()); }, 1));
            EXPECT_TRUE(next->hasActiveFocus()) << "the click leaves the keys on Next";
            from = 1;
        }
        for (int page = from; page < 4; ++page) {
            SCOPED_TRACE(page);
            if (page == 3) {
                EXPECT_EQ(next->property("title").toString(), QStringLiteral("Continue without account"));
            }
            ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Return, page + 1));
        }
        // A press within the page's beat of the last change is refused: Return again until it ends.
        ASSERT_TRUE(qmtest::waitUntil([&] {
            if (!AppSettings::shared().hasCompletedFirstLaunch())
                QTest::keyClick(window, Qt::Key_Return);
            return AppSettings::shared().hasCompletedFirstLaunch();
        }, 20s));
        ASSERT_TRUE(qmtest::waitUntil([&] { return !shown("onboardingView"); }, 20s));
        quit();
    }
}

// While a menu of the window's menu bar is open, the keys are the menu's: Down moves in it and
// Escape closes it; neither turns a page nor ends the introduction.
TEST_F(OnboardingProgram, AnOpenMenuKeepsTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown("onboardingView") != nullptr; }, 30s));
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Right, 1));
    auto* bar = window->property("menuBar").value<QQuickItem*>();
    ASSERT_TRUE(bar);
    QQuickItem* title = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, 0)));
    ASSERT_TRUE(title);
    auto* menu = title->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    const QPointF centre = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return menu->property("opened").toBool(); }, 20s));

    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(step(), 1) << "Down turned a page under the menu";
    EXPECT_TRUE(menu->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !menu->property("opened").toBool(); }, 20s));
    EXPECT_EQ(step(), 1) << "Escape turned a page under the menu";
    EXPECT_FALSE(AppSettings::shared().hasCompletedFirstLaunch());
    // Closed, the keys are the introduction's again.
    ASSERT_NO_FATAL_FAILURE(pageTo(Qt::Key_Down, 2));
}
