// The tile kit's pieces in a window (offscreen platform): the cached canvas redraws only when its
// identity changes, the striped bar's caption and the neon pill's fraction, and the letter shapes.

#include "TilePieces.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include "Core/Appearance/ContrastPreference.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Opens tile pieces in a window and checks them through redraw counters, visibility and exposed
// properties; the letter shapes are measured directly, without a window. The canvas test depends
// on order, since its counter keeps growing from step to step and every change needs a rendered
// frame before it can be judged. TearDown closes the window but leaves shared preferences alone,
// so a test that changes one has to restore it.
class TileView : public ::testing::Test {
protected:
    void TearDown() override { qml.close(); }
    void open(const QByteArray& body, QSize size = {400, 200})
    {
        ASSERT_TRUE(qml.open(body, size)) << qml.error().toStdString();
    }
    template <class T>
    T* item(const char* name) { return qml.item<T>(name); }
    // Lets a frame go by, so a pending polish has run.
    void frame() { ASSERT_FALSE(qml.window->grabWindow().isNull()); }

    qmtest::QmlWindow qml;
};

TEST_F(TileView, CanvasRedrawsOnlyWhenItsIdentityChanges)
{
    open("GlowDotItem { objectName: \"dot\"; x: 20; y: 20; width: 60; height: 60; diameter: 7; strength: 0.5 }");
    auto* dot = item<GlowDotItem>("dot");
    ASSERT_TRUE(dot);
    // The first drawing must be done before the steps start, or it would be counted as the result
    // of one of them.
    ASSERT_TRUE(qmtest::waitUntil([&] { return dot->redraws() == 1; }, 20s));

    // Each number is the total since opening, so the order matters. 0.5 to 0.5004 stays at 1, and
    // 0.6 makes it 2. NaN never equals itself, so a plain comparison would see a change every
    // time; setting it again, even with a refresh, must keep the total at 3.
    struct Step {
        const char* what;
        std::function<void()> change;
        int redraws;
    } steps[] = {
        {"same strength", [&] { dot->setProperty("strength", 0.5); }, 1},
        {"below a thousandth", [&] { dot->setProperty("strength", 0.5004); }, 1},
        {"a larger change", [&] { dot->setProperty("strength", 0.6); }, 2},
        {"NaN twice", [&] { dot->setProperty("strength", std::nan("")); }, 3},
        {"NaN again", [&] { dot->setProperty("strength", std::nan("")); dot->refresh(); }, 3},
        {"a new size", [&] { dot->setWidth(80); }, 4},
        {"the solid palette", [&] { ContrastPreference::shared().setReduceTransparency(true); }, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        frame();
        ASSERT_TRUE(qmtest::waitUntil([&] { return dot->redraws() >= step.redraws; }, 20s));
        // The wait ends at once when no redraw is expected, so one more frame is rendered to
        // expose a surplus redraw before the exact check.
        frame();
        EXPECT_EQ(dot->redraws(), step.redraws);
    }
    ContrastPreference::shared().setReduceTransparency(false);
}

TEST_F(TileView, StripedCaptionAndPillFractions)
{
    open("Column { spacing: 30; y: 30; width: 300\n"
         "StripedProgress { objectName: \"low\"; width: 300; fraction: 0.25; label: \"25%\" }\n"
         "StripedProgress { objectName: \"high\"; width: 300; fraction: 0.26; label: \"26%\" }\n"
         "NeonPill { objectName: \"under\"; width: 200; kind: \"progress\"; fraction: -0.5; text: \"Scan\" }\n"
         "NeonPill { objectName: \"over\"; width: 200; kind: \"progress\"; fraction: 1.7; text: \"Scan\" }\n"
         "NeonPill { objectName: \"nan\"; width: 200; kind: \"progress\"; fraction: NaN; text: \"Scan\" } }");
    // The two fractions sit either side of the limit: at exactly 0.25 the caption is still hidden,
    // at 0.26 it appears.
    for (const auto& [name, shows] : {std::pair{"low", false}, std::pair{"high", true}}) {
        SCOPED_TRACE(name);
        auto* caption = item<QQuickItem>(name)->findChild<QQuickItem*>(QStringLiteral("stripedCaption"));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->isVisible(), shows);
    }
    // Fractions are held between 0 and 1, so -0.5 becomes 0 and 1.7 becomes 1, and NaN counts as
    // 0. The spoken percentage follows the corrected value, not the input.
    for (const auto& [name, shown, spoken] : {std::tuple{"under", 0.0, "0%"}, std::tuple{"over", 1.0, "100%"},
                                              std::tuple{"nan", 0.0, "0%"}}) {
        SCOPED_TRACE(name);
        auto* pill = item<QQuickItem>(name);
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->property("shownFraction").toDouble(), shown);
        // Accessible is an attached property, which property() cannot reach by name; QQmlProperty
        // resolves it with the help of the pill's QML context.
        EXPECT_EQ(QQmlProperty(pill, QStringLiteral("Accessible.description"), qmlContext(pill)).read().toString(), QString::fromLatin1(spoken));
    }
}

TEST(LetterShape, EmptyTextIsOnePointWideAndOneCapHigh)
{
    const QSizeF empty = LetterShape::measure(QString(), 48);
    EXPECT_EQ(empty.width(), 1);
    // A loose lower bound, as the exact cap height depends on the font in use.
    EXPECT_GT(empty.height(), 10);
    EXPECT_TRUE(LetterShape::path(QString(), 48).isEmpty());
    // A character outside the basic plane adds nothing; letters add width and outlines.
    EXPECT_EQ(LetterShape::measure(QString::fromUtf8("\xF0\x9F\x98\x80"), 48).width(), 1);
    EXPECT_GT(LetterShape::measure(QStringLiteral("PDF"), 48).width(), 40);
    EXPECT_FALSE(LetterShape::path(QStringLiteral("PDF"), 48).isEmpty());
}

} // namespace
