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

QList<double> FormatTagItem::values() const { return ElementKey::q({m_convertible ? 1.0 : 0.0, m_fold}); }

void FormatTagItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& light = style().light;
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

void FormatsLettersItem::draw(QPainter& p, const QSizeF& size) const
{
    if (m_text.isEmpty() || !(m_size > 0))
        return;
    const DashboardLight& light = style().light;
    const QSizeF text = LetterShape::measure(m_text, m_size);
    const double tw = text.width(), th = text.height();
    const double x = size.width() - tw + 0.04 * m_size, y = size.height() - th + 0.16 * m_size;
    // The glow: an ellipse 1.2 times the text's height in proportion to its width.
    {
        p.save();
        p.translate(x + tw / 2, y + th / 2);
        p.scale(1, th * 1.2 / std::max(0.95 * tw, 1.0));
        const double a = 0.95 * tw;
        p.setPen(Qt::NoPen);
        if (light.solid) {
            p.setBrush(light.paint(light.atmosphere.at(0.3)));
            p.drawEllipse(QPointF(0, 0), a / 2, a / 2);
        } else {
            QRadialGradient glow(QPointF(0, 0), std::max(a, 0.01));
            glow.setColorAt(0, light.paint(light.halo.at(0.35)));
            glow.setColorAt(0.5, light.paint(light.atmosphere.at(0.14)));
            glow.setColorAt(1, light.paint(light.atmosphere.at(0)));
            p.setBrush(glow);
            p.drawEllipse(QPointF(0, 0), a, a);
        }
        p.restore();
    }
    const QPainterPath letters = LetterShape::path(m_text, m_size).translated(x, y);
    // The rim: the letters moved up and left, outside the letters themselves.
    {
        p.save();
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size));
        p.setClipPath(outside.subtracted(letters));
        p.fillPath(letters.translated(-2, -2), light.paint(light.lit.at(0.32)));
        p.restore();
    }
    QLinearGradient fill(0, y, 0, y + th);
    fill.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.1f));
    fill.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.03f));
    p.fillPath(letters, fill);
}

} // namespace qm
