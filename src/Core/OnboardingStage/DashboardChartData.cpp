/*
 * Reads the chart file into typed geometry and turns a card's geometry into rectangles to reveal.
 * decodeFile() gives each member of the root object to a ChartReader, and one bad member drops
 * them all. parts() then picks the marks a card has and adds margins, kinds and delays, still in
 * design units. cropRect() comes last, once the size of the picture is known, and yields whole
 * pixels.
 */
#include "DashboardChartData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace qm {

namespace {

// A strict reader of one chart object: any wrong shape sets `ok` false and the caller drops the file.
struct ChartReader {
    // Once false it stays false, so a run of reads can go on and be judged once at the end. That
    // is why each chart needs a fresh reader.
    bool ok = true;

    bool number(const QJsonValue& v, double& out)
    {
        // A number written as a string fails here. On failure `out` keeps the value it had.
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            return ok = false;
        out = v.toDouble();
        return true;
    }
    // A required number of `object`.
    double field(const QJsonObject& object, const char* key)
    {
        // A missing key reads as undefined, which number() refuses; the 0 returned then is only a
        // filler in a chart that will be dropped.
        double out = 0;
        if (!number(object.value(QLatin1String(key)), out))
            ok = false;
        return out;
    }
    QJsonObject objectOf(const QJsonValue& v)
    {
        if (!v.isObject())
            ok = false;
        // Anything but an object becomes an empty one here, so the field reads that follow fail
        // harmlessly.
        return v.toObject();
    }
    // An optional key: absent or null gives false; anything else is for the caller to read.
    static bool present(const QJsonObject& o, const char* key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    }

    // The order of the corners is not checked; an inverted rectangle gets as far as cropRect(),
    // which gives none for it.
    DashboardRect rect(const QJsonValue& v)
    {
        const QJsonObject o = objectOf(v);
        return {field(o, "x0"), field(o, "y0"), field(o, "x1"), field(o, "y1")};
    }
    DashboardBarSpec barSpec(const QJsonValue& v)
    {
        const QJsonObject o = objectOf(v);
        // The values follow the struct's order x0, x1, y0, y1, which is not the order of
        // DashboardRect.
        DashboardBarSpec b{field(o, "x0"), field(o, "x1"), field(o, "y0"), field(o, "y1"), 0, false};
        double i = 0;
        // The limit lies just under 2^53, so an accepted value is a whole number that a double
        // holds exactly and qint64 can take: 3 passes, 3.5 and 1e16 do not.
        if (!number(o.value(QLatin1String("i")), i) || i != std::floor(i) || std::abs(i) > 9.0e15)
            ok = false;
        // A refused value such as 1e300 is still in `i`, and converting it to qint64 would be
        // undefined, hence the 0.
        b.i = qint64(ok ? i : 0);
        const QJsonValue g = o.value(QLatin1String("g"));
        if (!g.isBool())
            ok = false;
        b.g = g.toBool();
        return b;
    }

    // A container of the wrong type returns at once, while bad values inside rectangles, bars and
    // rows only clear `ok` and are caught by the last check. An absent key leaves its optional
    // unset; an empty array sets an empty list.
    std::optional<DashboardChartData> chart(const QJsonValue& value)
    {
        const QJsonObject o = objectOf(value);
        if (!ok)
            return std::nullopt;
        DashboardChartData d;
        d.width = field(o, "W");
        d.height = field(o, "H");
        // A design space without area maps nothing: every scale divides by it.
        if (!ok || !(d.width > 0) || !(d.height > 0))
            return std::nullopt;
        if (present(o, "bars")) {
            const QJsonValue v = o.value(QLatin1String("bars"));
            if (!v.isArray())
                return std::nullopt;
            std::vector<DashboardBarSpec> bars;
            for (const QJsonValue& bar : v.toArray())
                bars.push_back(barSpec(bar));
            d.bars = std::move(bars);
        }
        if (present(o, "pill"))
            d.pill = rect(o.value(QLatin1String("pill")));
        if (present(o, "area"))
            d.area = rect(o.value(QLatin1String("area")));
        if (present(o, "line")) {
            const QJsonValue v = o.value(QLatin1String("line"));
            if (!v.isArray())
                return std::nullopt;
            std::vector<std::vector<double>> line;
            for (const QJsonValue& point : v.toArray()) {
                if (!point.isArray())
                    return std::nullopt;
                std::vector<double> p;
                // A point may hold any count of numbers, even none, so code that uses `line` must
                // look at the size before it indexes.
                for (const QJsonValue& n : point.toArray()) {
                    double x = 0;
                    if (!number(n, x))
                        return std::nullopt;
                    p.push_back(x);
                }
                line.push_back(std::move(p));
            }
            d.line = std::move(line);
        }
        if (present(o, "tl"))
            d.timeline = rect(o.value(QLatin1String("tl")));
        if (present(o, "donut")) {
            const QJsonObject n = objectOf(o.value(QLatin1String("donut")));
            d.donut = DashboardDonutSpec{field(n, "cx"), field(n, "cy"), field(n, "ri"), field(n, "ro")};
        }
        if (present(o, "rows")) {
            const QJsonValue v = o.value(QLatin1String("rows"));
            if (!v.isArray())
                return std::nullopt;
            std::vector<DashboardRowSpec> rows;
            for (const QJsonValue& row : v.toArray()) {
                const QJsonObject r = objectOf(row);
                rows.push_back({field(r, "yc"), field(r, "end")});
            }
            d.rows = std::move(rows);
        }
        // Pairs each key with the member it fills. A bad number leaves the member unset and clears
        // `ok`.
        for (const auto& [key, slot] : {std::pair{"TH", &d.rowHeight}, std::pair{"TX0", &d.textX0}, std::pair{"TX1", &d.textX1}}) {
            if (!present(o, key))
                continue;
            double x = 0;
            if (number(o.value(QLatin1String(key)), x))
                *slot = x;
        }
        if (present(o, "spark")) {
            const QJsonObject s = objectOf(o.value(QLatin1String("spark")));
            d.spark = DashboardSparkSpec{field(s, "x0"), field(s, "x1"), field(s, "h")};
        }
        if (present(o, "bar")) {
            const QJsonObject b = objectOf(o.value(QLatin1String("bar")));
            d.bar = DashboardHBarSpec{field(b, "yc"), field(b, "x0"), field(b, "x1"), field(b, "th")};
        }
        if (!ok)
            return std::nullopt;
        return d;
    }
};

} // namespace

std::optional<std::map<QString, DashboardChartData>> DashboardChartData::decodeFile(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    // An empty root object gives an empty map, which is a success and not the nullopt of a bad
    // file.
    std::map<QString, DashboardChartData> charts;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        ChartReader reader;
        std::optional<DashboardChartData> chart = reader.chart(it.value());
        if (!chart)
            return std::nullopt;
        charts.emplace(it.key(), std::move(*chart));
    }
    return charts;
}

// The order of the blocks is the order of the list, and `id` is the index in it. A block runs only
// when the geometry it needs is there, and a chart that satisfies several blocks gets the parts of
// each.
std::vector<DashboardChartPart> DashboardChartPart::parts(const QString& card, const DashboardChartData& d)
{
    std::vector<DashboardChartPart> list;
    // The reference returned points into the vector and may dangle after the next append, so
    // callers finish with it first.
    const auto append = [&](Kind kind, Role role, DashboardRect rect) -> DashboardChartPart& {
        DashboardChartPart p;
        p.id = int(list.size());
        p.kind = kind;
        p.role = role;
        p.rect = rect;
        list.push_back(p);
        return list.back();
    };
    if (d.bars) {
        // A bar's rectangle reaches below it to take in its label.
        const double e = card == QLatin1String("activity") ? 14 : 12;
        for (const DashboardBarSpec& b : *d.bars) {
            DashboardChartPart& p = append(Kind::grow, Role::none, {b.x0, b.y0, b.x1, b.y1 + e});
            p.isGlow = b.g;
            // With W = 400, a bar from 100 to 140 has its centre at 120 / 400 = 0.3.
            p.cx = (b.x0 + b.x1) * 0.5 / d.width;
        }
        if (d.pill)
            append(Kind::pill, Role::none, *d.pill);
    }
    if (d.area) {
        append(Kind::wipe, Role::area, *d.area);
        // The same rectangle is listed twice, as a wipe and as a pulse, so it is also cut twice.
        append(Kind::pulse, Role::none, *d.area);
        if (d.timeline)
            append(Kind::wipe, Role::timeline, *d.timeline).delay = 0.15;
    }
    // Each optional dereferenced in this block is tested here; a new one used below must join the
    // test.
    if (d.donut && d.rows && d.spark && d.rowHeight && d.textX0) {
        const DashboardDonutSpec& n = *d.donut;
        // Half the side of a square around the ring; the ring's bounds become fractions of it.
        // With ri = 80 and ro = 110, r is 200, ringInner 40 / 200 = 0.2 and ringOuter 140 / 200 =
        // 0.7.
        const double r = n.ro + 90;
        DashboardChartPart& ring =
            append(Kind::donut, Role::none,
                   {std::round(n.cx - r), std::round(n.cy - r), std::round(n.cx + r), std::round(n.cy + r)});
        ring.ringInner = (n.ri - 40) / r;
        ring.ringOuter = (n.ro + 30) / r;
        for (size_t i = 0; i < d.rows->size(); ++i) {
            const DashboardRowSpec& row = (*d.rows)[i];
            // The band reaches rowHeight above and below the centre: yc = 50 with a height of 10
            // spans 40 to 60. Each row starts a little after the one before; for the third, the
            // bar starts at 0.24 and the spark at 0.42.
            append(Kind::wipe, Role::bar, {*d.textX0 - 6, row.yc - *d.rowHeight, row.end + 6, row.yc + *d.rowHeight}).delay =
                0.1 + 0.07 * double(i);
            append(Kind::wipe, Role::spark, {d.spark->x0, row.yc - d.spark->h, d.spark->x1, row.yc + d.spark->h}).delay =
                0.3 + 0.06 * double(i);
        }
    }
    if (card == QLatin1String("age") && d.rows && !d.rows->empty() && d.rowHeight && d.textX0) {
        for (size_t i = 0; i < d.rows->size(); ++i) {
            const DashboardRowSpec& row = (*d.rows)[i];
            append(Kind::wipe, Role::bar, {*d.textX0 - 4, row.yc - *d.rowHeight, row.end + 6, row.yc + *d.rowHeight}).delay =
                0.08 + 0.08 * double(i);
        }
    }
    // `th` is laid off on both sides of the centre, so the cut is twice `th` high.
    if ((card == QLatin1String("hero") || card == QLatin1String("largest")) && d.bar) {
        const DashboardHBarSpec& b = *d.bar;
        append(Kind::wipe, Role::bar, {b.x0 - 4, b.yc - b.th, b.x1 + 6, b.yc + b.th}).delay = 0.1;
    }
    return list;
}

std::optional<QRect> DashboardChartPart::cropRect(const DashboardRect& rect, double W, double H, int pw, int ph)
{
    // Written as !(W > 0) so that NaN is refused too; W <= 0 would let it through.
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H) || pw <= 0 || ph <= 0)
        return std::nullopt;
    const double sx = pw / W, sy = ph / H;
    // Clamped while still in double: a coordinate far beyond the picture never meets an int.
    const auto edge = [](double v, int limit) {
        // -1 lies below the clamp's range and so marks NaN for the check further down.
        if (std::isnan(v))
            return -1.0;
        return std::min(std::max(v, 0.0), double(limit));
    };
    // Floor on the near edges and ceil on the far ones keep partly covered pixels: at 2 pixels per
    // unit, 10.3 to 20.2 becomes 20 to 41.
    const double left = edge(std::floor(sx * rect.x0), pw);
    const double top = edge(std::floor(sy * rect.y0), ph);
    const double right = edge(std::ceil(sx * rect.x1), pw);
    const double bottom = edge(std::ceil(sy * rect.y1), ph);
    // A rectangle wholly beyond the right side has both edges clamped to pw, so left < right fails
    // and nothing is cut.
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || !(left < right) || !(top < bottom))
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace qm
