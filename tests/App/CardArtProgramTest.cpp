// The dashboard's cards as a person meets them: the program, launched on its storage dashboard with
// the wiring main builds, shows the "Worth a look" plates' art (its own pictures) and the drawings of
// the cards, fed from the index's published snapshot, and the cards are made of the tile kit's pieces
// (inner panels, title pills, the figure, the caption pill); Tab reaches the top bar before the cards.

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
#include "Core/Stores/ControlPanelStore.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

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

// The program's window on its storage dashboard, once the index has published "Worth a look". The
// home holds a few hundred small files written at every hour of the last days (enough for the time
// of day), one larger file (the largest files' figure) and a second top folder with a track.
class DashboardProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        const QString notes = QDir::homePath() + QStringLiteral("/Documents/notes");
        ASSERT_TRUE(QDir().mkpath(notes));
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 240; ++i) {
            QFile file(notes + QStringLiteral("/note-%1.txt").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(512 + i, 'n'));
            file.flush();
            file.setFileTime(now.addSecs(-qint64(i) * 3700), QFileDevice::FileModificationTime);
        }
        QFile large(QDir::homePath() + QStringLiteral("/Documents/a fairly long name for the largest file of all.bin"));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        large.write(QByteArray(5 << 20, 'x')); // past the 4 MiB floor of sizable files
        large.close();
        // A second top folder, so the space map's level lists more than one folder.
        ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Music")));
        QFile track(QDir::homePath() + QStringLiteral("/Music/track.flac"));
        ASSERT_TRUE(track.open(QIODevice::WriteOnly));
        track.write(QByteArray(1 << 20, 'm'));
        track.close();

        startOnDashboard({1400, 2400});
    }
    // The shown items named `name` inside the dashboard tile of `card`, once there are any.
    QList<QQuickItem*> inCard(const QString& card, const QString& name)
    {
        QList<QQuickItem*> found;
        qmtest::waitUntil([&] {
            const auto tiles = cardArtItems(window->contentItem(), QStringLiteral("tile:") + card);
            found = tiles.isEmpty() ? QList<QQuickItem*>() : cardArtItems(tiles.first(), name);
            return !found.isEmpty();
        }, 20s);
        return found;
    }
};

using CardArtInTheProgram = DashboardProgram;
using TileKitInTheProgram = DashboardProgram;

TEST_F(CardArtInTheProgram, DashboardCardsShowTheirArt)
{
    const DashboardSnapshot& snapshot = DashboardPublication::snapshotOf(StorageIndex::existing()->derived());
    const auto arts = HealthArt::arts(snapshot.health.plates, snapshot);

    const QList<QQuickItem*> plates = inCard(QStringLiteral("health"), QStringLiteral("healthPlateArt"));
    ASSERT_FALSE(plates.isEmpty());
    ASSERT_LE(plates.size(), arts.size());
    for (int i = 0; i < plates.size(); ++i) {
        SCOPED_TRACE(i);
        QQuickItem* plate = plates[i];
        EXPECT_EQ(plate->property("strength").toDouble(), arts[i].strength);
        EXPECT_GT(plate->width(), 8);
        EXPECT_TRUE(qmtest::waitUntil([&] { return plate->property("redraws").toInt() >= 1; }, 30s));
        EXPECT_TRUE(plate->property("pictured").toBool()); // the program's own picture, not the glyph
    }
    // The age card stands on its age light.
    const QList<QQuickItem*> glow = inCard(QStringLiteral("age"), QStringLiteral("ageGlow"));
    ASSERT_FALSE(glow.isEmpty());
    EXPECT_TRUE(qmtest::waitUntil([&] { return glow.first()->property("redraws").toInt() >= 1; }, 30s));
    // The cards still waiting for their own face show their drawing behind the figure.
    for (const char* name : {"pictureTree"}) {
        SCOPED_TRACE(name);
        QList<QQuickItem*> drawn;
        ASSERT_TRUE(qmtest::waitUntil([&] { return !(drawn = cardArtItems(window->contentItem(), QString::fromLatin1(name))).isEmpty(); }, 20s));
        EXPECT_TRUE(qmtest::waitUntil([&] { return drawn.first()->property("redraws").toInt() >= 1; }, 30s));
    }
}

// Each piece of the tile kit stands, shown and sized, in a real card of the default dashboard.
TEST_F(TileKitInTheProgram, CardsAreMadeOfTheKitsPieces)
{
    struct Case {
        const char* card;
        const char* piece;
    };
    const Case cases[] = {
        {"fileTypes", "panelGlow"},          // the kinds' inner panels (placeholders before any kind)
        {"hero", "tilePillCapsule"},         // the disk's total in a title pill
        {"hourly", "hourlyFigure"},          // the small time-of-day card's figure (it shows no bars)
        {"largestFiles", "figureCaptionPill"},  // the largest file's name in the caption pill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.piece);
        const QList<QQuickItem*> found = inCard(QString::fromLatin1(c.card), QString::fromLatin1(c.piece));
        ASSERT_FALSE(found.isEmpty());
        EXPECT_GT(found.first()->width(), 0);
        EXPECT_GT(found.first()->height(), 0);
    }
    // The small time-of-day card, with enough activity (its figure names the busiest hour), keeps its
    // foot free of hourly bars: the dial behind it carries the hours.
    QQuickItem* figure = inCard(QStringLiteral("hourly"), QStringLiteral("hourlyFigure")).value(0);
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return figure->property("value").toString().contains(QLatin1Char(':')); }, 20s));
    const QList<QQuickItem*> tiles = cardArtItems(window->contentItem(), QStringLiteral("tile:hourly"));
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_TRUE(cardArtItems(tiles.first(), QStringLiteral("hourlyBars")).isEmpty());
}

// The drawings the cards' descriptions call for stand in the running dashboard's cards, drawn: the
// disk card's day timeline (lit over the chosen window, fed from the last thirty days), the treemap's
// folder discs, the largest files' picture, the insights' top band and the horizons behind the
// reclaimable space and the storage over time. The disk card and the treemap
// take the whole row (as a resize stores it) in a wider window, so the recently modified list stands
// beside the deck and the treemap's list beside its plot.
TEST_F(CardArtInTheProgram, DrawingsStandInTheirCards)
{
    AppSettings::shared().setDashboardLayout({QStringLiteral("hero|12|2"), QStringLiteral("treemap|12|2")});
    window->resize(1700, 2400);
    struct Case {
        const char* card;
        const char* drawing;
    } cases[] = {
        {"hero", "diskTimeline"},
        {"treemap", "treemapFolderDisc"},
        {"largestFiles", "largestFilesPicture"},
        {"insights", "insightsTopBand"},
        {"reclaimable", "reclaimHorizon"},  // the lit horizon behind every row
        {"growth", "growthHorizon"},        // no line yet (a first day of history): the dim horizon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.drawing);
        const QList<QQuickItem*> found = inCard(QString::fromLatin1(c.card), QString::fromLatin1(c.drawing));
        ASSERT_FALSE(found.isEmpty());
        // The disc's frame holds its canvas; the others are canvases.
        QQuickItem* canvas = found.first()->property("redraws").isValid() ? found.first() : found.first()->childItems().value(0);
        ASSERT_NE(canvas, nullptr);
        EXPECT_GT(canvas->width(), 0);
        EXPECT_TRUE(qmtest::waitUntil([&] { return canvas->property("redraws").toInt() >= 1; }, 30s));
    }

    // The timeline holds the thirty days with the notes written over the last days, and lights the
    // window the chips chose.
    QQuickItem* timeline = inCard(QStringLiteral("hero"), QStringLiteral("diskTimeline")).first();
    double files = 0;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        files = 0;
        for (const QVariant& v : timeline->property("files").toList())
            files += v.toDouble();
        return files > 0;
    }, 30s));
    EXPECT_EQ(timeline->property("files").toList().size(), 30);
    QQuickItem* month = inCard(QStringLiteral("hero"), QStringLiteral("recentChip30")).value(0);
    ASSERT_NE(month, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, month->mapToScene({month->width() / 2, month->height() / 2}).toPoint());
    EXPECT_TRUE(qmtest::waitUntil([&] { return timeline->property("window").toInt() == 30; }, 20s));
}

// A small activity card with activity stands its peak day's beam, labelled, on a bright horizon;
// the card is made small the way a resize stores it.
TEST_F(CardArtInTheProgram, SmallActivityCardRaisesThePeakBeam)
{
    AppSettings::shared().setDashboardLayout({QStringLiteral("activity|4|0")});
    // The control panel opened beside the dashboard (a 1400 window drops it on its own): the grid
    // gets one column, and the compact card is small.
    ControlPanelStore::shared().setOpen(true);
    const QList<QQuickItem*> beams = inCard(QStringLiteral("activity"), QStringLiteral("activityPeakBeam"));
    ASSERT_FALSE(beams.isEmpty());
    QQuickItem* beam = beams.first();
    EXPECT_TRUE(beam->property("label").toString().startsWith(QStringLiteral("Peak day")));
    const double position = beam->property("position").toDouble();
    EXPECT_GE(position, 0.14);
    EXPECT_LE(position, 0.86);
    EXPECT_GT(beam->height(), 0);
    EXPECT_TRUE(qmtest::waitUntil([&] { return beam->property("redraws").toInt() >= 1; }, 30s));
    EXPECT_FALSE(inCard(QStringLiteral("activity"), QStringLiteral("activityHorizon")).isEmpty());
}

// Tab on the dashboard reaches the top bar's controls (back, jump, the ranges, edit, reindex, find
// duplicates, the panel's switch) before the cards' own, in the order they stand on the screen: the
// bar, declared after the page to lie over it, came after every card before.
TEST_F(TileKitInTheProgram, TabReachesTheTopBarBeforeTheCards)
{
    ASSERT_FALSE(inCard(QStringLiteral("hero"), QStringLiteral("heroFindDuplicates")).isEmpty());
    const auto within = [](QQuickItem* item, const char* name) {
        for (; item; item = item->parentItem())
            if (item->objectName() == QLatin1String(name))
                return true;
        return false;
    };
    int firstBar = -1, lastBar = -1, firstCard = -1;
    for (int i = 0; i < 80 && (firstCard < 0 || lastBar < 0 || i <= lastBar + 1); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QQuickItem* focused = window->activeFocusItem();
        if (within(focused, "dashboardTopBar")) {
            firstBar = firstBar < 0 ? i : firstBar;
            lastBar = i;
        } else if (within(focused, "dashboardGrid") && firstCard < 0) {
            firstCard = i;
        }
    }
    ASSERT_GE(firstBar, 0) << "Tab never reached the top bar";
    ASSERT_GE(firstCard, 0) << "Tab never reached a card";
    EXPECT_LT(lastBar, firstCard) << "a card came before the top bar's controls";
}
