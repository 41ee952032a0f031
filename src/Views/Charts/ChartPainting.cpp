/*
 * Measures and paints the pieces that chart items share: slotted digits, the tooltip card, a
 * blurred glow and a pulse. tooltipSize() and drawTooltip() go down the same rows with the same
 * gaps and fonts, so a change to one needs the same change in the other. The glow is built off
 * screen in two images, one for its shape and one for its colours. The fonts are the only state
 * kept between calls.
 */
#include "ChartPainting.h"

#include "Core/Appearance/ShadowBlur.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace qm::ChartPainting {

QFont font(double pointSize, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    // Pixel sizes are whole numbers and must be above 0, so 10.5 becomes 11 and 9.5 becomes 10.
    f.setPixelSize(std::max(1, int(std::lround(pointSize))));
    f.setWeight(weight);
    return f;
}

namespace {
double digitSlot(const QFontMetricsF& m)
{
    double w = 0;
    for (char c = '0'; c <= '9'; ++c)
        w = std::max(w, m.horizontalAdvance(QLatin1Char(c)));
    return w;
}
} // namespace

double slottedWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF m(font);
    const double slot = digitSlot(m);
    double w = 0;
    for (const QChar c : text)
        w += c.isDigit() ? slot : m.horizontalAdvance(c);
    return w;
}

void drawSlottedText(QPainter& p, QPointF at, const QString& text, const QFont& font, const QColor& colour)
{
    const QFontMetricsF m(font);
    const double slot = digitSlot(m);
    p.setFont(font);
    p.setPen(colour);
    double x = at.x();
    QString run;
    // Draws the collected characters that are not digits in one piece, so their kerning holds, and
    // moves x past them. It has to run before each digit and once at the end, or text would be
    // misplaced or lost.
    auto flush = [&] {
        if (run.isEmpty())
            return;
        p.drawText(QPointF(x, at.y()), run);
        x += m.horizontalAdvance(run);
        run.clear();
    };
    for (const QChar c : text) {
        if (c.isDigit()) {
            flush();
            const double w = m.horizontalAdvance(c);
            // Centres the digit in its slot: a digit 6 wide in a slot of 8 starts 1 to the right.
            p.drawText(QPointF(x + (slot - w) / 2, at.y()), QString(c));
            x += slot;
        } else {
            run.append(c);
        }
    }
    flush();
}

namespace {
// Built on first use, because the application's font can be read properly only once the
// application object exists.
const QFont& titleFont() { static const QFont f = font(10.5, QFont::Medium); return f; }
const QFont& valueFont() { static const QFont f = font(15, QFont::DemiBold); return f; }
const QFont& detailFont() { static const QFont f = font(10.5, QFont::Normal); return f; }
const QFont& deltaFont() { static const QFont f = font(11, QFont::DemiBold); return f; }
} // namespace

// The widest row sets the width and the stacked rows the height; 10 points of padding left and
// right and 8 above and below are added at the end.
QSizeF tooltipSize(const ChartTooltipContent& c)
{
    const QFontMetricsF title(titleFont()), value(valueFont()), detail(detailFont());
    double w = title.horizontalAdvance(c.title);
    double valueRow = slottedWidth(c.value, valueFont());
    if (c.deltaText)
        valueRow += 6 + slottedWidth(*c.deltaText, deltaFont());
    w = std::max(w, valueRow);
    double h = title.height() + 2 + value.height();
    if (c.detail) {
        w = std::max(w, slottedWidth(*c.detail, detailFont()));
        h += 2 + detail.height();
    }
    if (!c.rows.isEmpty()) {
        h += 2 + 3;
        for (const ChartTooltipRow& r : c.rows) {
            const double swatch = r.tint ? 12 : 0;
            // A swatch takes 12 points, 6 for the square and 6 for the gap; at least 10 points
            // stay between label and value.
            w = std::max(w, swatch + detail.horizontalAdvance(r.label) + 10 + slottedWidth(r.value, detailFont()));
            h += detail.height() + 2;
        }
        // Each row added a gap of 2 after itself, and the last one has no row to follow.
        h -= 2;
    }
    return {std::ceil(w + 20), std::ceil(h + 16)};
}

void drawTooltip(QPainter& p, QPointF topLeft, const ChartTooltipContent& c)
{
    const QSizeF size = tooltipSize(c);
    const QRectF card(topLeft, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    // A soft shadow drawn as a few widening translucent outlines below the card.
    for (int i = 4; i >= 1; --i) {
        QPainterPath s;
        // The spreads are 10, 7.5, 5 and 2.5 points, the widest first. The corner radius grows by
        // the same amount, so the outlines stay parallel, and their overlap makes the shadow
        // darker towards the card.
        s.addRoundedRect(card.translated(0, 6).adjusted(-i * 2.5, -i * 2.5, i * 2.5, i * 2.5), 14 + i * 2.5, 14 + i * 2.5);
        p.fillPath(s, QColor(0, 0, 0, 14));
    }
    p.fillPath(shape, QColor(255, 255, 255, 245));
    const QFontMetricsF title(titleFont()), value(valueFont()), detail(detailFont());
    double y = card.top() + 8;
    const double x = card.left() + 10;
    p.setFont(titleFont());
    p.setPen(QColor(0, 0, 0, 140));
    // Text is placed by its baseline, hence the ascent added to the row's top.
    p.drawText(QPointF(x, y + title.ascent()), c.title);
    y += title.height() + 2;
    drawSlottedText(p, {x, y + value.ascent()}, c.value, valueFont(), QColor(0, 0, 0, 235));
    // The change stands on the value's baseline despite its smaller font.
    if (c.deltaText)
        drawSlottedText(p, {x + slottedWidth(c.value, valueFont()) + 6, y + value.ascent()}, *c.deltaText, deltaFont(),
                        c.deltaTint.value_or(QColor(0, 0, 0, 200)));
    y += value.height();
    if (c.detail) {
        y += 2;
        drawSlottedText(p, {x, y + detail.ascent()}, *c.detail, detailFont(), QColor(0, 0, 0, 153));
        y += detail.height();
    }
    if (!c.rows.isEmpty()) {
        y += 2 + 3;
        for (const ChartTooltipRow& r : c.rows) {
            double rx = x;
            if (r.tint) {
                QPainterPath sw;
                sw.addRoundedRect(QRectF(rx, y + detail.height() / 2 - 3, 6, 6), 1.5, 1.5);
                p.fillPath(sw, *r.tint);
                rx += 12;
            }
            p.setFont(detailFont());
            p.setPen(QColor(0, 0, 0, 128));
            p.drawText(QPointF(rx, y + detail.ascent()), r.label);
            const double vw = slottedWidth(r.value, detailFont());
            // Values end at the right padding, so they line up whatever their length.
            drawSlottedText(p, {card.right() - 10 - vw, y + detail.ascent()}, r.value, detailFont(), QColor(0, 0, 0, 191));
            y += detail.height() + 2;
        }
    }
    p.restore();
}

QImage glow(const QSize& size, double dpr, const QPainterPath& path, const QBrush& brush, double width, double radius)
{
    // Rounded up so that a fractional ratio still covers the edge: 101 points at 1.25 need 127
    // pixels.
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    auto blank = [&](QImage::Format format) {
        QImage img(pixels, format);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::transparent);
        return img;
    };
    // The blurred stroke's coverage ...
    QImage mask = blank(QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, which goes back to the caller as it
    // is.
    if (mask.isNull())
        return mask;
    {
        // The block ends this painter before the mask is converted.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    // The radius is in logical points and the image in device pixels, hence the factor dpr.
    ShadowBlur::blurAlpha(alpha, radius * dpr / 2);
    // Without the ratio the mask would be drawn dpr times too large over the colours.
    alpha.setDevicePixelRatio(dpr);
    // ... cut out of a wide stroke in the glow's colours.
    QImage out = blank(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke reaches 1.5 radii beyond the path's own on either side, so there is colour for
    // the blurred edge to show.
    p.setPen(QPen(brush, width + radius * 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // Keeps the colours in proportion to the mask's alpha and clears the rest.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPointF(0, 0), alpha);
    p.end();
    return out;
}

// At phase 0 no ring is beyond 5.5 points and at phase 1 the fade is 0, so a repeating cycle joins
// without a jump. At 0.5 the rings at 14 and 8.5 show, and the third, at 3, is skipped.
void drawPulse(QPainter& p, QPointF centre, double phase, double strength)
{
    const double R = 5.5 + 17 * phase;
    const double width = (1 - phase) + 0.6;
    const double fade = std::pow(1 - phase, 1.5);
    const std::pair<double, double> rings[] = {{0, 0.16}, {5.5, 0.34}, {11, 0.7}};
    p.setBrush(Qt::NoBrush);
    for (const auto& [offset, weight] : rings) {
        const double r = R - offset;
        if (r <= 5.5)
            continue;
        QColor c(Qt::white);
        // A new ring gains its strength over the first 4 points beyond 5.5 instead of popping in.
        c.setAlphaF(float(std::clamp(strength * std::min((r - 5.5) * 0.25, 1.0) * fade * weight * 0.6, 0.0, 1.0)));
        p.setPen(QPen(c, width));
        p.drawEllipse(centre, r, r);
    }
    // The painter is left without pen or brush, so a caller sets its own before drawing on.
    p.setPen(Qt::NoPen);
}

} // namespace qm::ChartPainting
