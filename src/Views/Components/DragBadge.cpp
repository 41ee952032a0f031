/*
 * Draws the badge that a drag carries. Measuring comes first, because the widths of the name and
 * the count decide how large the image must be; painting then runs from back to front. Sizes are
 * in points: `blankImage` turns them into pixels and stores the scale on the image, so painters
 * and font metrics opened on it keep working in points.
 */
#include "DragBadge.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qm {

namespace {

// Images carry 72 dots per inch so that a font's point size is a size in points of the layout.
constexpr int kDotsPerMeterAt72 = 2835;

QFont badgeFont(qreal points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// Rounds up to whole pixels so that a fractional size is not cut short: 10.2 points at scale 2
// give 20.4, hence 21 pixels. The fill is needed because a new QImage holds uninitialised pixels.
QImage blankImage(QSizeF points, qreal scale)
{
    QImage image(QSize(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kDotsPerMeterAt72);
    image.setDotsPerMeterY(kDotsPerMeterAt72);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

// A soft shadow of `shape`: the shape in `colour`, blurred by repeated box passes of about `radius`.
void drawShadow(QPainter& painter, const QPainterPath& shape, QColor colour, qreal radius, QPointF offset, qreal scale)
{
    const QRectF bounds = shape.boundingRect().adjusted(-radius * 2, -radius * 2, radius * 2, radius * 2);
    QImage layer = blankImage(bounds.size(), scale);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, colour);
    }
    // Three passes of box radius r spread the shape by 3r pixels, close to the wanted radius: 8
    // points at scale 2 are 16 pixels, so r = 5 and the spread is 15. The minimum of 1 keeps a
    // small radius from rounding to no blur.
    const int r = qMax(1, int(std::lround(radius * scale / 3)));
    const int w = layer.width();
    const int h = layer.height();
    for (int pass = 0; pass < 3; ++pass) {
        for (int axis = 0; axis < 2; ++axis) {
            // Each axis reads from a copy, since averaging in place would feed pixels already
            // blurred into their neighbours' sums.
            QImage source = layer.copy();
            const int lines = axis == 0 ? h : w;
            const int length = axis == 0 ? w : h;
            for (int line = 0; line < lines; ++line) {
                for (int i = 0; i < length; ++i) {
                    int sum[4] = {0, 0, 0, 0};
                    int n = 0;
                    // Near a border the box shrinks and n counts just the pixels inside it. With r
                    // = 5, position 0 averages 6 pixels; the pixel itself is included, so n is at
                    // least 1.
                    for (int k = qMax(0, i - r); k <= qMin(length - 1, i + r); ++k, ++n) {
                        const QRgb px = axis == 0 ? reinterpret_cast<const QRgb*>(source.constScanLine(line))[k]
                                                  : reinterpret_cast<const QRgb*>(source.constScanLine(k))[line];
                        sum[0] += qRed(px);
                        sum[1] += qGreen(px);
                        sum[2] += qBlue(px);
                        sum[3] += qAlpha(px);
                    }
                    const QRgb out = qRgba(sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n);
                    if (axis == 0)
                        reinterpret_cast<QRgb*>(layer.scanLine(line))[i] = out;
                    else
                        reinterpret_cast<QRgb*>(layer.scanLine(i))[line] = out;
                }
            }
        }
    }
    painter.drawImage(bounds.topLeft() + offset, layer);
}

QBrush accentBrush(const QList<QColor>& stops, const QRectF& rect)
{
    // Fewer than two stops give a flat fill, which also keeps the division by size - 1 below from
    // being by zero. Three stops land at 0, 0.5 and 1.
    if (stops.size() < 2)
        return stops.isEmpty() ? QBrush(Qt::gray) : QBrush(stops.first());
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    for (qsizetype i = 0; i < stops.size(); ++i)
        gradient.setColorAt(double(i) / double(stops.size() - 1), stops[i]);
    return gradient;
}

QFont countFont()
{
    // Qt 6.4 cannot ask a font for tabular digits; the count is one word, so the capsule only grows.
    return badgeFont(12.5, QFont::Bold);
}

} // namespace

qreal DragBadge::countWidth(int count)
{
    QImage probe = blankImage({1, 1}, 1);
    const qreal text = QFontMetricsF(countFont(), &probe).horizontalAdvance(QString::number(count));
    return qMax<qreal>(22, text + 14);
}

QImage DragBadge::draw(const QString& name, const Artwork& artwork, int count, const Colours& colours, qreal scale,
                       Ground ground)
{
    const bool floating = ground == Ground::floating;
    const qreal margin = floating ? kOuterPadding : 0;
    const bool counted = count >= 2;
    const QFont nameFont = badgeFont(11.5, QFont::Medium);

    // Measure on an image of the same resolution, so the text is laid out as it will be drawn.
    QImage probe = blankImage({1, 1}, scale);
    const QFontMetricsF nameMetrics(nameFont, &probe);
    const QString shown = nameMetrics.elidedText(name, Qt::ElideMiddle, kMaxNameWidth);
    const qreal nameWidth = qMin(kMaxNameWidth, nameMetrics.horizontalAdvance(shown));
    const qreal capsule = counted ? countWidth(count) : 0;

    // A single file whose name is 100 points wide needs 26 + 8 + 100 = 134, so the card is 150 x
    // 38 and the floating image 172 x 60.
    const qreal contentWidth = kSide + 8 + nameWidth + (counted ? 8 + capsule : 0);
    const QSizeF card(contentWidth + 16, kSide + 12);
    const QSizeF whole(card.width() + 2 * margin, card.height() + 2 * margin);

    QImage image = blankImage(whole, scale);
    // Opaque: the card's colour to the corners, which the window's shape cuts away.
    if (!floating)
        image.fill(colours.floating.rgb());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // With the floating margin of 11 the thumbnail covers x 19 to 45 and y 17 to 43, which
    // contains the (23, 30) of `hotSpot`. That point is written out separately, so it must follow
    // if these insets change.
    const QRectF cardRect(margin, margin, card.width(), card.height());
    QPainterPath cardShape;
    cardShape.addRoundedRect(cardRect, kCardRadius, kCardRadius);
    if (floating) {
        drawShadow(p, cardShape, QColor(0, 0, 0, int(0.35 * 255)), 8, {0, 3}, scale);
        p.fillPath(cardShape, colours.floating);
    }
    // Insetting by half the pen's width keeps the one-point line wholly inside the card, and the
    // radius shrinks by the same amount so the curves stay parallel.
    QPainterPath edge;
    edge.addRoundedRect(cardRect.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5, kCardRadius - 0.5);
    // On the opaque ground a translucent edge is blended here, once, over the card's own colour.
    p.strokePath(edge, QPen(colours.edge, 1));

    // The picture: an icon fitted, a preview filled, in a 26-point square of radius 5.
    const QRectF pictureRect(cardRect.left() + 8, cardRect.top() + 6, kSide, kSide);
    QPainterPath pictureShape;
    pictureShape.addRoundedRect(pictureRect, 5, 5);
    if (!artwork.image.isNull()) {
        p.save();
        p.setClipPath(pictureShape);
        // A 200 x 100 image becomes 26 x 13 as an icon but 52 x 26 as a preview, which the clip
        // then trims by 13 points on either side.
        const QSizeF size = QSizeF(artwork.image.size())
                                .scaled(pictureRect.size(), artwork.isIcon ? Qt::KeepAspectRatio
                                                                          : Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(pictureRect.center() - QPointF(size.width() / 2, size.height() / 2), size), artwork.image);
        p.restore();
    }

    const QRectF nameRect(pictureRect.right() + 8, cardRect.top(), nameWidth, cardRect.height());
    p.setFont(nameFont);
    p.setPen(colours.text);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, shown);

    if (counted) {
        // The corner radius of 10 below is half this height, which makes the capsule's ends half
        // circles.
        const QRectF capsuleRect(nameRect.right() + 8, cardRect.center().y() - 10, capsule, 20);
        QPainterPath capsuleShape;
        capsuleShape.addRoundedRect(capsuleRect, 10, 10);
        drawShadow(p, capsuleShape, QColor(0, 0, 0, int(0.4 * 255)), 2, {0, 1}, scale);
        p.fillPath(capsuleShape, accentBrush(colours.accent, capsuleRect));
        QPainterPath rim;
        rim.addRoundedRect(capsuleRect.adjusted(0.25, 0.25, -0.25, -0.25), 9.75, 9.75);
        p.strokePath(rim, QPen(QColor(255, 255, 255, int(0.3 * 255)), 0.5));
        p.setFont(countFont());
        p.setPen(colours.onAccent);
        p.drawText(capsuleRect, Qt::AlignCenter, QString::number(count));
    }
    return image;
}

} // namespace qm
