/*
 * Draws a column chart of daily totals as a stack of separately painted layers: glow, halo, two
 * still pictures, day labels and the focused column with its pill. Property changes, resizes and
 * pointer moves lead to `refresh`, which compares keys of what each costly layer depends on and
 * redraws just those that differ; the rest is moving, showing or fading. The layers call back into
 * the draw functions, which read the item's current state, so `refresh` sets positions and boxes
 * before asking for a redraw. `render` runs the same functions on a single painter, applying the
 * layers' opacities by hand.
 */
#include "ActivityCurvesItem.h"

#include "ChartVisibility.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Time/DayIndex.h"
#include "Tiles/TilePainting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QHoverEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <QQuickWindow>

#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace qm {

namespace {

// The mask strips the alpha byte, so the mix works on plain RGB and the result is opaque whatever
// alpha `c` had.
QColor activityCurvesMix(const QColor& c, quint32 toward, double t)
{
    return QColor::fromRgb(AccentColors::mix(c.rgb() & 0xFFFFFF, toward, t));
}

QColor activityCurvesAlpha(QColor c, double a)
{
    // Callers pass sums and products of weights, so the value is held to the range that QColor
    // accepts.
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}


// The layers of the glow group: spread, colour, resting weight, focus-only, blur, and the strength
// while hovering and while calm.
struct ActivityGlowLayer {
    // Total widening in points, half on each side; the height grows by the same amount, half above
    // the column and half below the baseline.
    double spread;
    QColor color;
    // The share of the layer that the base picture paints for every column. The focus strip adds
    // the remainder, so 0.55 here leaves 0.45 for the strip.
    double rest;
    bool only;
    double blur, hover, calm;
};

QList<ActivityGlowLayer> activityGlowLayers(const QColor& core)
{
    const QColor bright = activityCurvesMix(core, 0xFFFFFF, 0.5);
    const QColor deep = activityCurvesMix(core, 0x000000, 0.25);
    // The first five layers are shared by all columns, and their calm strength is 0.62 of the
    // hovering one. `refresh` relies on that ratio when it calms the base glow by opacity alone,
    // so the two must change together. The last three have no resting weight and show only on the
    // focus column.
    return {
        {1, bright, 0.55, false, 2.5, 0.5, 0.5 * 0.62},   {3, bright, 0.55, false, 6, 0.34, 0.34 * 0.62},
        {7, core, 0.55, false, 14, 0.26, 0.26 * 0.62},    {16, core, 0.55, false, 30, 0.17, 0.17 * 0.62},
        {34, deep, 0.55, false, 60, 0.13, 0.13 * 0.62},   {2, bright, 0, true, 4, 0.75, 0.2},
        {10, core, 0, true, 18, 0.55, 0.12},              {28, core, 0, true, 44, 0.38, 0.07},
    };
}

// The reach of the focus column's glow on either side of its centre: half the widest spread and the
// blur's reach.
constexpr double activityGlowReach = 34 / 2.0 + 1.5 * 60;
// Pixels a point of the focus column's glow strip.
constexpr double activityGlowFocusScale = 0.25;

// Three box passes of half-width r over `line`, zero beyond its ends: the blur of the tile kit's
// blurred layers, along one axis.
void activityGlowBoxes(std::vector<double>& line, int r)
{
    if (r <= 0)
        return;
    // Each pass reads from this copy while writing `line`; reading `line` itself would mix blurred
    // values into the running sum.
    std::vector<double> copy(line.size());
    const int n = int(line.size());
    const double window = 2 * r + 1;
    for (int pass = 0; pass < 3; ++pass) {
        copy = line;
        // The sum starts as the window around pixel 0 and then slides, so the cost does not grow
        // with `r`. With r = 1, {0, 3, 0} becomes {1, 1, 1} after one pass and {2/3, 1, 2/3} after
        // two: what spreads past the ends is lost.
        double sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < n) ? copy[size_t(i)] : 0;
        for (int i = 0; i < n; ++i) {
            line[size_t(i)] = sum / window;
            if (i - r >= 0)
                sum -= copy[size_t(i - r)];
            if (i + r + 1 < n)
                sum += copy[size_t(i + r + 1)];
        }
    }
}

// How much of [from, to) the pixel [i, i + 1) covers, for every pixel of a line of n.
std::vector<double> activityGlowCoverage(int n, double from, double to)
{
    // Edge pixels get a fraction, which lets the glow move smoothly with the column. For n = 4 and
    // the range 1.25 to 3 the result is {0, 0.75, 1, 0}. A negative `n` gives an empty line
    // instead of a huge size.
    std::vector<double> out(size_t(std::max(n, 0)), 0.0);
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
    return out;
}

// The glow layers of one column into `group` (a quarter-resolution picture whose left edge stands at
// x `left`). A column's layer is a rectangle with a vertical ramp, blurred by boxes along each axis
// in turn, so it is the product of a blurred row and a blurred column: worked out per axis, not per
// pixel, which makes the focus column's glow cheap enough for every pointer step.
void activityGlowColumn(QImage& group, double scale, double left, const ActivityCurvesGeometry& g, qint64 total, int i,
                        double reveal, const QColor& core, const std::function<double(const ActivityGlowLayer&)>& weight,
                        const std::function<double(const ActivityGlowLayer&)>& opacity)
{
    const int w = group.width(), h = group.height();
    // Layers add up in floating point and are rounded once at the end, so faint layers are not
    // lost to 8-bit steps.
    std::vector<double> sum(size_t(w) * size_t(h) * 4, 0.0);
    const double d = g.drawnHeight(total, reveal);
    for (const ActivityGlowLayer& layer : activityGlowLayers(core)) {
        const double a = opacity(layer), o = weight(layer);
        if (a <= 0 || o <= 0)
            continue;
        // The rectangle is the column grown by half the spread on each side. With centre 100,
        // width 10 and spread 16 it runs from 87 to 113.
        const double x0 = g.centreX(i) - (g.columnWidth + layer.spread) / 2, y0 = g.baseline - d - layer.spread / 2;
        std::vector<double> across = activityGlowCoverage(w, (x0 - left) * scale, (x0 + g.columnWidth + layer.spread - left) * scale);
        std::vector<double> down = activityGlowCoverage(h, y0 * scale, (y0 + d + layer.spread) * scale);
        for (int y = 0; y < h; ++y) {
            // The pixel's centre is turned back into points to find its place on the ramp, which
            // falls from 1 at the top to 0.35 at the bottom. The gradient in `activityGlowGroup`
            // ends at the same 0.35, so both ways of drawing must keep it.
            const double t = std::clamp(((y + 0.5) / scale - y0) / (d + layer.spread), 0.0, 1.0);
            down[size_t(y)] *= o * (1.0 - 0.65 * t);
        }
        // Sigma is half the blur, in pixels of the small picture. Three boxes of width 2r + 1 have
        // the variance ((2r + 1)² - 1) / 4, and solving that for r gives the next line. A blur of
        // 60 at scale 0.25 has sigma 7.5 and r = 7; a blur of 2.5 would round to 0 and is raised
        // to 1.
        const double sigma = layer.blur > 0.1 ? layer.blur * scale / 2 : 0;
        const int r = sigma > 0 ? std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0))) : 0;
        activityGlowBoxes(across, r);
        activityGlowBoxes(down, r);
        // Blue, green, red, alpha: the order in which the packing loop below shifts them into the
        // pixel, blue lowest. The colours are multiplied by `a` here because the picture's format
        // is premultiplied.
        const double channel[4] = {layer.color.blueF() * a, layer.color.greenF() * a, layer.color.redF() * a, a};
        for (int y = 0; y < h; ++y) {
            if (down[size_t(y)] <= 0)
                continue;
            double* row = sum.data() + size_t(y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                const double v = across[size_t(x)] * down[size_t(y)];
                for (int c = 0; c < 4; ++c)
                    row[x * 4 + c] += v * channel[c];
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(group.scanLine(y));
        const double* row = sum.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            // Overlapping layers can add up to more than 1, so alpha is capped first and each
            // colour is then capped at alpha; a premultiplied pixel must not hold a colour above
            // its alpha. Sums of 0.7 and 0.6 give 1.3, stored as 255.
            const double alpha = std::min(row[x * 4 + 3], 1.0);
            quint32 pixel = quint32(std::lround(alpha * 255)) << 24;
            for (int c = 0; c < 3; ++c)
                pixel |= quint32(std::lround(std::min(row[x * 4 + c], alpha) * 255)) << (8 * c);
            line[x] = pixel;
        }
    }
}

// The glow layers over the columns [from, to) into `image` (its pixel ratio set), whose left edge
// stands at x `left`; `weight` gives a column's opacity in a layer; then every column is cut out.
void activityGlowGroup(QImage& image, double left, const ActivityCurvesGeometry& g, const QList<ActivityCurvePoint>& points,
                       double reveal, const QColor& core, int from, int to,
                       const std::function<double(const ActivityGlowLayer&)>& weight,
                       const std::function<double(const ActivityGlowLayer&)>& opacity)
{
    // Size in points, not pixels: 800 pixels at ratio 2 are 400 points, and the small picture is
    // then 100 pixels wide.
    const QSizeF size(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
    // The layers are soft: they are blurred at a quarter of the resolution and scaled up; the cut-out
    // of the columns is made at full resolution.
    constexpr double scale = 0.25;
    QImage group(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    group.setDevicePixelRatio(scale);
    group.fill(Qt::transparent);
    // A single column takes the cheap per-axis way, which the focus strip uses at each pointer
    // step. Several columns are painted and blurred layer by layer. `points[from]` needs a valid
    // index, which `drawGlowFocus` checks beforehand.
    if (to - from == 1) {
        activityGlowColumn(group, scale, left, g, points[from].total(), from, reveal, core, weight, opacity);
    } else {
        QPainter gp(&group);
        gp.setRenderHint(QPainter::Antialiasing);
        // Layers add their light, matching the plain sums in `activityGlowColumn`.
        gp.setCompositionMode(QPainter::CompositionMode_Plus);
        gp.translate(-left, 0);
        for (const ActivityGlowLayer& layer : activityGlowLayers(core)) {
            const double a = opacity(layer);
            const double o = weight(layer);
            if (a <= 0 || o <= 0)
                continue;
            // The layer's strength goes into the painter's opacity, while the column's weight goes
            // into the gradient's alpha below.
            gp.setOpacity(a);
            TilePainting::blurred(gp, size, layer.blur, [&](QPainter& lp) {
                lp.setPen(Qt::NoPen);
                for (int i = from; i < to; ++i) {
                    const double d = g.drawnHeight(points[i].total(), reveal);
                    const QRectF r(g.centreX(i) - (g.columnWidth + layer.spread) / 2, g.baseline - d - layer.spread / 2,
                                   g.columnWidth + layer.spread, d + layer.spread);
                    QLinearGradient fill(r.topLeft(), r.bottomLeft());
                    fill.setColorAt(0, activityCurvesAlpha(layer.color, o));
                    fill.setColorAt(1, activityCurvesAlpha(layer.color, 0.35 * o));
                    lp.setBrush(fill);
                    lp.drawRoundedRect(r, 4, 4);
                }
            });
        }
    }
    image.fill(Qt::transparent);
    QPainter mp(&image);
    mp.setRenderHint(QPainter::SmoothPixmapTransform);
    mp.drawImage(QRectF(QPointF(0, 0), size), group);
    // No glow falls on the columns themselves.
    mp.setRenderHint(QPainter::Antialiasing);
    // Opaque black under DestinationOut erases whatever the shape covers; its colour never shows.
    mp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    mp.setPen(Qt::NoPen);
    mp.setBrush(Qt::black);
    mp.translate(-left, 0);
    // Runs over all points, not just `from` to `to`, because the focus column's glow also reaches
    // its neighbours, and they must stay clear of it too.
    for (int i = 0; i < points.size(); ++i) {
        const double x = g.centreX(i);
        // Skips columns that lie wholly outside the strip, which keeps the focus strip cheap on a
        // long chart.
        if (x + g.columnWidth < left || x - g.columnWidth > left + size.width())
            continue;
        const double d = g.drawnHeight(points[i].total(), reveal);
        mp.drawRoundedRect(QRectF(x - g.columnWidth / 2, g.baseline - d, g.columnWidth, d), 3, 3);
    }
}

// A column's glass: its pane, inner light, rim and top highlight.
struct ActivityGlass {
    // `q` scales the pane's upper alphas; `a` and `b` are the rim's alpha at top and bottom; `c1`
    // is the even part of the inner light and `c2` the part that fades out downwards; `l` is the
    // highlight's alpha at mid-width.
    double q, rimWidth, a, b, c1, c2, l;
};

ActivityGlass activityGlassOf(bool isFocus, bool hovering)
{
    // The focus column brightens strongly on hover, its `q` going from 0.42 to 0.78. The other
    // columns keep their pane and rim, with a slightly weaker inner light and a stronger
    // highlight.
    return isFocus ? (hovering ? ActivityGlass{0.78, 1.4, 0.95, 0.3, 0.3, 0.5, 0.9} : ActivityGlass{0.42, 1.2, 0.7, 0.3, 0.1, 0.18, 0.7})
                   : (hovering ? ActivityGlass{0.26, 1.2, 0.5, 0.18, 0.03, 0.07, 0.5} : ActivityGlass{0.26, 1.2, 0.5, 0.18, 0.04, 0.08, 0.34});
}

void activityGlassColumn(QPainter* p, const QRectF& r, const ActivityGlass& glass, const QColor& core)
{
    const QColor rim = activityCurvesMix(core, 0xFFFFFF, 0.6);
    const QColor inner = activityCurvesMix(core, 0xFFFFFF, 0.3);
    QPainterPath shape;
    // Capped at half of either side, so a column just starting to grow does not fold over itself:
    // 10 wide and 2 high gives a corner of 1. The bottom corners stay square on the baseline.
    const double corner = std::min({3.0, r.width() / 2, r.height() / 2});
    shape.moveTo(r.bottomLeft());
    shape.lineTo(r.left(), r.top() + corner);
    shape.quadTo(r.topLeft(), QPointF(r.left() + corner, r.top()));
    shape.lineTo(r.right() - corner, r.top());
    shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + corner));
    shape.lineTo(r.bottomRight());
    shape.closeSubpath();
    QLinearGradient pane(r.topLeft(), r.bottomLeft());
    // A resting column (`q` 0.26) gets alphas of about 0.031, 0.013 and 0.03, so its pane is
    // faintest at 0.4 of its height. The last stop does not depend on `q`.
    pane.setColorAt(0, activityCurvesAlpha(core, 0.12 * glass.q));
    pane.setColorAt(0.4, activityCurvesAlpha(core, 0.12 * glass.q * 0.42));
    pane.setColorAt(1, activityCurvesAlpha(core, 0.03));
    p->fillPath(shape, pane);
    QLinearGradient light(r.topLeft(), r.bottomLeft());
    // For the calm focus column (`c1` 0.1, `c2` 0.18) the stops come to 0.192, 0.084 and 0.012.
    light.setColorAt(0, activityCurvesAlpha(inner, glass.c2 + 0.12 * glass.c1));
    light.setColorAt(0.5, activityCurvesAlpha(inner, 0.4 * glass.c2 + 0.12 * glass.c1));
    light.setColorAt(1, activityCurvesAlpha(inner, 0.12 * glass.c1));
    // Saved and restored so that the additive mode does not carry over to the rim and the caller's
    // later drawing.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Plus);
    p->fillPath(shape, light);
    p->restore();
    QLinearGradient rimFill(r.topLeft(), r.bottomLeft());
    rimFill.setColorAt(0, activityCurvesAlpha(rim, glass.a));
    rimFill.setColorAt(1, activityCurvesAlpha(rim, glass.b));
    p->strokePath(shape, QPen(QBrush(rimFill), glass.rimWidth));
    // The highlight is inset by 2 on each side, so a column of 4 or less has no room for it.
    if (r.width() > 4) {
        QLinearGradient top(QPointF(r.left() + 2, 0), QPointF(r.right() - 2, 0));
        top.setColorAt(0, activityCurvesAlpha(rim, 0));
        top.setColorAt(0.5, activityCurvesAlpha(rim, glass.l));
        top.setColorAt(1, activityCurvesAlpha(rim, 0));
        p->fillRect(QRectF(r.left() + 2, r.top(), r.width() - 4, 1.2), top);
    }
}

QFont activityDayFont()
{
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QString activityDayText(qint64 day)
{
    return dayStamp(DayIndex::date(day)).toUpper();
}

QRectF activityDayLabelBox(const ActivityCurvesGeometry& g, int i)
{
    // Resting labels, the hovered label and the focus box all take their rectangle from here,
    // which keeps a label in place when the pointer reaches its column.
    return QRectF(g.centreX(i) - 40, g.baseline + 2, 80, 16);
}

QFont activityPillFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Shared by `focusBox`, which sizes the layer, and `drawFocus`, which paints in it, so the pill is
// not cut off. In a chart 600 wide, text 100 wide makes a pill of 120; over a column at 590 its
// centre is held at 539 and it ends at 599. The right limit is applied last and wins when the
// chart is too narrow for both.
QRectF activityPillBox(const ActivityCurvesGeometry& g, qint64 total, int focus, double width, const QString& text)
{
    const QFontMetricsF metrics(activityPillFont());
    const double w = metrics.horizontalAdvance(text) + 20, h = metrics.height() + 8;
    // Centred over its column, but whole inside the chart (which clips): over today's column at
    // the right edge the pill moves in by its own half width.
    const double x = std::min(std::max(g.centreX(focus), std::max(ActivityCurvesGeometry::gutter + 28, w / 2 + 1)),
                              width - std::max(28.0, w / 2 + 1));
    // The centre sits 28 above the column's top but no higher than 14 from the chart's edge, so a
    // pill over a very tall column overlaps it. A top at 20 gives 14, not -8.
    const double y = std::max(g.columnTop(total) - 28, 14.0);
    return QRectF(x - w / 2, y - h / 2, w, h);
}

} // namespace

ActivityLayerItem::ActivityLayerItem(QQuickItem* parent, std::function<void(QPainter*)> draw)
    : PaintedImageItem(parent), m_draw(std::move(draw))
{
    setAntialiasing(true);
}

void ActivityLayerItem::paint(QPainter* p)
{
    // Counts drawings done, whereas `requests` counts those asked for; the two need not match.
    ++paints;
    m_draw(p);
}

void ActivityLayerItem::redraw()
{
    ++requests;
    update();
}

ActivityCurvesItem::ActivityCurvesItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setClip(true);   // the halo reaches past the chart
    // A common parent for both glow layers, so that one opacity makes them breathe together
    // without repainting either.
    m_glow = new QQuickItem(this);
    m_glow->setZ(-3);
    m_glow->setOpacity(breathing(0));
    m_glowBase = new ActivityLayerItem(m_glow, [this](QPainter* p) { drawGlowBase(p); Q_EMIT painted(); });
    // Shifting the painter lets `drawGlowFocus` work in chart coordinates although its layer
    // covers just a strip. The shift leaves the scale in `m11` untouched.
    m_glowFocus = new ActivityLayerItem(m_glow, [this](QPainter* p) {
        p->translate(-m_glowFocusLeft, 0);
        drawGlowFocus(p, p->transform().m11());   // the picture's pixels per point
        Q_EMIT painted();
    });
    m_halo = new ActivityLayerItem(this, [this](QPainter* p) { drawHalo(p); });
    m_halo->setZ(-2);
    // A radial light: a small texture, scaled up smoothly, holds it.
    m_halo->setTextureSize(QSize(256, 256));
    // Picture 0 is the calm chart and picture 1 the hovering one. Keeping both painted turns the
    // start and end of a hover into a change of opacity.
    for (int i = 0; i < 2; ++i) {
        m_stills[i] = new ActivityLayerItem(this, [this, i](QPainter* p) { drawStill(p, i == 1); Q_EMIT painted(); });
        m_stills[i]->setZ(-1);
    }
    m_dayLabels = new ActivityLayerItem(this, [this](QPainter* p) { drawDayLabels(p); });
    m_dayLabels->setZ(-1);
    // The layer is only as large as the focus box, so the painter is shifted for `drawFocus` to
    // use chart coordinates.
    m_focus = new ActivityLayerItem(this, [this](QPainter* p) {
        p->translate(-m_focusBox.topLeft());
        drawFocus(p);
        Q_EMIT painted();
    });
    m_focus->setZ(1);
    m_glowBase->setObjectName(QStringLiteral("activityGlowBase"));
    m_glowFocus->setObjectName(QStringLiteral("activityGlowFocus"));
    m_halo->setObjectName(QStringLiteral("activityHalo"));
    m_stills[0]->setObjectName(QStringLiteral("activityStillCalm"));
    m_stills[1]->setObjectName(QStringLiteral("activityStillHovering"));
    m_dayLabels->setObjectName(QStringLiteral("activityDayLabels"));
    m_focus->setObjectName(QStringLiteral("activityFocus"));
    connect(&ChartVisibility::shared(), &ChartVisibility::frame, this, &ActivityCurvesItem::breathe);
    connect(&ChartVisibility::shared(), &ChartVisibility::onScreenChanged, this, &ActivityCurvesItem::refresh);
    // Comes last because it touches every layer created above.
    refresh();
}

ActivityCurvesItem::~ActivityCurvesItem()
{
    // Frames were asked for under this pointer, so the request is withdrawn before the pointer
    // goes stale.
    ChartVisibility::shared().wantFrames(this, false);
}

double ActivityCurvesItem::breathing(double t)
{
    // The two waves have amplitudes of 0.28 and 0.22 around 0.5, so `v` stays within 0 and 1 and
    // the opacity between 0.84 and 1. At t = 0 `v` is about 0.71 and the opacity about 0.95, which
    // is also the steady value when motion is off.
    const double v = 0.5 + 0.28 * std::sin(0.8 * t) + 0.22 * std::sin(0.37 * t + 1.3);
    return v >= 1 ? 1.0 : 0.84 + 0.16 * std::max(v, 0.0);
}

void ActivityCurvesItem::breathe()
{
    m_glow->setOpacity(breathing(ChartVisibility::shared().seconds()));
}

int ActivityCurvesItem::paints() const { return m_stills[0]->paints + m_stills[1]->paints; }
int ActivityCurvesItem::glowPaints() const { return m_glowBase->paints + m_glowFocus->paints; }
// Counts runs of `drawGlowBase` that had something to draw, including those made by `render`; the
// focus strip is not counted.
int ActivityCurvesItem::glowDrawings() const { return m_glowDrawings; }
int ActivityCurvesItem::focusPaints() const { return m_focus->paints; }
double ActivityCurvesItem::glowOpacity() const { return m_glow->opacity(); }

QList<ActivityLayerItem*> ActivityCurvesItem::layers() const
{
    return {m_glowBase, m_glowFocus, m_halo, m_stills[0], m_stills[1], m_dayLabels, m_focus};
}

void ActivityCurvesItem::setPoints(const QVariantList& points)
{
    QList<ActivityCurvePoint> values;
    for (const QVariant& v : points) {
        const QVariantMap m = v.toMap();
        // A key missing from the map reads as 0.
        values.append({m.value("day").toLongLong(), m.value("made").toLongLong(), m.value("changed").toLongLong(),
                       m.value("bytes").toLongLong()});
    }
    // Stored before `setPointValues`, which emits `pointsChanged`, so that listeners find the new
    // list in place.
    m_pointList = points;
    setPointValues(values);
}

void ActivityCurvesItem::setPointValues(const QList<ActivityCurvePoint>& points)
{
    // Taken without comparing; `refresh` finds out through its keys whether the pictures have to
    // change.
    m_points = points;
    Q_EMIT pointsChanged();
    refresh();
}

void ActivityCurvesItem::setBusiest(qint64 day) { if (day != m_busiest) { m_busiest = day; refresh(); } }
void ActivityCurvesItem::setBusiestCount(qint64 count) { if (count != m_busiestCount) { m_busiestCount = count; refresh(); } }
void ActivityCurvesItem::setReveal(double reveal) { if (reveal != m_reveal) { m_reveal = reveal; refresh(); } }
void ActivityCurvesItem::setTileSize(const QSizeF& size) { if (size != m_tileSize) { m_tileSize = size; refresh(); } }
void ActivityCurvesItem::setCore(const QColor& core) { if (core != m_core) { m_core = core; refresh(); } }

void ActivityCurvesItem::setHoveredDay(qint64 day)
{
    // Pointer moves within one column stop here, so only a step to another day costs a refresh.
    if (day == m_hovered)
        return;
    m_hovered = day;
    Q_EMIT hoveredDayChanged();
    refresh();
}

QStringList ActivityCurvesItem::labels() const
{
    qint64 highest = 0;
    for (const auto& p : m_points)
        highest = std::max(highest, p.total());
    return ActivityScale(highest).labels();
}

int ActivityCurvesItem::busiestColumn() const
{
    // A negative day means there is no busiest one; a day that is not among the points also gives
    // -1.
    if (m_busiest < 0)
        return -1;
    for (int i = 0; i < m_points.size(); ++i)
        if (m_points[i].day == m_busiest)
            return i;
    return -1;
}

int ActivityCurvesItem::focusColumn() const
{
    // A hovered day takes precedence. If it is no longer among the points the answer is -1,
    // without falling back to the busiest column, and the focus layers are hidden.
    if (m_hovered < 0)
        return busiestColumn();
    for (int i = 0; i < m_points.size(); ++i)
        if (m_points[i].day == m_hovered)
            return i;
    return -1;
}

double ActivityCurvesItem::haloRadius() const
{
    // A tile of 700 by 300 gives 420; a small or unset one gets the lower bound of 240.
    return std::clamp(std::max(m_tileSize.width(), m_tileSize.height()) * 0.6, 240.0, 520.0);
}

QString ActivityCurvesItem::pillText(int focus) const
{
    const bool hovering = m_hovered >= 0;
    // The separately set count is used only for the busiest day at rest, and only when it is not
    // negative; otherwise the number is the column's own total. `focus` must be a valid index.
    const qint64 count = !hovering && m_points[focus].day == m_busiest && m_busiestCount >= 0 ? m_busiestCount : m_points[focus].total();
    return hovering ? countText(count, tr("%n file"), tr("%n files"))
                    : countText(count, tr("Peak day · %n file"), tr("Peak day · %n files"));
}

QRectF ActivityCurvesItem::focusBox() const
{
    const int focus = focusColumn();
    if (focus < 0)
        return {};
    const ActivityCurvesGeometry g(m_points, width(), height());
    const double d = g.drawnHeight(m_points[focus].total(), m_reveal);
    // Two points of margin leave room for the outer half of the rim, which is at most 1.4 wide.
    QRectF box(g.centreX(focus) - g.columnWidth / 2 - 2, g.baseline - d - 2, g.columnWidth + 4, d + 4);
    if (m_hovered >= 0)
        box |= activityDayLabelBox(g, focus);
    // The same condition guards the pill in `drawFocus`; if the two differed, the pill would be
    // clipped or the layer needlessly large.
    if (m_reveal >= 1)
        box |= activityPillBox(g, m_points[focus].total(), focus, width(), pillText(focus)).adjusted(-1, -1, 1, 1);
    // Rounded outwards to whole points, so the layer starts on a whole coordinate and cuts nothing
    // off: 10.4 to 20.2 becomes 10 to 21.
    return QRectF(QPointF(std::floor(box.left()), std::floor(box.top())), QPointF(std::ceil(box.right()), std::ceil(box.bottom())));
}

void ActivityCurvesItem::refresh()
{
    const int focus = focusColumn();
    const bool hovering = m_hovered >= 0;
    // Everything the base glow depends on, and the common part of the other chart keys. A new
    // input to those drawings has to be added here, or their pictures go stale.
    const BaseKey key{size(), m_points, m_reveal, m_core.rgba()};
    const bool drawable = !size().isEmpty();

    m_glowBase->setSize(size());
    // The base is painted at hovering strength, and 0.62 brings it down to the calm one, so
    // hovering does not repaint it.
    m_glowBase->setOpacity(hovering ? 1.0 : 0.62);
    if (m_baseKey != key) {
        m_baseKey = key;
        m_glowBase->redraw();
    }
    m_glowFocus->setVisible(focus >= 0 && drawable);
    if (focus >= 0 && drawable) {
        // Hovering belongs to this key because one opacity could not turn one state into the
        // other: the focus-only layers fall from 0.75 to 0.2 and from 0.55 to 0.12, not by the
        // 0.62 of the shared ones.
        const std::tuple<int, bool, BaseKey> glowKey{focus, hovering, key};
        if (m_glowFocusKey != glowKey) {
            m_glowFocusKey = glowKey;
            const ActivityCurvesGeometry g(m_points, width(), height());
            // The reach is 17 + 90 = 107 points. A column at 300 in a wide chart gets a strip from
            // 193 to 407, 214 wide and 54 texture pixels across; one at 50 starts at 0.
            m_glowFocusLeft = std::max(0.0, std::floor(g.centreX(focus) - activityGlowReach));
            const double right = std::min(width(), std::ceil(g.centreX(focus) + activityGlowReach));
            m_glowFocus->setPosition(QPointF(m_glowFocusLeft, 0));
            const QSizeF strip(std::max(right - m_glowFocusLeft, 1.0), height());
            m_glowFocus->setSize(strip);
            // The glow is soft: a quarter of the resolution holds it, and the picture is scaled up
            // when it is put on screen, so a step costs a small drawing.
            m_glowFocus->setTextureSize(QSize(int(std::ceil(strip.width() * activityGlowFocusScale)),
                                              int(std::ceil(strip.height() * activityGlowFocusScale))));
            m_glowFocus->redraw();
        }
    }

    const double r = haloRadius();
    // Position is left out, so following the pointer moves the halo's picture without painting it
    // again.
    const std::pair<double, QRgb> haloKey{r, m_core.rgba()};
    if (m_haloKey != haloKey) {
        m_haloKey = haloKey;
        m_halo->setSize(QSizeF(2 * r, 2 * r));
        m_halo->redraw();
    }
    m_halo->setVisible(focus >= 0 && drawable);
    if (focus >= 0 && drawable) {
        const ActivityCurvesGeometry g(m_points, width(), height());
        m_halo->setPosition(QPointF(g.centreX(focus) - r, g.columnTop(m_points[focus].total()) - r));
        // Multiplying by the reveal fades the halo in as the columns grow.
        m_halo->setOpacity(m_reveal * (hovering ? 1.0 : 0.7));
    }

    for (int i = 0; i < 2; ++i) {
        ActivityLayerItem* still = m_stills[i];
        still->setSize(size());
        // The calm picture leaves out the busiest column: the focus layer draws it brighter.
        const std::tuple<BaseKey, qint64, bool> stillKey{key, i == 0 ? m_busiest : -1, i == 1};
        // The busiest day enters only the calm picture's key; the hovering one draws every column
        // and holds -1 there, so a new busiest day repaints one picture.
        if (m_stillKeys[i] != stillKey) {
            m_stillKeys[i] = stillKey;
            still->redraw();
        }
        // Exactly one of the two is shown: picture 1 while hovering, picture 0 otherwise.
        still->setOpacity((i == 1) == hovering ? 1.0 : 0.0);
    }

    // The resting day labels: the pointed day's label pushes aside those it would run into.
    {
        const ActivityCurvesGeometry g(m_points, width(), height());
        const QFontMetricsF metrics(activityDayFont());
        m_resting = g.restingLabels([&](int i) { return metrics.horizontalAdvance(activityDayText(m_points[i].day)); },
                                    hovering ? focus : -1);
        m_dayLabels->setSize(size());
        // The list of labels is the key, not the hovered day, so a step that pushes aside the same
        // labels repaints nothing.
        const std::pair<BaseKey, QList<int>> labelsKey{key, m_resting};
        if (m_labelsKey != labelsKey) {
            m_labelsKey = labelsKey;
            m_dayLabels->redraw();
        }
    }

    // Set before the redraw, since the layer's callback shifts its painter by this box. There is
    // no key here: the layer is small, and its pill, label and glass vary with nearly every input.
    m_focusBox = focusBox();
    m_focus->setVisible(!m_focusBox.isEmpty() && drawable);
    if (!m_focusBox.isEmpty()) {
        m_focus->setPosition(m_focusBox.topLeft());
        m_focus->setSize(m_focusBox.size());
        m_focus->redraw();
    }

    // The breath is slow (its opacity moves a twentieth a second at most): a step a second reads the
    // same as every frame and costs the window one redraw a second instead of twenty.
    ChartVisibility::shared().wantFrames(this, ChartVisibility::motion() && m_reveal >= 1, ChartVisibility::slowFrameMs);
    // No more frames are wanted, so the glow is put back to its fixed opacity rather than left in
    // mid-breath.
    if (!ChartVisibility::motion())
        m_glow->setOpacity(breathing(0));
    Q_EMIT changed();
}

void ActivityCurvesItem::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickItem::geometryChange(now, before);
    // A mere move changes nothing in the pictures, which are drawn relative to the item.
    if (now.size() != before.size())
        refresh();
}

void ActivityCurvesItem::hoverMoveEvent(QHoverEvent* event)
{
    const ActivityCurvesGeometry g(m_points, width(), height());
    const auto column = g.columnAt(event->position().x());
    // Over a spot without a column the day becomes -1, as when the pointer leaves, and the busiest
    // column takes the focus again.
    setHoveredDay(column ? m_points[*column].day : -1);
}

void ActivityCurvesItem::hoverLeaveEvent(QHoverEvent*)
{
    setHoveredDay(-1);
}

void ActivityCurvesItem::drawGlowBase(QPainter* p) const
{
    if (size().isEmpty() || m_points.isEmpty())
        return;
    ++m_glowDrawings;
    const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels, with the ratio set afterwards so that the drawing code goes on
    // working in points.
    QImage image((size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Every column at its resting weight, at the hovering strength (calm is the layer at 0.62).
    activityGlowGroup(image, 0, ActivityCurvesGeometry(m_points, width(), height()), m_points, m_reveal, m_core, 0,
                      int(m_points.size()), [](const ActivityGlowLayer& l) { return l.rest; },
                      [](const ActivityGlowLayer& l) { return l.only ? 0.0 : l.hover; });
    p->drawImage(QRectF(QPointF(0, 0), size()), image);
}

void ActivityCurvesItem::drawGlowFocus(QPainter* p, double dpr) const
{
    const int focus = focusColumn();
    if (focus < 0 || size().isEmpty())
        return;
    // The focus column's glow over its resting one, in a strip that holds its widest blur.
    const QSizeF strip = m_glowFocus->size();
    QImage image((strip * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A very narrow strip at a quarter of the resolution can round down to no pixels at all: 1
    // point wide becomes 0.
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    const bool hovering = m_hovered >= 0;
    // Adds what the base leaves out. For a shared layer, hovering gives 0.55 + 0.45 = 1 times its
    // strength; at rest the base counts 0.62 × 0.55 and the strip 0.45 of the calm value, itself
    // 0.62 of the hovering one, which together make the calm strength.
    activityGlowGroup(image, m_glowFocusLeft, ActivityCurvesGeometry(m_points, width(), height()), m_points, m_reveal, m_core,
                      focus, focus + 1, [](const ActivityGlowLayer& l) { return l.only ? 1.0 : 1.0 - l.rest; },
                      [hovering](const ActivityGlowLayer& l) { return hovering ? l.hover : l.calm; });
    p->drawImage(QRectF(QPointF(m_glowFocusLeft, 0), strip), image);
}

void ActivityCurvesItem::drawHalo(QPainter* p) const
{
    const double r = haloRadius();
    // Drawn in the layer's own square of side 2r, hence the centre at (r, r); `render` has to move
    // the painter to the halo's position first.
    QRadialGradient halo(QPointF(r, r), r);
    const std::pair<double, double> stops[] = {{0, 0.24}, {0.2, 0.14}, {0.5, 0.06}, {0.78, 0.018}, {1, 0}};
    for (const auto& [at, a] : stops)
        halo.setColorAt(at, activityCurvesAlpha(m_core, a));
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(halo);
    p->drawEllipse(QPointF(r, r), r, r);
}

void ActivityCurvesItem::drawStill(QPainter* p, bool hovering) const
{
    p->setRenderHint(QPainter::Antialiasing);
    const ActivityCurvesGeometry g(m_points, width(), height());
    // Grid: rules at 0, 1/3, 2/3 and the top of the plot, labels in the gutter.
    const QStringList labels = ActivityScale(g.top).labels();
    QFont axis;
    axis.setPixelSize(10);
    p->setFont(axis);
    // Goes from the top down, so label 0 belongs to the highest rule. A plot 150 high has rules 0,
    // 50, 100 and 150 below the headroom. `value(k)` gives an empty text if a label is missing.
    for (int k = 0; k < 4; ++k) {
        const double y = ActivityCurvesGeometry::headroom + g.plotHeight * k / 3.0;
        p->setPen(QPen(QColor(255, 255, 255, 26), 1));
        p->drawLine(QPointF(ActivityCurvesGeometry::gutter, y), QPointF(ActivityCurvesGeometry::gutter + g.plotWidth, y));
        p->setPen(QColor(255, 255, 255, 110));
        p->drawText(QRectF(0, y - 8, ActivityCurvesGeometry::gutter - 8, 16), Qt::AlignRight | Qt::AlignVCenter, labels.value(k));
    }
    // Floor pool.
    {
        const double pw = g.plotWidth;
        QRadialGradient pool(QPointF(0, 0), 0.54 * pw);
        pool.setColorAt(0, activityCurvesAlpha(m_core, 0.11));
        pool.setColorAt(0.45, activityCurvesAlpha(m_core, 0.04));
        pool.setColorAt(1, activityCurvesAlpha(m_core, 0));
        p->save();
        p->setOpacity(m_reveal);
        p->setCompositionMode(QPainter::CompositionMode_Plus);
        p->translate(ActivityCurvesGeometry::gutter + pw / 2, g.baseline + 4);
        // Flattens the circle, gradient included, into an ellipse a tenth as high: a plot 500 wide
        // gets a pool reaching 270 to either side and 27 up and down.
        p->scale(1, 0.1);
        p->setPen(Qt::NoPen);
        p->setBrush(pool);
        p->drawEllipse(QPointF(0, 0), 0.54 * pw, 0.54 * pw);
        p->restore();
    }
    // Glass columns at rest; the calm chart leaves the busiest column to the focus layer.
    const int skipped = hovering ? -1 : busiestColumn();
    const ActivityGlass glass = activityGlassOf(false, hovering);
    for (int i = 0; i < m_points.size(); ++i) {
        // At rest the focus column is the busiest one, so the column left out here is the one
        // `drawFocus` paints. Without a busiest column the index is -1 and none is skipped.
        if (i == skipped)
            continue;
        const double d = g.drawnHeight(m_points[i].total(), m_reveal);
        activityGlassColumn(p, QRectF(g.centreX(i) - g.columnWidth / 2, g.baseline - d, g.columnWidth, d), glass, m_core);
    }
}

void ActivityCurvesItem::drawDayLabels(QPainter* p) const
{
    p->setRenderHint(QPainter::Antialiasing);
    const ActivityCurvesGeometry g(m_points, width(), height());
    p->setFont(activityDayFont());
    p->setPen(QColor(235, 235, 245, int(0.6 * 0.75 * 255)));
    // The indices date from the last `refresh`, so each is checked against the points before use.
    for (int i : m_resting)
        if (i < m_points.size())
            p->drawText(activityDayLabelBox(g, i), Qt::AlignCenter, activityDayText(m_points[i].day));
}

void ActivityCurvesItem::drawFocus(QPainter* p) const
{
    const int focus = focusColumn();
    if (focus < 0)
        return;
    p->setRenderHint(QPainter::Antialiasing);
    const bool hovering = m_hovered >= 0;
    const ActivityCurvesGeometry g(m_points, width(), height());
    const double d = g.drawnHeight(m_points[focus].total(), m_reveal);
    // While hovering, the still picture holds this column at rest: its brighter glass goes over it.
    activityGlassColumn(p, QRectF(g.centreX(focus) - g.columnWidth / 2, g.baseline - d, g.columnWidth, d),
                        activityGlassOf(true, hovering), m_core);
    // The hovered day was passed to `restingLabels` as the one to make room for; its label is
    // painted here in full white.
    if (hovering) {
        p->setFont(activityDayFont());
        p->setPen(QColor(255, 255, 255));
        p->drawText(activityDayLabelBox(g, focus), Qt::AlignCenter, activityDayText(m_points[focus].day));
    }
    // Peak pill (while not hovering) or the hovered day's count.
    if (m_reveal >= 1) {
        const QString text = pillText(focus);
        const QRectF pill = activityPillBox(g, m_points[focus].total(), focus, width(), text);
        const double h = pill.height();
        // The pen stays set for both fills, so the outline is laid down twice. Black goes first to
        // dim what lies behind, then the tint; the radius of half the height makes the ends round.
        p->setPen(QPen(activityCurvesAlpha(m_core, 0.35), 1));
        p->setBrush(QColor(0, 0, 0, 128));
        p->drawRoundedRect(pill, h / 2, h / 2);
        p->setBrush(activityCurvesAlpha(m_core, 0.18));
        p->drawRoundedRect(pill, h / 2, h / 2);
        p->setFont(activityPillFont());
        p->setPen(QColor(255, 255, 255));
        p->drawText(pill, Qt::AlignCenter, text);
    }
}

// Follows the layers' stacking from back to front. Each part is saved and restored because the
// draw functions leave their pen, font, brush and hints set on the painter.
void ActivityCurvesItem::render(QPainter* p)
{
    const bool hovering = m_hovered >= 0;
    p->save();
    // The base layer sits inside the breathing group, so on screen both opacities multiply; here
    // that is done by hand.
    p->setOpacity(m_glow->opacity() * m_glowBase->opacity());
    drawGlowBase(p);
    p->restore();
    if (m_glowFocus->isVisible()) {
        p->save();
        p->setOpacity(m_glow->opacity());
        // Passes the scale that the on-screen strip uses, so the glow comes out equally soft.
        drawGlowFocus(p, activityGlowFocusScale);
        p->restore();
    }
    if (m_halo->isVisible()) {
        p->save();
        p->setOpacity(m_halo->opacity());
        p->translate(m_halo->position());
        drawHalo(p);
        p->restore();
    }
    p->save();
    drawStill(p, hovering);
    p->restore();
    p->save();
    drawDayLabels(p);
    p->restore();
    p->save();
    drawFocus(p);
    p->restore();
}

// Leaves out glow, halo and focus column, so at rest the busiest column is absent. The painter's
// state is not restored.
void ActivityCurvesItem::renderStill(QPainter* p)
{
    drawStill(p, m_hovered >= 0);
    drawDayLabels(p);
}

} // namespace qm

#include "moc_ActivityCurvesItem.cpp"
