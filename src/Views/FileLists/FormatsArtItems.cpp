/*
 * Draws two pieces of the formats art, a folded-corner badge and large corner lettering. Each
 * item's changed signal leads to refresh, and values, with extra for the lettering, reports the
 * properties its draw reads.
 */
#include "FormatsArtItems.h"

#include "Core/FileLists/FormatsCard.h"
#include "Core/Tiles/ElementGeometry.h"
#include "TilePieces.h"

#include <QPainter>

namespace qm {

FormatTagItem::FormatTagItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &FormatTagItem::changed, this, &ElementCanvas::refresh);
}

// Both properties that draw reads are listed; a new one that alters the picture belongs here too.
QList<double> FormatTagItem::values() const { return ElementKey::q({m_convertible ? 1.0 : 0.0, m_fold}); }

void FormatTagItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& light = style().light;
    // An item under 0.8 wide or high gets a zero side rather than a negative one.
    const QRectF r(0.4, 0.4, std::max(size.width() - 0.8, 0.0), std::max(size.height() - 0.8, 0.0));
    const QPainterPath outline = FormatsCard::tagOutline(r, m_fold);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, m_convertible ? 0.2f : 0.15f));
    fill.setColorAt(1, light.paint(light.halo.at(m_convertible ? 0.3 : 0.14)));
    p.fillPath(outline, fill);
    p.save();
    p.setClipPath(outline);
    p.fillPath(FormatsCard::tagFold(r, m_fold), QColor::fromRgbF(1, 1, 1, 0.28f));
    p.restore();
    QLinearGradient edge(r.topLeft(), r.bottomRight());
    edge.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.5f));
    edge.setColorAt(1, light.paint(light.lit.at(m_convertible ? 0.6 : 0.2)));
    p.strokePath(outline, QPen(QBrush(edge), 0.8));
}

FormatsLettersItem::FormatsLettersItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &FormatsLettersItem::changed, this, &ElementCanvas::refresh);
}

QList<double> FormatsLettersItem::values() const { return ElementKey::q({m_size}); }

// The lettering sits in the bottom-right corner, running past the right edge by 4 % and past the
// bottom edge by 16 % of the letter size.
void FormatsLettersItem::draw(QPainter& p, const QSizeF& size) const
{
    // Written as a negation so that a NaN size is rejected along with zero and negative ones.
    if (m_text.isEmpty() || !(m_size > 0))
        return;
    const QSizeF text = LetterShape::measure(m_text, m_size);
    // Size 100 with text measuring 180 by 120 on a 300 by 200 item starts at (124, 96) and ends at
    // (304, 216).
    const QPointF origin(size.width() - text.width() + 0.04 * m_size, size.height() - text.height() + 0.16 * m_size);
    LetterShape::draw(p, m_text, m_size, origin, size, style().light);
}

} // namespace qm

#include "moc_FormatsArtItems.cpp"
