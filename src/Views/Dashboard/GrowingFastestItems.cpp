/*
 * Paints a card's backdrop in two layers: a still picture and a moving light that goes over it.
 * Both take growth values, a strip rectangle and a count, cut the values to that count and ask
 * GrowthSliders::geometry for capsules, so the light meets the drawn capsules when both items get
 * equal inputs and size. The still item redraws through ElementCanvas::refresh, with values() and
 * extra() naming what its picture depends on. In the moving item follow() starts and stops a
 * timer; paint() draws light while that timer runs and takes positions from an elapsed clock, not
 * from a frame count.
 */
#include "GrowingFastestItems.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Growth/GrowingFastest.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/ElementGeometry.h"
#include "TilePainting.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Bad entries become 0 instead of being dropped, so the others keep their index and thus their
// capsule. A NaN kept here would also defeat the setters' equality test: NaN differs from itself,
// so the same list would signal a change each time it was set.
QList<double> growingFastestValues(const QVariantList& list)
{
    QList<double> out;
    for (const QVariant& v : list) {
        const double d = v.toDouble();
        out.append(std::isfinite(d) ? d : 0.0);
    }
    return out;
}

QVariantList growingFastestVariants(const QList<double>& values)
{
    QVariantList out;
    for (double v : values)
        out.append(v);
    return out;
}

// The finite test comes first because std::clamp passes a NaN through. 1.3 becomes 1, -0.2 and NaN
// become 0.
double growingFastestUnit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

QColor growingFastestWhite(double opacity) { return QColor::fromRgbF(1, 1, 1, float(growingFastestUnit(opacity))); }

QPainterPath growingFastestRounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The sliders of the still drawing: panel, tracks, capsules (glow, fill, stripe, rim), level line.
void growingFastestSliders(QPainter& p, const QSizeF& size, const QRectF& strip, const QList<double>& growth,
                           double strength, const DashboardLight& light)
{
    if (!GrowthSliders::draws(strip, growth))
        return;
    const double s = growingFastestUnit(strength);
    const GrowthSlidersLayout g = GrowthSliders::geometry(strip, size, growth);
    const QPainterPath panel = growingFastestRounded(g.panel, 18);
    QLinearGradient panelFill(g.panel.topLeft(), g.panel.bottomRight());
    panelFill.setColorAt(0, growingFastestWhite(0.07 * s));
    panelFill.setColorAt(1, growingFastestWhite(0.015 * s));
    p.fillPath(panel, panelFill);
    QLinearGradient panelEdge(g.panel.topLeft(), QPointF(g.panel.center().x(), g.panel.bottom()));
    panelEdge.setColorAt(0, growingFastestWhite(0.28 * s));
    panelEdge.setColorAt(1, growingFastestWhite(0.06 * s));
    p.strokePath(panel, QPen(QBrush(panelEdge), 1));

    // The tracks get a loop of their own so that they lie beneath the capsules and halos; in one
    // loop a later track would cover the glow of the capsule before it.
    for (int i = 0; i < g.capsules.size(); ++i) {
        // The centre of slot i: with inner.left() 10 and a step of 30 the centres are 25, 55 and
        // 85. The stripe below and the level line use the same formula, so the three must change
        // together.
        const double c = g.inner.left() + g.step * (i + 0.5);
        const QPainterPath track = growingFastestRounded(QRectF(c - g.width / 2, g.inner.top(), g.width, g.inner.height()), g.width / 2);
        p.fillPath(track, QColor::fromRgbF(0, 0, 0, float(0.42 * s)));
        QLinearGradient edge(0, g.inner.top(), 0, g.inner.bottom());
        edge.setColorAt(0, growingFastestWhite(0.22 * s));
        edge.setColorAt(1, growingFastestWhite(0.05 * s));
        p.strokePath(track, QPen(QBrush(edge), 0.8));
    }
    for (int i = 0; i < g.capsules.size(); ++i) {
        const QRectF& r = g.capsules[i];
        // Brightness falls with the index: 1 for the first capsule, then 0.76, 0.70, 0.64, 0.58
        // and 0.52, and 0.5 from index 6 on.
        const double m = i == 0 ? 1.0 : std::max(0.82 - 0.06 * i, 0.5);
        const QPainterPath capsule = growingFastestRounded(r, r.width() / 2);
        if (!light.solid) {
            const QColor halo = light.paint(light.halo.at(growingFastestUnit((i == 0 ? 0.7 : 0.3) * s)));
            TilePainting::blurred(p, size, i == 0 ? 9 : 5, [&](QPainter& bp) { bp.fillPath(capsule, halo); });
        }
        QLinearGradient fill(0, r.top(), 0, g.inner.bottom());
        fill.setColorAt(0, light.paint(light.core.at(growingFastestUnit(s * (0.5 * m + 0.5)))));
        fill.setColorAt(1, light.paint(light.lit.at(growingFastestUnit(s * (0.55 * m + 0.3)))));
        p.fillPath(capsule, fill);
        const double c = g.inner.left() + g.step * (i + 0.5);
        // The stripe is inset 3 at the top and bottom; the max keeps its height from going
        // negative in a capsule lower than 6.
        p.fillPath(growingFastestRounded(QRectF(c - g.width / 2 + 2.6, r.top() + 3, 2.4, std::max(r.height() - 6, 0.0)), 1.2),
                   growingFastestWhite(s * m * 0.35));
        p.strokePath(capsule, QPen(growingFastestWhite(s * (0.4 * m + 0.3)), 0.8));
    }
    // The level line hangs on the first capsule, so the empty test must stay ahead of first().
    if (light.solid || g.capsules.isEmpty())
        return;
    const double c0 = g.inner.left() + g.step * 0.5;
    const double y0 = g.capsules.first().top() + 0.45 * g.width;
    // How far the line runs left of the first capsule's centre: to 18 beyond the panel's edge, at
    // most 60. A centre 30 inside the panel gives 48, one 50 inside gives 60. The reach cancels
    // out in the width below, so the right end stays 18 past the panel whatever its value.
    const double reach = std::min(c0 - g.panel.left() + 18, 60.0);
    const QRectF line(c0 - reach, y0 - 1, g.panel.right() - c0 + 18 + reach, 2);
    // Written as a negation so that a NaN width is turned away too; the width is a divisor further
    // down.
    if (!(line.width() > 0))
        return;
    QLinearGradient glow(line.left(), 0, line.right(), 0);
    glow.setColorAt(0, growingFastestWhite(0));
    glow.setColorAt(0.5, light.paint(light.core.at(growingFastestUnit(0.9 * s))));
    glow.setColorAt(1, growingFastestWhite(0));
    TilePainting::blurred(p, size, 5, [&](QPainter& bp) { bp.fillPath(growingFastestRounded(line.adjusted(0, -2, 0, 2), 3), glow); });
    QLinearGradient beam(line.left(), 0, line.right(), 0);
    beam.setColorAt(0, growingFastestWhite(0));
    beam.setColorAt(std::clamp(reach / line.width(), 0.0, 1.0), growingFastestWhite(0.95 * s));
    beam.setColorAt(1, growingFastestWhite(0));
    p.fillPath(growingFastestRounded(line, 1), beam);
}

} // namespace

// ---- the still drawing ----------------------------------------------------------------------

GrowingFastestArtItem::GrowingFastestArtItem(QQuickItem* parent) : ElementCanvas(parent)
{
    // The MEMBER properties have no setter here; Qt emits their notify signal when a written value
    // differs, so this one connection covers them as well as setGrowth().
    connect(this, &GrowingFastestArtItem::changed, this, &ElementCanvas::refresh);
    connect(&ContrastPreference::shared(), &ContrastPreference::increasedChanged, this, &ElementCanvas::refresh);
}

QVariantList GrowingFastestArtItem::growth() const { return growingFastestVariants(m_growth); }

void GrowingFastestArtItem::setGrowth(const QVariantList& growth)
{
    const QList<double> next = growingFastestValues(growth);
    if (next == m_growth)
        return;
    m_growth = next;
    Q_EMIT changed();
}

bool GrowingFastestArtItem::glow() const { return !style().light.solid && !ContrastPreference::shared().increased(); }

// The numeric part of what the picture depends on. The growth values vary in number but the tail
// is eight numbers long, so lists of equal length hold equally many growth values and cannot be
// mistaken for one another. An input that draw() starts to read belongs here or in extra().
QList<double> GrowingFastestArtItem::values() const
{
    QList<double> v = m_growth;
    v << m_rim << (m_dimmed ? 1 : 0) << m_beams.x() << m_beams.y() << m_beams.width() << m_beams.height() << m_beamCount
      << (m_sliders ? 1 : 0);
    return ElementKey::q(v);
}

// glow() comes from the palette and the contrast setting, not from a field, so it has to be named
// here beside the variant; the default variant gives "true-large" or "false-large".
QVariant GrowingFastestArtItem::extra() const
{
    return QString(QLatin1String(glow() ? "true" : "false") + QLatin1Char('-') + m_variant);
}

void GrowingFastestArtItem::draw(QPainter& p, const QSizeF& size) const
{
    const double w = size.width(), h = size.height();
    if (w > 40 && h > 40)
        TilePainting::stackedLayers(p, size, 2, 7, 1, style().light);
    // The sheen takes 28% of the height up to 64: 28 for a height of 100, 64 for 300.
    const double g = std::min(0.28 * h, 64.0);
    if (g > 1) {
        QLinearGradient sheen(QPointF(0, 0), QPointF(0, g));
        sheen.setColorAt(0, growingFastestWhite(0.05));
        sheen.setColorAt(1, growingFastestWhite(0));
        p.fillRect(QRectF(0, 0, w, g), sheen);
    }
    if (glow())
        TilePainting::grain(p, size, 0.008);
    // mid() reads a negative length as "to the end", so without the max a negative count would
    // draw the whole list instead of nothing.
    if (m_sliders)
        growingFastestSliders(p, size, m_beams, m_growth.mid(0, std::max(0, m_beamCount)), m_dimmed ? 0.35 : 1, style().light);
}

// ---- the rising light -----------------------------------------------------------------------

GrowingLifeItem::GrowingLifeItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    m_timer.setInterval(frameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { update(); });
    connect(this, &GrowingLifeItem::changed, this, &GrowingLifeItem::follow);
    connect(this, &QQuickItem::visibleChanged, this, &GrowingLifeItem::follow);
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::animationsEnabledChanged, this, &GrowingLifeItem::follow);
    ContrastPreference& contrast = ContrastPreference::shared();
    connect(&contrast, &ContrastPreference::reduceMotionChanged, this, &GrowingLifeItem::follow);
    connect(&contrast, &ContrastPreference::reduceTransparencyChanged, this, &GrowingLifeItem::follow);
    // Started once and left running while the timer rests, so after a pause the light appears
    // where the elapsed time puts it, not where it stopped.
    m_clock.start();
}

QVariantList GrowingLifeItem::growth() const { return growingFastestVariants(m_growth); }

void GrowingLifeItem::setGrowth(const QVariantList& growth)
{
    const QList<double> next = growingFastestValues(growth);
    if (next == m_growth)
        return;
    m_growth = next;
    Q_EMIT changed();
}

void GrowingLifeItem::itemChange(ItemChange change, const ItemChangeData& data)
{
    PaintedImageItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        follow();
}

// The clock runs only while the light can be seen and moving is allowed.
void GrowingLifeItem::follow()
{
    const ElementStyle style = ElementStyle::current();
    const bool live = isVisible() && window() && style.motion && !style.light.solid && !m_dimmed && !m_growth.isEmpty();
    // Leaving early keeps a running timer from being restarted, which would push back its next
    // tick at each input change. New inputs need no repaint here while it runs: the next tick
    // reads them.
    if (live == m_timer.isActive())
        return;
    if (live)
        m_timer.start();
    else
        m_timer.stop();
    // Needed on a stop as well: paint() then draws no light, whereas without a repaint the last
    // frame would stay.
    update();
    Q_EMIT runningChanged();
}

void GrowingLifeItem::paint(QPainter* painter)
{
    // Counted and signalled ahead of the early returns, so a paint that draws nothing counts too.
    ++m_paints;
    Q_EMIT painted();
    if (!m_timer.isActive())
        return;
    const DashboardLight light = ElementStyle::current().light;
    const QSizeF size(width(), height());
    const GrowthSlidersLayout g = GrowthSliders::geometry(m_beams, size, m_growth.mid(0, std::max(0, m_beamCount)));
    if (g.capsules.isEmpty())
        return;
    const double t = double(m_clock.elapsed()) / 1000.0;
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    for (int i = 0; i < g.capsules.size(); ++i) {
        const QRectF& r = g.capsules[i];
        double whole = 0;
        // The fraction of the climb done, from 0 to 1. The 0.37 staggers neighbours and the i % 3
        // term varies their speed, so a climb takes about 5.6 to 6.3 seconds. Capsule 1 at 10
        // seconds: 0.37 + 10 * 0.17 = 2.07, so phase 0.07.
        const double phase = std::modf(0.37 * i + t * (0.16 + 0.01 * (i % 3)), &whole);
        const double y = r.bottom() - r.height() * phase;
        // Zero at both ends and 1 halfway, which hides the jump from the top back to the bottom.
        const double fade = std::sin(M_PI * phase);
        const double b = std::max(0.34 * r.height(), 22.0);
        QLinearGradient band(0, y - b / 2, 0, y + b / 2);
        band.setColorAt(0, growingFastestWhite(0));
        band.setColorAt(0.5, growingFastestWhite(fade * (i == 0 ? 0.5 : 0.32)));
        band.setColorAt(1, growingFastestWhite(0));
        painter->save();
        // The band reaches past the capsule near both ends, so it is clipped to the rounded shape.
        // The restore() below lifts the clip again; the pulse drawn after the loop would otherwise
        // be cut to the last capsule.
        painter->setClipPath(growingFastestRounded(r, r.width() / 2));
        painter->fillRect(QRectF(r.left(), y - b / 2, r.width(), b), band);
        painter->restore();
    }
    const QRectF& c = g.capsules.first();
    const double s = std::sin(0.9 * t);
    // The radius swings between 18 and 26, about once in 7 seconds.
    const double radius = 18 + 8 * (0.5 + 0.5 * s);
    const QPointF centre(c.center().x(), c.top() + 0.45 * c.width());
    QRadialGradient pulse(centre, radius);
    pulse.setColorAt(0, light.paint(light.core.at(growingFastestUnit(0.5 + 0.2 * (0.5 + 0.5 * s)))));
    pulse.setColorAt(1, light.paint(light.halo.at(0)));
    painter->setPen(Qt::NoPen);
    painter->setBrush(pulse);
    painter->drawEllipse(centre, radius, radius);
}

} // namespace qm

#include "moc_GrowingFastestItems.cpp"
