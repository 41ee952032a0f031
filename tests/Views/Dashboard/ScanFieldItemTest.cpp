// The scan field item: without motion it shows one still frame (two captures are the same and it
// never ticks); with motion it ticks only while it stands inside its window. The pages' kept pictures
// give the frame drawn afresh, at every stage and moment, within a step of rounding; added by hand
// straight onto the canvas they give what the painter lays, also where a page runs off the canvas, and
// the columns a page's pictures are visited in hold every pixel they cover.
#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"
#include "ScanFieldPainter.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

TEST(ScanFieldItemView, StillWithoutMotionAndTicksOnlyOnScreen)
{
    qmtest::ViewHost host;
    QQuickItem* field = host.show("ScanFieldItem { motion: false; stage: 2; fraction: 1 }", QSize(600, 300));
    ASSERT_TRUE(field);
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->property("frames").toInt() > 0; }, 30s));
    EXPECT_FALSE(field->property("ticking").toBool());
    const QImage first = host.window.grabWindow();
    // New inputs draw the frame again: the same still moment.
    const int drawn = field->property("frames").toInt();
    field->setProperty("groups", 3);
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->property("frames").toInt() > drawn; }, 30s));
    const QImage second = host.window.grabWindow();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first, second);

    field->setProperty("motion", true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return field->property("ticking").toBool(); }, 30s));
    const int before = field->property("frames").toInt();
    EXPECT_TRUE(qmtest::waitUntil([&] { return field->property("frames").toInt() > before + 2; }, 30s));
    field->setX(5000);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !field->property("ticking").toBool(); }, 30s));
    field->setX(0);
    EXPECT_TRUE(qmtest::waitUntil([&] { return field->property("ticking").toBool(); }, 30s));
    field->setVisible(false);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !field->property("ticking").toBool(); }, 30s));
}

// The largest difference of one channel between the means of two pictures over squares of `block`
// pixels: where a thin line lands a fraction of a pixel apart does not count, a page more or less does.
// The sum of every channel of every pixel: how much light a picture holds.
double scanFieldLight(const QImage& a)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += qRed(row[x]) + qGreen(row[x]) + qBlue(row[x]) + qAlpha(row[x]);
    }
    return sum;
}

int scanFieldBlockDifference(const QImage& a, const QImage& b, int block)
{
    int largest = 0;
    for (int by = 0; by + block <= a.height(); by += block) {
        for (int bx = 0; bx + block <= a.width(); bx += block) {
            int sa[4] = {}, sb[4] = {};
            for (int y = by; y < by + block; ++y) {
                const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = bx; x < bx + block; ++x) {
                    sa[0] += qRed(ra[x]), sa[1] += qGreen(ra[x]), sa[2] += qBlue(ra[x]), sa[3] += qAlpha(ra[x]);
                    sb[0] += qRed(rb[x]), sb[1] += qGreen(rb[x]), sb[2] += qBlue(rb[x]), sb[3] += qAlpha(rb[x]);
                }
            }
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(sa[c] - sb[c]) / (block * block));
        }
    }
    return largest;
}

TEST(ScanFieldItemView, KeptPagesDrawTheFrameDrawnAfresh)
{
    struct Case {
        const char* what;
        qm::DuplicateProgress::Stage stage;
        double age, fraction;
        double ratio;
    };
    using Stage = qm::DuplicateProgress::Stage;
    const Case cases[] = {
        {"sizing, pages still appearing", Stage::sizing, 0.5, 0.2, 1},
        {"sizing, the band over the pages", Stage::sizing, 3, 0.6, 2},
        {"sampling, loose pages dropping", Stage::sampling, 1.2, 0.5, 2},
        {"hashing, groups turning and confirmed", Stage::hashing, 4, 0.8, 1},
    };
    const QSizeF size(420, 260);
    for (const qm::DashboardLight& light : {qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false),
                                            qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, true)}) {
        qm::ScanFieldPainter::Pages pages;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (light.solid ? ", solid" : ""));
            qm::ScanFieldFrame frame;
            frame.stage = c.stage;
            frame.age = c.age;
            frame.stageAge = c.age;
            frame.fraction = c.fraction;
            QImage kept((size * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied), afresh = kept;
            for (QImage* image : {&kept, &afresh}) {
                image->setDevicePixelRatio(c.ratio);
                image->fill(Qt::transparent);
                QPainter p(image);
                qm::ScanFieldPainter::draw(p, size, frame, light, image == &kept ? &pages : nullptr);
            }
            const int largest = scanFieldBlockDifference(kept, afresh, int(8 * c.ratio));
            // Strengths laid as 8-bit opacities keep a few per cent less of the faintest light; a page's
            // text lines left out lose 7 % and put blocks 33 to 40 apart.
            EXPECT_LE(largest, 20) << "no page missing, doubled or at another strength";
            EXPECT_NEAR(scanFieldLight(kept) / scanFieldLight(afresh), 1, 0.04) << "as much light";
            if (c.stage != Stage::hashing) {
                EXPECT_EQ(pages.count() > 0, !light.solid) << "a solid palette draws every page afresh";
            }
        }
    }
}

// The same frame with and without a clip on the painter: without one the kept pages are added by
// hand straight onto the canvas, clipped to it there; with one each page is gathered whole and laid by
// the painter, which clips. Moved off by a translation or drawn larger than its canvas, pages run off
// every edge.
TEST(ScanFieldItemView, KeptPagesAddedByHandMatchThePainterAtTheCanvasEdges)
{
    struct Case {
        const char* what;
        QPointF shift;
        double ratio;
    };
    const Case cases[] = {
        {"off the left and top", {-37.3, -23.6}, 1},
        {"off the left and top, pixel ratio 2", {-41.2, -19.7}, 2},
        {"off the right and bottom", {29.4, 21.2}, 1},
        {"off the right and bottom, pixel ratio 2", {33.1, 17.8}, 2},
    };
    const qm::DashboardLight light = qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false);
    const QSizeF size(420, 260);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qm::ScanFieldFrame frame;
        frame.stage = qm::DuplicateProgress::Stage::sizing;
        frame.age = frame.stageAge = 3;
        frame.fraction = 0.6;
        QImage byHand((size * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied), byPainter = byHand;
        qm::ScanFieldPainter::Pages pages;
        for (QImage* image : {&byHand, &byPainter}) {
            image->setDevicePixelRatio(c.ratio);
            image->fill(Qt::transparent);
            QPainter p(image);
            if (image == &byPainter)
                p.setClipRect(QRectF(QPointF(0, 0), size));
            p.translate(c.shift);
            qm::ScanFieldPainter::draw(p, size, frame, light, &pages);
        }
        EXPECT_GT(scanFieldLight(byHand), 0);
        EXPECT_EQ(scanFieldBlockDifference(byHand, byPainter, 1), 0) << "every pixel the same";
    }
}

TEST(ScanFieldItemView, KeptPagesVisitEveryPixelTheyCover)
{
    struct Case {
        QSizeF tile;
        double ratio;
    };
    const Case cases[] = {{{38, 27}, 1}, {{38, 27}, 2}, {{61.5, 44.3}, 2}, {{9, 6}, 1}, {{120, 14}, 1.5}};
    qm::ScanFieldPainter::Pages pages;
    int tile = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.width() << " x " << c.tile.height() << " at " << c.ratio);
        pages.prepare(QSizeF(600, 300), c.ratio, qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false));
        const qm::ScanFieldPainter::Pages::Sheet& sheet = pages.sheet(tile++, c.tile);
        const int w = sheet.pixels.width(), h = sheet.pixels.height();
        ASSERT_GE(w, std::ceil(c.tile.width() * c.ratio));
        int hollowRows = 0;
        for (int n = 0; n < qm::ScanFieldPainter::Pages::partCount; ++n) {
            const auto part = qm::ScanFieldPainter::Pages::Part(n);
            int covered = 0, missed = 0;
            for (int y = 0; y < h; ++y) {
                const quint8* row = sheet.row(part, y);
                const std::array<quint16, 4>& runs = sheet.runsOf(part, y);
                hollowRows += part == qm::ScanFieldPainter::Pages::Part::edge && runs[2] <= runs[3];
                for (int x = 0; x < sheet.stride; ++x) {
                    if (!row[x])
                        continue;
                    ++covered;
                    const bool inRun = (runs[0] <= x && x <= runs[1]) || (runs[2] <= x && x <= runs[3]);
                    missed += !inRun || x >= w;
                }
            }
            EXPECT_GT(covered, 0) << "part " << n;
            EXPECT_EQ(missed, 0) << "part " << n << ": covered pixels outside its runs or past its last column";
        }
        if (c.tile.width() * c.ratio > 30) {
            EXPECT_GT(hollowRows, h / 2) << "the edge's hollow passed over";
        }
    }
}

// A disc of light added by hand into a soft layer against the painter's radial gradient filled over
// the same square in additive light, on a layer already holding some light: centred between pixels,
// on one, small, large and running off an edge, in a bright and a faint colour.
TEST(ScanFieldItemView, SoftDiscsAddedByHandMatchThePainter)
{
    struct Case {
        const char* what;
        QPointF centre;
        double radius;
        QColor colour;
    };
    const Case cases[] = {
        {"between pixels", {40.3, 30.7}, 17.2, QColor::fromRgbF(0.6f, 0.3f, 0.9f, 0.36f)},
        {"on a pixel's middle", {40.5, 30.5}, 9, QColor::fromRgbF(0.2f, 0.8f, 0.5f, 0.9f)},
        {"a few pixels wide", {12.8, 50.1}, 2.6, QColor::fromRgbF(1, 1, 1, 1)},
        {"off the top left", {3.2, -4.4}, 29.5, QColor::fromRgbF(0.6f, 0.3f, 0.9f, 0.02f)},
        {"off the bottom right", {77.9, 58.6}, 23.1, QColor::fromRgbF(0.9f, 0.4f, 0.1f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage byHand(80, 60, QImage::Format_RGBA64_Premultiplied);
        byHand.fill(QColor::fromRgbF(0.1f, 0.05f, 0.2f, 0.25f));
        QImage byPainter = byHand.copy();
        qm::ScanFieldPainter::addDisc(byHand, c.centre, c.radius, c.colour);
        {
            QPainter p(&byPainter);
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            QRadialGradient g(c.centre, c.radius);
            g.setStops({{0, c.colour}, {1, QColor(0, 0, 0, 0)}});
            p.fillRect(QRectF(c.centre.x() - c.radius, c.centre.y() - c.radius, 2 * c.radius, 2 * c.radius), g);
        }
        // A pixel whose distance falls on the border of two steps may take either.
        const int step = int(std::ceil(65535.0 * c.colour.alphaF() / 1023)) + 1;
        int largest = 0;
        bool changed = false;
        for (int y = 0; y < byHand.height(); ++y) {
            const auto* a = reinterpret_cast<const quint16*>(byHand.constScanLine(y));
            const auto* b = reinterpret_cast<const quint16*>(byPainter.constScanLine(y));
            for (int k = 0; k < 4 * byHand.width(); ++k)
                largest = std::max(largest, std::abs(int(a[k]) - int(b[k])));
        }
        const QImage untouched = [] {
            QImage i(80, 60, QImage::Format_RGBA64_Premultiplied);
            i.fill(QColor::fromRgbF(0.1f, 0.05f, 0.2f, 0.25f));
            return i;
        }();
        changed = byHand != untouched;
        EXPECT_TRUE(changed);
        EXPECT_LE(largest, step) << "the painter's light to a step";
    }
}

// The compared groups' pages turn as they gather, then rest while their confirmation brightens them.
// A page laid as on the frame before is kept in device pixels and added by hand; every frame, drawn
// twice in a row as a live field may, matches the painter laying each page afresh (a clip on the
// painter keeps the pages out of the canvas's pixels).
TEST(ScanFieldItemView, RestingTurnedPagesKeptMatchThePainter)
{
    const qm::DashboardLight light = qm::DashboardLight::resolve(qm::AccentChoice::purple, 10, false);
    const QSizeF size(420, 260);
    qm::ScanFieldPainter::Pages pages, painterPages;
    int compared = 0;
    for (int i = 0; i <= 24; ++i) {
        qm::ScanFieldFrame frame;
        frame.stage = qm::DuplicateProgress::Stage::hashing;
        frame.age = frame.stageAge = 2 + 0.25 * i;
        frame.fraction = i / 24.0;
        SCOPED_TRACE(testing::Message() << "fraction " << frame.fraction);
        QImage painted((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(2);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            p.setClipRect(QRectF(QPointF(0, 0), size));
            qm::ScanFieldPainter::draw(p, size, frame, light, &painterPages);
        }
        for (int again = 0; again < 2; ++again) {
            QImage byHand = QImage(painted.size(), QImage::Format_ARGB32_Premultiplied);
            byHand.setDevicePixelRatio(2);
            byHand.fill(Qt::transparent);
            QPainter p(&byHand);
            qm::ScanFieldPainter::draw(p, size, frame, light, &pages);
            p.end();
            EXPECT_EQ(scanFieldBlockDifference(byHand, painted, 1), 0) << (again ? "drawn again" : "drawn first");
            ++compared;
        }
    }
    EXPECT_EQ(compared, 50);
}

} // namespace
