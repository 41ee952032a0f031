// The tray panel's grid lays its cards out anew when a card opens, arrange mode starts or the shown
// cards change (a card hidden, or one the index now has data for): the tiles of the cards that stay
// are the same items before and after, and they move to their new frames; in arrange mode each movable
// card has a dashed outline, the carried one a solid outline and a shadow. A card is made when its
// slot first comes near the grid's visible part. Offscreen platform; waits allow for a machine kept
// busy (30 s for anything that needs frames).
#include "Core/Settings/AppSettings.h"
#include "Views/Dashboard/DashboardGridModel.h"
#include "Views/Dashboard/DashboardWindowHost.h"
#include "Views/MenuBar/MenuBarDashboardModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QAbstractItemModel>
#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace qm;
using namespace std::chrono_literals;

namespace {

const QList<DashboardCard> g_menuBarDashboardTestShown{DashboardCard::growth, DashboardCard::activity,
                                                       DashboardCard::duplicates, DashboardCard::breakdown};

class MenuBarDashboardView : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(g_menuBarDashboardTestShown)); }
    void open(const QList<DashboardCard>& shown)
    {
        for (DashboardCard card : allCases<DashboardCard>())
            AppSettings::shared().setCard(card, shown.contains(card));
        AppSettings::shared().setMenuBarOrder({});
        AppSettings::shared().setDashboardLayout({});
        ASSERT_NO_FATAL_FAILURE(qmtest::openQmlWindow(engine, window,
            "Window { color: \"black\"\nMenuBarDashboard { objectName: \"panel\" } }", {1030, 860}));
        panel = qmtest::findShown(window->contentItem(), "panel");
        ASSERT_TRUE(panel);
        model = panel->property("gridModel").value<QObject*>();
        ASSERT_TRUE(model);
    }
    void TearDown() override
    {
        window.reset();
        for (DashboardCard card : allCases<DashboardCard>())
            AppSettings::shared().setCard(card, true);
    }

    QStringList order() const { return model->property("order").toStringList(); }
    QQuickItem* tile(const QString& key) const { return qmtest::findShown(panel, "panelTile:" + key); }
    QRectF frameOf(const QString& key) const
    {
        QRectF frame;
        QMetaObject::invokeMethod(model, "frameOf", Q_RETURN_ARG(QRectF, frame), Q_ARG(QString, key));
        return frame;
    }
    // Every listed card's tile stands at its frame's place.
    bool settled(const QStringList& keys) const
    {
        return qmtest::waitUntil([&] {
            for (const QString& key : keys) {
                const QQuickItem* t = tile(key);
                const QRectF slot = frameOf(key);
                if (!t || slot.isNull() || qAbs(t->x() - slot.x()) > 0.5 || qAbs(t->y() - slot.y()) > 0.5)
                    return false;
            }
            return true;
        }, 30s);
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* panel = nullptr;
    QObject* model = nullptr;
};

} // namespace

TEST_F(MenuBarDashboardView, ARelayoutKeepsTheTilesAndMovesThem)
{
    ASSERT_TRUE(qmtest::waitUntil([&] { return order().size() == 5; }, 30s)) << order().join(' ').toStdString();
    const QStringList cards = order().mid(1);
    const QString first = cards.at(0);
    const DashboardCard firstCard = *fromRaw<DashboardCard>(first);
    ASSERT_TRUE(settled(order()));

    struct Case {
        const char* name;
        std::function<void()> relayout;
    };
    const Case cases[] = {
        {"the first card opens", [&] { QMetaObject::invokeMethod(model, "toggle", Q_ARG(QString, first)); }},
        {"it closes", [&] { QMetaObject::invokeMethod(model, "toggle", Q_ARG(QString, first)); }},
        {"the first card is hidden", [&] { AppSettings::shared().setCard(firstCard, false); }},
        {"it is shown again", [&] { AppSettings::shared().setCard(firstCard, true); }},
        {"arrange mode with a stored order", [&] {
             model->setProperty("arranging", true);
             AppSettings::shared().setMenuBarOrder({cards.at(3), cards.at(2), cards.at(1), cards.at(0)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = order();
        QHash<QString, QPointer<QQuickItem>> items;
        QHash<QString, QRectF> frames;
        for (const QString& key : before) {
            items.insert(key, tile(key));
            frames.insert(key, frameOf(key));
        }
        c.relayout();
        const QStringList after = order();
        ASSERT_NE(after, QStringList()) << "the grid lays out at once";
        ASSERT_TRUE(settled(after)) << after.join(' ').toStdString();
        int moved = 0;
        for (const QString& key : after) {
            if (!items.contains(key))
                continue;
            SCOPED_TRACE(key.toStdString());
            const QPointer<QQuickItem> kept = items.value(key);
            EXPECT_TRUE(kept && tile(key) == kept.data()) << "the card's tile lives on";
            moved += frameOf(key).topLeft() != frames.value(key).topLeft() ? 1 : 0;
        }
        EXPECT_GT(moved, 0) << "some tile moves";
        for (const QString& key : before) {
            if (!after.contains(key)) {
                EXPECT_TRUE(qmtest::waitUntil([&] { return !tile(key); }, 30s)) << "the hidden card's tile goes";
            }
        }
    }

    // Arranging: a dashed outline round every movable card; the carried one's is solid over a shadow.
    const auto outline = [&](const QString& key) { return qmtest::findShown(tile(key), "panelTileOutline"); };
    ASSERT_TRUE(outline(first));
    EXPECT_TRUE(outline(first)->property("dashed").toBool());
    EXPECT_FALSE(qmtest::findShown(tile(first), "panelTileShadow"));
    model->setProperty("carried", first);
    EXPECT_FALSE(outline(first)->property("dashed").toBool());
    EXPECT_TRUE(qmtest::findShown(tile(first), "panelTileShadow"));
    EXPECT_TRUE(outline(cards.at(1))->property("dashed").toBool());
}

// Every card shown: the grid is taller than the panel. The cards in view are made at once, the last
// one only when the grid scrolls to it, and a card once made stays when it scrolls away.
TEST_F(MenuBarDashboardView, CardsAreMadeAsTheyComeIntoView)
{
    window.reset();
    ASSERT_NO_FATAL_FAILURE(open(allCases<DashboardCard>()));
    ASSERT_TRUE(qmtest::waitUntil([&] { return order().size() > 8; }, 30s)) << order().join(' ').toStdString();
    const QString last = order().last();
    const auto card = [&](const QString& key) {
        QQuickItem* t = tile(key);
        QQuickItem* piece = t ? qmtest::findShown(t, "panelCard") : nullptr;
        return piece && piece->property("item").value<QQuickItem*>() != nullptr;
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return card("hero") && card(order().at(1)); }, 30s));
    EXPECT_FALSE(card(last)) << "a card far below the panel's view waits";
    QObject* feed = panel->property("feed").value<QObject*>();
    ASSERT_TRUE(feed);
    feed->setProperty("contentY", std::max(0.0, feed->property("contentHeight").toReal() - feed->property("height").toReal()));
    EXPECT_TRUE(qmtest::waitUntil([&] { return card(last); }, 30s)) << "scrolled into view, it is made";
    feed->setProperty("contentY", 0);
    EXPECT_TRUE(qmtest::waitUntil([&] { return card("hero"); }, 30s));
    EXPECT_TRUE(card(last)) << "and kept";
}

namespace {

// The open glyph of a compact card under a real pointer (offscreen sends no hover by itself: the
// test moves the mouse): hidden until the pointer is over the card; then at rest in tertiary text on
// the control colour at 60 %, and in primary text on the control-hover colour while the pointer is on
// it; off it again, back to rest.
TEST_F(MenuBarDashboardView, OpenGlyphLightsUnderThePointer)
{
    QQmlComponent tokens(&engine);
    tokens.setData("import QtQuick\nimport Quillmoor\nQtObject { property color primary: Theme.textPrimary; "
                   "property color tertiary: Theme.textTertiary; property color control: Theme.control; "
                   "property color controlHover: Theme.controlHover }",
                   QUrl());
    std::unique_ptr<QObject> theme(tokens.create());
    ASSERT_TRUE(theme) << tokens.errorString().toStdString();
    const QString key = QStringLiteral("growth");
    ASSERT_TRUE(settled({key}));
    const auto at = [&](QQuickItem* item, QPointF p) { return item->mapToScene(p).toPoint(); };
    const auto glyph = [&] { QQuickItem* t = tile(key); return t ? qmtest::findShown(t, "openGlyph") : nullptr; };
    EXPECT_FALSE(glyph()) << "no glyph before the pointer comes";

    // Over the card's lower part, away from the glyph's corner.
    QTest::mouseMove(window.get(), at(tile(key), {tile(key)->width() / 2, tile(key)->height() - 20}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return glyph() != nullptr; }, 30s)) << "the card under the pointer shows it";
    struct Case {
        const char* what;
        bool onGlyph;
        const char* glyphColour;
        const char* circleColour;
        double circleOpacity;
    };
    const Case cases[] = {
        {"at rest", false, "tertiary", "control", 0.6},
        {"under the pointer", true, "primary", "controlHover", 1},
        {"left again", false, "tertiary", "control", 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QQuickItem* g = glyph();
        ASSERT_TRUE(g);
        QTest::mouseMove(window.get(), c.onGlyph ? at(g, {g->width() / 2, g->height() / 2})
                                                 : at(tile(key), {tile(key)->width() / 2, tile(key)->height() - 20}));
        EXPECT_TRUE(qmtest::waitUntil([&] { return glyph() && glyph()->property("hovering").toBool() == c.onGlyph; }, 30s));
        QQuickItem* symbol = qmtest::findShown(glyph(), "openGlyphSymbol");
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->property("color").value<QColor>(), theme->property(c.glyphColour).value<QColor>());
        EXPECT_EQ(glyph()->property("circleColor").value<QColor>(), theme->property(c.circleColour).value<QColor>());
        QQuickItem* circle = glyph()->property("background").value<QQuickItem*>()->childItems().first();
        EXPECT_NEAR(circle->opacity(), c.circleOpacity, 1e-6);
    }
}

} // namespace

namespace {

// How much of `content` over `plate` row `y` of `shown` holds, from 0 (the plate alone) to 1 (the
// content whole): the least-squares mix over the row's pixels from `x0` to `x1`, and how much the
// content differs from the plate there at all.
std::pair<double, double> menuBarDashboardMix(const QImage& shown, const QImage& plate, const QImage& content, int y,
                                              int x0, int x1)
{
    double along = 0, spread = 0;
    for (int x = x0; x < x1; ++x) {
        const QRgb s = shown.pixel(x, y), p = plate.pixel(x, y), c = content.pixel(x, y);
        for (int shift : {0, 8, 16}) {
            const double d = double((c >> shift) & 0xff) - double((p >> shift) & 0xff);
            along += (double((s >> shift) & 0xff) - double((p >> shift) & 0xff)) * d;
            spread += d * d;
        }
    }
    return {spread > 0 ? along / spread : 0, spread};
}

// Content scrolled under the header fades out over the feed's top 10 points: its top row shows the
// plate alone, each point down a tenth more of the content, and the content whole below the tenth.
TEST_F(MenuBarDashboardView, ContentFadesOutUnderTheHeader)
{
    AppSettings::shared().setAnimationsEnabled(false); // the plate's lights stand still between captures
    const auto restore = qScopeGuard([] { AppSettings::shared().setAnimationsEnabled(true); });
    auto* feed = panel->property("feed").value<QQuickItem*>();
    QQuickItem* fade = qmtest::findShown(panel, "menuBarFeedFade");
    ASSERT_TRUE(feed && fade);
    ASSERT_TRUE(settled({"hero", "growth"}));
    EXPECT_DOUBLE_EQ(fade->y(), feed->y());
    EXPECT_DOUBLE_EQ(fade->height(), 10);
    feed->setProperty("contentY", 120); // the hero card runs under the header
    const auto grab = [&] {
        QImage image;
        // A frame that shows the scroll: the grab renders the scene as it stands.
        EXPECT_TRUE(qmtest::waitUntil([&] { image = window->grabWindow(); return !image.isNull(); }, 30s));
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = grab();
    fade->setVisible(false);
    const QImage content = grab();
    feed->setVisible(false);
    const QImage plate = grab();
    feed->setVisible(true);
    fade->setVisible(true);
    const double ratio = shown.devicePixelRatio();
    const double top = feed->mapToScene({0, 0}).y();
    const int x0 = qRound(40 * ratio), x1 = qRound(990 * ratio);
    for (int point : {0, 3, 6, 9, 12}) {
        SCOPED_TRACE(point);
        const int y = int(std::floor((top + point + 0.5) * ratio)); // the middle of the point's row
        const auto [mix, spread] = menuBarDashboardMix(shown, plate, content, y, x0, x1);
        ASSERT_GT(spread, 1000) << "the content differs from the plate on this row";
        EXPECT_NEAR(mix, std::min(1.0, (point + 0.5) / 10), 0.08);
    }
}

} // namespace

// The grid models are item models: a notification of their own named layoutChanged() would hide the
// item model's, so a view or a connection asking for the model's layout change would get theirs.
TEST(MenuBarDashboardModelSignals, TheGridModelsKeepTheItemModelsLayoutSignal)
{
    const QMetaObject& base = QAbstractItemModel::staticMetaObject;
    const auto layoutSignals = [](const QMetaObject& meta) {
        int count = 0;
        for (int i = 0; i < meta.methodCount(); ++i)
            count += meta.method(i).methodType() == QMetaMethod::Signal && meta.method(i).name() == "layoutChanged";
        return count;
    };
    for (const QMetaObject* meta : {&MenuBarDashboardModel::staticMetaObject, &DashboardGridModel::staticMetaObject}) {
        SCOPED_TRACE(meta->className());
        EXPECT_EQ(layoutSignals(*meta), layoutSignals(base));
        EXPECT_EQ(meta->indexOfSignal("layoutChanged()"), base.indexOfSignal("layoutChanged()"));
        for (const char* name : {"order", "contentHeight"}) {
            const QMetaProperty property = meta->property(meta->indexOfProperty(name));
            EXPECT_EQ(property.notifySignal().name(), "framesChanged") << name;
        }
    }
}
