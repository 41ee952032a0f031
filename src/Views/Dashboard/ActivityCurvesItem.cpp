#include "ActivityCurvesItem.h"

#include "ChartVisibility.h"
#include "Core/Format/DateStamps.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Time/DayIndex.h"
#include "Tiles/TilePainting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHoverEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <QQuickWindow>

#include <cmath>
#include <functional>
#include <optional>

namespace qm {

namespace {

QColor activityCurvesMix(const QColor& c, quint32 toward, double t)
{
    return QColor::fromRgb(AccentColors::mix(c.rgb() & 0xFFFFFF, toward, t));
}

QColor activityCurvesAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

} // namespace

// The glow group, in two cached pictures: the glow of every column at rest (redrawn only when the
// columns, the size, the reveal or the colour change) and the focus column's own glow, drawn over a
// strip around that column only. Hovering another column redraws the strip; calm and hovering differ
// for the resting glow only by a factor, so it is composed at another opacity, never redrawn.
class ActivityGlowItem : public QQuickPaintedItem {
public:
    explicit ActivityGlowItem(ActivityCurvesItem* owner)
        : QQuickPaintedItem(owner), m_owner(owner)
    {
        setAntialiasing(true);
    }
    void paint(QPainter* p) override;
    void set(const ActivityCurvesGeometry& g, const QList<ActivityCurvePoint>& points, int focus, bool hovering,
             double reveal, const QColor& core)
    {
        m_geometry = g;
        m_points = points;
        m_focus = focus;
        m_hovering = hovering;
        m_reveal = reveal;
        m_core = core;
        update();
    }
    int paints = 0;       // compositions
    int baseDrawings = 0; // drawings of the resting glow

private:
    struct Layer {
        double spread;
        QColor color;
        double rest;
        bool only;
        double blur, hover, calm;
    };
    QList<Layer> layers() const;
    // The layers over the columns [from, to) into `image` (its pixel ratio set), whose left edge
    // stands at x `left`; `weight` gives a column's opacity in a layer; then the columns cut out.
    void drawGroup(QImage& image, double left, int from, int to, const std::function<double(const Layer&, int)>& weight,
                   const std::function<double(const Layer&)>& opacity) const;

    ActivityCurvesItem* m_owner;
    ActivityCurvesGeometry m_geometry{{}, 0, 0};
    QList<ActivityCurvePoint> m_points;
    int m_focus = -1;
    bool m_hovering = false;
    double m_reveal = 1;
    QColor m_core;

    struct BaseKey {
        QSizeF size;
        double dpr = 0;
        QList<ActivityCurvePoint> points;
        double reveal = 0;
        QRgb core = 0;
        bool operator==(const BaseKey&) const = default;
    };
    std::optional<BaseKey> m_baseKey;
    QImage m_base;
    std::optional<std::pair<int, bool>> m_focusKey;
    QImage m_focusImage;
    double m_focusLeft = 0;
};

QList<ActivityGlowItem::Layer> ActivityGlowItem::layers() const
{
    const QColor bright = activityCurvesMix(m_core, 0xFFFFFF, 0.5);
    const QColor deep = activityCurvesMix(m_core, 0x000000, 0.25);
    return {
        {1, bright, 0.55, false, 2.5, 0.5, 0.5 * 0.62},   {3, bright, 0.55, false, 6, 0.34, 0.34 * 0.62},
        {7, m_core, 0.55, false, 14, 0.26, 0.26 * 0.62},  {16, m_core, 0.55, false, 30, 0.17, 0.17 * 0.62},
        {34, deep, 0.55, false, 60, 0.13, 0.13 * 0.62},   {2, bright, 0, true, 4, 0.75, 0.2},
        {10, m_core, 0, true, 18, 0.55, 0.12},            {28, m_core, 0, true, 44, 0.38, 0.07},
    };
}

void ActivityGlowItem::drawGroup(QImage& image, double left, int from, int to,
                                 const std::function<double(const Layer&, int)>& weight,
                                 const std::function<double(const Layer&)>& opacity) const
{
    const ActivityCurvesGeometry& g = m_geometry;
    const QSizeF size(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
    // The layers are soft: they are blurred at a quarter of the resolution and scaled up; the cut-out
    // of the columns is made at full resolution.
    constexpr double scale = 0.25;
    QImage group(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))), QImage::Format_ARGB32_Premultiplied);
    group.setDevicePixelRatio(scale);
    group.fill(Qt::transparent);
    {
        QPainter gp(&group);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.setCompositionMode(QPainter::CompositionMode_Plus);
        gp.translate(-left, 0);
        for (const Layer& layer : layers()) {
            const double a = opacity(layer);
            if (a <= 0)
                continue;
            gp.setOpacity(a);
            TilePainting::blurred(gp, size, layer.blur, [&](QPainter& lp) {
                lp.setPen(Qt::NoPen);
                for (int i = from; i < to; ++i) {
                    const double o = weight(layer, i);
                    if (o <= 0)
                        continue;
                    const double d = g.drawnHeight(m_points[i].total(), m_reveal);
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
    mp.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    mp.setPen(Qt::NoPen);
    mp.setBrush(Qt::black);
    mp.translate(-left, 0);
    for (int i = 0; i < m_points.size(); ++i) {
        const double x = g.centreX(i);
        if (x + g.columnWidth < left || x - g.columnWidth > left + size.width())
            continue;
        const double d = g.drawnHeight(m_points[i].total(), m_reveal);
        mp.drawRoundedRect(QRectF(x - g.columnWidth / 2, g.baseline - d, g.columnWidth, d), 3, 3);
    }
}

void ActivityGlowItem::paint(QPainter* p)
{
    ++paints;
    Q_EMIT m_owner->painted();
    const QSizeF size(width(), height());
    if (size.isEmpty() || m_points.isEmpty())
        return;
    const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const BaseKey key{size, dpr, m_points, m_reveal, m_core.rgba()};
    if (!m_baseKey || !(*m_baseKey == key)) {
        m_baseKey = key;
        m_focusKey.reset();
        ++baseDrawings;
        m_base = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_base.setDevicePixelRatio(dpr);
        // Every column at its resting weight, at the hovering strength (calm is 0.62 of it).
        drawGroup(m_base, 0, 0, int(m_points.size()), [](const Layer& l, int) { return l.rest; },
                  [](const Layer& l) { return l.only ? 0.0 : l.hover; });
    }
    if (m_focus >= 0 && m_focus < m_points.size()) {
        const std::pair<int, bool> focusKey{m_focus, m_hovering};
        if (m_focusKey != focusKey) {
            m_focusKey = focusKey;
            // The focus column's glow over its resting one, in a strip that holds its widest blur.
            const double reach = 34 / 2.0 + 1.5 * 60; // half the widest spread and the blur's reach
            m_focusLeft = std::max(0.0, std::floor(m_geometry.centreX(m_focus) - reach));
            const double right = std::min(size.width(), std::ceil(m_geometry.centreX(m_focus) + reach));
            m_focusImage = QImage(QSize(int(std::ceil((right - m_focusLeft) * dpr)), int(std::ceil(size.height() * dpr))),
                                  QImage::Format_ARGB32_Premultiplied);
            m_focusImage.setDevicePixelRatio(dpr);
            if (!m_focusImage.isNull())
                drawGroup(m_focusImage, m_focusLeft, m_focus, m_focus + 1,
                          [](const Layer& l, int) { return l.only ? 1.0 : 1.0 - l.rest; },
                          [this](const Layer& l) { return m_hovering ? l.hover : l.calm; });
        }
    }
    p->setCompositionMode(QPainter::CompositionMode_Plus);
    const double before = p->opacity();
    p->setOpacity(before * (m_hovering ? 1.0 : 0.62));
    p->drawImage(QRectF(QPointF(0, 0), size), m_base);
    p->setOpacity(before);
    if (m_focus >= 0 && m_focus < m_points.size() && !m_focusImage.isNull())
        p->drawImage(QPointF(m_focusLeft, 0), m_focusImage);
}

ActivityCurvesItem::ActivityCurvesItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_glow(new ActivityGlowItem(this))
{
    setAntialiasing(true);
    setAcceptHoverEvents(true);
    m_glow->setZ(-1);
    m_glow->setOpacity(breathing(0));
    connect(&ChartVisibility::shared(), &ChartVisibility::frame, this, &ActivityCurvesItem::breathe);
    connect(&ChartVisibility::shared(), &ChartVisibility::onScreenChanged, this, &ActivityCurvesItem::refresh);
    refresh();
}

ActivityCurvesItem::~ActivityCurvesItem()
{
    ChartVisibility::shared().wantFrames(this, false);
}

double ActivityCurvesItem::breathing(double t)
{
    const double v = 0.5 + 0.28 * std::sin(0.8 * t) + 0.22 * std::sin(0.37 * t + 1.3);
    return v >= 1 ? 1.0 : 0.84 + 0.16 * std::max(v, 0.0);
}

void ActivityCurvesItem::breathe()
{
    m_glow->setOpacity(breathing(ChartVisibility::shared().seconds()));
}

int ActivityCurvesItem::glowPaints() const { return m_glow->paints; }
int ActivityCurvesItem::glowDrawings() const { return m_glow->baseDrawings; }
double ActivityCurvesItem::glowOpacity() const { return m_glow->opacity(); }

void ActivityCurvesItem::setPoints(const QVariantList& points)
{
    QList<ActivityCurvePoint> values;
    for (const QVariant& v : points) {
        const QVariantMap m = v.toMap();
        values.append({m.value("day").toLongLong(), m.value("made").toLongLong(), m.value("changed").toLongLong(),
                       m.value("bytes").toLongLong()});
    }
    m_pointList = points;
    setPointValues(values);
}

void ActivityCurvesItem::setPointValues(const QList<ActivityCurvePoint>& points)
{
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

int ActivityCurvesItem::focusColumn() const
{
    const qint64 focus = m_hovered >= 0 ? m_hovered : m_busiest;
    if (focus < 0)
        return -1;
    for (int i = 0; i < m_points.size(); ++i)
        if (m_points[i].day == focus)
            return i;
    return -1;
}

void ActivityCurvesItem::refresh()
{
    m_glow->setSize(size());
    m_glow->set(ActivityCurvesGeometry(m_points, width(), height()), m_points, focusColumn(), m_hovered >= 0, m_reveal, m_core);
    // The breath is slow (its opacity moves a twentieth a second at most): a step a second reads the
    // same as every frame and costs the window one redraw a second instead of twenty.
    ChartVisibility::shared().wantFrames(this, ChartVisibility::motion() && m_reveal >= 1, ChartVisibility::slowFrameMs);
    if (!ChartVisibility::motion())
        m_glow->setOpacity(breathing(0));
    Q_EMIT changed();
    update();
}

void ActivityCurvesItem::geometryChange(const QRectF& now, const QRectF& before)
{
    QQuickPaintedItem::geometryChange(now, before);
    if (now.size() != before.size())
        refresh();
}

void ActivityCurvesItem::hoverMoveEvent(QHoverEvent* event)
{
    const ActivityCurvesGeometry g(m_points, width(), height());
    const auto column = g.columnAt(event->position().x());
    setHoveredDay(column ? m_points[*column].day : -1);
}

void ActivityCurvesItem::hoverLeaveEvent(QHoverEvent*)
{
    setHoveredDay(-1);
}

void ActivityCurvesItem::render(QPainter* p)
{
    p->save();
    p->setOpacity(m_glow->opacity());
    m_glow->paint(p);
    p->restore();
    paint(p);
}

void ActivityCurvesItem::paint(QPainter* p)
{
    ++m_paints;
    Q_EMIT painted();
    p->setRenderHint(QPainter::Antialiasing);
    const ActivityCurvesGeometry g(m_points, width(), height());
    const int focus = focusColumn();
    const bool hovering = m_hovered >= 0;
    const QColor rim = activityCurvesMix(m_core, 0xFFFFFF, 0.6);
    const QColor inner = activityCurvesMix(m_core, 0xFFFFFF, 0.3);

    // Focus halo.
    if (focus >= 0) {
        const double r = std::clamp(std::max(m_tileSize.width(), m_tileSize.height()) * 0.6, 240.0, 520.0);
        const double k = hovering ? 1 : 0.7;
        const QPointF at(g.centreX(focus), g.columnTop(m_points[focus].total()));
        QRadialGradient halo(at, r);
        const std::pair<double, double> stops[] = {{0, 0.24}, {0.2, 0.14}, {0.5, 0.06}, {0.78, 0.018}, {1, 0}};
        for (const auto& [at, a] : stops)
            halo.setColorAt(at, activityCurvesAlpha(m_core, a * k));
        p->save();
        p->setOpacity(m_reveal);
        p->setCompositionMode(QPainter::CompositionMode_Plus);
        p->setPen(Qt::NoPen);
        p->setBrush(halo);
        p->drawEllipse(at, r, r);
        p->restore();
    }
    // Grid: rules at 0, 1/3, 2/3 and the top of the plot, labels in the gutter.
    const QStringList labels = ActivityScale(g.top).labels();
    QFont axis;
    axis.setPixelSize(10);
    p->setFont(axis);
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
        p->scale(1, 0.1);
        p->setPen(Qt::NoPen);
        p->setBrush(pool);
        p->drawEllipse(QPointF(0, 0), 0.54 * pw, 0.54 * pw);
        p->restore();
    }
    // Glass columns.
    struct Glass {
        double q, rimWidth, a, b, c1, c2, l;
    };
    for (int i = 0; i < m_points.size(); ++i) {
        const bool isFocus = i == focus;
        const Glass glass = isFocus ? (hovering ? Glass{0.78, 1.4, 0.95, 0.3, 0.3, 0.5, 0.9} : Glass{0.42, 1.2, 0.7, 0.3, 0.1, 0.18, 0.7})
                                    : (hovering ? Glass{0.26, 1.2, 0.5, 0.18, 0.03, 0.07, 0.5} : Glass{0.26, 1.2, 0.5, 0.18, 0.04, 0.08, 0.34});
        const double d = g.drawnHeight(m_points[i].total(), m_reveal);
        const QRectF r(g.centreX(i) - g.columnWidth / 2, g.baseline - d, g.columnWidth, d);
        QPainterPath shape;
        const double corner = std::min({3.0, r.width() / 2, r.height() / 2});
        shape.moveTo(r.bottomLeft());
        shape.lineTo(r.left(), r.top() + corner);
        shape.quadTo(r.topLeft(), QPointF(r.left() + corner, r.top()));
        shape.lineTo(r.right() - corner, r.top());
        shape.quadTo(r.topRight(), QPointF(r.right(), r.top() + corner));
        shape.lineTo(r.bottomRight());
        shape.closeSubpath();
        QLinearGradient pane(r.topLeft(), r.bottomLeft());
        pane.setColorAt(0, activityCurvesAlpha(m_core, 0.12 * glass.q));
        pane.setColorAt(0.4, activityCurvesAlpha(m_core, 0.12 * glass.q * 0.42));
        pane.setColorAt(1, activityCurvesAlpha(m_core, 0.03));
        p->fillPath(shape, pane);
        QLinearGradient light(r.topLeft(), r.bottomLeft());
        light.setColorAt(0, activityCurvesAlpha(inner, glass.c2 + 0.12 * glass.c1));
        light.setColorAt(0.5, activityCurvesAlpha(inner, 0.4 * glass.c2 + 0.12 * glass.c1));
        light.setColorAt(1, activityCurvesAlpha(inner, 0.12 * glass.c1));
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_Plus);
        p->fillPath(shape, light);
        p->restore();
        QLinearGradient rimFill(r.topLeft(), r.bottomLeft());
        rimFill.setColorAt(0, activityCurvesAlpha(rim, glass.a));
        rimFill.setColorAt(1, activityCurvesAlpha(rim, glass.b));
        p->strokePath(shape, QPen(QBrush(rimFill), glass.rimWidth));
        if (r.width() > 4) {
            QLinearGradient top(QPointF(r.left() + 2, 0), QPointF(r.right() - 2, 0));
            top.setColorAt(0, activityCurvesAlpha(rim, 0));
            top.setColorAt(0.5, activityCurvesAlpha(rim, glass.l));
            top.setColorAt(1, activityCurvesAlpha(rim, 0));
            p->fillRect(QRectF(r.left() + 2, r.top(), r.width() - 4, 1.2), top);
        }
    }
    // Day labels.
    QFont dayFont;
    dayFont.setPixelSize(10);
    dayFont.setWeight(QFont::DemiBold);
    dayFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p->setFont(dayFont);
    const int stride = g.labelStride();
    for (int i = 0; i < m_points.size(); ++i) {
        const bool hovered = m_points[i].day == m_hovered;
        if (i % stride != 0 && !hovered)
            continue;
        const QString text = dayStamp(DayIndex::date(m_points[i].day)).toUpper();
        p->setPen(hovered ? QColor(255, 255, 255) : QColor(235, 235, 245, int(0.6 * 0.75 * 255)));
        p->drawText(QRectF(g.centreX(i) - 40, g.baseline + 2, 80, 16), Qt::AlignCenter, text);
    }
    // Peak pill (while not hovering) or the hovered day's count.
    if (focus >= 0 && m_reveal >= 1) {
        const qint64 count = !hovering && m_points[focus].day == m_busiest && m_busiestCount >= 0 ? m_busiestCount : m_points[focus].total();
        QFont pillFont;
        pillFont.setPixelSize(11);
        pillFont.setWeight(QFont::DemiBold);
        const QString text = hovering ? tr("%n files", nullptr, int(std::min<qint64>(count, INT_MAX)))
                                      : tr("Peak day · %1 files").arg(QLocale().toString(count));
        const QFontMetricsF metrics(pillFont);
        const double w = metrics.horizontalAdvance(text) + 20, h = metrics.height() + 8;
        const double x = std::min(std::max(g.centreX(focus), ActivityCurvesGeometry::gutter + 28), width() - 28);
        const double y = std::max(g.columnTop(m_points[focus].total()) - 28, 14.0);
        const QRectF pill(x - w / 2, y - h / 2, w, h);
        p->setPen(QPen(activityCurvesAlpha(m_core, 0.35), 1));
        p->setBrush(QColor(0, 0, 0, 128));
        p->drawRoundedRect(pill, h / 2, h / 2);
        p->setBrush(activityCurvesAlpha(m_core, 0.18));
        p->drawRoundedRect(pill, h / 2, h / 2);
        p->setFont(pillFont);
        p->setPen(QColor(255, 255, 255));
        p->drawText(pill, Qt::AlignCenter, text);
    }
}

} // namespace qm
