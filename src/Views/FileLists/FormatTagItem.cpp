/*
 * Paints a folded-corner badge in three layers, a diagonal glass fill, a lighter fold and a
 * gradient edge, and calls refresh whenever convertible or fold changes.
 */
#include "FormatTagItem.h"

#include "Core/FileLists/FormatsCard.h"
#include "Core/Tiles/ElementGeometry.h"

#include <QPainter>

namespace qm {

FormatTagItem::FormatTagItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &FormatTagItem::changed, this, &ElementCanvas::refresh);
}

QList<double> FormatTagItem::values() const { return ElementKey::q({m_convertible ? 1.0 : 0.0, m_fold}); }

void FormatTagItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& light = style().light;
    // Inset by half the 0.8 pen so the edge stroke stays inside the item: at width 40 the outline
    // spans 0.4 to 39.6.
    const QRectF r(0.4, 0.4, std::max(size.width() - 0.8, 0.0), std::max(size.height() - 0.8, 0.0));
    const QPainterPath outline = FormatsCard::tagOutline(r, m_fold);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, m_convertible ? 0.2f : 0.15f));
    fill.setColorAt(1, light.paint(light.halo.at(m_convertible ? 0.3 : 0.14)));
    p.fillPath(outline, fill);
    // The clip trims the fold to the outline; it is dropped before the edge, whose outer half it
    // would cut off.
    p.save();
    p.setClipPath(outline);
    p.fillPath(FormatsCard::tagFold(r, m_fold), QColor::fromRgbF(1, 1, 1, 0.28f));
    p.restore();
    QLinearGradient edge(r.topLeft(), r.bottomRight());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.5f));
    edge.setColorAt(1, light.paint(light.lit.at(m_convertible ? 0.6 : 0.2)));
    p.strokePath(outline, QPen(QBrush(edge), 0.8));
}

} // namespace qm
