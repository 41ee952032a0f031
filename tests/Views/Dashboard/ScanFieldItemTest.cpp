// The scan field item: without motion it shows one still frame (two captures are the same and it
// never ticks); with motion it ticks only while it stands inside its window.
#include "support/ViewHost.h"

#include <gtest/gtest.h>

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

} // namespace
