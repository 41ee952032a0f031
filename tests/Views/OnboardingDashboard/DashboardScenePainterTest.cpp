// The staged dashboard's painter: a card's chart parts show their pieces of the complete picture as
// the card's chart clock runs, over the base picture, and a card without pictures shows its faint
// panel.
#include "Core/OnboardingStage/DashboardLibrary.h"
#include "Core/OnboardingStage/DashboardScene.h"
#include "DashboardScenePainter.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace qm;

namespace {

// A library whose "growth" card is blue, its complete picture red, with a chart that wipes in `area`
// (design units of a 200 x 100 card).
DashboardLibrary scenePainterLibrary()
{
    QImage complete(200, 100, QImage::Format_ARGB32_Premultiplied);
    complete.fill(Qt::red);
    DashboardCardPictures card;
    card.name = QStringLiteral("growth");
    card.base = QImage(200, 100, QImage::Format_ARGB32_Premultiplied);
    card.base.fill(Qt::blue);
    DashboardChartData chart;
    chart.width = 200;
    chart.height = 100;
    chart.area = DashboardRect{0, 0, 200, 100};
    DashboardLibrary::cut(complete, chart, DashboardChartPart::parts(card.name, chart), card);
    card.chart = chart;
    DashboardLibrary library;
    library.cards.emplace(card.name, std::move(card));
    return library;
}

// The colour painted at `share` across and half-way down the card.
QColor scenePainterProbe(const DashboardSceneFrame& frame, const DashboardLibrary* library, double share)
{
    QImage image(frame.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    DashboardScenePainter::paint(painter, frame, library, false);
    painter.end();
    const DashboardCardFrame& card = frame.cards[0];
    const QPointF at = card.projection.map(QPointF(share * card.size.width(), card.size.height() / 2));
    return image.pixelColor(at.toPoint());
}

} // namespace

TEST(DashboardScenePainter, ChartPartsRevealTheirPiecesAsTheClockRuns)
{
    OnboardingDashboardSceneModel model;
    const DashboardSceneFrame frame = model.advance(1, 0, {640, 400}, true, DashboardAccent::violet());
    ASSERT_TRUE(frame.cards[0].visible);
    const DashboardLibrary library = scenePainterLibrary();
    ASSERT_EQ(library.cards.at(QStringLiteral("growth")).parts.size(), 2u);   // the wipe and its light

    struct Case {
        double drawn;
        double share;
        bool piece;   // the complete picture's red shows, else the base's blue
    };
    // The area wipes in from the left with the eased clock: at 0.5 it has passed 89 % of the width.
    const Case cases[] = {{0, 0.1, false}, {0.5, 0.3, true}, {0.5, 0.96, false}, {1, 0.96, true}, {1, 0.1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drawn " << c.drawn << " at " << c.share);
        DashboardSceneFrame f = frame;
        f.cards[0].phase.drawn = c.drawn;
        const QColor colour = scenePainterProbe(f, &library, c.share);
        EXPECT_EQ(colour.red() > colour.blue(), c.piece) << colour.name().toStdString();
        EXPECT_GT(std::max(colour.red(), colour.blue()), 150);
    }

    // Without pictures the card is a faint panel over the plate, no colour of its own.
    const QColor bare = scenePainterProbe(frame, nullptr, 0.5);
    EXPECT_LT(std::max({bare.red(), bare.green(), bare.blue()}), 80);
    EXPECT_GT(bare.blue(), 0);
}
