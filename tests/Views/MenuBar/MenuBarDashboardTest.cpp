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

#include <QAbstractItemModel>
#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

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
            if (!after.contains(key))
                EXPECT_TRUE(qmtest::waitUntil([&] { return !tile(key); }, 30s)) << "the hidden card's tile goes";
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
