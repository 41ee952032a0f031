#include "Core/DiskCards/SunPath.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace qm;

TEST(SunPath, TheDialSitsInTheBottomRightCornerOfItsTile)
{
    struct Case {
        double W, H;
        bool raised;
        QRectF box;
    };
    const Case cases[] = {
        // Height-bound: (240 - 40) x 1.7 = 340 is narrower than 0.62 x 600.
        {600, 240, false, QRectF(600 - 16 - 340, 240 - 16 - 200, 340, 200)},
        // Width-bound: 0.62 x 300 = 186.
        {300, 400, false, QRectF(300 - 16 - 186, 400 - 16 - 186 / 1.7, 186, 186 / 1.7)},
        // Raised: at most half the tile wide, 50 above the bottom.
        {300, 400, true, QRectF(300 - 16 - 150, 400 - 50 - 150 / 1.7, 150, 150 / 1.7)},
        // Too low for a dial.
        {600, 30, false, QRectF(600 - 16, 30 - 16, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.W).arg(c.H).arg(c.raised).toStdString());
        const SunPath::Layout l = SunPath::layout(c.W, c.H, c.raised);
        EXPECT_NEAR(l.box.x(), c.box.x(), 1e-9);
        EXPECT_NEAR(l.box.y(), c.box.y(), 1e-9);
        EXPECT_NEAR(l.box.width(), c.box.width(), 1e-9);
        EXPECT_NEAR(l.box.height(), c.box.height(), 1e-9);
        EXPECT_EQ(l.empty(), c.box.width() <= 1);
        if (!l.empty()) {
            // The horizon runs through the centre, a tenth of the box below its top plus a radius.
            EXPECT_NEAR(l.centre.y(), l.box.top() + 0.1 * l.box.height() + l.box.width() / 2, 1e-9);
            EXPECT_NEAR(l.centre.x(), l.box.center().x(), 1e-9);
        }
    }
}

TEST(SunPath, HandsAndRaysBlendBetweenTheFaces)
{
    const double pi = std::numbers::pi;
    // 14:00 on the 24-hour face is 14/24 of the dome; on the 12-hour face where 2 o'clock sits.
    EXPECT_NEAR(SunPath::hourAngle(14, 0), pi - 14.0 / 24 * pi, 1e-12);
    EXPECT_NEAR(SunPath::hourAngle(14, 1), 5 * pi / 6, 1e-12);
    EXPECT_NEAR(SunPath::hourAngle(14, 0.5), (pi - 14.0 / 24 * pi + 5 * pi / 6) / 2, 1e-12);
    // Out-of-range inputs are clamped, not drawn off the dome.
    EXPECT_NEAR(SunPath::hourAngle(14, 7), 5 * pi / 6, 1e-12);
    EXPECT_NEAR(SunPath::hourAngle(40, 0), SunPath::hourAngle(23, 0), 1e-12);
    // Rays: the middle of the hour on the 24-hour face; morning and afternoon of one clock hour
    // side by side on the 12-hour face.
    EXPECT_NEAR(SunPath::rayAngle(0, 0), pi - 0.5 / 24 * pi, 1e-12);
    EXPECT_NEAR(SunPath::rayAngle(3, 1), pi - 3.3 / 12 * pi, 1e-12);
    EXPECT_NEAR(SunPath::rayAngle(15, 1), pi - 3.7 / 12 * pi, 1e-12);
    EXPECT_NEAR(SunPath::rayAngle(15, 0.5), (SunPath::rayAngle(15, 0) + SunPath::rayAngle(15, 1)) / 2, 1e-12);
}

TEST(SunPath, LabelsCrossFadeThroughNothing)
{
    const SunPath::Layout l = SunPath::layout(600, 240, false);
    const auto opacityOf = [&](double morph, double strength, const QString& id) {
        for (const SunPath::Label& label : SunPath::labels(l, morph, strength))
            if (label.id == id)
                return label.opacity;
        ADD_FAILURE() << id.toStdString();
        return -1.0;
    };
    struct Case {
        double morph, strength;
        QString id;
        double opacity;
    };
    const Case cases[] = {
        {0, 1, "e24-0", 1.0}, {0, 1, "q24-2", 0.8}, {0, 1, "e12-0", 0}, {0, 1, "q12-1", 0},
        {0.5, 1, "e24-1", 0}, {0.5, 1, "e12-1", 0}, {0.5, 1, "q24-3", 0}, {0.5, 1, "q12-3", 0},
        {1, 1, "e12-1", 1.0}, {1, 1, "q12-2", 0.8}, {1, 1, "e24-1", 0},
        // The empty-state art: the labels keep a floor.
        {0, 0, "e24-0", 0.4}, {0, 0, "q24-1", 0.3}, {0, 0.35, "e24-0", 0.6 * 0.35 + 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.morph).arg(c.strength).arg(c.id).toStdString());
        EXPECT_NEAR(opacityOf(c.morph, c.strength, c.id), c.opacity, 1e-9);
    }
    // Ends 12 below the horizon at the box's edges; quarters on a circle of 1.14 R.
    for (const SunPath::Label& label : SunPath::labels(l, 0, 1)) {
        SCOPED_TRACE(label.id.toStdString());
        if (label.id == "e24-0") {
            EXPECT_EQ(label.at, QPointF(l.box.left(), l.centre.y() + 12));
        }
        if (label.id == "q24-2") {
            EXPECT_NEAR(label.at.x(), l.centre.x(), 1e-9);
            EXPECT_NEAR(label.at.y(), l.centre.y() - 1.14 * l.radius, 1e-9);
        }
    }
}
