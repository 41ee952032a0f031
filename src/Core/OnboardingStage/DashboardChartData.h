#pragma once

// The staged dashboard's chart geometry ("charts-data.json") and the animated parts cut from it.
// Each card of the staged dashboard is a prepared picture; its small charts draw themselves in by
// revealing, one after another, rectangles cut from that picture. The file gives, per card name, the
// chart marks in the picture's own design space (W units wide, H high, origin top-left, y down);
// `DashboardChartPart::parts` turns one card's geometry into its ordered list of parts, and
// `DashboardChartPart::cropRect` maps a part's rectangle onto a picture of any pixel size.
//
// The file is read strictly and whole: a member without a positive, finite "W" or "H", a key with a
// value of the wrong shape, a number that is not finite, a bar without its whole "i" or true/false
// "g", or a file that is not one JSON object rejects the file, and then no card animates (their
// pictures still show). Coordinates are clamped in double to the picture before any conversion to
// whole pixels. Pure; any thread.

#include <QByteArray>
#include <QRect>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qm {

struct DashboardRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const DashboardRect&) const = default;
};
struct DashboardBarSpec {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    qint64 i = 0;
    bool g = false;
    bool operator==(const DashboardBarSpec&) const = default;
};
struct DashboardDonutSpec {
    double cx = 0, cy = 0, ri = 0, ro = 0;
    bool operator==(const DashboardDonutSpec&) const = default;
};
struct DashboardRowSpec {
    double yc = 0, end = 0;
    bool operator==(const DashboardRowSpec&) const = default;
};
struct DashboardSparkSpec {
    double x0 = 0, x1 = 0, h = 0;
    bool operator==(const DashboardSparkSpec&) const = default;
};
struct DashboardHBarSpec {
    double yc = 0, x0 = 0, x1 = 0, th = 0;
    bool operator==(const DashboardHBarSpec&) const = default;
};

struct DashboardChartData {
    double width = 0;    // "W"
    double height = 0;   // "H"
    std::optional<std::vector<DashboardBarSpec>> bars;
    std::optional<DashboardRect> pill;
    std::optional<DashboardRect> area;
    std::optional<std::vector<std::vector<double>>> line;
    std::optional<DashboardRect> timeline;   // "tl"
    std::optional<DashboardDonutSpec> donut;
    std::optional<std::vector<DashboardRowSpec>> rows;
    std::optional<double> rowHeight;   // "TH": half a row's band
    std::optional<double> textX0;      // "TX0"
    std::optional<double> textX1;      // "TX1"
    std::optional<DashboardSparkSpec> spark;
    std::optional<DashboardHBarSpec> bar;
    bool operator==(const DashboardChartData&) const = default;

    // The whole file, card name to chart; none when any member is malformed.
    static std::optional<std::map<QString, DashboardChartData>> decodeFile(const QByteArray& json);
};

struct DashboardChartPart {
    enum class Kind { grow, wipe, pulse, donut, pill };
    enum class Role { none, area, timeline, bar, spark };
    int id = 0;
    Kind kind = Kind::wipe;
    Role role = Role::none;
    DashboardRect rect;
    bool isGlow = false;
    double cx = 0;      // a bar's centre as a fraction of W
    double delay = 0;   // start within the chart's reveal, as a fraction of it
    double ringInner = 0, ringOuter = 0;
    bool operator==(const DashboardChartPart&) const = default;

    static std::vector<DashboardChartPart> parts(const QString& card, const DashboardChartData& data);
    // A part's rectangle (design units of a W x H chart) in pixels of a pw x ph picture, rounded
    // outward and clamped to the picture; none when that leaves nothing.
    static std::optional<QRect> cropRect(const DashboardRect& rect, double W, double H, int pw, int ph);
};

} // namespace qm
