#include "TickerStrip.h"

#include "TickerModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <memory>

#include <cmath>

namespace qm {

namespace {
QFont runFont(const QString& kind, double kern)
{
    QFont font;
    if (kind == u"symbol") {
        font.setPixelSize(10);
        font.setWeight(QFont::Bold);
    } else if (kind == u"period") {
        font.setPixelSize(9);
        font.setWeight(QFont::DemiBold);
    } else {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
    }
    if (kern != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    return font;
}
// Every run stands on the figures' baseline; their line sets the strip's height.
QFont lineFont() { return runFont(QStringLiteral("figure"), 0); }
} // namespace

TickerStrip::TickerStrip(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void TickerStrip::setRuns(const QVariantList& runs)
{
    if (runs == m_runs)
        return;
    m_runs = runs;
    measure();
    m_bakedScale = 0;
    polish();
    Q_EMIT runsChanged();
    update();
}

void TickerStrip::setOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
    update();
}

void TickerStrip::setPrimaryColour(const QColor& c)
{
    if (c == m_primary)
        return;
    m_primary = c;
    m_bakedScale = 0;
    polish();
    Q_EMIT coloursChanged();
    update();
}

void TickerStrip::setSecondColour(const QColor& c)
{
    if (c == m_second)
        return;
    m_second = c;
    m_bakedScale = 0;
    polish();
    Q_EMIT coloursChanged();
    update();
}

void TickerStrip::setQuietColour(const QColor& c)
{
    if (c == m_quiet)
        return;
    m_quiet = c;
    m_bakedScale = 0;
    polish();
    Q_EMIT coloursChanged();
    update();
}

int TickerStrip::copies() const { return TickerModel::copies(width(), m_segmentWidth); }

void TickerStrip::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        Q_EMIT segmentChanged();   // the number of copies follows the width
    update();
}

void TickerStrip::measure()
{
    double total = 0;
    for (const QVariant& v : std::as_const(m_runs)) {
        const QVariantMap run = v.toMap();
        total += QFontMetricsF(runFont(run.value("font").toString(), run.value("kern").toDouble()))
                     .horizontalAdvance(run.value("text").toString());
    }
    const double width = m_runs.isEmpty() ? 0 : std::ceil(total);
    if (width == m_segmentWidth)
        return;
    m_segmentWidth = width;
    Q_EMIT segmentChanged();
}

void TickerStrip::bake(qreal scale)
{
    m_bakedScale = scale;
    if (m_segmentWidth <= 0) {
        m_segment = QImage();
        return;
    }
    const QFontMetricsF line(lineFont());
    const double h = std::ceil(line.ascent() + line.descent());
    QImage image(QSize(int(std::ceil(scale * m_segmentWidth)), int(std::ceil(scale * h))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;   // the previous picture stays
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    double x = 0;
    for (const QVariant& v : std::as_const(m_runs)) {
        const QVariantMap run = v.toMap();
        const QFont font = runFont(run.value("font").toString(), run.value("kern").toDouble());
        const QString text = run.value("text").toString();
        const QString role = run.value("colour").toString();
        QColor colour;
        if (role == u"primary")
            colour = m_primary;
        else if (role == u"second")
            colour = m_second;
        else if (role == u"quiet")
            colour = m_quiet;
        else if (role == u"good")
            colour = QColor(48, 209, 88);
        else if (role == u"bad")
            colour = QColor(255, 59, 48);
        if (colour.isValid()) {
            p.setFont(font);
            p.setPen(colour);
            p.drawText(QPointF(x, line.ascent()), text);
        }
        x += QFontMetricsF(font).horizontalAdvance(text);
    }
    p.end();
    // Two copies side by side, a whole number of pixels apart.
    image.setDevicePixelRatio(1);
    QImage doubled(QSize(2 * image.width(), image.height()), QImage::Format_ARGB32_Premultiplied);
    if (doubled.isNull())
        return;
    doubled.fill(Qt::transparent);
    QPainter copy(&doubled);
    copy.drawImage(QPoint(0, 0), image);
    copy.drawImage(QPoint(image.width(), 0), image);
    copy.end();
    m_segment = doubled;
    m_segmentNew = true;
    ++m_bakes;
    Q_EMIT segmentChanged();
}

void TickerStrip::updatePolish()
{
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 2.0;
    if (scale != m_bakedScale)
        bake(scale);
}

void TickerStrip::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        polish();
        update();
    }
}

QList<TickerStrip::Slice> TickerStrip::slices(double width)
{
    QList<Slice> out;
    if (!(width > 0))
        return out;
    const QVariantList stops = TickerModel::fadeStops(width);
    const double in = stops[1].toDouble() * width, out0 = stops[2].toDouble() * width;
    // Each fade in at most 32 slices of at least 2 px: a step of opacity of 1/32 at most, too small
    // to see on a strip this faint.
    const auto ramp = [&out](double from, double to, bool rising) {
        const double length = to - from;
        if (!(length > 0))
            return;
        const int n = std::max(1, std::min(32, int(length / 2)));
        for (int i = 0; i < n; ++i) {
            const double a = from + length * i / n, b = from + length * (i + 1) / n;
            const double middle = ((a + b) / 2 - from) / length;
            out.append({a, b, rising ? middle : 1 - middle});
        }
    };
    ramp(0, in, true);
    if (out0 > in)
        out.append({in, out0, 1});
    ramp(std::max(in, out0), width, false);
    return out;
}

namespace {
// The strip's root node: it owns the one texture all its slices show, and keeps the pieces of the
// texture it placed. Made whole for each new texture or size, and only moved by a step.
class TickerStripNode : public QSGNode {
public:
    struct Piece {
        QSGImageNode* node;
        double left, length;
    };
    ~TickerStripNode() override
    {
        // The pieces go before the texture they show.
        while (QSGNode* child = firstChild())
            delete child;
    }
    std::unique_ptr<QSGTexture> texture;
    QList<Piece> pieces;
    QSizeF size;
    double segment = 0;
};
} // namespace

QSGNode* TickerStrip::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const double w = width();
    if (w <= 0 || m_segmentWidth <= 0 || !window() || m_segment.isNull() || m_bakedScale <= 0) {
        delete old;
        return nullptr;
    }
    auto* root = static_cast<TickerStripNode*>(old);
    if (!root || m_segmentNew || root->size != size() || root->segment != m_segmentWidth) {
        // A new segment or size: a new root, built whole before it is handed over, in place of the
        // old one. Pieces added later under a kept root were lost to the software renderer: it
        // placed them as if at the window's corner, with none of the opacity above them, so the
        // strip went blank until something redrew the whole bar.
        std::unique_ptr<QSGTexture> texture(window()->createTextureFromImage(m_segment));
        if (!texture)
            return root;   // the previous picture stays; the next frame tries again
        m_segmentNew = false;
        auto* fresh = new TickerStripNode;
        fresh->texture = std::move(texture);
        fresh->size = size();
        fresh->segment = m_segmentWidth;
        for (const Slice& slice : slices(w)) {
            if (slice.opacity <= 0.002)
                continue;
            QSGNode* parent = fresh;
            if (slice.opacity < 1) {
                auto* fade = new QSGOpacityNode;
                fade->setOpacity(slice.opacity);
                fresh->appendChildNode(fade);
                parent = fade;
            }
            // At most a segment a piece: any such piece of the repeated segment lies in one run of
            // the texture's two copies.
            for (double x = slice.left; x < slice.right;) {
                const double run = std::min(slice.right - x, m_segmentWidth);
                QSGImageNode* piece = window()->createImageNode();
                piece->setTexture(fresh->texture.get());
                piece->setOwnsTexture(false);
                piece->setFiltering(QSGTexture::Linear);
                parent->appendChildNode(piece);
                fresh->pieces.append({piece, x, run});
                x += run;
            }
        }
        delete root;
        root = fresh;
    }
    const double texScale = double(m_segment.width()) / 2 / m_segmentWidth; // texture pixels per point
    const double segmentHeight = m_segment.height() / m_bakedScale;
    const double y = std::round((height() - segmentHeight) / 2);
    const double start = std::fmod(std::max(0.0, m_offset), m_segmentWidth);
    for (const TickerStripNode::Piece& piece : std::as_const(root->pieces)) {
        const double u = std::fmod(start + piece.left, m_segmentWidth);
        piece.node->setRect(QRectF(piece.left, y, piece.length, segmentHeight));
        piece.node->setSourceRect(QRectF(u * texScale, 0, piece.length * texScale, m_segment.height()));
    }
    return root;
}

} // namespace qm

#include "moc_TickerStrip.cpp"
