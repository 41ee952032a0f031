// The scan field item: without motion it shows one still frame (two captures are the same and it
// never ticks); with motion it ticks only while it stands inside its window. The pages' kept pictures
// give the frame drawn afresh, at every stage and moment, within a step of rounding.
#include "Core/DuplicateCard/ScanFieldLayout.h"
#include "Core/Tiles/DashboardLight.h"
#include "ScanFieldPainter.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
