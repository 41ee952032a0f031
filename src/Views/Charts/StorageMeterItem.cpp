/*
 * Draws a rounded bar whose filled part is the used share, split into coloured segments or painted
 * in the accent's colours, and offers a readout for the segment under the pointer. Setters store
 * their value and emit changed(), which schedules a repaint. Resolved colours are cached by
 * refreshColors() and read by paint(). Hover is kept as a segment id, which hoveredIndex() looks
 * up in the current segments whenever the readout or the painting needs it.
 */
#include "StorageMeterItem.h"

#include "ChartTooltipItem.h"
#include "Core/Appearance/Palette.h"
#include "Core/Charts/ChartColors.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Settings/AppSettings.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// NaN needs its own test because std::clamp would hand it back unchanged. Otherwise -0.2 gives 0
// and 1.3 gives 1.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

QLinearGradient barFill(const ChartColors& colors, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setStops(ChartColors::evenStops(colors.barColors()));
    return g;
}

// A white highlight laid over the fill: alpha 51 of 255 at the top, 8 halfway down and none at the
// bottom.
QLinearGradient barSheen(const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 51));
    g.setColorAt(0.5, QColor(255, 255, 255, 8));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    return g;
}
} // namespace

StorageMeterItem::StorageMeterItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    connect(this, &StorageMeterItem::changed, this, [this] { update(); });
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::accentChanged, this, &StorageMeterItem::refreshColors);
    connect(&settings, &AppSettings::colorIntensityChanged, this, &StorageMeterItem::refreshColors);
    connect(&settings, &AppSettings::ambientLightChanged, this, &StorageMeterItem::refreshColors);
    refreshColors();
}

void StorageMeterItem::refreshColors()
{
    // Keeps one entry per segment in the same order, because paint() reads this list with the
    // segment's index.
    m_segmentColors.clear();
    for (const MeterSegment& s : m_segments)
        m_segmentColors.append(ChartStyle::colors(s.tint));
    m_accentColors = ChartStyle::accentColors();
    update();
}

void StorageMeterItem::setFraction(double f)
{
    if (f == m_fraction)
        return;
    // Stored as given; paint() and percentText() clamp it when they use it.
    m_fraction = f;
    Q_EMIT changed();
}

QVariantList StorageMeterItem::segmentList() const
{
    QVariantList out;
    for (const MeterSegment& s : m_segments)
        out.append(QVariantMap{{"hex", s.tint.hex}, {"fraction", s.fraction}, {"label", s.label}, {"bytes", s.bytes}});
    return out;
}

void StorageMeterItem::setSegmentList(const QVariantList& list)
{
    QList<MeterSegment> segments;
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        // A key absent from the map becomes 0 or an empty text.
        segments.append({{m.value("hex").toUInt(), std::nullopt}, m.value("fraction").toDouble(),
                         m.value("label").toString(), m.value("bytes").toLongLong()});
    }
    setSegments(segments);
}

void StorageMeterItem::setSegments(const QList<MeterSegment>& segments)
{
    if (segments == m_segments)
        return;
    m_segments = segments;
    // The colours are rebuilt before the signals, so no listener meets new segments with the old
    // colour list.
    refreshColors();
    Q_EMIT changed();
    Q_EMIT hoveredChanged(); // the readout follows the new segments
}

void StorageMeterItem::setTotal(double bytes)
{
    // Infinity, NaN and negative values become 0. The cap of 9.0e18 lies just under the largest
    // qint64, so the conversion cannot overflow.
    const qint64 total = std::isfinite(bytes) ? qint64(std::clamp(bytes, 0.0, 9.0e18)) : 0;
    if (total == m_total)
        return;
    m_total = total;
    Q_EMIT changed();
    Q_EMIT hoveredChanged();
}

void StorageMeterItem::setShowsReadout(bool on)
{
    if (on == m_showsReadout)
        return;
    m_showsReadout = on;
    setAcceptHoverEvents(on);
    // Clears the hover as well, or the other segments would stay dimmed with no readout to explain
    // it.
    if (!on)
        setHovered(std::nullopt);
    Q_EMIT changed();
}

void StorageMeterItem::setHovered(std::optional<QString> id)
{
    if (id == m_hovered)
        return;
    m_hovered = id;
    Q_EMIT hoveredChanged();
    update();
}

std::optional<int> StorageMeterItem::hoveredIndex() const
{
    if (!m_hovered)
        return std::nullopt;
    // The first match wins if two segments share an id. An id that no segment has any more gives
    // no index, though m_hovered keeps it.
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].id() == *m_hovered)
            return i;
    return std::nullopt;
}

void StorageMeterItem::hoverAt(double x)
{
    if (!m_showsReadout)
        return;
    setHovered(MeterGeometry::block(x, MeterGeometry::edges(m_segments, width(), m_fraction), m_segments));
}

// The pointer arriving is a reading too, not only the pointer moving.
void StorageMeterItem::hoverEnterEvent(QHoverEvent* event) { hoverAt(event->position().x()); }

void StorageMeterItem::hoverMoveEvent(QHoverEvent* event) { hoverAt(event->position().x()); }

void StorageMeterItem::hoverLeaveEvent(QHoverEvent*) { setHovered(std::nullopt); }

QVariantMap StorageMeterItem::readout() const
{
    const auto i = hoveredIndex();
    if (!m_showsReadout || !i)
        return {};
    return ChartTooltipItem::toMap(MeterGeometry::readout(m_segments[*i], m_total));
}

double StorageMeterItem::readoutX() const
{
    const auto i = hoveredIndex();
    if (!i)
        return 0;
    const QList<double> e = MeterGeometry::edges(m_segments, width(), m_fraction);
    // Segment i lies between edges i and i + 1, so edges at 40 and 100 put the readout at 70.
    return (e[*i] + e[*i + 1]) / 2;
}

QString StorageMeterItem::percentText() const { return ChartFormat::wholePercent(clamp01(m_fraction)); }

void StorageMeterItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const QRectF all(0, 0, W, H);
    QPainterPath track;
    track.addRoundedRect(all, H / 2, H / 2);
    QColor wash = Palette::dark().wash;
    wash.setAlphaF(0.07f);
    p.fillPath(track, wash);
    const double used = W * clamp01(m_fraction);
    if (used > 0) {
        QPainterPath capsule;
        // The horizontal radius shrinks with a narrow fill so that the corners still fit: a fill 6
        // wide and 10 high gets radii of 3 and 5.
        capsule.addRoundedRect(QRectF(0, 0, used, H), std::min(H / 2, used / 2), H / 2);
        p.save();
        // The clip rounds the outer ends, so the segments inside can be plain rectangles. The
        // restore() below lifts it before the border is drawn.
        p.setClipPath(capsule);
        if (m_showsSegments && !m_segments.isEmpty()) {
            const double gap = MeterGeometry::gap(H);
            const auto hovered = hoveredIndex();
            double x = 0, covered = 0;
            for (int i = 0; i < m_segments.size(); ++i) {
                const double share = clamp01(m_segments[i].fraction);
                // The gap comes off the segment's width while x moves on by the full share, so
                // gaps do not shift later segments. With 200 used, a share of 0.25 and a gap of 2,
                // the segment is 48 wide and the next starts at 50. A share smaller than the gap
                // gets width 0, not a negative one.
                const double w = std::max(0.0, used * std::min(share, 1.0) - gap);
                const QRectF r(x, 0, w, H);
                // Dims every segment but the hovered one, and all of them when the hovered id
                // matches none.
                p.setOpacity(m_hovered && (!hovered || *hovered != i) ? 0.45 : 1.0);
                const ChartColors& colors = m_segmentColors[i];
                p.fillRect(r, barFill(colors, r));
                p.fillRect(r, barSheen(r));
                x += used * share;
                covered += share;
            }
            p.setOpacity(1);
            // What the segments leave over is filled at the right end: shares adding up to 0.9 of
            // 200 leave the last 20. If they add up to more than 1, nothing is left and the clip
            // cuts the excess.
            const double rest = used * (1 - covered);
            if (rest > 0) {
                QColor restWash = Palette::dark().wash;
                restWash.setAlphaF(0.3f);
                p.fillRect(QRectF(used - rest, 0, rest, H), restWash);
            }
        } else {
            const QRectF r(0, 0, used, H);
            const ChartColors& colors = m_accentColors;
            p.fillRect(r, barFill(colors, r));
            p.fillRect(r, barSheen(r));
        }
        p.restore();
    }
    QColor edge = Palette::dark().edgeDefault;
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    // The inset of half a unit keeps the whole 1-wide stroke inside the item's bounds, and the
    // radius shrinks by the same amount to stay parallel to the track.
    p.drawRoundedRect(all.adjusted(0.5, 0.5, -0.5, -0.5), H / 2 - 0.5, H / 2 - 0.5);
}

} // namespace qm

#include "moc_StorageMeterItem.cpp"
