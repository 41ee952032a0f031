/*
 * Sizes itself to a word and paints the word's outline filled with a gradient. The setters all go
 * through assign(), which remeasures before it repaints and signals, so handlers already see the
 * new implicit size. measure() and paint() both take their font from font(), which keeps the
 * measured and painted widths in step.
 */
#include "GradientWord.h"

#include "Core/OnboardingStage/StageRamp.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qm {

GradientWord::GradientWord(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    // Gives the item a line's implicit height even before a property is set.
    measure();
}

template <typename T> void GradientWord::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    measure();
    update();
    Q_EMIT wordChanged();
}

void GradientWord::setText(const QString& v) { assign(m_text, v); }
void GradientWord::setPixelSize(double v) { assign(m_pixelSize, v); }
void GradientWord::setWeight(int v) { assign(m_weight, v); }
void GradientWord::setAccent(bool v) { assign(m_accent, v); }
void GradientWord::setRamp(const QVariantList& v) { assign(m_ramp, v); }

QFont GradientWord::font() const
{
    QFont f;
    // QFont takes whole pixel sizes above zero, hence the rounding and the floor of 1. The
    // tracking uses the unrounded size: -1.36 at 40.
    f.setPixelSize(std::max(1, int(std::lround(m_pixelSize))));
    f.setWeight(QFont::Weight(m_weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.034 * m_pixelSize);
    return f;
}

void GradientWord::measure()
{
    const QFontMetricsF metrics(font());
    setImplicitSize(std::ceil(metrics.horizontalAdvance(m_text)), std::ceil(metrics.height()));
}

void GradientWord::paint(QPainter* painter)
{
    if (m_text.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), height());
    QLinearGradient fill;
    if (m_accent) {
        QList<QColor> colours;
        for (const QVariant& v : m_ramp)
            colours.append(v.value<QColor>());
        const StageRamp ramp = StageRamp::of(colours);
        // The gradient spans the item, not the word. In an item twice as wide as its word, the
        // word ends at the middle colour.
        fill = QLinearGradient(box.topLeft(), box.topRight());
        fill.setColorAt(0, ramp[6]);
        fill.setColorAt(0.5, ramp[4]);
        fill.setColorAt(1, ramp[3]);
    } else {
        fill = QLinearGradient(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, QColor(255, 255, 255));
        fill.setColorAt(0.5, QColor(238, 233, 250));
        fill.setColorAt(1, QColor(141, 135, 168));
    }
    QPainterPath path;
    const QFont f = font();
    // addText() places the baseline, so the ascent moves the top of the line to y = 0.
    path.addText(QPointF(0, QFontMetricsF(f).ascent()), f, m_text);
    painter->fillPath(path, fill);
}

} // namespace qm

#include "moc_GradientWord.cpp"
