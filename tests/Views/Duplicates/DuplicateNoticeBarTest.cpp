// The review's notice bar in a window: details fold out and back on request and are cut after two
// lines, a notice without details has no button, and a text carrying a file name shaped like markup
// is shown as it stands.

#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

TEST(DuplicateNoticeBar, DetailsFoldOutAndNamesStayPlainText)
{
    qmtest::ViewHost host;
    QQuickItem* bar = host.show("DuplicateNoticeBar { width: 600; text: \"<img src=x> moved\"; "
                                "detail: [\"a: denied\", \"b: busy\", \"c: gone\"] }",
                                {600, 200});
    ASSERT_NE(bar, nullptr);
    QQuickItem* text = host.first(QStringLiteral("duplicatesNoticeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("textFormat").toInt(), 0 /* Text.PlainText */);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("<img src=x> moved"));

    QQuickItem* toggle = host.first(QStringLiteral("duplicatesNoticeDetails"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("Show details"));
    // The column lays itself out on the next polish, not when the window shows: until then it
    // reports no height, and the bar only its margins.
    const qreal margins = 16;
    ASSERT_TRUE(qmtest::waitUntil([&] { return bar->implicitHeight() > margins; }, std::chrono::seconds(10)));
    const qreal folded = bar->implicitHeight();
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(&host.window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    };
    click(toggle);
    ASSERT_TRUE(qmtest::waitUntil([&] { return bar->property("showingDetail").toBool(); }, std::chrono::seconds(10)));
    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("Hide details"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return bar->implicitHeight() > folded; }, std::chrono::seconds(10)))
        << bar->implicitHeight() << " against " << folded << " folded";
    click(toggle);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !bar->property("showingDetail").toBool(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(qmtest::waitUntil([&] { return bar->implicitHeight() == folded; }, std::chrono::seconds(10)))
        << bar->implicitHeight() << " against " << folded << " folded";

    // No detail lines: no button.
    bar->setProperty("detail", QVariantList());
    EXPECT_EQ(host.first(QStringLiteral("duplicatesNoticeDetails")), nullptr);
}
