// The card art as a person meets it: the program, launched on its storage dashboard with the wiring
// main builds, shows the "Worth a look" plates' art (its own pictures), the age light and the day
// timeline in their cards, fed from the index's published snapshot.

#include "App/AppDelegate.h"
#include "App/KeyWindowTracker.h"
#include "App/LaunchIntent.h"
#include "App/MenuBarController.h"
#include "App/ShellWiring.h"
#include "Core/Browser/Browser.h"
#include "Core/CardArt/HealthArt.h"
#include "Core/Dashboard/DashboardPublication.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

void cardArtCollect(QQuickItem* under, const QString& name, QList<QQuickItem*>& found)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        cardArtCollect(child, name, found);
    }
}

QList<QQuickItem*> cardArtItems(QQuickItem* under, const QString& name)
{
    QList<QQuickItem*> found;
    if (under)
        cardArtCollect(under, name, found);
    return found;
}

} // namespace

TEST(CardArtInTheProgram, DashboardCardsShowTheirArt)
{
    StorageIndex::dropShared();
    AppSettings::shared().setHasCompletedFirstLaunch(true);
    AppSettings::shared().setDashboardLayout({});
    {
        AppDelegate delegate(makeShellServices());
        delegate.exitEventLoop = [] {};
        ASSERT_TRUE(delegate.launch({"quillmoor", "--storage"}, QDir::homePath()));
        QQuickWindow* window = delegate.mainWindow();
        ASSERT_NE(window, nullptr);
        window->resize(1400, 2400);
        ASSERT_TRUE(qmtest::waitUntil([] {
            return StorageIndex::existing() && !DashboardPublication::snapshotOf(StorageIndex::existing()->derived()).health.plates.isEmpty();
        }, 60s));
        const DashboardSnapshot& snapshot = DashboardPublication::snapshotOf(StorageIndex::existing()->derived());
        const auto arts = HealthArt::arts(snapshot.health.plates, snapshot);

        QList<QQuickItem*> plates;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            const auto tiles = cardArtItems(window->contentItem(), QStringLiteral("tile:health"));
            plates = tiles.isEmpty() ? QList<QQuickItem*>() : cardArtItems(tiles.first(), QStringLiteral("healthPlateArt"));
            return !plates.isEmpty();
        }, 20s));
        ASSERT_LE(plates.size(), arts.size());
        for (int i = 0; i < plates.size(); ++i) {
            SCOPED_TRACE(i);
            QQuickItem* plate = plates[i];
            EXPECT_EQ(plate->property("strength").toDouble(), arts[i].strength);
            EXPECT_GT(plate->width(), 8);
            EXPECT_TRUE(qmtest::waitUntil([&] { return plate->property("redraws").toInt() >= 1; }, 30s));
            EXPECT_TRUE(plate->property("pictured").toBool()); // the program's own picture, not the glyph
        }
        // The cards still waiting for their own face show their drawing behind the figure.
        for (const char* name : {"pictureTree"}) {
            SCOPED_TRACE(name);
            QList<QQuickItem*> drawn;
            ASSERT_TRUE(qmtest::waitUntil([&] { return !(drawn = cardArtItems(window->contentItem(), QString::fromLatin1(name))).isEmpty(); }, 20s));
            EXPECT_TRUE(qmtest::waitUntil([&] { return drawn.first()->property("redraws").toInt() >= 1; }, 30s));
        }
        delegate.willTerminate();
    }
    StorageIndex::dropShared();
    MenuBarController::resetShared();
    KeyWindowTracker::resetShared();
    LaunchIntent::resetShared();
}
