/*
 * Paints small tile decorations with QPainter as layers from back to front: soft light first, then
 * the body, then highlights, in the tones of the current style. In the items that have properties,
 * a write emits changed(), which the constructor wires to the canvas's refresh(); values() and
 * extra() supply the drawing's key and draw() paints it. An input that draw() reads therefore has
 * to show in the key as well. Where the code asks for `solid`, flat fills replace the blurred or
 * gradient light. The lettering functions share one glyph walk, so measured size and drawn
 * outlines agree, and TileKit hands rules and plate layout to QML.
 */
#include "TilePieces.h"

#include "TilePainting.h"

#include "Core/Appearance/Palette.h"
#include "Core/Charts/ChartColors.h"
#include "Core/Charts/ChartMath.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Tiles/ElementGeometry.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QQmlEngine>
#include <QRadialGradient>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Qt cuts a radius larger than half a side down to that half, so callers may pass a generous one,
// as the striped fill's glow does with the full bar height.
QPainterPath tilePiecesCapsule(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

} // namespace

// ---- Striped progress -------------------------------------------------------------------------
StripedFillItem::StripedFillItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &StripedFillItem::changed, this, &ElementCanvas::refresh);
}

// Holds the fraction after stripedFraction(), the same value draw() uses, so two raw fractions
// that resolve alike give the same key.
QList<double> StripedFillItem::values() const
{
    return {TileKitRules::stripedFraction(m_fraction), m_height, m_stripeWidth, m_good ? 1.0 : 0.0, 0.6 * m_height,
            m_fades ? 1.0 : 0.0};
}

void StripedFillItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& l = style().light;
    const double f = TileKitRules::stripedFraction(m_fraction);
    // The track is inset by 0.6 of its height at both ends to leave room for the head's halo. With
    // a height of 8 on a canvas 100 wide it runs from 4.8 to 95.2. At full progress the head's
    // centre lies 1.1 heights from the canvas edge, and its halo reaches 0.88 heights.
    const double h = std::max(m_height, 0.0), i = 0.6 * h;
    const QRectF T(i, (size.height() - h) / 2, size.width() - 2 * i, h);
    if (T.width() <= 0 || h <= 0)
        return;
    const QPainterPath track = tilePiecesCapsule(T, h / 2);
    auto drawTrack = [&](QPainter& q) {
        q.fillPath(track, QColor(255, 255, 255, 15));
        q.strokePath(track, QPen(l.paint(l.rim), 1));
    };
    if (m_fades) {
        // Radius 0 means no blur; only the separate layer is wanted. DestinationIn multiplies what
        // is already there by the mask's alpha, so on `p` itself it would also erase whatever was
        // painted before. The track stays whole up to its middle and is gone at 68% of its width.
        TilePainting::blurred(p, size, 0, [&](QPainter& q) {
            drawTrack(q);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient mask(T.left(), 0, T.right(), 0);
            mask.setColorAt(0.5, Qt::black);
            mask.setColorAt(0.68, Qt::transparent);
            q.fillRect(QRectF(QPointF(0, 0), size), mask);
        });
    } else {
        drawTrack(p);
    }
    if (f <= 0)
        return;
    // At least as wide as it is high, so a tiny fraction still gives a full circle: 0.02 of a 90.4
    // wide track is 1.8, which becomes 8 at height 8.
    const QRectF F(T.left(), T.top(), std::max(f * T.width(), h), h);
    const QPainterPath fill = tilePiecesCapsule(F, h / 2);
    const bool g = m_good;
    const LightTone glow = g ? l.goodHalo : l.halo;
    const QColor stop0 = g ? TilePainting::opaque(AccentColors::mix(0x5EE3A1, 0x000000, 0.45)) : TilePainting::opaque(l.deep.hex);
    const QColor stop75 = g ? TilePainting::opaque(l.good.hex) : TilePainting::opaque(l.lit.hex);
    const QColor stop1 = g ? TilePainting::opaque(AccentColors::mix(0x5EE3A1, 0xFFFFFF, 0.3)) : TilePainting::opaque(l.core.hex);
    if (!l.solid) {
        // Painted before the fill so that the light lies behind it. The shape is 30% of the height
        // larger above and below, which lets the glow show past the bar even before the blur
        // spreads it.
        TilePainting::blurred(p, size, 10, [&](QPainter& q) {
            const QRectF grown = F.adjusted(0, -0.3 * h, 0, 0.3 * h);
            QLinearGradient v(grown.topLeft(), grown.bottomLeft());
            v.setColorAt(0, l.paint(glow.at(0.35)));
            v.setColorAt(1, l.paint(glow.at(0.05)));
            q.fillPath(tilePiecesCapsule(grown, h), v);
        });
    }
    // The gradient spans the fill, not the track, so the brightest tone sits at the head whatever
    // the fraction is.
    QLinearGradient body(F.left(), 0, F.right(), 0);
    body.setColorAt(0, stop0);
    body.setColorAt(0.75, stop75);
    body.setColorAt(1, stop1);
    p.fillPath(fill, body);
    p.save();
    // The clip keeps stripes and sheen inside the rounded ends. It has to be dropped again before
    // the head is drawn, because the halo reaches beyond the fill.
    p.setClipPath(fill);
    p.fillPath(ElementGeometry::stripes(F, m_stripeWidth, 45), QColor(255, 255, 255, 41));
    if (!l.solid) {
        QLinearGradient sheen(0, F.top(), 0, F.top() + 0.55 * h);
        sheen.setColorAt(0, QColor(255, 255, 255, 46));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(F, sheen);
    }
    p.restore();
    if (l.solid)
        p.strokePath(fill, QPen(l.paint(g ? l.good : l.lit), 1));
    // The head at the fill's rounded end.
    const QPointF c(F.right() - h / 2, F.center().y());
    // The head is centred on the arc of the right end, half a height in from the edge. At height
    // 8, `a` is 4.4, the halo's radius 7.04 and the core's 2.2.
    const double a = 0.55 * h;
    const LightTone headHalo = g ? l.goodHalo : l.halo, headSoft = g ? l.goodSoft : l.atmosphere, ring = g ? l.good : l.lit;
    // strokePath() takes its own pen and leaves the painter's alone, so without this the ellipses
    // would be outlined with whatever pen is set.
    p.setPen(Qt::NoPen);
    if (l.solid) {
        p.setBrush(l.paint(headHalo.at(std::clamp(0.8 * headHalo.alpha, 0.0, 1.0))));
        p.drawEllipse(c, 0.9 * a, 0.9 * a);
    } else {
        // The lower bound keeps the gradient's radius above zero for very thin bars.
        QRadialGradient halo(c, std::max(1.6 * a, 0.01));
        halo.setColorAt(0, l.paint(headHalo));
        halo.setColorAt(0.45, l.paint(headSoft.at(0.15)));
        halo.setColorAt(1, l.paint(headSoft.at(0)));
        p.setBrush(halo);
        p.drawEllipse(c, 1.6 * a, 1.6 * a);
    }
    QRadialGradient core(c, std::max(0.5 * a, 0.01));
    core.setColorAt(0, l.paint(LightTone{g ? 0xFFFFFFu : l.core.hex, 1}));
    core.setColorAt(0.6, l.paint(ring.at(0.6)));
    core.setColorAt(1, l.paint(ring.at(0)));
    p.setBrush(core);
    p.drawEllipse(c, 0.5 * a, 0.5 * a);
}

// ---- Neon pill face -----------------------------------------------------------------------------
PillFaceItem::PillFaceItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &PillFaceItem::changed, this, &ElementCanvas::refresh);
    // `ink` depends on the style, which none of the pill's own properties report, so a redraw is
    // passed on as changed() to make QML read the colour again. Together with the line above this
    // forms a ring from changed() to refresh() and back, which comes to rest only if a refresh
    // with nothing new announces no redraw.
    connect(this, &ElementCanvas::redrawn, this, &PillFaceItem::changed);
}

QColor PillFaceItem::ink() const
{
    return TilePainting::opaque(m_good ? 0x0B2A1B : style().light.onLitHex);
}

void PillFaceItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& l = style().light;
    // The face's size comes from the canvas less the overhang on each side; pillHeight only enters
    // the key. A canvas of 120 by 70 gives a face of 76 by 26 with ends of radius 13. The floor of
    // 1 keeps the rectangle valid on a canvas smaller than the two margins.
    const QRectF r(overhang, overhang, std::max(size.width() - 2 * overhang, 1.0), std::max(size.height() - 2 * overhang, 1.0));
    const QPainterPath P = tilePiecesCapsule(r, r.height() / 2);
    if (l.solid) {
        p.fillPath(P, TilePainting::opaque(m_good ? 0x5EE3A1 : l.lit.hex));
        p.strokePath(P, QPen(l.paint(l.lit), 1));
        return;
    }
    // Two glows under the body: a wide, soft one first, then a tighter one over it that brightens
    // the edge. Both spill into the overhang.
    TilePainting::blurred(p, size, 16, [&](QPainter& q) { q.fillPath(P, l.paint((m_good ? l.goodSoft : l.atmosphere).at(0.7))); });
    TilePainting::blurred(p, size, 6, [&](QPainter& q) { q.fillPath(P, l.paint((m_good ? l.goodHalo : l.halo).at(0.55))); });
    QLinearGradient body(r.left(), 0, r.right(), 0);
    body.setColorAt(0, TilePainting::opaque(m_good ? 0x5EE3A1 : l.lit.hex));
    body.setColorAt(1, TilePainting::opaque(m_good ? 0x8EEBBD : l.core.hex));
    p.fillPath(P, body);
    p.save();
    p.setClipPath(P);
    // Ends at the centre line; below it the gradient keeps its last colour, which is transparent,
    // so the lower half gets no sheen.
    QLinearGradient sheen(0, r.top(), 0, r.center().y());
    sheen.setColorAt(0, QColor(255, 255, 255, 56));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, sheen);
    p.restore();
}

// ---- Glow dot -----------------------------------------------------------------------------------
GlowDotItem::GlowDotItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &GlowDotItem::changed, this, &ElementCanvas::refresh);
}

// Measured from the dot's edge. The 1.1 diameters plus the dot's own radius make 1.6 diameters
// from the centre, exactly the halo's radius in draw(): a dot of 7 gives 7.7, and 3.5 + 7.7 =
// 11.2. The tail's length is added in full on all sides, since it may point anywhere.
double GlowDotItem::overhang() const
{
    const double L = m_tail.isEmpty() ? 0 : m_length;
    return L + 1.1 * m_diameter;
}

// Degrees for QPainter::rotate(), which turns clockwise as y grows downwards, so -90 points up. A
// tail name not listed here still gets drawn, pointing right.
double GlowDotItem::direction() const
{
    if (m_tail == QLatin1String("up"))
        return -90;
    if (m_tail == QLatin1String("down"))
        return 90;
    if (m_tail == QLatin1String("angle"))
        return m_angle;
    return 0;
}

// Keeps the resolved direction and tail length rather than the raw inputs, so changing tailAngle
// while the tail is not "angle", or tailLength without a tail, leaves the key as it was.
QList<double> GlowDotItem::values() const
{
    return ElementKey::q({m_diameter, m_strength, m_ring ? 1.0 : 0.0, m_good ? 1.0 : 0.0, direction(),
                          m_tail.isEmpty() ? 0.0 : m_length, overhang()});
}

void GlowDotItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& l = style().light;
    const QPointF c(size.width() / 2, size.height() / 2);
    const double D = std::max(m_diameter, 0.0), r = D / 2;
    const double s = TileKitRules::clampFraction(m_strength);
    const LightTone line = m_good ? l.good : l.lit, halo = m_good ? l.goodHalo : l.halo, soft = m_good ? l.goodSoft : l.atmosphere;
    const quint32 coreHex = m_good ? 0xFFFFFF : l.core.hex;
    const double L = m_tail.isEmpty() ? 0 : m_length;
    p.setPen(Qt::NoPen);
    if (L > 0) {
        // Drawn as a level bar from the dot's centre outwards and turned by the painter, so
        // gradient and shape rotate together. It is half as thick as the dot and comes first, so
        // that halo and dot cover its start.
        p.save();
        p.translate(c);
        p.rotate(direction());
        QLinearGradient g(0, 0, L, 0);
        g.setColorAt(0, l.paint(line.at(std::min(0.8 * s, 1.0))));
        g.setColorAt(1, l.paint(line.at(0)));
        p.fillPath(tilePiecesCapsule(QRectF(0, -r / 2, L, r), r / 2), g);
        p.restore();
    }
    if (l.solid) {
        // The flat halo takes its alpha from the tone alone; strength scales the tail, the
        // gradient halo and the dot or ring.
        p.setBrush(l.paint(halo.at(std::clamp(0.8 * halo.alpha, 0.0, 1.0))));
        p.drawEllipse(c, 0.9 * D, 0.9 * D);
    } else {
        QRadialGradient g(c, std::max(1.6 * D, 0.01));
        g.setColorAt(0, l.paint(halo.at(s * halo.alpha)));
        g.setColorAt(0.45, l.paint(soft.at(0.15 * s)));
        g.setColorAt(1, l.paint(soft.at(0)));
        p.setBrush(g);
        p.drawEllipse(c, 1.6 * D, 1.6 * D);
    }
    if (m_ring) {
        // The halo's brush is still set and would fill the ring.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(l.paint(line.at(s)), 1.5));
        p.drawEllipse(c, r, r);
    } else {
        QRadialGradient g(c, std::max(r, 0.01));
        g.setColorAt(0, l.paint(LightTone{coreHex, s}));
        g.setColorAt(0.6, l.paint(line.at(0.6 * s)));
        g.setColorAt(1, l.paint(line.at(0)));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
}

// ---- Mini line ----------------------------------------------------------------------------------
MiniLineItem::MiniLineItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &MiniLineItem::changed, this, &ElementCanvas::refresh);
}

QVariantList MiniLineItem::valueList() const
{
    QVariantList out;
    for (double v : m_values)
        out.append(v);
    return out;
}

// An equal list is dropped without a signal, so a QML binding that delivers the same numbers again
// causes no refresh. Entries that are not numbers become 0. NaN never equals itself, so a list
// holding one counts as new on each write.
void MiniLineItem::setValueList(const QVariantList& list)
{
    QList<double> next;
    for (const QVariant& v : list)
        next.append(v.toDouble());
    if (next == m_values)
        return;
    m_values = next;
    Q_EMIT changed();
}

// Clamps the gridlines as draw() does, so 3 and 5 share a key. The tint is not here because
// extra() carries it.
QList<double> MiniLineItem::values() const
{
    QList<double> out = ElementKey::q(m_values);
    out << double(std::clamp(m_gridlines, 0, 3)) << (m_endDot ? 1.0 : 0.0) << (m_good ? 1.0 : 0.0);
    return out;
}

void MiniLineItem::draw(QPainter& p, const QSizeF& size) const
{
    const qsizetype n = m_values.size();
    const double w = size.width(), h = size.height();
    // A single value makes no line, and the spacing of the points below divides by n - 1.
    if (n < 2 || w <= 8 || h <= 8)
        return;
    // Order of precedence: `good` beats an explicit tint, and a tint of 0 falls back to the accent
    // of the current style.
    const ChartTint tint = m_good ? ChartTint{0x5EE3A1, std::nullopt}
                                  : m_tintHex ? ChartTint{quint32(m_tintHex), std::nullopt} : ChartStyle::accentTint(style().light.choice);
    const ChartColors colors = ChartStyle::colors(tint);
    const TileKitRules::Range range = TileKitRules::miniLineRange(m_values);
    const QRectF R(6, 4, w - 12, h - 7);
    // Puts the range's low end on the bottom edge and its high end on the top. At height 40 the
    // plot runs from 4 to 37, so 5 in a range of 0 to 10 lands at 20.5. It relies on high being
    // above low, as equal ends would divide by zero.
    auto yOf = [&](double v) { return R.bottom() - (v - range.low) / (range.high - range.low) * R.height(); };
    QList<QPointF> points;
    // Points are evenly spaced whatever their values: five of them at width 112 stand at 6, 31,
    // 56, 81 and 106. A value that is not finite is plotted as 0 instead of being left out, which
    // keeps the others in place.
    for (qsizetype i = 0; i < n; ++i)
        points.append(QPointF(R.left() + R.width() * double(i) / double(n - 1), yOf(std::isfinite(m_values[i]) ? m_values[i] : 0)));
    const int g = std::clamp(m_gridlines, 0, 3);
    if (g > 0) {
        const QList<double> ticks = ChartMath::niceTicks(range.low, range.high, g);
        QColor wash = Palette::dark().wash;
        wash.setAlphaF(0.07f);
        p.setPen(QPen(wash, 1));
        // Ticks on or outside the range's ends are skipped and no more than `g` are looked at, so
        // fewer lines than asked for may appear.
        for (qsizetype i = 0; i < std::min<qsizetype>(g, ticks.size()); ++i)
            if (ticks[i] > range.low && ticks[i] < range.high)
                p.drawLine(QPointF(R.left(), yOf(ticks[i])), QPointF(R.right(), yOf(ticks[i])));
    }
    auto horizontal = [&](const QList<QColor>& colours) {
        QLinearGradient grad(R.left(), 0, R.right(), 0);
        grad.setStops(ChartColors::evenStops(colours));
        return grad;
    };
    QList<QColor> areaColours;
    for (quint32 hex : colors.areaHexes())
        areaColours.append(TilePainting::opaque(hex));
    // The area needs its own layer because the mask cuts the alpha of everything on it. The fade
    // is tied to the plot's height, not to the curve: about 43% (110 of 255) at the top edge and
    // nothing at the bottom, so low stretches look fainter.
    TilePainting::blurred(p, size, 0, [&](QPainter& q) {
        q.fillPath(ChartMath::monotoneArea(points, R.bottom()), horizontal(areaColours));
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, R.top(), 0, R.bottom());
        mask.setColorAt(0, QColor(0, 0, 0, 110));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        q.fillRect(QRectF(QPointF(0, 0), size), mask);
    });
    p.setPen(QPen(QBrush(horizontal(colors.lineStops())), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ChartMath::monotonePath(points));
    if (m_endDot) {
        const QPointF last = points.last();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 23));
        p.drawEllipse(last, 10, 10);
        p.setBrush(QColor(255, 255, 255, 71));
        p.drawEllipse(last, 5.5, 5.5);
        p.setBrush(Qt::white);
        p.drawEllipse(last, 2.5, 2.5);
    }
}

// ---- Letters ------------------------------------------------------------------------------------
namespace LetterShape {

namespace {

// setPixelSize() takes a whole number above 0, so the size is clamped and rounded: 48.6 is drawn
// as 49 and 0 as 1.
QRawFont letterShapeFont(double size)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(std::clamp(size, 1.0, 4000.0)))));
    f.setWeight(QFont::Bold);
    return QRawFont::fromFont(f);
}

// Each UTF-16 unit looked up alone; units without a glyph are skipped.
template <class Visit>
double letterShapeWalk(const QRawFont& font, const QString& text, Visit visit)
{
    // `x` is the pen position, handed to the visitor before the glyph's advance is added. Advances
    // are simply summed, so pairs get no kerning. Half of a surrogate pair means nothing alone,
    // and glyph 0 is the font's sign for a missing character; both are skipped without taking up
    // width.
    double x = 0;
    for (QChar unit : text) {
        if (unit.isSurrogate())
            continue;
        const QList<quint32> glyphs = font.glyphIndexesForString(QString(unit));
        if (glyphs.size() != 1 || glyphs[0] == 0)
            continue;
        visit(glyphs[0], x);
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        x += advances.isEmpty() ? 0 : advances[0].x();
    }
    return x;
}

} // namespace

// The height is that of a capital letter, so descenders reach below the measured box. Both sides
// are at least 1, which gives an empty text a usable size too.
QSizeF measure(const QString& text, double size)
{
    const QRawFont font = letterShapeFont(size);
    const double width = letterShapeWalk(font, text, [](quint32, double) {});
    return {std::max(width, 1.0), std::max(font.capHeight(), 1.0)};
}

QPainterPath path(const QString& text, double size)
{
    const QRawFont font = letterShapeFont(size);
    QPainterPath out;
    const double cap = font.capHeight();
    // Glyph outlines have their baseline at y 0 and rise into negative y; moving them down by the
    // cap height puts the tops of the capitals at 0.
    letterShapeWalk(font, text, [&](quint32 glyph, double x) { out.addPath(font.pathForGlyph(glyph).translated(x, cap)); });
    return out;
}

void draw(QPainter& p, const QString& text, double size, QPointF origin, const QSizeF& canvas, const DashboardLight& l)
{
    const QSizeF m = measure(text, size);
    const double u = 0.95 * m.width();
    p.save();
    p.translate(origin.x() + m.width() / 2, origin.y() + m.height() / 2);
    // A radial gradient is round, so circle and gradient are squashed together into an ellipse.
    // For text measuring 100 by 35, `u` is 95 and the scale 42 / 95, giving radii of 95 across and
    // 42 down; a solid palette uses half of each.
    p.scale(1, 1.2 * m.height() / std::max(u, 1.0));
    p.setPen(Qt::NoPen);
    if (l.solid) {
        p.setBrush(l.paint(l.atmosphere.at(0.3)));
        p.drawEllipse(QPointF(0, 0), u / 2, u / 2);
    } else {
        QRadialGradient g(QPointF(0, 0), std::max(u, 0.01));
        g.setColorAt(0, l.paint(l.halo.at(0.35)));
        g.setColorAt(0.5, l.paint(l.atmosphere.at(0.14)));
        g.setColorAt(1, l.paint(l.atmosphere.at(0)));
        p.setBrush(g);
        p.drawEllipse(QPointF(0, 0), u, u);
    }
    p.restore();
    const QPainterPath G = path(text, size).translated(origin);
    // Text without outlines, such as spaces, keeps its glow but has no letters to paint.
    if (G.isEmpty())
        return;
    p.save();
    // Clipping to the canvas minus the letters leaves only a thin sliver of the shifted copy
    // visible, along the top and left edges. Without the clip the copy would also tint the
    // letters' insides.
    QPainterPath outside;
    outside.addRect(QRectF(QPointF(0, 0), canvas));
    p.setClipPath(outside.subtracted(G));
    p.fillPath(G.translated(-2, -2), l.paint(l.lit.at(0.32)));
    p.restore();
    QLinearGradient face(0, origin.y(), 0, origin.y() + m.height());
    face.setColorAt(0, QColor(255, 255, 255, 26));
    face.setColorAt(1, QColor(255, 255, 255, 8));
    p.fillPath(G, face);
}

} // namespace LetterShape

LettersItem::LettersItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &LettersItem::changed, this, &ElementCanvas::refresh);
}

QSizeF LettersItem::measured() const
{
    return LetterShape::measure(m_text, m_size);
}

QList<double> LettersItem::values() const
{
    return ElementKey::q({m_size});
}

void LettersItem::draw(QPainter& p, const QSizeF& size) const
{
    // Starts one font size in from the left and top, which leaves the glow room on those sides.
    LetterShape::draw(p, m_text, m_size, QPointF(m_size, m_size), size, style().light);
}

void NumeralFieldItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& l = style().light;
    const double W = size.width(), H = size.height();
    p.save();
    p.translate(W / 2, H / 2);
    // Turns a circle of radius W / 2 into an ellipse that touches the canvas edges: at 200 by 80
    // the scale is 0.4 and the radii are 100 and 40. The floor of 1 avoids dividing by a zero
    // width.
    p.scale(1, H / std::max(W, 1.0));
    p.setPen(Qt::NoPen);
    if (l.solid) {
        p.setBrush(l.paint(l.atmosphere.at(0.3)));
        p.drawEllipse(QPointF(0, 0), W / 4, W / 4);
    } else {
        QRadialGradient g(QPointF(0, 0), std::max(W / 2, 0.01));
        g.setColorAt(0, l.paint(l.halo.at(0.35)));
        g.setColorAt(0.5, l.paint(l.atmosphere.at(0.14)));
        g.setColorAt(1, l.paint(l.atmosphere.at(0)));
        p.setBrush(g);
        p.drawEllipse(QPointF(0, 0), W / 2, W / 2);
    }
    p.restore();
}

// ---- Rules for QML ----------------------------------------------------------------------------
TileKit* TileKit::create(QQmlEngine*, QJSEngine*)
{
    // One instance for the whole process. C++ ownership stops a QML engine from deleting it, which
    // would leave the static pointer dangling for the next call.
    static TileKit* instance = new TileKit;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString TileKit::rowNumber(int number) { return TileKitRules::rowNumber(number); }
double TileKit::clampFraction(double fraction) { return TileKitRules::clampFraction(fraction); }
bool TileKit::stripedCaptionShows(double fraction) { return TileKitRules::stripedCaptionShows(fraction); }
// Reads the style at the moment of the call and has no notify signal, so a QML binding needs
// another dependency to run again after a style change.
QColor TileKit::onLit() { return TilePainting::opaque(ElementStyle::current().light.onLitHex); }

QVariantList TileKit::plateRects(int count, double width, double height, double minWidth, double minHeight,
                                 double maxHeight, double spacing, double aspect)
{
    QVariantList out;
    // The plan settles the grid and layout() turns it into rectangles; both must get the same
    // width and spacing, or the plates would not match the plan.
    const TilePlan plan = TilePlateGrid::plan(count, width, height, minWidth, minHeight, maxHeight, spacing, aspect);
    for (const QRectF& r : TilePlateGrid::layout(plan, width, spacing))
        out.append(QVariantMap{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}});
    return out;
}

} // namespace qm

#include "moc_TilePieces.cpp"
