// The largest-files card's backdrop in a window: with its picture it shows the picture in the
// variant's zone and the tree of lines from it; when the picture is missing the drawn file stack
// fills the zone instead; a card without files dims the drawing.

#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QRectF>

using namespace std::chrono_literals;

TEST(LargestFilesBackdrop, PictureWithItsTreeOrTheDrawnFileStack)
{
    struct Case {
        const char* what;
        const char* picture;
        bool dimmed;
        const char* shown;    // the drawing that stands in the zone
        const char* hidden;   // the one that does not
        double strength;
    } cases[] = {
        {"the program's picture", "largest-files-art", false, "largestFilesPicture", "largestFilesStack", 1},
        {"picture missing", "no-such-art", false, "largestFilesStack", "largestFilesPicture", 1},
        {"no files yet", "no-such-art", true, "largestFilesStack", "largestFilesPicture", 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qmtest::QmlWindow host;
        ASSERT_NE(host.open("LargestFilesBackdrop { objectName: \"backdrop\"; anchors.fill: parent; variant: \"small\"; picture: \""
                                + QByteArray(c.picture) + "\"; dimmed: " + (c.dimmed ? "true" : "false") + " }",
                            {400, 240}),
                  nullptr)
            << host.error().toStdString();
        auto* shown = host.item<QQuickItem>(c.shown);
        auto* hidden = host.item<QQuickItem>(c.hidden);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(hidden, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_DOUBLE_EQ(shown->property("strength").toDouble(), c.strength);
        EXPECT_TRUE(qmtest::waitUntil([&] { return shown->property("redraws").toInt() >= 1; }, 30s));
        EXPECT_EQ(host.item<QQuickItem>("largestFilesTree")->isVisible(), QByteArray(c.shown) == "largestFilesPicture");

        // The small variant's zone of a 400 x 240 tile; the stack fills it, the picture stands in it.
        const QRectF zone = host.item<QQuickItem>("backdrop")->property("zone").toRectF();
        EXPECT_EQ(zone, QRectF(168, 16, 216, 212));
        const QRectF picture = host.item<QQuickItem>("backdrop")->property("pictureRect").toRectF();
        EXPECT_GT(picture.width(), 100);
        EXPECT_LE(picture.right(), zone.right() + 0.04 * picture.width() + 1e-6);
    }
}
