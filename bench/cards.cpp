// The dashboard's top cards: the time to work out their models (deck, meters, recent-list fit,
// insight/breakdown/age layouts, activity buckets, busiest days, curve points, week bands, hourly
// texts) from a snapshot with 365 days of activity, 400 recent files and several disks; the time per
// pointer event over a 365-day heat map and chart; and drawing 365 days of activity curves at
// 1200×400 at pixel ratio 2. Run: bench_cards [rounds]

#include "ActivityCurvesItem.h"
#include "Core/DiskCards/ActivityCard.h"
#include "Core/DiskCards/CardLayouts.h"
#include "Core/DiskCards/DiskDeck.h"
#include "Core/DiskCards/HourlyCard.h"
#include "Core/DiskCards/WeekBand.h"
#include "Core/Format/DateStamps.h"
#include "Core/Time/DayIndex.h"
#include "support/BenchSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace qm;

namespace {

DiskDeckInput benchCardsDeck()
{
    DiskDeckInput in;
    in.volumes.append({"root", "System", "/", true, true});
    for (int i = 0; i < 6; ++i)
        in.volumes.append({QStringLiteral("ext%1").arg(i), QStringLiteral("Disk %1").arg(i), QStringLiteral("/media/d%1").arg(i), false, true});
    in.selected = in.volumes[1];
    in.selectedInfo = {"Disk 0", 2'000'000'000'000, 700'000'000'000};
    in.indexed = 900'000'000'000;
    const char* kinds[] = {"document", "video", "audio", "image", "archive", "code", "other"};
    for (int k = 0; k < 7; ++k)
        in.categories.append({QString::fromLatin1(kinds[k]), {1000 - k * 100, 100'000'000'000 - k * 9'000'000'000}});
    for (const auto& v : in.volumes)
        in.capacities.insert(v.id, {1'000'000'000'000, 250'000'000'000, 0});
    in.showsOthers = true;
    return in;
}

QList<ActivityDay> benchCardsDays()
{
    QList<ActivityDay> days;
    for (int i = 0; i < 365; ++i)
        days.append({20000 + i, qint64((i * 37) % 211), qint64(i) * 1000});
    return days;
}

double benchCardsModels(const DiskDeckInput& deck, const QList<ActivityDay>& days, const RangeActivity& figure)
{
    QElapsedTimer t;
    t.start();
    double sink = 0;
    for (const DiskCard& c : DiskDeck::deck(deck)) {
        sink += DiskDeck::share(deck, c) + DiskDeck::meterFraction(deck, c);
        sink += DiskDeck::title(deck, c).size() + DiskDeck::figure(deck, c).size();
        sink += DiskDeck::meterSegments(deck, c).size();
    }
    sink += DiskDeck::recent(505, 400, true).limit;
    sink += CardLayouts::insights(CardLayouts::Variant::wide, 5, 900, 250).rowHeight;
    sink += CardLayouts::breakdown(7, 700, 300, true, true).rowHeight;
    sink += CardLayouts::age(9, 400, 300, true).rowHeight;
    sink += ActivityCard::miniValues(days).size();
    sink += ActivityCard::busiestList(days, days[100].day).size();
    sink += ActivityCard::curvePoints(days, &figure).size();
    sink += ActivityCard::weekGrid(ActivityCard::weekdayOffset(days), int(days.size()), true, 600, 400).side;
    sink += ActivityScale(210).labels().size();
    for (int h = 0; h < 24; ++h)
        sink += HourlyCard::clock(h, h % 2 == 0).size() + HourlyCard::againstAverage(h, 2400).size();
    const double ms = t.nsecsElapsed() / 1e6;
    return sink > -1 ? ms : 0;
}

// The median time of drawing `item` into a 1200x400 picture at pixel ratio 2: the whole chart, or
// only its columns, axis and labels.
double benchCardsDraw(ActivityCurvesItem& item, int rounds, bool whole)
{
    std::vector<double> draws;
    for (int r = 0; r < std::min(rounds, 10); ++r) {
        QImage image(2400, 800, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        QPainter p(&image);
        QElapsedTimer d;
        d.start();
        if (whole)
            item.render(&p);
        else
            item.renderStill(&p);
        draws.push_back(d.nsecsElapsed() / 1e6);
    }
    return qmbench::median(draws);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const DiskDeckInput deck = benchCardsDeck();
    const QList<ActivityDay> days = benchCardsDays();
    RangeActivity figure;
    figure.days = days;
    for (const auto& d : days)
        figure.createdByDay.insert(d.day, d.count / 3);

    std::printf("load %s\n", qPrintable(qmbench::loadAverage()));
    std::vector<double> builds;
    for (int r = 0; r < rounds; ++r)
        builds.push_back(benchCardsModels(deck, days, figure));
    qmbench::report(QStringLiteral("card models, 365 days, 7 disks, 400 recent (median)"), qmbench::median(builds), QStringLiteral("ms"));

    // Pointer events: each maps x to a column and re-derives the hovered day's texts.
    const QList<ActivityCurvePoint> points = ActivityCard::curvePoints(days, &figure);
    const ActivityCurvesGeometry geometry(points, 1200, 400);
    QElapsedTimer t;
    t.start();
    qint64 hits = 0;
    const int events = 100000;
    for (int e = 0; e < events; ++e) {
        const auto column = geometry.columnAt(42 + (e % 1158));
        if (column)
            hits += points[*column].total();
    }
    qmbench::report(QStringLiteral("pointer event over 365 days (mapping)"), t.nsecsElapsed() / 1e3 / events, QStringLiteral("µs"));
    // The heat map: a year in two bands of 27 columns with side 18; each event maps the pointer to a
    // day of its band and, on a new day, writes that day's tooltip title.
    {
        const WeekGrid grid = ActivityCard::weekGrid(ActivityCard::weekdayOffset(days), int(days.size()), true, 600, 400);
        QElapsedTimer h;
        h.start();
        int last = -1;
        qint64 titles = 0;
        const int moves = 20000;
        for (int e = 0; e < moves; ++e) {
            const WeekGrid::Band& band = grid.slices[e % grid.slices.size()];
            const auto day = WeekBand::dayAt(20 + (e * 7) % (grid.columns * (grid.side + 3)), 17 + (e * 3) % (7 * (grid.side + 3)),
                                             grid.side, 3, band.leading, band.end - band.first);
            const int index = day ? band.first + *day : -1;
            if (index != last && index >= 0)
                titles += weekdayStamp(DayIndex::date(days[index].day)).size();
            last = index;
        }
        qmbench::report(QStringLiteral("pointer event over a 365-day heat map (day and tooltip)"), h.nsecsElapsed() / 1e3 / moves,
                        QStringLiteral("µs"));
        hits += titles;
    }

    // The card draws curves for up to 45 days (longer ranges become bars or the heat map): 30 days
    // is its common case.
    {
        ActivityCurvesItem month;
        month.setSize(QSizeF(1200, 400));
        QVariantList monthPoints;
        for (int i = 0; i < 30; ++i)
            monthPoints.append(QVariantMap{{"day", points[i].day}, {"made", points[i].made}, {"changed", points[i].changed}});
        month.setPoints(monthPoints);
        qmbench::report(QStringLiteral("draw 30 days of curves 1200x400 @2x (median)"), benchCardsDraw(month, rounds, true), QStringLiteral("ms"));
    }

    ActivityCurvesItem item;
    item.setSize(QSizeF(1200, 400));
    item.setTileSize(QSizeF(1240, 460));
    QVariantList list;
    for (const auto& p : points)
        list.append(QVariantMap{{"day", p.day}, {"made", p.made}, {"changed", p.changed}});
    item.setPoints(list);
    item.setBusiest(days[100].day);
    // Every layer drawn into one picture, the resting glow included.
    qmbench::report(QStringLiteral("first drawing of 365 days of curves 1200x400 @2x"), benchCardsDraw(item, 1, true), QStringLiteral("ms"));
    qmbench::report(QStringLiteral("draw 365 days of curves 1200x400 @2x (median)"), benchCardsDraw(item, rounds, true), QStringLiteral("ms"));
    // A pointer moving over the columns: each step hovers another day and draws the layers it asked
    // to redraw (the chart keeps a cached picture per layer; the rest only moves or changes opacity).
    {
        const auto step = [&](qint64 day) {
            QList<int> before;
            for (ActivityLayerItem* layer : item.layers())
                before.append(layer->requests);
            QElapsedTimer d;
            d.start();
            item.setHoveredDay(day);
            const QList<ActivityLayerItem*> layers = item.layers();
            for (int i = 0; i < layers.size(); ++i) {
                if (layers[i]->requests == before[i] || layers[i]->size().isEmpty())
                    continue;
                // As the window draws a layer: its texture at pixel ratio 2, the painter scaled to it.
                const QSize own = layers[i]->textureSize();
                const QSize texture = (own.isEmpty() ? layers[i]->size().toSize() : own) * 2;
                QImage image(texture, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.scale(texture.width() / layers[i]->width(), texture.height() / layers[i]->height());
                layers[i]->paint(&p);
            }
            return d.nsecsElapsed() / 1e6;
        };
        const double entering = step(points[5].day);
        std::vector<double> steps;
        for (int r = 0; r < std::min(rounds, 40); ++r)
            steps.push_back(step(points[(r * 37) % points.size()].day));
        qmbench::report(QStringLiteral("hover step over 365 days of curves, layers redrawn (median)"), qmbench::median(steps), QStringLiteral("ms"));
        qmbench::report(QStringLiteral("  first step onto the chart (draws the hovered still once)"), entering, QStringLiteral("ms"));
        std::printf("resting glow drawn %d time(s)\n", item.glowDrawings());
        // The same steps drawn as one picture each, every layer: what a single-picture chart redraws.
        std::vector<double> whole;
        for (int r = 0; r < std::min(rounds, 20); ++r) {
            item.setHoveredDay(points[(r * 53) % points.size()].day);
            whole.push_back(benchCardsDraw(item, 1, true));
        }
        qmbench::report(QStringLiteral("hover step over 365 days of curves, whole chart as one picture (median)"), qmbench::median(whole),
                        QStringLiteral("ms"));
    }
    // The columns, axis and labels alone: the still picture no pointer step redraws.
    qmbench::report(QStringLiteral("  of which the still picture (median)"), benchCardsDraw(item, rounds, false), QStringLiteral("ms"));
    std::printf("(%lld)\n", hits % 7);
    return 0;
}
