// The duplicates card's page-edge lines ship inside the program (made by tools/card-art.py) and draw:
// the program's own file is read, its lines lie inside the picture, and the item paints them where
// the picture's sheets are, not elsewhere.
#include "Core/DuplicateCard/PageEdges.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

int pageEdgesLitPixels(const QImage& image, const QRect& area)
{
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            lit += qRed(p) + qGreen(p) + qBlue(p) > 3 * 60 ? 1 : 0;
        }
    return lit;
}

} // namespace

TEST(PageEdgesItemView, TheProgramsLineArtShipsAndDraws)
{
    const std::optional<qm::PageEdges::Lines>& lines = qm::PageEdges::shared();
    ASSERT_TRUE(lines.has_value()) << "no duplicates-edges.json among the program's resources";
    ASSERT_FALSE(lines->isEmpty());
    qsizetype points = 0;
    double warmest = 0;
    for (const auto& line : *lines)
        for (const qm::PageEdges::Point& p : line) {
            ++points;
            EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1) << p.x << ", " << p.y;
            warmest = std::max(warmest, p.warm);
        }
    EXPECT_GE(points, 8);
    EXPECT_GT(warmest, 0.35);   // some of it glows in the accent

    qmtest::ViewHost host;
    QQuickItem* item = host.show("Rectangle { color: \"black\"; PageEdgesItem { objectName: \"edges\"; anchors.fill: parent; "
                                 "rect: Qt.rect(0, 0, 720, 480); strength: 1 } }",
                                 QSize(720, 480));
    ASSERT_NE(item, nullptr);
    QQuickItem* edges = host.first(QStringLiteral("edges"));
    ASSERT_NE(edges, nullptr);
    EXPECT_TRUE(edges->property("available").toBool());
    QImage frame;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        frame = host.window.grabWindow();
        return pageEdgesLitPixels(frame, frame.rect()) > 200;
    }, 30s));
    // The front sheet's left edge runs down x = 0.2333 of the picture; the top left corner is empty.
    EXPECT_GT(pageEdgesLitPixels(frame, QRect(160, 150, 16, 150)), 20);
    EXPECT_EQ(pageEdgesLitPixels(frame, QRect(0, 0, 120, 80)), 0);
}
