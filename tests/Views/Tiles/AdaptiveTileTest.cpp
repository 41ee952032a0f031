// The adaptive card frame in a window (offscreen): its layout by tile size, and the clearance that
// marked items publish to a gathering (and through the frame to its backdrop).

#include "TileClearance.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include "Core/Settings/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class AdaptiveTileView : public ::testing::Test {
protected:
    // Geometry lands at once: the glide between variants is animation, not layout.
    void SetUp() override { AppSettings::shared().setAnimationsEnabled(false); }
    void TearDown() override
    {
        qml.close();
        AppSettings::shared().setAnimationsEnabled(true);
    }
    void open(const QByteArray& body, QSize size = {1100, 700})
    {
        ASSERT_TRUE(qml.open(body, size)) << qml.error().toStdString();
    }
    QQuickItem* item(const char* name) { return qml.item<QQuickItem>(name); }
    QQuickItem* in(QQuickItem* parent, const char* name)
    {
        return parent ? parent->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    void frame() { ASSERT_FALSE(qml.window->grabWindow().isNull()); }
    static bool shown(QQuickItem* i) { return i && i->isVisible() && i->opacity() > 0; }
    // A loader's earlier item lingers until deleted: look for any shown item of that name.
    static bool shownNamed(QQuickItem* parent, const char* name)
    {
        const auto found = parent->findChildren<QQuickItem*>(QString::fromLatin1(name));
        return std::any_of(found.begin(), found.end(), [](QQuickItem* i) { return shown(i); });
    }
    static QQuickItem* shownItem(QQuickItem* parent, const char* name)
    {
        for (QQuickItem* i : parent->findChildren<QQuickItem*>(QString::fromLatin1(name)))
            if (shown(i))
                return i;
        return nullptr;
    }

    qmtest::QmlWindow qml;
};

// A frame with every builder filled in; the tile's size comes from `Tile.size` on its holder.
const QByteArray adaptiveTileCard = R"(
Item {
    id: holder
    objectName: "holder"
    width: 400; height: 300
    property real figureHeight: 40
    Tile.size: Qt.size(width, height)
    AdaptiveTile {
        id: card
        objectName: "card"
        anchors.fill: parent
        title: "Largest files"
        subtitle: "In your home folder"
        hasSide: true
        trailing: Component { Rectangle { objectName: "trailingView"; width: 60; height: 16 } }
        figure: Component { Item { objectName: "figureView"; height: parent ? holder.figureHeight : 0; property string variant: card.variant } }
        mini: Component { Rectangle { objectName: "miniView"; color: "red" } }
        main: Component { Rectangle { objectName: "mainView"; color: "blue" } }
        side: Component { Rectangle { objectName: "sideView"; color: "green" } }
    }
})";

TEST_F(AdaptiveTileView, LayoutFollowsTheTileSize)
{
    open(adaptiveTileCard);
    QQuickItem* holder = item("holder");
    QQuickItem* card = item("card");
    ASSERT_TRUE(holder && card);
    struct Case {
        double w, h;
        const char* variant;
        double inset, heading;
        bool subtitle, trailing, side, mini, main;
    } cases[] = {
        {0, 0, "large", 20, 17, true, true, false, false, true},      // outside any tile
        {400, 300, "small", 16, 13, false, false, false, true, false}, // short
        {600, 400, "medium", 20, 15, false, false, false, false, true},
        {500, 600, "large", 20, 17, true, false, false, false, true},  // under 520 wide: no trailing view
        {520, 600, "large", 20, 17, true, true, false, false, true},
        {1000, 300, "wide", 20, 17, true, true, true, false, true},
        {1000, 600, "large", 20, 17, true, true, false, false, true},  // 1.7 x 600 is more than 1000
        {1000, 500, "wide", 20, 17, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.w).arg(c.h).toStdString());
        holder->setWidth(c.w == 0 ? 700 : c.w);
        holder->setHeight(c.h == 0 ? 500 : c.h);
        QQmlProperty(holder, QStringLiteral("Tile.size"), qmlContext(holder)).write(QSizeF(c.w, c.h));
        frame();
        ASSERT_EQ(card->property("variant").toString(), c.variant);
        QQuickItem* gathering = in(card, "tileClearance");
        ASSERT_TRUE(gathering);
        EXPECT_EQ(gathering->x(), c.inset);
        EXPECT_EQ(in(card, "tileTitle")->property("font").value<QFont>().pixelSize(), int(c.heading));
        EXPECT_EQ(shownNamed(card, "tileSubtitle"), c.subtitle);
        EXPECT_EQ(shownNamed(card, "trailingView"), c.trailing) << "trailing";
        EXPECT_EQ(shownNamed(card, "sideView"), c.side) << "side";
        EXPECT_EQ(shownNamed(card, "tileDivider"), c.side);
        EXPECT_EQ(shownNamed(card, "miniView"), c.mini) << "mini";
        EXPECT_EQ(shownNamed(card, "mainView"), c.main) << "main";
        if (QQuickItem* figure = shownItem(card, "figureView")) {
            EXPECT_EQ(figure->property("variant").toString(), c.variant);
        }
        if (QQuickItem* mini = shownItem(card, "miniView"); mini && c.variant == std::string("small")) {
            EXPECT_LE(mini->height(), 64);
        }
        if (QQuickItem* main = shownItem(card, "mainView")) {
            EXPECT_GE(main->height(), 60);
            EXPECT_EQ(main->height(), in(card, "tileMain")->height()); // main fills its area
        }
    }
}

TEST_F(AdaptiveTileView, MainAreaUnderSixtyPointsShowsTheMiniView)
{
    open(adaptiveTileCard);
    QQuickItem* holder = item("holder");
    QQuickItem* card = item("card");
    // A tall figure keeps the tile medium while its main area shrinks.
    holder->setProperty("figureHeight", 250);
    holder->setWidth(600);
    holder->setHeight(400);
    frame();
    ASSERT_EQ(card->property("variant").toString(), "medium");
    QQuickItem* area = in(card, "tileMain");
    ASSERT_TRUE(area);
    // Grow or shrink the card until the main area is just 59, then 60 points tall.
    for (double target : {59.0, 60.0}) {
        SCOPED_TRACE(target);
        holder->setHeight(holder->height() + (target - area->height()));
        frame();
        ASSERT_EQ(area->height(), target);
        EXPECT_EQ(card->property("variant").toString(), "medium");
        EXPECT_EQ(shownNamed(card, "miniView"), target < 60);
        EXPECT_EQ(shownNamed(card, "mainView"), target >= 60);
    }
}

TEST_F(AdaptiveTileView, FigureAndMainGlideToANewVariantButNotWithinOne)
{
    open(adaptiveTileCard);
    QQuickItem* holder = item("holder");
    QQuickItem* card = item("card");
    holder->setSize({600, 400});
    frame();
    ASSERT_EQ(card->property("variant").toString(), "medium");
    AppSettings::shared().setAnimationsEnabled(true);
    QQuickItem* figure = in(card, "tileFigure");
    QQuickItem* area = in(card, "tileMain");
    ASSERT_TRUE(figure && area);

    // Within the variant the frame follows the tile at once.
    holder->setSize({620, 420});
    frame();
    ASSERT_EQ(card->property("variant").toString(), "medium");
    EXPECT_FALSE(card->property("gliding").toBool());
    EXPECT_EQ(area->y() + area->height(), 420 - 2 * 20);
    const double mediumFigure = figure->y();

    // Medium to large: the heading grows (subtitle, larger title), and figure and main glide down to
    // their new places: between the old place and the new one the figure is seen on its way.
    holder->setSize({620, 600});
    ASSERT_EQ(card->property("variant").toString(), "large");
    QList<double> seen;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        seen.append(figure->y());
        return !card->property("gliding").toBool();
    }, 20s));
    const double landed = in(card, "tileHeading")->height() + 16;
    EXPECT_GT(landed, mediumFigure + 1);
    EXPECT_NEAR(figure->y(), landed, 0.5);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](double y) { return y > mediumFigure + 0.5 && y < landed - 0.5; }));
    EXPECT_NEAR(area->y(), landed + 40 + 16, 0.5);
}

TEST_F(AdaptiveTileView, GatheringPublishesMarkedItemsOnlyWhenTheyMove)
{
    open(R"(
Item {
    Item { objectName: "outside"; width: 50; height: 50; Clearance.avoid: true }
    ClearanceGathering {
        objectName: "gathering"
        x: 20; y: 20; width: 600; height: 300
        inset: 20
        Item { objectName: "title"; width: 180; height: 40; Clearance.avoid: true }
        Item { objectName: "accessory"; x: 190; width: 1; height: 20; Clearance.avoid: true }
        Item {
            y: 100
            Item { objectName: "nested"; x: 10; y: 5; width: 30; height: 30; Clearance.avoid: true }
        }
        Item {
            objectName: "figure"; y: 150; width: 100; height: 60
            Clearance.gathers: false
            Item { width: 100; height: 60; Clearance.avoid: true }
        }
        Item { objectName: "bystander"; y: 250; width: 10; height: 10 }
    }
})");
    auto* gathering = qml.item<ClearanceGathering>("gathering");
    ASSERT_TRUE(gathering);
    ASSERT_TRUE(qmtest::waitUntil([&] { return gathering->writes() >= 1; }, 20s));
    const QList<QRectF> first = {{20, 20, 180, 40}, {30, 125, 30, 30}};
    EXPECT_EQ(gathering->clear(), first);
    EXPECT_EQ(gathering->writes(), 1);

    struct Step {
        const char* what;
        std::function<void()> change;
        QList<QRectF> clear;
        int writes;
    } steps[] = {
        {"a relayout that moves nothing", [&] { gathering->schedule(); }, first, 1},
        {"a bystander moves", [&] { item("bystander")->setX(40); }, first, 1},
        {"the accessory widens", [&] { item("accessory")->setWidth(24); },
         {{20, 20, 180, 40}, {210, 20, 24, 20}, {30, 125, 30, 30}}, 2},
        {"the title shrinks", [&] { item("title")->setHeight(30); },
         {{20, 20, 180, 30}, {210, 20, 24, 20}, {30, 125, 30, 30}}, 3},
        {"the figure lets marks through", [&] { QQmlProperty(item("figure"), "Clearance.gathers", qmlContext(item("figure"))).write(true); },
         {{20, 20, 180, 30}, {210, 20, 24, 20}, {30, 125, 30, 30}, {20, 170, 100, 60}}, 4},
        {"the accessory hides", [&] { item("accessory")->setVisible(false); },
         {{20, 20, 180, 30}, {30, 125, 30, 30}, {20, 170, 100, 60}}, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        frame();
        ASSERT_TRUE(qmtest::waitUntil([&] { return gathering->writes() >= step.writes; }, 20s));
        frame();
        EXPECT_EQ(gathering->writes(), step.writes);
        EXPECT_EQ(gathering->clear(), step.clear);
    }
}

// A gathering that goes takes its watched items with it: their last changes (leaving the subtree) come
// from the item's own destructor, when the gathering is a plain item no more. Before, they reached the
// gathering's slot through its old type (UBSan stopped the program's window tests at their close).
TEST_F(AdaptiveTileView, AGatheringThatGoesHearsNothingFromItsItems)
{
    open(R"(
Item {
    Item { objectName: "outside"; width: 50; height: 50; Clearance.avoid: true }
    ClearanceGathering {
        objectName: "gathering"
        width: 600; height: 300
        Item { objectName: "title"; width: 180; height: 40; Clearance.avoid: true }
        Item { y: 100; Item { x: 10; width: 30; height: 30; Clearance.avoid: true } }
    }
})");
    auto* gathering = qml.item<ClearanceGathering>("gathering");
    ASSERT_TRUE(gathering);
    ASSERT_TRUE(qmtest::waitUntil([&] { return gathering->writes() >= 1; }, 20s));
    delete gathering;
    frame();
    EXPECT_FALSE(item("title"));
    EXPECT_TRUE(item("outside"));
}

TEST_F(AdaptiveTileView, FrameHandsItsTitleRectangleToTheBackdrop)
{
    open(R"(
Column {
    Item {
        width: 700; height: 400
        Tile.size: Qt.size(width, height)
        AdaptiveTile {
            id: lit
            objectName: "withBackdrop"
            anchors.fill: parent
            title: "Growing fastest"
            titleAccessory: Component { Item { width: 1; height: 18 } }
            backdrop: Component { Item { objectName: "art"; property var rects: lit.clear } }
        }
    }
    Item {
        width: 700; height: 400
        Tile.size: Qt.size(width, height)
        AdaptiveTile { objectName: "plain"; anchors.fill: parent; title: "Projects" }
    }
})");
    QQuickItem* lit = item("withBackdrop");
    QQuickItem* art = in(lit, "art");
    QQuickItem* block = in(lit, "tileTitleBlock");
    ASSERT_TRUE(art && block);
    ASSERT_TRUE(qmtest::waitUntil([&] { return art->property("rects").toList().size() == 1; }, 20s));
    // The title block, moved by the 20-point inset into the backdrop's coordinates; the accessory,
    // 1 point wide, adds nothing.
    EXPECT_EQ(art->property("rects").toList().first().toRectF(), QRectF(20, 20, block->width(), block->height()));
    EXPECT_EQ(art->width(), 700); // the backdrop reaches the card's edges
    frame();
    auto* plain = in(item("plain"), "tileClearance");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->property("clear").toList().isEmpty());
}

} // namespace
