// The dashboard's drifting lights in a window (offscreen platform): they step while the window is
// active and shown with animations on, and stand still when animations are turned off, when another
// window becomes the active one, and when their window is hidden.
#include "Core/Settings/AppSettings.h"
#include "DashboardWindowHost.h"
#include "Charts/ChartVisibility.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace qm;
using namespace std::chrono_literals;

namespace {
// The lights alone in an active window of their own, animations on.
struct BackdropWindow {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* backdrop = nullptr;

    void show()
    {
        AppSettings::shared().setAnimationsEnabled(true);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\nWindow { color: \"black\"; width: 900; height: 600\n"
                          "DashboardBackdrop { objectName: \"backdrop\"; anchors.fill: parent } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
        backdrop = qmtest::findShown(window->contentItem(), QStringLiteral("backdrop"));
        ASSERT_TRUE(backdrop);
    }
};
} // namespace

TEST(DashboardBackdrop, DriftsOnlyInTheActiveShownWindowWithMotion)
{
    BackdropWindow shown;
    ASSERT_NO_FATAL_FAILURE(shown.show());
    std::unique_ptr<QQuickWindow>& window = shown.window;
    QQuickItem* backdrop = shown.backdrop;
    const auto moving = [&] { return backdrop->property("moving").toBool(); };
    const auto steps = [&] { return backdrop->property("steps").toInt(); };

    // Active, shown, animations on: the lights take steps (one a second).
    ASSERT_TRUE(qmtest::waitUntil(moving, 20s));
    const int first = steps();
    EXPECT_TRUE(qmtest::waitUntil([&] { return steps() >= first + 2; }, 30s));

    // Animations off: they stand; on again: they go on.
    AppSettings::shared().setAnimationsEnabled(false);
    EXPECT_FALSE(moving());
    AppSettings::shared().setAnimationsEnabled(true);
    EXPECT_TRUE(moving());

    // Another window active: they stand until theirs is active again.
    QQuickWindow other;
    other.resize(200, 100);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 20000));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !moving(); }, 20s));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    EXPECT_TRUE(qmtest::waitUntil(moving, 20s));

    // Hidden: they stand.
    window->hide();
    EXPECT_TRUE(qmtest::waitUntil([&] { return !moving(); }, 20s));
}

// A window left alone on screen draws nothing: the shared beat the lights (and the top bar's ticker)
// step on rests once nobody has used the program for a while, and goes on at the next input.
TEST(DashboardBackdrop, RestsInAWindowLeftAloneAndGoesOnAtTheNextInput)
{
    BackdropWindow shown;
    ASSERT_NO_FATAL_FAILURE(shown.show());
    std::unique_ptr<QQuickWindow>& window = shown.window;
    QQuickItem* backdrop = shown.backdrop;
    const auto steps = [&] { return backdrop->property("steps").toInt(); };
    ChartVisibility& clock = ChartVisibility::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return backdrop->property("moving").toBool(); }, 20s));
    ASSERT_TRUE(clock.beating());

    clock.setRestAfter(200);
    clock.followInput();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !clock.attended(); }, 20s));
    EXPECT_FALSE(clock.beating());   // no timer left: nothing steps, nothing is drawn
    const int stood = steps();

    clock.setRestAfter(ChartVisibility::restAfterMs);   // long enough for a step, once woken
    EXPECT_FALSE(clock.attended());
    QTest::mouseMove(window.get(), QPoint(120, 80));
    EXPECT_TRUE(clock.attended());
    EXPECT_TRUE(clock.beating());
    EXPECT_TRUE(qmtest::waitUntil([&] { return steps() > stood; }, 30s));
    clock.setRestAfter(200);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !clock.attended(); }, 20s));
    QTest::keyClick(window.get(), Qt::Key_Shift);
    EXPECT_TRUE(clock.beating());

    clock.followInput(false);
    clock.setRestAfter(ChartVisibility::restAfterMs);
    EXPECT_TRUE(clock.attended());
}
