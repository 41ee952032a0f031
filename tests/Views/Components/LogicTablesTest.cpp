/*
 * Checks the calculations behind a number of small view components, mostly as tables of inputs
 * with hand-computed results. The layout, colour, scrubbing, click, equalizer and key tests work
 * on plain values or on a bare object, and time is passed in, so nothing sleeps. The backdrop
 * tests at the end go further: they render the canvas into an image and measure its pixels. The
 * tests build their own objects, except that the CommandCenterOrigin test works on a shared
 * instance and clears it before and after use.
 */
#include "Theme/KindStyle.h"
#include "Views/Components/ColorMath.h"
#include "Views/Components/CommandCenterOrigin.h"
#include "Views/Components/DoubleClickDetector.h"
#include "Views/Components/EqualizerBars.h"
#include "Views/Components/FanLayout.h"
#include "Views/Components/FolderCoverModel.h"
#include "Views/Components/HeaderBackdropCanvas.h"
#include "Views/Components/ScrubGeometry.h"
#include "Views/Components/ThumbSource.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qm;

TEST(FanLayout, CardsAtBothSizes)
{
    // The numbers of an expected card are scale, rotation, dx and dy in that order. For the last
    // of four cards, {0.78, 16, 5, -17} at side 132 becomes {0.39, 16, 2.5, -8.5} at 66. Counts of
    // 1 and 5 expect an empty list, as there is no fan for them.
    struct Case {
        int covers;
        double side;
        std::vector<CardLayout> expected;
    };
    const std::vector<Case> cases = {
        {2, 132, {{1.0, 4, 8, 9}, {0.9, -10, -10, -8}}},
        {3, 132, {{1.0, 0, 0, 11}, {0.9, 11, 15, -6}, {0.82, -13, -15, -10}}},
        {4, 132, {{1.0, -3, 2, 12}, {0.92, 9, 17, -2}, {0.86, -14, -17, -4}, {0.78, 16, 5, -17}}},
        // Half the side halves every size and offset; the turns stay.
        {2, 66, {{0.5, 4, 4, 4.5}, {0.45, -10, -5, -4}}},
        {3, 66, {{0.5, 0, 0, 5.5}, {0.45, 11, 7.5, -3}, {0.41, -13, -7.5, -5}}},
        {4, 66, {{0.5, -3, 1, 6}, {0.46, 9, 8.5, -1}, {0.43, -14, -8.5, -2}, {0.39, 16, 2.5, -8.5}}},
        {1, 132, {}},
        {5, 132, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.covers << " covers at " << c.side);
        const QList<CardLayout> placed = FanLayout::placed(c.covers, c.side);
        // An ASSERT, because the loop below indexes `placed` by the expected size.
        ASSERT_EQ(placed.size(), qsizetype(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(placed[i].scale, c.expected[i].scale) << "card " << i;
            EXPECT_DOUBLE_EQ(placed[i].rotation, c.expected[i].rotation) << "card " << i;
            EXPECT_DOUBLE_EQ(placed[i].dx, c.expected[i].dx) << "card " << i;
            EXPECT_DOUBLE_EQ(placed[i].dy, c.expected[i].dy) << "card " << i;
        }
    }
    // The front card of four at 132 is the full 74-point card; the back one 74 x 0.78.
    EXPECT_DOUBLE_EQ(FanLayout::kCardSide * FanLayout::placed(4, 132)[3].scale, 57.72);
}

TEST(FolderCover, MarkReadingColours)
{
    // The rows show the order of precedence: covers rule out a mark, then a kind decides the
    // colour, and the tint counts only when there is no kind. An invalid tint without a kind gives
    // no colour at all.
    struct Case {
        const char* name;
        bool hasCovers;
        std::optional<FileKind> kind;
        QColor tint;
        std::optional<quint32> expected;
    };
    const std::vector<Case> cases = {
        {"covers give no mark", true, FileKind::code, QColor(Qt::red), std::nullopt},
        {"code is teal whatever the tint", false, FileKind::code, QColor(Qt::red), 0x4FD1C5},
        {"audio", false, FileKind::audio, QColor(), 0xFF453A},
        {"video", false, FileKind::video, QColor(), 0x5E9BFF},
        {"image", false, FileKind::image, QColor(), 0xFFB340},
        {"archive", false, FileKind::archive, QColor(), 0xC792EA},
        {"grey folder kind is still its glow", false, FileKind::folder, QColor(), 0x8E8E93},
        {"document", false, FileKind::document, QColor(), 0xE0E0E0},
        {"other", false, FileKind::other, QColor(), 0x9A9A9A},
        {"no kind: the tint", false, std::nullopt, QColor::fromRgbF(1, 0.5, 0), 0xFF8000},
        {"no kind: extended tint is cut", false, std::nullopt, QColor::fromRgbF(1.2f, -0.1f, 0.2f), 0xFF0033},
        {"no kind: no colour", false, std::nullopt, QColor(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing optionals checks presence as well as value, so "no colour" cannot pass for
        // black.
        EXPECT_EQ(FolderCoverModel::markColor(c.hasCovers, c.kind, c.tint), c.expected);
    }
    EXPECT_EQ(KindStyle::symbol(FileKind::code), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(KindStyle::symbol(FileKind::folder), QStringLiteral("folder.fill"));
}

TEST(ColorMath, CategoryHex)
{
    // Components are cut to 0..1 before they become bytes: 1.2 gives 0xFF and -0.3 gives 0x00,
    // while 0.5 x 255 = 127.5 rounds up to 0x80. An invalid colour is black here, whereas
    // markColor gives no value for it.
    struct Case {
        const char* name;
        QColor colour;
        quint32 expected;
    };
    const std::vector<Case> cases = {
        {"half rounds away from zero", QColor::fromRgbF(1, 0.5, 0), 0xFF8000},
        {"opacity is ignored", QColor::fromRgbF(0, 0, 1, 0.2f), 0x0000FF},
        {"extended component is cut to 255", QColor::fromRgbF(1.2f, 0, 0), 0xFF0000},
        {"negative component is 0", QColor::fromRgbF(-0.3f, 1, 0), 0x00FF00},
        {"undefined component is 0", QColor::fromRgbF(std::numeric_limits<float>::quiet_NaN(), 0, 0), 0x000000},
        {"not a colour is black", QColor(), 0x000000},
        {"other spaces convert to sRGB", QColor::fromHsv(120, 255, 255), 0x00FF00},
        {"purple", QColor(0x8A, 0x66, 0xFF), 0x8A66FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorMath::categoryHex(c.colour), c.expected);
    }
}

TEST(ScrubGeometry, PointerAndValueMapping)
{
    // The pointer's share of the width is pinned to 0..1 and multiplied by the total: 50 of 200
    // over 300 gives 75, and 260 of 200 gives 300. A width of 0 must not yield an undefined
    // number: x = 10 counts as the far end, x = 0 as the start. The total itself is not pinned, so
    // half of -10 is -5.
    struct Case {
        const char* name;
        double x, width, total, expected;
    };
    const std::vector<Case> cases = {
        {"middle", 50, 200, 300, 75},
        {"left edge", 0, 200, 300, 0},
        {"beyond the left end pins to 0", -40, 200, 300, 0},
        {"beyond the right end pins to total", 260, 200, 300, 300},
        {"no width yet", 10, 0, 300, 300},
        {"zero over zero is 0", 0, 0, 300, 0},
        {"no length", 120, 200, 0, 0},
        {"negative length", 100, 200, -10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ScrubGeometry::valueAt(c.x, c.width, c.total), c.expected);
    }

    // The opposite direction, from value to share: 30 of 120 is 0.25 and 150 of 120 is cut to 1. A
    // total of zero or less and a value that is not a number both give 0, so no undefined width
    // can reach the drawing.
    struct FractionCase {
        double value, total, fraction;
    };
    for (const FractionCase& c : std::vector<FractionCase>{{30, 120, 0.25}, {150, 120, 1}, {-3, 120, 0}, {5, 0, 0},
                                                            {5, -1, 0}, {std::nan(""), 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.total);
        EXPECT_DOUBLE_EQ(ScrubGeometry::fractionOf(c.value, c.total), c.fraction);
    }

    EXPECT_DOUBLE_EQ(ScrubGeometry::bandHeightOf(3), 16);
    EXPECT_DOUBLE_EQ(ScrubGeometry::bandHeightOf(5), 20);

    // A value beyond the total: the played part is full and the knob centred on its trailing end.
    ScrubGeometry bar;
    bar.setWidth(200);
    bar.setBarHeight(4);
    bar.setTotal(60);
    // The value is beyond the total on purpose, 90 of 60.
    bar.setValue(90);
    EXPECT_DOUBLE_EQ(bar.playedWidth(), 200);
    EXPECT_DOUBLE_EQ(bar.knobDiameter(), 10.4);
    // knobX is the knob's left edge. With a diameter of 10.4 it lies at 194.8, so half the knob
    // reaches past the end of the bar.
    EXPECT_DOUBLE_EQ(bar.knobX() + bar.knobDiameter() / 2, 200);
    // 50 of 200 is a quarter, and a quarter of 60 is 15; the value of 90 does not enter.
    EXPECT_DOUBLE_EQ(bar.valueAtX(50), 15);
}

TEST(DoubleClick, MouseCountsAndFallbackDistanceAndTime)
{
    // In seconds, like the interval. The detectors read it through a reference, so adding to it is
    // how the test lets time pass.
    double now = 1000;
    // Each call gives a detector with no earlier tap to pair with, on the test's clock and with an
    // interval of half a second instead of the desktop's setting.
    const auto make = [&now] {
        auto detector = std::make_unique<DoubleClickDetector>();
        detector->setClock([&now] { return now; });
        detector->setInterval([] { return 0.5; });
        return detector;
    };

    {
        SCOPED_TRACE("mouse releases decide by their click count alone");
        auto d = make();
        QSignalSpy fired(d.get(), &DoubleClickDetector::doubleClicked);
        EXPECT_FALSE(d->tap({0, 0}, 1));
        EXPECT_TRUE(d->tap({0, 0}, 2));
        EXPECT_FALSE(d->tap({0, 0}, 3)); // a triple click fires once, on the second click
        EXPECT_EQ(fired.count(), 1);
    }
    // The first tap is at (100, 50) with a click count of 0, which leaves the decision to distance
    // and time. `second` is the place of the next tap and `after` the seconds between the two.
    struct Case {
        const char* name;
        QPointF second;
        double after;
        bool fires;
    };
    // Both limits are exclusive: 6 points away or 0.5 seconds later is already too much. Adding
    // 0.5 to the clock here is exact in binary, so that row really hits the limit and does not
    // fall just short of it.
    const std::vector<Case> cases = {
        {"5.9 points across, in time", {105.9, 50}, 0.2, true},
        {"6 points across does not", {106, 50}, 0.2, false},
        {"5.9 points down, in time", {100, 55.9}, 0.2, true},
        {"6 points up does not", {100, 44}, 0.2, false},
        {"same place, slower than the interval", {100, 50}, 0.5, false},
        {"same place, just inside the interval", {100, 50}, 0.49, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = make();
        EXPECT_FALSE(d->tap({100, 50}, 0)); // a first tap on a fresh view never fires
        // The clock runs on from case to case; only the time between the two taps matters.
        now += c.after;
        EXPECT_EQ(d->tap(c.second, 0), c.fires);
    }
    {
        SCOPED_TRACE("a miss becomes the new reference; a third quick tap after a double starts a new pair");
        auto d = make();
        // Traced: the tap at 106 is 6 points from 100, so it misses and becomes the reference. The
        // one at 107 is 1 point from 106 and fires, though it is 7 from the first tap. That pair
        // is then used up, so the fourth tap only starts a new one and the fifth completes it.
        d->tap({100, 50}, 0);
        now += 0.1;
        EXPECT_FALSE(d->tap({106, 50}, 0));
        now += 0.1;
        EXPECT_TRUE(d->tap({107, 50}, 0));
        now += 0.1;
        EXPECT_FALSE(d->tap({107, 50}, 0));
        now += 0.1;
        EXPECT_TRUE(d->tap({107, 50}, 0));
    }
}

TEST(EqualizerBars, HeightsAtRestAndAtWholeTurns)
{
    // At rest the time is ignored and the bars stand at their lowest height, 3.
    for (double h : EqualizerBars::heights(false, 12.3))
        EXPECT_DOUBLE_EQ(h, 3);
    // 4.2 t a whole multiple of pi: 3, about 8.15 and about 10.88 points.
    const double t = 5 * M_PI / 4.2;
    const auto h = EqualizerBars::heights(true, t);
    // Compared with a tolerance because the sine of 5 pi is not exactly zero in floating point.
    // The three heights differ at the same moment, so the bars do not move in step.
    EXPECT_NEAR(h[0], 3, 1e-9);
    EXPECT_NEAR(h[1], 8.154, 1e-3);
    EXPECT_NEAR(h[2], 10.884, 1e-3);

    EqualizerBars still;
    // Ticking must stop with the animation, not just start with it, or a resting bar would keep
    // its clock running.
    EXPECT_FALSE(still.ticking());
    still.setAnimating(true);
    EXPECT_TRUE(still.ticking());
    still.setAnimating(false);
    EXPECT_FALSE(still.ticking());
}

TEST(CommandCenterOrigin, SameFrameNotifiesNobodyAndAnchorFallsBackToTopCentre)
{
    CommandCenterOrigin& origin = CommandCenterOrigin::shared();
    // The instance may carry a frame from elsewhere in the process, and the fallback to the top
    // centre shows only when there is none. The spy below is made after this call, so clearing
    // does not count as a change.
    origin.clear();
    EXPECT_EQ(origin.anchor({0, 0, 600, 400}), QPointF(0.5, 0));
    QSignalSpy changed(&origin, &CommandCenterOrigin::frameChanged);
    origin.setFrame({306, 10, 28, 28});
    origin.setFrame({306, 10, 28, 28});
    EXPECT_EQ(changed.count(), 1);
    // The anchor is a fraction of the given rectangle, measured from its own corner: (320 - 200) /
    // 600 = 0.2 and 24 / 400 = 0.06. Leaving out the offset of 200 would give 0.53.
    const QPointF anchor = origin.anchor({200, 0, 600, 400}); // the button's centre (320, 24)
    EXPECT_NEAR(anchor.x(), 0.2, 1e-12);
    EXPECT_NEAR(anchor.y(), 0.06, 1e-12);
    origin.clear();
}

TEST(ThumbKey, ContentAndSide)
{
    FileItem item;
    item.path = QStringLiteral("/home/a/b.png");
    // The key writes the modification time in seconds counted from 978307200000 ms after the Unix
    // epoch, so the extra 1500 ms appear as 1.5.
    item.modified = QDateTime::fromMSecsSinceEpoch(978307200000 + 1500, Qt::UTC);
    item.size = 4096;
    const ThumbKey key = ThumbKey::make(item, 27.5);
    EXPECT_EQ(key.content, QStringLiteral("/home/a/b.png|1.5|4096"));
    EXPECT_EQ(key.side, 27); // 27.5 shares its entry with views of side 27
    EXPECT_EQ(ThumbKey::make(item, 27), key);
    item.modified = item.modified.addSecs(2);
    // Same path and size, but 2 seconds newer: the content part changes, so an edited file does
    // not match the entry of its old picture.
    EXPECT_EQ(ThumbKey::make(item, 27).content, QStringLiteral("/home/a/b.png|3.5|4096"));
}

TEST(HeaderBackdrop, FadeMaskAndTones)
{
    // 352 tall with 46 clear: clear to 46, 0.7 at 76, full white at 98.56, clear again from 256.96.
    const QGradientStops mask = HeaderBackdropCanvas::fadeMask(352, 46);
    // The checks below index stops up to 10, so a shorter list has to end the test here.
    ASSERT_EQ(mask.size(), 11);
    // Stops are fractions of the height, so they are multiplied by 352 to get points. The stops at
    // 46 and 76 follow the clearance, being 46 and 46 + 30, while 98.56 and 256.96 are the fixed
    // shares 0.28 and 0.73 of the height.
    EXPECT_DOUBLE_EQ(mask[1].first * 352, 46);
    EXPECT_EQ(mask[1].second.alpha(), 0);
    EXPECT_DOUBLE_EQ(mask[2].first * 352, 76);
    EXPECT_NEAR(mask[2].second.alphaF(), 0.7, 1e-3);
    EXPECT_NEAR(mask[3].first * 352, 98.56, 1e-9);
    EXPECT_EQ(mask[3].second.alpha(), 255);
    EXPECT_NEAR(mask[10].first * 352, 256.96, 1e-9);
    EXPECT_EQ(mask[10].second.alpha(), 0);

    // A clearance so deep that its stops pass the fixed ones: kept in the listed order, a location
    // below an earlier one drawn at that earlier one.
    const QGradientStops deep = HeaderBackdropCanvas::fadeMask(200, 60);
    // The second stop lies at (60 + 30) / 200 = 0.45, already past the fixed 0.28 of the next one.
    // That one and the two after it are raised to 0.45, and 0.52 is the first to keep its own
    // place. Without this the locations would run backwards.
    EXPECT_DOUBLE_EQ(deep[2].first, 0.45);
    EXPECT_DOUBLE_EQ(deep[3].first, 0.45);
    EXPECT_DOUBLE_EQ(deep[4].first, 0.45);
    EXPECT_DOUBLE_EQ(deep[5].first, 0.45);
    EXPECT_DOUBLE_EQ(deep[6].first, 0.52);

    // A grey tone (no chroma) gives greys at the stated lightness; a coloured one keeps its hue.
    const auto grey = HeaderBackdropCanvas::tones(0x808080);
    // One step of difference is allowed for rounding each channel to a byte.
    for (const QColor& c : {grey.body, grey.shoulder, grey.glow, grey.pictureGlow}) {
        EXPECT_LE(std::abs(c.red() - c.green()), 1);
        EXPECT_LE(std::abs(c.green() - c.blue()), 1);
    }
    EXPECT_LT(grey.shoulder.lightness(), grey.body.lightness());
    EXPECT_LT(grey.body.lightness(), grey.glow.lightness());
    const auto teal = HeaderBackdropCanvas::tones(0x2D7E84);
    // The source tone has more green and blue than red, and the derived tones must keep that
    // order.
    EXPECT_GT(teal.body.green(), teal.body.red());
    EXPECT_GT(teal.glow.blue(), teal.glow.red());
}

// The header picture's bright points, as the folder pane draws the band behind its rows (the band
// stays put while the rows scroll over it): scattered, never strung along one line. Points laid on
// one diagonal showed as a dotted streak across the top rows of every scrolled folder.
TEST(HeaderBackdrop, BrightPointsAreScattered)
{
    ASSERT_FALSE(HeaderBackdropCanvas::aurora().isNull());
    // Two widths, because the picture is fitted to the band and points scattered at one width
    // could line up at another.
    for (const QSizeF size : {QSizeF(650, 340), QSizeF(1100, 340)}) {
        SCOPED_TRACE(size.width());
        HeaderBackdropCanvas band;
        band.setSize(size);
        const QImage image = band.render(1.0).convertToFormat(QImage::Format_RGB32);
        // The green channel stands in for brightness.
        const auto level = [&](int x, int y) { return qGreen(image.pixel(x, y)); };
        // A point: the brightest pixel of its 9 x 9 square, clearly above the curtain 8 pixels away
        // on every side.
        QList<QPointF> points;
        // The margin of 8 keeps the comparisons with pixels 8 away inside the image.
        for (int y = 8; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() - 8; ++x) {
                const int here = level(x, y);
                bool peak = true;
                // Equal neighbours are settled by reading order: dy * 9 + dx is negative for
                // pixels that come earlier in the square, and an equal pixel there rules this one
                // out. A flat bright spot of a few pixels therefore counts once, as its first
                // pixel. The pixel's comparison with itself gives 0 and passes.
                for (int dy = -4; dy <= 4 && peak; ++dy)
                    for (int dx = -4; dx <= 4 && peak; ++dx)
                        peak = level(x + dx, y + dy) < here || (level(x + dx, y + dy) == here && dy * 9 + dx >= 0);
                if (peak && here - 8 > std::max({level(x - 8, y), level(x + 8, y), level(x, y - 8), level(x, y + 8)}))
                    points.append(QPointF(x, y));
            }
        // With three points or fewer the check below could not fail, so enough of them must be
        // found first.
        ASSERT_GE(points.size(), 5) << "the points show";
        // No line through two points passes within 4 pixels of more than one other.
        int most = 0;
        for (qsizetype i = 0; i < points.size(); ++i)
            for (qsizetype j = i + 1; j < points.size(); ++j) {
                const QPointF along = points[j] - points[i];
                const qreal length = std::hypot(along.x(), along.y());
                int near = 0;
                // The cross product of `off` and `along`, divided by the length of `along`, is the
                // distance from p to the line. The length is never zero, since the two points are
                // different pixels.
                for (const QPointF& p : points) {
                    const QPointF off = p - points[i];
                    near += std::abs(off.x() * along.y() - off.y() * along.x()) / length < 4 ? 1 : 0;
                }
                most = std::max(most, near);
            }
        // The two points that define the line lie at distance 0 and are counted too, so 3 means
        // those two and one other.
        EXPECT_LE(most, 3) << "of " << points.size() << " points";
    }
}

// The shipped header picture carries no hue: with no cover colour the wash is grey light on the panel.
// With a cover tone, the picture's body is tinted and its glint adds near-white light where it is
// brightest; without the glint the brightest spot would be the tone's own colour.
TEST(HeaderBackdrop, NeutralWashAndTintedGlint)
{
    ASSERT_FALSE(HeaderBackdropCanvas::aurora().isNull()) << "the picture ships in the resources";
    ASSERT_TRUE(HeaderBackdropCanvas::pictureTones().has_value());

    struct Brightest {
        QColor colour;
        // Below any possible sum, so the first pixel is taken even when it is black.
        int sum = -1;
    };
    const auto brightest = [](const QImage& picture) {
        Brightest best;
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QColor c = QColor::fromRgb(rgb.pixel(x, y));
                // Strictly greater, so among equally bright pixels the first in reading order is
                // kept.
                if (const int sum = c.red() + c.green() + c.blue(); sum > best.sum)
                    best = {c, sum};
            }
        return best;
    };

    HeaderBackdropCanvas plain;
    plain.setSize(QSizeF(640, 352));
    const Brightest grey = brightest(plain.render(1.0));
    // This trace and the one further down stay active to the end of the test, so a late failure
    // prints both colours.
    SCOPED_TRACE(grey.colour.name().toStdString());
    // The limit is 28 + 24 = 52 in the green channel.
    EXPECT_GT(grey.colour.green(), 0x1C + 24) << "the picture's light shows";
    EXPECT_LE(std::abs(grey.colour.red() - grey.colour.green()), 4) << "no hue of its own";
    EXPECT_LE(std::abs(grey.colour.blue() - grey.colour.green()), 4);

    HeaderBackdropCanvas tinted;
    tinted.setSize(QSizeF(640, 352));
    tinted.setBannerTone(QColor(0x2D, 0x7E, 0x84));
    tinted.setBannerPresence(1);
    const Brightest lit = brightest(tinted.render(1.0));
    SCOPED_TRACE(lit.colour.name().toStdString());
    EXPECT_GT(lit.sum, grey.sum) << "the tone's wash is brighter than the plain one";
    // The tone's own red is only 0x2D, or 45, so a red above 150 has to come from light added on
    // top of it.
    EXPECT_GT(lit.colour.red(), 150) << "the glint whitens the brightest spot of a teal wash";
    // Too strong a glint would level the channels to white; the tone's surplus of green over red
    // must survive it.
    EXPECT_GT(lit.colour.green(), lit.colour.red()) << "and the tone still shows";
}
