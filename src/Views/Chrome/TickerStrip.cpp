#include "TickerStrip.h"

#include "TickerModel.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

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

TickerStrip::TickerStrip(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void TickerStrip::setRuns(const QVariantList& runs)
{
    if (runs == m_runs)
        return;
    m_runs = runs;
    measure();
    m_bakedScale = 0;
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
    Q_EMIT coloursChanged();
    update();
}

void TickerStrip::setSecondColour(const QColor& c)
{
    if (c == m_second)
        return;
    m_second = c;
    m_bakedScale = 0;
    Q_EMIT coloursChanged();
    update();
}

void TickerStrip::setQuietColour(const QColor& c)
{
    if (c == m_quiet)
        return;
    m_quiet = c;
    m_bakedScale = 0;
    Q_EMIT coloursChanged();
    update();
}

int TickerStrip::copies() const { return TickerModel::copies(width(), m_segmentWidth); }

void TickerStrip::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        Q_EMIT segmentChanged();   // the number of copies follows the width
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
    m_segment = image;
}

void TickerStrip::paint(QPainter* painter)
{
    const double w = width();
    if (w <= 0 || m_segmentWidth <= 0)
        return;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 2.0;
    if (scale != m_bakedScale)
        bake(scale);
    if (m_segment.isNull())
        return;
    const QSizeF size(w, height());
    // One strip-sized layer kept between frames: a step of the drift only clears and refills it.
    if (m_layer.size() != (size * scale).toSize() || m_layer.devicePixelRatio() != scale) {
        m_layer = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(scale);
    }
    if (m_layer.isNull())
        return;
    m_layer.fill(Qt::transparent);
    {
        QPainter p(&m_layer);
        const double segmentHeight = m_segment.height() / scale;
        const double y = std::round((size.height() - segmentHeight) / 2);
        const double start = -std::fmod(std::max(0.0, m_offset), m_segmentWidth);
        for (int i = 0; i < copies(); ++i)
            p.drawImage(QPointF(start + i * m_segmentWidth, y), m_segment);
        const QVariantList stops = TickerModel::fadeStops(w);
        QLinearGradient fade(0, 0, w, 0);
        fade.setColorAt(stops[0].toDouble(), Qt::transparent);
        fade.setColorAt(stops[1].toDouble(), Qt::white);
        fade.setColorAt(stops[2].toDouble(), Qt::white);
        fade.setColorAt(stops[3].toDouble(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(0, 0), size), fade);
    }
    painter->drawImage(QRectF(QPointF(0, 0), size), m_layer);
}

} // namespace qm
