// The cards around the disk hero in a window (offscreen platform) over the fixture snapshot, driven
// by real pointer events: the time-of-day card's clock dial by tile and activity, and its turn when
// the clock setting changes; the heat map's pointer, ring and tooltip; the breakdown list's focus;
// the insight rows' presses and the file age card's not-opened list; and the cards under a German
// locale.

#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/StorageDay.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/Theme.h"
#include "DashboardWindowHost.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"
#include "views/DiskCardsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>

#include <QColor>
#include <QDir>
#include <QRectF>
#include <QFile>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Whether a shown text under `item` reads `text`.
bool diskCardsShowsText(QQuickItem* item, const QString& text)
{
    for (QQuickItem* child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->property("text").toString() == text || diskCardsShowsText(child, text))
            return true;
    }
    return false;
}

class DiskCardsView : public ::testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        AppSettings::shared().setClock24Hour(true);
        AppSettings::shared().setAnimationsEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        StorageIndex::dropShared();
    }
    // `card` (a QML type taking `cards`) alone in a tile of `tile`, over the fixture (or the empty)
    // snapshot at `range`.
    void open(const QString& card, QSize tile, bool data = true, DashRange range = DashRange::month)
    {
        window.reset();
        ASSERT_TRUE(home.isValid());
        viewshot::diskCardsFixtureIndex(home.path(), data, range);
        ASSERT_NO_FATAL_FAILURE(show(QStringLiteral("Window { color: \"black\"\n"
                                                   "DiskCardsModel { id: cards }\n"
                                                   "Item { objectName: \"slot\"; x: 10; y: 10; width: %2; height: %3\n"
                                                   "  Tile.size: Qt.size(width, height)\n"
                                                   "  %1 { objectName: \"card\"; anchors.fill: parent; cards: cards } } }")
                                         .arg(card)
                                         .arg(tile.width())
                                         .arg(tile.height())
                                         .toUtf8(),
                                     tile + QSize(20, 20)));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    }
    // A window made of `qml` (after "import QtQuick / import Quillmoor"), shown at `size`.
    void show(const QByteArray& qml, QSize size)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    }
    // Pieces of `key` over the fixture snapshot (30 days), one per `Slot { ... }` in `slots`, each
    // slot its own tile, in a window of `size`.
    void showPieces(const char* key, const QByteArray& slots, QSize size)
    {
        ASSERT_TRUE(home.isValid());
        viewshot::diskCardsFixtureIndex(home.path(), true, DashRange::month);
        ASSERT_NO_FATAL_FAILURE(show("Window { color: \"black\"\n"
                                     "DashboardScreenModel { id: fixtureScreen }\nStorageChartsModel { id: fixtureCharts }\n"
                                     "component Slot: Item { Tile.size: Qt.size(width, height)\n"
                                     "  DashboardPieceView { anchors.fill: parent; key: \"" + QByteArray(key) + "\";"
                                     " screenModel: fixtureScreen; charts: fixtureCharts } }\n" + slots + "}",
                                     size));
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
    QPoint at(QQuickItem* item, QPointF local) { return item->mapToScene(local).toPoint(); }
    QPoint centreOf(QQuickItem* item) { return at(item, QPointF(item->width() / 2, item->height() / 2)); }

    QTemporaryDir home;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

// The dial stands behind a small card and, until there is enough activity, behind every card; with
// enough activity in a small tile it carries the busiest hour at full strength.
TEST_F(DiskCardsView, TheClockDialStandsWhereTheCardCallsForIt)
{
    AppSettings::shared().setClock24Hour(true);
    struct Case {
        QSize tile;
        bool data;
        bool dial;
        int hour;
        double strength;
        bool raised;
    };
    const Case cases[] = {
        {{400, 240}, true, true, 14, 1.0, false},   // small, enough
        {{400, 240}, false, true, -1, 0.35, true},  // small, not enough: raised for the line below
        {{600, 560}, false, true, -1, 0.35, false}, // large, not enough
        {{600, 560}, true, false, -1, 0, false},    // large, enough: the chart, no dial
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.tile.width()).arg(c.tile.height()).arg(c.data).toStdString());
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TimeOfDayCard"), c.tile, c.data));
        QQuickItem* card = find("card");
        ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("hours24").toMap().value("hasEnough").toBool() == c.data; }, 20s));
        // The figure: the busiest hour with its daypart, or the count so far and what is needed; none
        // in a large card.
        QQuickItem* figure = find("hourlyFigure");
        if (c.tile.height() < 320) {
            ASSERT_NE(figure, nullptr);
            EXPECT_EQ(figure->property("caption").toString(),
                      c.data ? QStringLiteral("busiest hour · weekdays") : QStringLiteral("files touched so far · 200 needed"));
            EXPECT_EQ(figure->property("value").toString(), c.data ? QStringLiteral("14:00") : QStringLiteral("0"));
        } else {
            EXPECT_EQ(figure, nullptr);
        }
        if (!c.dial) {
            ASSERT_TRUE(qmtest::waitUntil([&] { return find("hourlyChart") != nullptr; }, 20s));
            EXPECT_EQ(find("clockDial"), nullptr);
            continue;
        }
        QQuickItem* dial = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (dial = find("clockDial")) && find("sunPath", dial); }, 20s));
        QQuickItem* path = find("sunPath", dial);
        EXPECT_EQ(dial->property("hour").toInt(), c.hour);
        EXPECT_DOUBLE_EQ(dial->property("strength").toDouble(), c.strength);
        EXPECT_EQ(dial->property("raised").toBool(), c.raised);
        // Drawn once, in the bottom-right corner, 16 (raised: 50) from the bottom edge.
        ASSERT_TRUE(qmtest::waitUntil([&] { return path->property("redraws").toInt() >= 1; }, 20s));
        const QRectF box = path->property("box").toRectF();
        EXPECT_GT(box.width(), 40);
        EXPECT_NEAR(box.right(), dial->width() - 16, 0.5);
        EXPECT_NEAR(box.bottom(), dial->height() - (c.raised ? 50 : 16), 0.5);
        EXPECT_NE(find("dialLabel:e24-0", dial), nullptr);
        EXPECT_EQ(find("dialLabel:e12-0", dial), nullptr);
    }
}

// The time-of-day card's main area: the chart with enough activity, and before enough activity the
// note with what it waits for (plain counts). A small card shows no hourly bars at all: its foot
// holds only the note, and with enough activity only the figure over the lit dial.
TEST_F(DiskCardsView, TimeOfDayMainAreaByRoomAndActivity)
{
    struct Case {
        QSize tile;
        bool data;
        const char* shown;
        const char* hidden;
        const char* text;
    };
    const Case cases[] = {
        {{600, 560}, true, "hourlyChart", "hourlyMainBars", nullptr},
        {{600, 560}, false, "hourlyEmptyText", "hourlyChart",
         "The hours you work with files show once 200 of them have been touched. So far 0."},
        {{400, 240}, true, "hourlyFigure", "hourlyBars", nullptr},
        {{400, 240}, false, "hourlyMiniEmpty", "hourlyBars", "Not enough activity yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.tile.width()).arg(c.tile.height()).arg(c.data).toStdString());
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TimeOfDayCard"), c.tile, c.data));
        QQuickItem* card = find("card");
        ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("hours24").toMap().value("hasEnough").toBool() == c.data; }, 20s));
        QQuickItem* shown = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (shown = find(QString::fromLatin1(c.shown))) && shown->height() > 0; }, 20s));
        EXPECT_EQ(find(QString::fromLatin1(c.hidden)), nullptr);
        EXPECT_EQ(card->property("subtitle").toString(), QStringLiteral("When you work with files"));
        if (c.text) {
            EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8(c.text));
        }
    }
}

// Turning the clock setting turns the dial to the 12-hour face (drawn anew on the way, at rest once
// there); without animations it switches at once.
TEST_F(DiskCardsView, TheDialTurnsWithTheClockSetting)
{
    AppSettings::shared().setClock24Hour(true);
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TimeOfDayCard"), {400, 240}));
    QQuickItem* path = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (path = find("sunPath")) && path->property("redraws").toInt() >= 1; }, 20s));
    EXPECT_DOUBLE_EQ(path->property("morph").toDouble(), 0);
    const int before = path->property("redraws").toInt();

    AppSettings::shared().setClock24Hour(false);
    EXPECT_TRUE(path->property("turning").toBool());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !path->property("turning").toBool(); }, 20s));
    EXPECT_DOUBLE_EQ(path->property("morph").toDouble(), 1);
    EXPECT_GT(path->property("redraws").toInt(), before + 1);
    EXPECT_TRUE(qmtest::waitUntil([&] { return find("dialLabel:q12-2") && !find("dialLabel:q24-2"); }, 20s));
    // The card's texts follow the same setting.
    EXPECT_TRUE(qmtest::waitUntil([&] { return find("card")->property("hours24").toMap().value("figure").toString().endsWith(QStringLiteral("PM")); }, 20s));

    AppSettings::shared().setAnimationsEnabled(false);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !path->property("animate").toBool(); }, 20s));
    AppSettings::shared().setClock24Hour(true);
    EXPECT_FALSE(path->property("turning").toBool());
    EXPECT_DOUBLE_EQ(path->property("morph").toDouble(), 0);
}

// Pointing at a square of the year's heat map hovers its day: a ring and the day's tooltip; moving
// straight into the next band hovers that band's day (the first band's leaving does not clear it);
// leaving the map clears it.
TEST_F(DiskCardsView, TheHeatMapNamesTheDayUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ActivityCard"), {700, 560}, true, DashRange::year));
    QQuickItem* card = find("card");
    ASSERT_TRUE(qmtest::waitUntil([&] { return find("weekBand1") && find("weekBand0")->height() > 0; }, 20s));
    QQuickItem* first = find("weekBand0");
    const double side = first->property("side").toDouble();
    const int leading = first->property("leading").toInt();
    const double pitch = side + 3;
    // The band's Wednesday of its third column.
    const QPointF square(20 + 2 * pitch + side / 2, 17 + 2 * pitch + side / 2);
    // Points at `local` in the band as it stands now (a new snapshot makes the bands anew), a pixel
    // to one side or the other on each look so that every look moves the pointer.
    int nudge = 0;
    const auto pointInto = [&](const char* band, QPointF local) {
        QQuickItem* b = find(QString::fromLatin1(band));
        if (b)
            QTest::mouseMove(window.get(), at(b, local + QPointF(0, (++nudge % 2) ? 0.6 : -0.6)));
        return b;
    };
    const auto hovered = [&] { return card->property("hoveredDay").toInt(); };
    const int day = 14 + 2 - leading;
    ASSERT_TRUE(qmtest::waitUntil([&] { return pointInto("weekBand0", square) && hovered() == day; }, 20s));
    first = find("weekBand0");
    QQuickItem* ring = find("heatmapRing", first);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->position(), QPointF(20 + 2 * pitch, 17 + 2 * pitch));
    QQuickItem* tooltip = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (tooltip = find("heatmapTooltip", find("weekBand0"))); }, 20s));
    EXPECT_TRUE(tooltip->property("content").toMap().value("value").toString().endsWith(QStringLiteral("files touched")));
    EXPECT_FALSE(tooltip->property("content").toMap().value("title").toString().isEmpty());

    // Straight into the second band: its day, its ring, and none in the first.
    const int secondFirst = find("weekBand1")->property("first").toInt();
    QQuickItem* second = pointInto("weekBand1", square);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return hovered() == secondFirst + 16; }, 20s));
    EXPECT_NE(find("heatmapRing", find("weekBand1")), nullptr);
    EXPECT_EQ(find("heatmapRing", find("weekBand0")), nullptr);
    // The weekday column hovers nothing; so does leaving the map.
    ASSERT_TRUE(qmtest::waitUntil([&] { return pointInto("weekBand1", QPointF(8, 17 + 2 * pitch)) && hovered() == -1; }, 20s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return pointInto("weekBand1", square) && hovered() == secondFirst + 16; }, 20s));
    QTest::mouseMove(window.get(), QPoint(window->width() - 2, window->height() - 2));
    EXPECT_TRUE(qmtest::waitUntil([&] { return hovered() == -1; }, 20s));
    EXPECT_GT(card->property("act").toMap().value("heatCounts").toList().size(), 300);
    // Below the map its legend of five levels; the startup disk carries no name tag.
    QQuickItem* legend = find("activityLegend");
    ASSERT_NE(legend, nullptr);
    EXPECT_GE(legend->y(), find("activityWeekGrid")->height() + 12);
    int swatches = 0;
    for (QQuickItem* child : legend->childItems())
        swatches += child->objectName() == QStringLiteral("legendSwatch") ? 1 : 0;
    EXPECT_EQ(swatches, 5);
    EXPECT_TRUE(card->property("act").toMap().value("diskName").toString().isEmpty());
    EXPECT_EQ(find("diskNameTag"), nullptr);
}

// Insight rows lead to what they are about: a list opens under the row, a card is shown and
// jumped to. Rows with a figure that was not measured carry its provenance tag.
TEST_F(DiskCardsView, InsightRowsOpenTheirListOrJumpToTheirCard)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("InsightsCard"), {900, 520}));
    QQuickItem* card = find("card");
    // The rows of the published snapshot (the card first shows its empty form).
    ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("rows").toList().size() == 5; }, 20s));
    // Behind the rows the band of light at full strength.
    ASSERT_NE(find("insightsTopBand"), nullptr);
    EXPECT_DOUBLE_EQ(find("insightsTopBand")->property("strength").toDouble(), 1.0);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("insightRow1")) && row->height() > 0; }, 20s));
    // Two columns side by side: the fourth row stands beside the first, not over it.
    QQuickItem* fourth = find("insightRow4");
    ASSERT_NE(fourth, nullptr);
    EXPECT_GE(fourth->mapToScene(QPointF(0, 0)).x(), row->mapToScene(QPointF(row->width(), 0)).x());
    // Only a figure that was not measured carries its provenance tag, in the confidence's wording: the
    // third insight is an estimate, the others are exact.
    struct TagCase {
        const char* row;
        const char* confidence; // none: no tag
    } tagCases[] = {{"insightRow1", nullptr}, {"insightRow2", nullptr}, {"insightRow3", "estimated"}, {"insightRow4", nullptr}};
    for (const TagCase& c : tagCases) {
        SCOPED_TRACE(c.row);
        QQuickItem* tagged = find(QString::fromLatin1(c.row));
        ASSERT_NE(tagged, nullptr);
        QQuickItem* tag = find("glassRowProvenance", tagged);
        if (!c.confidence) {
            EXPECT_EQ(tag, nullptr);
            EXPECT_FALSE(diskCardsShowsText(tagged, QStringLiteral("Measured")));
            continue;
        }
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->property("confidence").toString(), QString::fromLatin1(c.confidence));
        EXPECT_EQ(tag->property("wording").toString(), QStringLiteral("Estimated"));
    }
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(row));
    ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("open").toString() == QStringLiteral("health.rebuildable"); }, 20s));
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = find("fileListSheet")); }, 20s));
    EXPECT_EQ(sheet->property("listId").toString(), QStringLiteral("health.rebuildable"));
    // The list closes itself: the popover goes with it.
    QMetaObject::invokeMethod(sheet, "close");
    ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("open").toString().isEmpty(); }, 20s));

    // The fourth leads to the file age card: a jump request (and a repeated press jumps again).
    const qint64 token = DashboardJump::shared().token();
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("insightRow4")) && row->height() > 0; }, 20s));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(row));
    ASSERT_TRUE(qmtest::waitUntil([&] { return DashboardJump::shared().token() == token + 1; }, 20s));
    EXPECT_EQ(DashboardJump::shared().piece(), QStringLiteral("age"));
    EXPECT_TRUE(card->property("open").toString().isEmpty());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(row));
    EXPECT_TRUE(qmtest::waitUntil([&] { return DashboardJump::shared().token() == token + 2; }, 20s));
}

// The activity card's backdrop: a dim horizon while nothing was touched, nothing over the
// atmosphere on a larger card with activity, and on a small card with activity a bright horizon with
// the peak day's labelled beam standing where the busiest day lies.
TEST_F(DiskCardsView, ActivityBackdropByVariantAndActivity)
{
    struct Case {
        const char* what;
        QSize tile;
        bool data;
        bool horizon;
        double horizonStrength;
        bool beam;
    } cases[] = {
        {"small, activity", {320, 220}, true, true, 1, true},
        {"large, activity", {680, 420}, true, false, 0, false},
        {"small, nothing touched", {320, 220}, false, true, 0.35, false},
        {"large, nothing touched", {680, 420}, false, true, 0.35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ActivityCard"), c.tile, c.data));
        // The index publishes the fixture's snapshot from its pool: until then the card shows its
        // empty form (the dim horizon, no beam), whatever the case.
        QQuickItem* card = find(QStringLiteral("card"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("act").toMap().value("empty").toBool() != c.data; }, 20s));
        QQuickItem* horizon = nullptr;
        if (c.horizon) {
            ASSERT_TRUE(qmtest::waitUntil([&] { return (horizon = find(QStringLiteral("activityHorizon"))) != nullptr; }, 20s));
            EXPECT_DOUBLE_EQ(horizon->property("strength").toDouble(), c.horizonStrength);
            EXPECT_TRUE(qmtest::waitUntil([&] { return horizon->property("redraws").toInt() >= 1; }, 30s));
        } else {
            EXPECT_EQ(find(QStringLiteral("activityHorizon")), nullptr);
        }
        QQuickItem* beam = find(QStringLiteral("activityPeakBeam"));
        ASSERT_EQ(beam != nullptr, c.beam);
        if (!beam)
            continue;
        const QVariantMap act = card->property("act").toMap();
        EXPECT_DOUBLE_EQ(beam->property("position").toDouble(), act.value("peakPosition").toDouble());
        EXPECT_EQ(beam->property("label").toString(), QStringLiteral("Peak day · %1 files").arg(act.value("peak").toLongLong()));
        // The beam's frame reaches past 0.8 of the card's height by the horizon's drop at the beam.
        EXPECT_GE(beam->height(), 0.8 * c.tile.height());
        EXPECT_TRUE(qmtest::waitUntil([&] { return beam->property("redraws").toInt() >= 1; }, 30s));
    }
}

// A tall file age card shows the not-opened row with its coverage line; a press opens its list.
TEST_F(DiskCardsView, TheNotOpenedRowOpensItsList)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("FileAgeCard"), {440, 400}));
    QQuickItem* card = find("card");
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("notOpenedRow")) && row->height() > 0; }, 20s));
    EXPECT_EQ(row->property("info").toMap().value("count").toLongLong(), 120);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(row));
    ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("notOpenedOpen").toBool(); }, 20s));
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = find("fileListSheet")); }, 20s));
    EXPECT_EQ(sheet->property("listId").toString(), QStringLiteral("health.notOpened"));
    // The age light stands behind the card.
    EXPECT_NE(find("ageGlow"), nullptr);
}

// An age row's cells stand left to right: the range, the bar, on a card wider than 430 points the
// file count, then the bytes, then on the wide card the share; the largest range's bytes in green.
// The subtitle names the own files' bytes and the small line the share written this week.
TEST_F(DiskCardsView, AgeRowsLayTheirCellsOutByWidth)
{
    struct Case {
        QSize tile;
        bool detailed;
    };
    for (const Case& c : {Case{{440, 560}, false}, Case{{700, 560}, true}}) {
        SCOPED_TRACE(c.tile.width());
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("FileAgeCard"), c.tile));
        QQuickItem* card = find("card");
        QQuickItem* row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("ageRow:twoYears")) && row->width() > 0; }, 20s));
        EXPECT_EQ(card->property("subtitle").toString(),
                  QStringLiteral("Of %1 of your own files, by the date they last changed.").arg(ByteFormat::string(30'100'000'000)));
        EXPECT_TRUE(card->property("cards").value<QObject*>()->property("ageMini").toString().endsWith(QStringLiteral(" written this week")));
        QQuickItem* bar = find("ageRowBar", row);
        QQuickItem* bytes = find("ageRowBytes", row);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->property("color").value<QColor>(), QColor(0x5E, 0xE3, 0xA1));   // the lit range
        QQuickItem* count = find("ageRowCount", row);
        QQuickItem* share = find("ageRowShare", row);
        EXPECT_EQ(count != nullptr, c.detailed);
        EXPECT_EQ(share != nullptr, c.detailed);
        const auto left = [&](QQuickItem* item) { return item->mapToItem(row, QPointF(0, 0)).x(); };
        const auto right = [&](QQuickItem* item) { return left(item) + item->width(); };
        EXPECT_GT(bar->width(), 40);
        if (c.detailed) {
            EXPECT_EQ(count->property("text").toString(), QLocale().toString(340));
            EXPECT_LE(right(bar), left(count));
            EXPECT_LE(right(count), left(bytes));
            EXPECT_LE(right(bytes), left(share));
            EXPECT_LE(right(share), row->width());
        } else {
            EXPECT_LE(right(bar), left(bytes));
            EXPECT_LE(right(bytes), row->width());
        }
    }
}

// The breakdown list shares one focused kind with the donut: moving the pointer straight from one
// row to the next leaves the next focused (the first row's leaving does not clear it), the others
// dim, and leaving the list brings back the largest.
TEST_F(DiskCardsView, BreakdownFocusFollowsThePointerFromRowToRow)
{
    // An index over a folder with three kinds of files, on a disk of 8 MB.
    ASSERT_TRUE(home.isValid());
    const std::pair<const char*, int> files[] = {{"a.png", 300'000}, {"b.mp3", 200'000}, {"c.txt", 100'000}};
    for (const auto& [name, bytes] : files)
        qmtest::writeFile(home.path() + QLatin1Char('/') + QLatin1String(name), QByteArray(bytes, 'x'));
    StorageIndex::Options options;
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = home.path() + QStringLiteral("/store/storage-index.plist");
    options.home = home.path();
    options.environment.readVolumes = [](const QList<VolumeReader::Target>& targets, const IndexEnvironment::Readings&) {
        IndexEnvironment::Readings out;
        for (const auto& t : targets)
            out.insert(t.id, VolumeReader::Reading{{QStringLiteral("Disk"), 8'000'000, 3'000'000}, 3'000'000});
        return out;
    };
    StorageIndex& index = StorageIndex::resetShared(options);
    ASSERT_TRUE(qmtest::waitUntil([&] { return index.isLoaded(); }, 20s));
    bool scanned = false;
    index.runScan({IndexRoot{home.path(), index.bootVolume(), false}}, false, [&] { scanned = true; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return scanned; }, 30s));
    index.refreshVolumes(ReadingKind::daily);
    ASSERT_TRUE(qmtest::waitUntil([&] { return index.hasVolumeReading(); }, 30s));

    ASSERT_NO_FATAL_FAILURE(show("Window { color: \"black\"\n"
                                 "DashboardScreenModel { id: screenModel }\nStorageChartsModel { id: charts }\n"
                                 "Item { x: 10; y: 10; width: 700; height: 300; Tile.size: Qt.size(width, height)\n"
                                 "  DashboardPieceView { objectName: \"piece\"; anchors.fill: parent; key: \"breakdown\";"
                                 " screenModel: screenModel; charts: charts } } }",
                                 QSize(720, 320)));

    QQuickItem* image = nullptr;
    QQuickItem* audio = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        image = find("breakdownRow:image");
        audio = find("breakdownRow:audio");
        return image && audio && image->height() > 0;
    }, 30s));
    // Nothing focused: the largest (the first row) stands out.
    ASSERT_LT(image->y(), audio->y());
    EXPECT_TRUE(image->property("highlighted").toBool());
    EXPECT_FALSE(audio->property("highlighted").toBool());

    QTest::mouseMove(window.get(), centreOf(image));
    ASSERT_TRUE(qmtest::waitUntil([&] { return image->property("highlighted").toBool() && !audio->property("highlighted").toBool(); }, 20s));
    QTest::mouseMove(window.get(), centreOf(audio));
    ASSERT_TRUE(qmtest::waitUntil([&] { return audio->property("highlighted").toBool(); }, 20s));
    EXPECT_FALSE(image->property("highlighted").toBool());
    QQuickItem* donut = find("storageDonut");
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(donut->property("focusedSlice").toString(), QStringLiteral("audio"));
    // Leaving the list: no focus, the largest again.
    QTest::mouseMove(window.get(), QPoint(715, 5));
    EXPECT_TRUE(qmtest::waitUntil([&] { return image->property("highlighted").toBool() && !audio->property("highlighted").toBool(); }, 20s));
}

// The breakdown's rows fill the columns the room allows: wide, every column (a sparkline and a change
// badge where the kind has them, clear boxes where it has none); side by side at 700, the count
// instead; a small tile shows the largest kind's share over the mini bar of every kind, each segment
// at least 3 points wide. A row's press opens its kind's largest files.
TEST_F(DiskCardsView, BreakdownRowsShowTheColumnsTheirRoomAllows)
{
    ASSERT_NO_FATAL_FAILURE(showPieces("breakdown",
                                       "Slot { objectName: \"wide\"; x: 10; y: 10; width: 900; height: 300 }\n"
                                       "Slot { objectName: \"beside\"; x: 10; y: 320; width: 700; height: 300 }\n"
                                       "Slot { objectName: \"small\"; x: 720; y: 320; width: 220; height: 150 }",
                                       QSize(960, 640)));

    QQuickItem* wide = find("wide");
    QQuickItem* beside = find("beside");
    QQuickItem* small = find("small");
    ASSERT_TRUE(wide && beside && small);
    QQuickItem* video = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (video = find("breakdownRow:video", wide)) && video->width() > 0; }, 30s));
    QQuickItem* audio = find("breakdownRow:audio", wide);
    QQuickItem* documents = find("breakdownRow:document", wide);
    ASSERT_TRUE(audio && documents);
    // Wide: the trend and change columns of every row, filled where the kind has something.
    EXPECT_NE(find("categorySparkline", video), nullptr);
    EXPECT_NE(find("categoryChangeBadge", video), nullptr);
    EXPECT_NE(find("categorySparkline", audio), nullptr);
    EXPECT_EQ(find("categoryChangeBadge", audio), nullptr);   // a change of 0 bytes: the clear box
    EXPECT_NE(find("categoryChange", audio), nullptr);
    EXPECT_EQ(find("categorySparkline", documents), nullptr); // no history: the clear box
    EXPECT_NE(find("categoryTrend", documents), nullptr);
    // The size and share line up on the right in every row.
    const auto rightOf = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width(), 0)).x(); };
    EXPECT_NEAR(rightOf(find("categorySize", video)), rightOf(find("categorySize", documents)), 0.5);
    EXPECT_NE(find("categoryShare", video)->property("text").toString(), QString());

    // Side by side at 700: a 460-point list shows neither trend nor change, but the count.
    QQuickItem* besideVideo = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (besideVideo = find("breakdownRow:video", beside)); }, 20s));
    EXPECT_EQ(find("categoryTrend", besideVideo), nullptr);
    EXPECT_EQ(find("categoryChange", besideVideo), nullptr);
    EXPECT_NE(find("categoryCount", besideVideo), nullptr);

    // Small: the largest kind's share and a segment per kind, none under 3 points.
    QQuickItem* bar = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (bar = find("miniShareBar", small)) && bar->width() > 0; }, 20s));
    EXPECT_EQ(find("storageDonut", small), nullptr);
    // The comparison's tag on the wide tile only (the kinds have a 30-day change).
    EXPECT_TRUE(qmtest::waitUntil([&] { return find("breakdownProvenance", wide) != nullptr; }, 20s)); // it fades in
    EXPECT_EQ(find("breakdownProvenance", small), nullptr);
    int segments = 0;
    for (const QString kind : {"video", "image", "audio", "document", "code", "archive"}) {
        QQuickItem* segment = find(QStringLiteral("miniSegment:") + kind, bar);
        ASSERT_NE(segment, nullptr) << kind.toStdString();
        EXPECT_GE(segment->width(), 3.0);
        ++segments;
    }
    EXPECT_EQ(segments, 6);

    // A press on a row opens that kind's largest files.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(find("categorySize", video)));
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = find("fileListSheet")); }, 20s));
    EXPECT_EQ(sheet->property("listId").toString(), QStringLiteral("kind.video"));
}

// A kind's largest files open in a popover at the breakdown list: at its leading edge where the
// window leaves room there (its arrow at the pressed row), else at its trailing edge. Escape closes
// it and gives the keyboard back to the row; a press on another row shows that kind instead; a press
// outside closes it; Tab moves between rows and Return opens the focused one.
TEST_F(DiskCardsView, BreakdownPopoverStandsAtTheListAndClosesByKeyOrPress)
{
    ASSERT_NO_FATAL_FAILURE(showPieces("breakdown",
                                       "Slot { objectName: \"left\"; x: 10; y: 10; width: 500; height: 340 }\n"
                                       "Slot { objectName: \"right\"; x: 790; y: 10; width: 500; height: 340 }\n"
                                       "MouseArea { objectName: \"elsewhere\"; x: 520; y: 600; width: 200; height: 90 }",
                                       QSize(1300, 700)));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
    QQuickItem* left = find("left");
    QQuickItem* right = find("right");
    ASSERT_TRUE(left && right);
    QQuickItem* video = nullptr;
    QQuickItem* audio = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        video = find("breakdownRow:video", right);
        audio = find("breakdownRow:audio", right);
        return video && audio && video->width() > 0;
    }, 30s));
    const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    QQuickItem* list = video->parentItem();
    QQuickItem* sheet = nullptr;
    const auto sheetReads = [&](const char* kind) {
        return qmtest::waitUntil([&] {
            sheet = find("fileListSheet");
            return sheet && sheet->property("listId").toString() == QLatin1String(kind) && sheet->width() > 0;
        }, 20s);
    };

    // Room on the leading side: the popover ends before the list, its arrow at the pressed row.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(audio));
    ASSERT_TRUE(sheetReads("kind.audio"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return sceneRect(sheet).right() <= sceneRect(list).left(); }, 10s))
        << sceneRect(sheet).right() << " " << sceneRect(list).left();
    QQuickItem* arrow = find("breakdownPopoverArrow");
    ASSERT_NE(arrow, nullptr);
    const double arrowMiddle = sceneRect(arrow).center().y();
    EXPECT_GE(arrowMiddle, sceneRect(audio).top());
    EXPECT_LE(arrowMiddle, sceneRect(audio).bottom());

    // A press on another row shows that kind instead.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(video));
    ASSERT_TRUE(sheetReads("kind.video"));

    // Escape closes it; the keyboard is back on the row, Tab moves on, Return opens the next kind.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !find("fileListSheet"); }, 10s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return video->hasActiveFocus(); }, 10s));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QQuickItem* next = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        next = window->activeFocusItem();
        return next && next != video && next->objectName().startsWith(QLatin1String("breakdownRow:"));
    }, 10s));
    EXPECT_EQ(find("categoryFocusRing", next) != nullptr, true);
    QTest::keyClick(window.get(), Qt::Key_Return);
    const QByteArray nextList = "kind." + next->objectName().mid(int(strlen("breakdownRow:"))).toUtf8();
    ASSERT_TRUE(sheetReads(nextList.constData()));

    // A press outside closes it.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(find("elsewhere")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return !find("fileListSheet"); }, 10s));

    // Too little room on the leading side of the left card: the popover stands at the trailing edge.
    QQuickItem* leftAudio = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (leftAudio = find("breakdownRow:audio", left)) && leftAudio->width() > 0; }, 20s));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(leftAudio));
    ASSERT_TRUE(sheetReads("kind.audio"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return sceneRect(sheet).left() >= sceneRect(leftAudio->parentItem()).right(); }, 10s))
        << sceneRect(sheet).left() << " " << sceneRect(leftAudio->parentItem()).right();
}

// The disk hero's recent list with the fixture's groups: a single file's row names the file as it
// is (markup stays text) over its folder and date, a folder's row its count and label, each with its
// size; the summary line counts the window's changes; the title stands in the ink its wash asks for.
TEST_F(DiskCardsView, HeroRecentListReadsItsGroups)
{
    // A wide tile: the list has the whole height beside the deck.
    ASSERT_NO_FATAL_FAILURE(showPieces("hero", "Slot { x: 10; y: 10; width: 1000; height: 560 }", QSize(1020, 580)));
    QQuickItem* single = nullptr;
    QQuickItem* folder = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (single = find("recentRow1")) && (folder = find("recentRow0")); }, 30s));
    EXPECT_EQ(single->property("title").toString(), QStringLiteral("<i>x<i> & y.txt"));
    EXPECT_TRUE(single->property("detail").toString().startsWith(QStringLiteral("p1 \u00B7 ")));
    EXPECT_EQ(folder->property("title").toString(), QStringLiteral("12 files in <b>x</b>"));
    EXPECT_TRUE(folder->property("detail").toString().endsWith(QStringLiteral(" \u00B7 <i>x<i> & y.txt")));
    EXPECT_FALSE(folder->property("value").toString().isEmpty());
    EXPECT_TRUE(folder->property("lit").toBool());
    EXPECT_FALSE(single->property("lit").toBool());
    QQuickItem* summary = find("recentSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->property("text").toString().endsWith(QStringLiteral(" changed in the last 30 days")));
    QQuickItem* title = find("diskTitle");
    QQuickItem* tile = find("diskTile");
    ASSERT_TRUE(title && tile);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Your disk"));
    QObject* deck = tile->property("deckModel").value<QObject*>();
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(title->property("color").value<QColor>(), deck->property("titleInk").value<QColor>());
}

// The recent list's clicks, where the list has room for one row of the fixture's groups: "View all"
// shows the rest and then reads "Show fewer" (and back), and a period chip moves the timeline's
// window and the summary to it. Each read follows its click at once: the deck's writable figures
// announce themselves when written (a binding on one that did not stayed as it was until the deck's
// other figures were redone, up to ten seconds later in the program).
TEST_F(DiskCardsView, HeroRecentListFollowsItsToggleAndChips)
{
    ASSERT_NO_FATAL_FAILURE(showPieces("hero", "Slot { x: 10; y: 10; width: 1000; height: 300 }", QSize(1020, 320)));
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return find("recentRow0") && (toggle = find("recentToggle")) && toggle->isVisible(); }, 30s));
    const auto shown = [&](const char* name) {
        QQuickItem* item = find(QString::fromLatin1(name));
        return item && item->isVisible();
    };
    QObject* deck = find("diskTile")->property("deckModel").value<QObject*>();
    ASSERT_NE(deck, nullptr);
    for (const char* name : {"days", "showsAll", "showsOthers"}) {
        SCOPED_TRACE(name);
        const QMetaProperty property = deck->metaObject()->property(deck->metaObject()->indexOfProperty(name));
        ASSERT_TRUE(property.isWritable() && property.hasNotifySignal());
        QSignalSpy announced(deck, property.notifySignal());
        const QVariant before = property.read(deck);
        const QVariant other = before.typeId() == QMetaType::Bool ? QVariant(!before.toBool()) : QVariant(7);
        ASSERT_TRUE(property.write(deck, other));
        EXPECT_GE(announced.count(), 1);
        ASSERT_TRUE(property.write(deck, before));
    }

    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("View all"));
    EXPECT_FALSE(shown("recentRow1"));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(toggle));
    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("Show fewer"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return shown("recentRow1"); }, 10s));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(toggle));
    EXPECT_EQ(toggle->property("text").toString(), QStringLiteral("View all"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shown("recentRow1"); }, 10s));

    QQuickItem* timeline = find("diskTimeline");
    QQuickItem* today = find("recentChip1");
    ASSERT_TRUE(timeline && today);
    EXPECT_EQ(timeline->property("window").toInt(), 30);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(today));
    EXPECT_EQ(timeline->property("window").toInt(), 1);
    EXPECT_TRUE(find("recentSummary")->property("text").toString().endsWith(QStringLiteral(" changed today")))
        << qPrintable(find("recentSummary")->property("text").toString());
}

// On a light wash the hero's total pill and its recent rows' title, detail and value take the wash's
// dark ink (softened for the quieter parts); on a dark wash they keep the palette's colours.
TEST_F(DiskCardsView, HeroPillAndRowsReadOnTheWash)
{
    ASSERT_NO_FATAL_FAILURE(showPieces("hero", "Slot { x: 10; y: 10; width: 1000; height: 560 }", QSize(1020, 580)));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (row = find("recentRow1")) && find("diskTotalPill"); }, 30s));
    QQuickItem* hero = find("diskTile");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->property("washInk").value<QColor>(),
              hero->property("deckModel").value<QObject*>()->property("titleInk").value<QColor>());
    // Orange at full colour intensity lays a light wash: the pill follows the deck's dark ink.
    const AccentChoice accent = AppSettings::shared().accent();
    const int intensity = AppSettings::shared().colorIntensity();
    AppSettings::shared().setAccent(AccentChoice::orange);
    AppSettings::shared().setColorIntensity(100);
    const QColor orangeInk = hero->property("washInk").value<QColor>();
    EXPECT_LT(orangeInk.lightnessF(), 0.5);
    const QColor pillInk = find("tilePillText", find("diskTotalPill"))->property("color").value<QColor>();
    EXPECT_EQ(pillInk.rgb(), orangeInk.rgb());
    AppSettings::shared().setAccent(accent);
    AppSettings::shared().setColorIntensity(intensity);
    const auto colour = [&](QQuickItem* under, const char* name) {
        QQuickItem* item = find(QString::fromLatin1(name), under);
        return item ? item->property("color").value<QColor>() : QColor();
    };
    const auto withAlpha = [](QColor c, double alpha) {
        c.setAlphaF(alpha);
        return c;
    };
    for (const QColor ink : {QColor(0x1D1D1F), QColor(Qt::white)}) {
        SCOPED_TRACE(ink.name().toStdString());
        hero->setProperty("washInk", ink);
        const bool light = ink.lightnessF() < 0.5;
        struct Case {
            QQuickItem* under;
            const char* part;
            QColor onLight;
            QColor onDark;
        } cases[] = {
            {find("diskTotalPill"), "tilePillText", withAlpha(ink, 0.78), Theme::shared().textSecond()},
            {row, "rowTitle", ink, Theme::shared().textPrimary()},
            {row, "rowValue", withAlpha(ink, 0.78), Theme::shared().textSecond()},
            {row, "rowDetail", withAlpha(ink, 0.62), Theme::shared().textTertiary()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.part);
            const QColor expected = light ? c.onLight : c.onDark;
            const QColor seen = colour(c.under, c.part);
            EXPECT_EQ(seen.rgb(), expected.rgb());
            EXPECT_NEAR(seen.alphaF(), expected.alphaF(), 0.01);
        }
    }
}

// The disk card's footer never runs under the total at the meter's end: on a narrow card a long
// footer (free space and the root's reserve) is cut short with an ellipsis and the total stays whole;
// on a wide one both read in full.
TEST_F(DiskCardsView, TheDiskFooterStopsShortOfTheTotal)
{
    ASSERT_NO_FATAL_FAILURE(show("Window { color: \"black\"\n"
                                 "Item { objectName: \"slot\"; x: 10; y: 10; width: 240; height: 190\n"
                                 "  DiskFace { index: 0; info: ({ key: \"v\", rank: 0, inset: 0, top: 0, z: 1, title: \"File System\",\n"
                                 "    figure: \"57.41 GB\", symbol: \"internaldrive\", caption: \"Used\", pill: \"56% of disk\",\n"
                                 "    footer: \"45.34 GB free \u00B7 167.81 GB reserved\", totalText: \"270.55 GB\", fraction: 0.56,\n"
                                 "    total: 270.55e9, segments: [], tag: \"MAIN DISK\", computed: false, stale: false }) } } }",
                                 QSize(260, 210)));
    QQuickItem* slot = find(QStringLiteral("slot"));
    ASSERT_NE(slot, nullptr);
    for (const int width : {240, 520}) {
        SCOPED_TRACE(width);
        slot->setWidth(width);
        window->resize(width + 20, 210);
        QQuickItem* footer = nullptr;
        QQuickItem* total = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            footer = find(QStringLiteral("diskFooter"));
            total = find(QStringLiteral("diskFooterTotal"));
            return footer && total && footer->width() > 0 && qAbs(footer->width() + total->width() + 8 - (width - 28)) < 1;
        }, 20s));
        const QRectF footerInk = footer->mapRectToScene(QRectF(0, 0, footer->property("contentWidth").toReal(), footer->height()));
        const QRectF totalInk = total->mapRectToScene(QRectF(0, 0, total->width(), total->height()));
        EXPECT_LE(footerInk.right(), totalInk.left() - 4);
        EXPECT_EQ(total->property("text").toString(), QStringLiteral("270.55 GB"));
        EXPECT_EQ(footer->property("truncated").toBool(), width < 300);
    }
}

// The hero takes its layout from its tile: a small tile shows only the used figure over the large
// crescent; a short stacked tile shows the front card alone and, short of room for the list, the
// period chips over the one-line summary; a wide short tile keeps the list beside the front card.
TEST_F(DiskCardsView, HeroLayoutFollowsItsTile)
{
    struct Case {
        int w, h;
        const char* variant;
        bool header, wholeDeck, actions, list, compact;
    };
    const Case cases[] = {
        {300, 250, "small", false, false, false, false, false},
        {600, 340, "medium", true, false, false, false, true},
        {1000, 300, "wide", true, false, true, true, false},
        {600, 520, "large", true, false, true, true, false},
    };
    QByteArray slots;
    int y = 10;
    for (const Case& c : cases) {
        slots += QStringLiteral("Slot { x: 10; y: %1; width: %2; height: %3 }\n").arg(y).arg(c.w).arg(c.h).toUtf8();
        y += c.h + 10;
    }
    ASSERT_NO_FATAL_FAILURE(showPieces("hero", slots, QSize(1020, y)));
    QList<QQuickItem*> tiles;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        tiles = qmtest::ViewHost::shown(window->contentItem(), QStringLiteral("diskTile"));
        return tiles.size() == int(std::size(cases));
    }, 30s));
    std::sort(tiles.begin(), tiles.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        QQuickItem* tile = tiles[i];
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(tile->property("plan").toMap().value("variant").toString(), QString::fromLatin1(c.variant));
        EXPECT_EQ(find("diskTitle", tile) != nullptr, c.header);
        EXPECT_EQ(find("diskSmallFigure", tile) != nullptr, !c.header);
        EXPECT_EQ(find("diskSmallCrescent", tile) != nullptr, !c.header);
        EXPECT_EQ(find("heroActions", tile) != nullptr, c.actions);
        EXPECT_EQ(find("recentTitle", tile) != nullptr, c.list);
        // The compact summary: the chips and one line, no rows or timeline.
        EXPECT_EQ(find("recentChip7", tile) != nullptr, c.list || c.compact);
        EXPECT_EQ(find("diskTimeline", tile) != nullptr, c.list);
        if (c.compact) {
            EXPECT_EQ(find("recentRow0", tile), nullptr);
            QQuickItem* summary = find("recentSummary", tile);
            ASSERT_NE(summary, nullptr);
            EXPECT_TRUE(summary->property("text").toString().endsWith(QStringLiteral(" changed in the last 30 days")));
        }
        if (!c.header) {
            QQuickItem* figure = find("diskSmallFigure", tile);
            EXPECT_TRUE(figure->property("caption").toString().startsWith(QStringLiteral("used of ")));
            EXPECT_FALSE(figure->property("value").toString().isEmpty());
            continue;
        }
        // The deck: every card, or the front one alone at the top of its frame.
        QQuickItem* stack = find("diskStack", tile);
        ASSERT_NE(stack, nullptr);
        int faces = 0;
        for (QQuickItem* face : stack->childItems())
            faces += face->isVisible() && face->objectName().startsWith(QStringLiteral("diskCard:"));
        EXPECT_EQ(faces, c.wholeDeck ? 3 : 1);
        if (!c.wholeDeck) {
            QQuickItem* front = find("diskCard:disk", stack);
            ASSERT_NE(front, nullptr);
            EXPECT_TRUE(qmtest::waitUntil([&] { return std::abs(front->y()) < 0.5; }, 10s));
            EXPECT_DOUBLE_EQ(stack->height(), 170);
        }
    }
}

// The activity headline speaks of the range (number, split, written bytes, busiest day) until the
// pointer rests on a day's column: then of that day; leaving brings the range back. The range's
// largest bulk operation stands under the chart.
TEST_F(DiskCardsView, ActivityHeadlineFollowsThePointedDay)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ActivityCard"), {680, 400}, true, DashRange::month));
    QQuickItem* card = find("card");
    QQuickItem* number = nullptr;
    QQuickItem* curves = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        number = find("activityNumber");
        curves = find("activityCurves");
        return number && curves && curves->width() > 100 && card->property("act").toMap().value("total").toLongLong() > 0;
    }, 30s)) << (number != nullptr) << (curves != nullptr) << (curves ? curves->width() : -1.0)
             << card->property("act").toMap().value("total").toLongLong();
    const QVariantMap act = card->property("act").toMap();
    EXPECT_EQ(number->property("text").toString(), act.value("totalText").toString());
    // The number is the charts' rolling figure: a change of day rolls its digits.
    auto* rolling = number->property("figure").value<QObject*>();
    ASSERT_NE(rolling, nullptr);
    QSignalSpy rolls(rolling, SIGNAL(rollStarted(int)));
    ASSERT_NE(find("activitySplit"), nullptr);
    QQuickItem* written = find("activityWritten");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->property("label").toString(), QStringLiteral("Written"));
    QQuickItem* bulk = find("activityBulkRow");
    ASSERT_NE(bulk, nullptr);
    EXPECT_TRUE(bulk->childItems().at(0)->property("text").toString().contains(QStringLiteral("~/Downloads/photos-2024")));

    // Column 10 of 30: the chart maps x to its column.
    const QVariantList points = act.value("points").toList();
    ASSERT_EQ(points.size(), 30);
    const double slot = (curves->width() - 42) / 30;
    QTest::mouseMove(window.get(), at(curves, QPointF(42 + slot * 10.5, curves->height() / 2)));
    const QVariantMap day = points[10].toMap();
    ASSERT_TRUE(qmtest::waitUntil([&] { return number->property("text").toString() == day.value("countText").toString(); }, 20s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return rolling->property("shown").toString() == day.value("countText").toString(); }, 20s));
    EXPECT_GE(rolls.count(), 1);
    EXPECT_EQ(written->property("label").toString(), QStringLiteral("Touched that day"));
    EXPECT_EQ(written->property("value").toString(), day.value("bytesText").toString());
    EXPECT_TRUE(find("activityCaption")->property("text").toString().contains(day.value("stamp").toString()));
    // Leaving the chart: the range again.
    QTest::mouseMove(window.get(), QPoint(5, 5));
    EXPECT_TRUE(qmtest::waitUntil([&] { return number->property("text").toString() == act.value("totalText").toString(); }, 20s));
    EXPECT_EQ(written->property("label").toString(), QStringLiteral("Written"));
}

// The hourly chart: hour labels every three hours under their columns, the pointer naming the hour
// of the column it is over (the same columns the chart draws), and none over the label gutter.
TEST_F(DiskCardsView, HourlyChartLabelsAndPointerShareTheColumns)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TimeOfDayCard"), {700, 360}, true));
    QQuickItem* card = find("card");
    QQuickItem* chart = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (chart = find("hourlyChart")) && chart->width() > 100; }, 30s))
        << (chart ? chart->width() : -1.0);
    const double slot = (chart->width() - 40) / 24;
    for (int h = 0; h < 24; h += 3) {
        SCOPED_TRACE(h);
        QQuickItem* label = find(QStringLiteral("hourLabel:%1").arg(h, 2, 10, QLatin1Char('0')), chart);
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->x() + label->width() / 2, 40 + slot * (h + 0.5), 0.5);
        EXPECT_GE(label->y(), chart->height() - 16 - 1);
    }
    for (int h : {0, 14, 23}) {
        SCOPED_TRACE(h);
        QTest::mouseMove(window.get(), at(chart, QPointF(40 + slot * (h + 0.5), chart->height() / 2)));
        EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("hovered").toInt() == h; }, 20s));
    }
    QTest::mouseMove(window.get(), at(chart, QPointF(20, chart->height() / 2)));
    EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("hovered").toInt() == -1; }, 20s));
    EXPECT_NE(find("hourlyAverage", chart), nullptr);

    // The top rule meets the tallest column's top, and the bottom rule stands on the columns' feet.
    QQuickItem* columns = find("hourlyColumns", chart);
    ASSERT_NE(columns, nullptr);
    const QVariantList counts = card->property("hours24").toMap().value("counts").toList();
    ASSERT_EQ(counts.size(), 24);
    int busiest = 0;
    for (int h = 1; h < 24; ++h)
        busiest = counts[h].toLongLong() > counts[busiest].toLongLong() ? h : busiest;
    QRectF column;
    ASSERT_TRUE(QMetaObject::invokeMethod(columns, "columnRect", Q_RETURN_ARG(QRectF, column), Q_ARG(int, busiest)));
    column = columns->mapRectToItem(chart, column);
    QList<double> rules;
    for (QQuickItem* item : qmtest::ViewHost::shown(chart, QStringLiteral("hourlyGridRule")))
        rules.append(item->mapToItem(chart, QPointF(0, 0)).y());
    std::sort(rules.begin(), rules.end());
    ASSERT_EQ(rules.size(), 3);
    EXPECT_NEAR(rules.front(), column.top(), 0.5);
    EXPECT_NEAR(rules.back(), column.bottom(), 0.5);
}

// Numbers, names and clock texts in the locale the program runs under (run once as it comes and
// once more under a German locale, QM_TEST_LOCALE=de_DE.UTF-8): grouping, weekday and month names, and the 12-hour clock.
TEST_F(DiskCardsView, CardsWriteTheLocalesNumbersNamesAndClock)
{
    const QLocale locale;
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ActivityCard"), {900, 560}, true, DashRange::year));
    QQuickItem* card = find("card");
    // The year's figures once the snapshot is published.
    ASSERT_TRUE(qmtest::waitUntil([&] { return card->property("act").toMap().value("total").toLongLong() >= 1000; }, 20s));
    const QVariantMap act = card->property("act").toMap();
    EXPECT_EQ(act.value("totalText").toString(), locale.toString(act.value("total").toLongLong()));
    if (locale.language() == QLocale::German) {
        EXPECT_TRUE(act.value("totalText").toString().contains(QLatin1Char('.')));
    }
    // The busiest days are named by weekday in the locale.
    const QVariantList busiest = act.value("busiestList").toList();
    ASSERT_FALSE(busiest.isEmpty());
    bool named = false;
    for (int d = 1; d <= 7; ++d)
        named = named || busiest[0].toMap().value("title").toString().contains(locale.dayName(d));
    EXPECT_TRUE(named) << busiest[0].toMap().value("title").toString().toStdString();
    // The heat map's first month label is the locale's short month name.
    QQuickItem* band = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (band = find("weekBand0")) && band->height() > 0; }, 20s));
    const QVariantList marks = band->property("plan").toMap().value("marks").toList();
    ASSERT_FALSE(marks.isEmpty());
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months.append(locale.monthName(m, QLocale::ShortFormat));
    EXPECT_TRUE(months.contains(marks[0].toMap().value("label").toString()));
    window.reset();

    // The 12-hour clock with the locale's AM/PM texts, and the 24-hour clock.
    AppSettings::shared().setClock24Hour(false);
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("TimeOfDayCard"), {440, 340}));
    card = find("card");
    const QString twoPm = QStringLiteral("2:00 ") + (locale.pmText().isEmpty() ? QStringLiteral("PM") : locale.pmText());
    EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("hours24").toMap().value("figure").toString() == twoPm; }, 20s))
        << card->property("hours24").toMap().value("figure").toString().toStdString();
    AppSettings::shared().setClock24Hour(true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return card->property("hours24").toMap().value("figure").toString() == QStringLiteral("14:00"); }, 20s));
}

} // namespace
