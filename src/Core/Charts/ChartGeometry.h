#pragma once

// The pure geometry and decisions behind the drawn charts: the donut's band boundaries, gaps, hit
// ring and centre share; the storage meter's edges, gap, hit blocks and readout; the tooltip's
// placement beside or above a reading; whether a figure's change rolls its digits; the bar sheen's
// timing from its seed; and the line chart's rescale memory (swap on a large change of the x extent,
// glide otherwise). Plain values and functions; any thread except SwapMemory, which belongs to one
// chart on the main thread. Nothing fails: out-of-range input is clamped.

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Charts/LineLayout.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>

namespace qm {

// ---- Tooltip ----------------------------------------------------------------------------------
struct ChartTooltipRow {
    QString label, value;
    std::optional<QColor> tint;
    bool operator==(const ChartTooltipRow&) const = default;
};

struct ChartTooltipContent {
    QString title, value;
    std::optional<QColor> valueTint;
    std::optional<QString> deltaText;
    std::optional<QColor> deltaTint;
    std::optional<QString> detail;
    QList<ChartTooltipRow> rows;
    // Title, value, delta, detail, then "label value" per row, joined with ", ".
    QString spoken() const;
    bool operator==(const ChartTooltipContent&) const = default;
};

namespace TooltipPlacement {
enum class Mode { beside, above };
// Top-left corner of a card of `card` size inside a plot of `plot` size.
QPointF place(QPointF anchor, QSizeF plot, QSizeF card, Mode mode, double gap, double headroom);
// 0 above; beside: 1 when the card sits right of the anchor, -1 when left.
int side(QPointF anchor, QSizeF plot, Mode mode);
} // namespace TooltipPlacement

// ---- Donut ------------------------------------------------------------------------------------
struct DonutSlice {
    QString id, label;
    double value = 0;
    QString detail;
    ChartTint tint;
    bool operator==(const DonutSlice&) const = default;
};

namespace DonutGeometry {
constexpr double minimumShare = 0.02;
// One more boundary than slices, 0 ... 1, every slice at least 2 % of the turn when the total is above 0.
QList<double> offsets(const QList<DonutSlice>& slices);
struct Band {
    double start = 0, end = 0; // fractions of a turn
};
std::optional<Band> band(double from, double to);
// The slice under a pointer: within 0.62 r ... r of the centre, by angle clockwise from twelve o'clock.
std::optional<QString> hit(QPointF pointer, QPointF centre, double radius, const QList<double>& bounds,
                           const QList<DonutSlice>& slices);
// "<1%" for a share below half a per cent, else the whole percent.
QString shareText(double share);
// "Apps 42.0%, Media 13.1%" for assistive technologies.
QString spokenShares(const QList<DonutSlice>& slices);
} // namespace DonutGeometry

// ---- Storage meter ----------------------------------------------------------------------------
struct MeterSegment {
    ChartTint tint;
    double fraction = 0; // of the used width
    QString label;
    qint64 bytes = 0;
    QString id() const; // "<hex in decimal>-<label>"
    bool operator==(const MeterSegment&) const = default;
};

namespace MeterGeometry {
double gap(double height);
QList<double> edges(const QList<MeterSegment>& segments, double width, double fraction);
std::optional<QString> block(double x, const QList<double>& edges, const QList<MeterSegment>& segments);
ChartTooltipContent readout(const MeterSegment& segment, qint64 total);
} // namespace MeterGeometry

// "1,234,567 bytes" with the locale's grouping.
QString exactBytes(qint64 bytes);

// ---- Rolling figures and sheens -------------------------------------------------------------------
namespace RollingFigures {
// True when the two texts have the same letters in the same order: the digits roll; else cross-fade.
bool rolls(const QString& from, const QString& to);
} // namespace RollingFigures

struct GlintTiming {
    double duration = 6.5; // seconds
    double delay = 0;
    static GlintTiming forSeed(qint64 seed);
    static qint64 seedForFraction(double fraction);
    // The sweep starts 0.02 s after a restart, then after the delay; phase 0 ... 1 per cycle.
    static constexpr double startWait = 0.02;
    double phaseAt(double secondsSinceRestart) const;
    // Seconds from `secondsSinceRestart` until the band next starts across the bar: 0 while it
    // crosses, infinity for a cycle of no length.
    double untilCrossing(double secondsSinceRestart) const;
    // Seconds after the restart at which the cycle running at `secondsSinceRestart` began (the
    // first cycle's start until then), and that cycle's number from 0.
    double cycleStart(double secondsSinceRestart) const;
    qint64 cycle(double secondsSinceRestart) const;
    // The band crosses the bar during the first 1/2.6 of a cycle and is out of sight after it.
    static bool crossing(double phase) { return phase > 0 && phase < 1 / 2.6; }
    // Leading edge of the band along a bar of length L (band width max(0.34 L, 16)).
    static double bandWidth(double length) { return std::max(0.34 * length, 16.0); }
    static double bandOffset(double length, double phase) { return (length + bandWidth(length)) * 2.6 * phase - bandWidth(length); }
};

// The breathing rings of the day dots and of the bead, from a clock in seconds.
namespace PulsePhases {
double frac(double v);
// Two rings half a period apart, every 1/0.3 s; a dot at the trailing edge 0.35 of a period behind.
std::array<double, 2> dot(double seconds, double x, double width);
// The bead: every 1 1/3 s; without motion the still rings 0.3 and 0.7.
std::array<double, 2> bead(double seconds, bool motion);
} // namespace PulsePhases

// ---- Rescale --------------------------------------------------------------------------------------
// The layouts of one chart's rescale: a large change of the x extent erases the old line and draws the
// new one in; anything else glides. Main thread, one per chart.
class SwapMemory {
public:
    struct Drawn {
        std::optional<LineLayout> layout;
        std::optional<double> reference;
    };
    // The layout to draw for this request.
    Drawn layoutFor(const LineLayout& target, std::optional<double> reference, bool motion);
    // The erase has finished: the newest request becomes the drawn one.
    void settle();
    bool pending() const { return m_outgoing.layout.has_value(); }
    qint64 beginSwap() { return ++m_generation; }
    qint64 generation() const { return m_generation; }
    static bool swaps(const LineViewport& drawn, const LineViewport& next);

private:
    Drawn m_drawn, m_outgoing, m_latest;
    qint64 m_generation = 0;
};

} // namespace qm
