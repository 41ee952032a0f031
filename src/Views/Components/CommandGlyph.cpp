/*
 * Draws a symbol of the symbol font as a vector path centred in the item, in three layers: a glow,
 * a diagonal two-colour gradient and a band of light. The setters pass through apply(), and
 * sharedLook() is made from the same five properties that paint() reads, so a property added to
 * paint() belongs there too.
 */
#include "CommandGlyph.h"

#include "SymbolTable.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qm {

CommandGlyph::CommandGlyph(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void CommandGlyph::setSymbol(const QString& symbol) { apply(m_symbol, symbol); }
void CommandGlyph::setGlyphSize(qreal size) { apply(m_size, size); }
void CommandGlyph::setSweep(qreal sweep) { apply(m_sweep, sweep); }
void CommandGlyph::setLit(bool lit) { apply(m_lit, lit); }
void CommandGlyph::setTint(const QVariantList& tint) { apply(m_tint, tint); }

QString CommandGlyph::sharedLook() const
{
    return lookOf({m_symbol, m_size, m_sweep, m_lit, m_tint});
}

void CommandGlyph::paint(QPainter* painter)
{
    SymbolTable& symbols = SymbolTable::shared();
    QFont font(symbols.fontFamily());
    // A pixel size has to be above 0, so smaller values are drawn at 1.
    font.setPixelSize(qMax(1, qRound(m_size)));
    font.setWeight(QFont::DemiBold);
    QPainterPath glyph;
    glyph.addText(0, 0, font, symbols.glyph(m_symbol));
    // Text is placed by its baseline, so the shape is centred by its own bounds instead.
    const QRectF shape = glyph.boundingRect();
    glyph.translate(width() / 2 - shape.center().x(), height() / 2 - shape.center().y());
    const QRectF box = glyph.boundingRect();

    // Each colour falls back by itself: a list with one valid colour keeps it and takes the
    // default for the second.
    const QColor first = m_tint.value(0).value<QColor>().isValid() ? m_tint.value(0).value<QColor>() : QColor(0xEC, 0x9B, 0xF1);
    const QColor second = m_tint.value(1).value<QColor>().isValid() ? m_tint.value(1).value<QColor>() : QColor(0x9A, 0x7B, 0xFF);

    painter->setRenderHint(QPainter::Antialiasing);
    // The glow: the shape widened in a few faint rings of the violet.
    const qreal radius = m_lit ? 5 : 3;
    const qreal strength = m_lit ? 0.55 : 0.3;
    for (int ring = 4; ring >= 1; --ring) {
        QColor glow(0xB0, 0x7B, 0xFF);
        glow.setAlphaF(float(strength * 0.22));
        // The strokes overlap, widest first: at radius 5 the pens are 10, 7.5, 5 and 2.5 wide, so
        // the glow gets denser towards the symbol's edge.
        painter->strokePath(glyph, QPen(glow, radius * ring / 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    QLinearGradient fill(box.topRight(), box.bottomLeft());
    fill.setColorAt(0, first);
    fill.setColorAt(1, second);
    painter->fillPath(glyph, fill);

    // The glint, added inside the symbol only.
    const qreal m = qMax(box.width(), box.height());
    painter->save();
    painter->setClipPath(glyph);
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    // The sweep moves the band in units of the symbol's longer side: at 0 it lies over the centre,
    // at -1 or 1 it is 1.6 sides away and clear of the symbol.
    painter->translate(box.center().x() + m * m_sweep * 1.6, box.center().y());
    painter->rotate(20);
    const QRectF band(-m * 0.55 / 2, -m * 2.2 / 2, m * 0.55, m * 2.2);
    QLinearGradient light(band.topLeft(), band.topRight());
    light.setColorAt(0, QColor(255, 255, 255, 0));
    light.setColorAt(0.5, QColor(255, 255, 255, int(0.95 * 255)));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter->fillRect(band, light);
    painter->restore();
}

} // namespace qm

#include "moc_CommandGlyph.cpp"
