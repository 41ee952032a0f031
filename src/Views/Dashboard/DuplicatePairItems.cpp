/*
 * Paints the duplicates card's two pictures: a fan of pages built from paths and gradients, and
 * line art stroked as polylines with a blurred glow beneath it. The fan is designed 400 units wide
 * and scaled into the box that the card's plan returns, each page being drawn in its own
 * coordinates and turned into place. The two items only pass their rectangle, strength and palette
 * on. Whatever draw() reads from an item's own properties also has to be in its values(), which
 * form the drawing's key.
 */
#include "DuplicatePairItems.h"

#include "DuplicateFanPainter.h"

#include "Core/DuplicateCard/DuplicateCardPlan.h"
#include "Core/DuplicateCard/PageEdges.h"
#include "Core/Tiles/ElementGeometry.h"
#include "Views/Tiles/TilePainting.h"

#include <QPainterPath>

#include <cmath>

namespace qm {

namespace {

// Callers multiply strengths together, so the amount is clamped to 0…1 here and not at each call.
QColor duplicatePairTone(const DashboardLight& l, const LightTone& t, double a)
{
    return l.paint(t.at(std::clamp(a, 0.0, 1.0)));
}

QColor duplicatePairWhite(double a)
{
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(a, 0.0, 1.0)));
}

QPainterPath duplicatePairRounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Draws one page, 168 by 226 units, with its top left corner at the origin. `t` runs from 0 at the
// back of the fan to 1 at the front, `s` is the overall strength, and `o` is the scale already set
// on the painter: pen widths are divided by it so that a 1.3 line stays 1.3 wide on the canvas at
// any size.
void duplicatePairPage(QPainter& p, double t, bool front, const DashboardLight& l, double s, double o)
{
    const double w = 168, h = 226;
    QPainterPath outline;
    outline.moveTo(12, 0);
    outline.lineTo(0.7 * w, 0);
    // The top right corner is cut at 45 degrees, from (117.6, 0) to (168, 50.4); the fold below
    // fills this same corner.
    outline.lineTo(w, 0.3 * w);
    outline.lineTo(w, h - 12);
    outline.quadTo(w, h, w - 12, h);
    outline.lineTo(12, h);
    outline.quadTo(0, h, 0, h - 12);
    outline.lineTo(0, 12);
    outline.quadTo(0, 0, 12, 0);
    outline.closeSubpath();
    const bool solid = l.solid;
    // Nearly opaque at full strength, so each page hides the ones behind it.
    p.fillPath(outline, solid ? l.paint(l.deep.at(1)) : QColor::fromRgbF(0.035f, 0.035f, 0.045f, float(std::clamp((front ? 0.97 : 0.9) * s, 0.0, 1.0))));
    QLinearGradient sheen(QPointF(0, 0), QPointF(0.7 * w, h));
    sheen.setStops({{0, duplicatePairWhite((front ? 0.13 : 0.06) * s)}, {0.5, duplicatePairWhite(0.02 * s)},
                    {1, duplicatePairTone(l, l.deep, 0.3 * s)}});
    p.fillPath(outline, sheen);
    // Edges brighten towards the front: 0.34 on the last page, about 0.67 on the one just behind
    // the front, then 0.8.
    const double e = front ? 0.8 : 0.34 + 0.36 * t;
    QLinearGradient edge(QPointF(0, 0), QPointF(0, h));
    edge.setStops({{0, duplicatePairWhite(e * s)}, {0.6, duplicatePairWhite(0.8 * e * s)},
                   {1, duplicatePairTone(l, l.core, s * std::min(e + 0.3, 1.0))}});
    p.strokePath(outline, QPen(QBrush(edge), (front ? 1.3 : 1.4) / o, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    if (!front) {
        if (!solid) {
            p.save();
            // The rim light is kept to the lower part of the page. The clip runs from 124.3 to
            // 237.3, past the page's bottom at 226, so the outer half of the stroke is not cut
            // off.
            p.setClipRect(QRectF(0, 0.55 * h, w, 0.5 * h));
            p.strokePath(outline, QPen(duplicatePairTone(l, l.lit, s * (0.9 - 0.4 * t)), std::max(2.0, 0.5) / o));
            p.restore();
        }
        // Pages behind the front one get neither fold nor text.
        return;
    }
    QPainterPath fold;
    fold.moveTo(0.7 * w, 0);
    fold.lineTo(0.7 * w, 0.3 * w - 4);
    fold.quadTo(0.7 * w, 0.3 * w, 0.7 * w + 4, 0.3 * w);
    fold.lineTo(w, 0.3 * w);
    fold.closeSubpath();
    QLinearGradient foldFill(QPointF(0.7 * w, 0), QPointF(w, 0.3 * w));
    foldFill.setStops({{0, duplicatePairWhite(0.14 * s)}, {1, duplicatePairWhite(0.34 * s)}});
    p.fillPath(fold, foldFill);
    p.strokePath(fold, QPen(duplicatePairWhite(0.28 * s), 0.8 / o));
    const QColor bar = duplicatePairTone(l, l.core, 0.96 * s);
    p.fillPath(duplicatePairRounded({0.1 * w, 0.07 * h, 0.5 * w, 9}, 4.5), bar);
    p.fillPath(duplicatePairRounded({0.1 * w, 0.07 * h + 17, 0.3 * w, 9}, 4.5), bar);
    QColor c = duplicatePairTone(l, l.core, 0.5 * s);
    QColor faint = c;
    faint.setAlphaF(c.alphaF() * 0.7f);
    // Five entries 28.25 units apart, the first at 67.8 and the last ending at 194.8, inside the
    // page's 226.
    for (int k = 0; k < 5; ++k) {
        const double y = 0.3 * h + k * 0.125 * h;
        p.fillPath(duplicatePairRounded({0.1 * w, y, 9, 9}, 2.5), faint);
        p.fillPath(duplicatePairRounded({0.1 * w + 18, y, (k % 2 == 0 ? 0.52 : 0.4) * w, 5}, 2.5), c);
        p.fillPath(duplicatePairRounded({0.1 * w + 18, y + 10, 0.64 * w, 4}, 2), faint);
    }
}

} // namespace

void DuplicateFanPainter::paint(QPainter& p, const QSizeF& size, const QRectF& zone, double strength, const DashboardLight& l)
{
    const double W = size.width(), H = size.height();
    // Written as a negated test so that NaN sizes are turned away too.
    if (!(W > 40 && H > 40 && zone.width() > 30 && zone.height() > 30))
        return;
    const QRectF box = DuplicateCardPlan::fanBox(zone, size);
    const double o = box.width() / 400;
    if (!(o > 0.05))
        return;
    const double s = std::clamp(strength, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!l.solid) {
        const double g = std::max(150 * o, 34.0);
        // The grid gets an image of its own because the fade below multiplies everything already
        // on its target, which on the card's canvas would include what was painted before.
        QImage grid(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        grid.fill(Qt::transparent);
        {
            QPainter q(&grid);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(QPen(duplicatePairWhite(0.1 * s), 0.6));
            // Starting at the remainder puts one line through the box's centre: with a centre at
            // 230 and a spacing of 60, lines fall at 50, 110, 170 and 230.
            for (double x = std::fmod(box.center().x(), g); x < W; x += g)
                q.drawLine(QPointF(x, 0), QPointF(x, H));
            for (double y = std::fmod(box.center().y(), g); y < H; y += g)
                q.drawLine(QPointF(0, y), QPointF(W, y));
            // Keeps the grid only as far as the mask is opaque: full at the centre, 45% halfway
            // out, nothing at 0.8 of the longer side.
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QRadialGradient mask(box.center(), 0.8 * std::max(W, H));
            mask.setStops({{0, QColor(0, 0, 0, 255)}, {0.5, QColor::fromRgbF(0, 0, 0, 0.45f)}, {1, Qt::transparent}});
            q.fillRect(QRectF(QPointF(0, 0), size), mask);
        }
        p.drawImage(QPointF(0, 0), grid);
        TilePainting::blurred(p, size, 30, [&](QPainter& q) {
            q.translate(box.topLeft());
            q.scale(o, o);
            q.setPen(Qt::NoPen);
            q.setBrush(duplicatePairTone(l, l.halo, 0.5 * s));
            q.drawEllipse(QRectF(36, 250, 300, 70));
        });
    }
    p.translate(box.topLeft());
    p.scale(o, o);
    // Drawn from back to front, 5 degrees apart, so the upright page lands on top.
    for (int i = 0; i <= 14; ++i) {
        p.save();
        p.translate(236, 300);
        p.rotate(i / 14.0 * 70 - 62);
        // Puts the page's point (100.8, 226), on its bottom edge and 60% across, at the pivot.
        // Transforms reach the page in reverse order of the calls, so this shift has to come after
        // the rotation.
        p.translate(-100.8, -226);
        duplicatePairPage(p, i / 14.0, i == 14, l, s, o);
        p.restore();
    }
    p.restore();
}

QList<double> DuplicateFanItem::values() const
{
    return ElementKey::q({m_zone.x(), m_zone.y(), m_zone.width(), m_zone.height(), m_strength});
}

void DuplicateFanItem::draw(QPainter& p, const QSizeF& size) const
{
    DuplicateFanPainter::paint(p, size, m_zone, m_strength, style().light);
}

bool PageEdgesItem::available() const { return PageEdges::shared().has_value(); }

// The line count is part of the key, 0 standing for no line art.
QList<double> PageEdgesItem::values() const
{
    const auto& lines = PageEdges::shared();
    return ElementKey::q({m_rect.x(), m_rect.y(), m_rect.width(), m_rect.height(), m_strength,
                          lines ? double(lines->size()) : 0.0});
}

void PageEdgesItem::draw(QPainter& p, const QSizeF& size) const
{
    const auto& lines = PageEdges::shared();
    if (!lines)
        return;
    const DashboardLight& l = style().light;
    const QList<PageEdges::Chunk> chunks = PageEdges::chunks(*lines, m_rect);
    const double lw = PageEdges::lineWidth(m_rect.width());
    const double s = std::clamp(m_strength, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!l.solid) {
        // The glow goes down first so the sharp lines lie over it; its strength rises with warmth
        // from 0.22 to 0.62.
        TilePainting::blurred(p, size, 1.6 * lw, [&](QPainter& q) {
            q.setRenderHint(QPainter::Antialiasing);
            for (const PageEdges::Chunk& c : chunks) {
                QPen pen(duplicatePairTone(l, l.lit, s * (0.4 * c.warmth + 0.22)), 2.6 * lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                q.setPen(pen);
                q.drawPolyline(c.points);
            }
        });
    }
    for (const PageEdges::Chunk& c : chunks) {
        // Warm chunks take the accent; the others stay white and dim slightly with warmth, from
        // 0.85 at 0 to about 0.73 at 0.35.
        const QColor colour = c.warmth > 0.35 ? duplicatePairTone(l, l.core, 0.95 * s)
                                              : duplicatePairWhite(s * ((1 - c.warmth) * 0.35 + 0.5));
        p.setPen(QPen(colour, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(c.points);
    }
    p.restore();
}

} // namespace qm

#include "moc_DuplicatePairItems.cpp"
