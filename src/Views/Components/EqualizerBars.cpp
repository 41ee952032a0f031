/*
 * Draws three bars whose heights are computed from the clock at each paint. The timer just asks
 * for a repaint, so a late tick makes the motion coarser but not slower.
 */
#include "EqualizerBars.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace qm {

EqualizerBars::EqualizerBars(QQuickItem* parent)
    : PaintedImageItem(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; })
{
    setImplicitSize(14, 12);
    setAntialiasing(true);
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, [this] { update(); });
}

std::array<double, 3> EqualizerBars::heights(bool animating, double seconds)
{
    if (!animating)
        return {3, 3, 3};
    static constexpr std::array<double, 3> phases{0, 0.7, 1.4};
    std::array<double, 3> result{};
    // The sine's absolute value keeps heights between 3 and 11, within the implicit height of 12.
    // At 0 seconds the bars are 3, about 8.2 and about 10.9 high.
    for (size_t i = 0; i < 3; ++i)
        result[i] = std::fabs(std::sin(4.2 * seconds + phases[i])) * 8 + 3;
    return result;
}

void EqualizerBars::setColor(const QColor& colour)
{
    if (colour == m_color)
        return;
    m_color = colour;
    Q_EMIT colorChanged();
    update();
}

void EqualizerBars::setAnimating(bool animating)
{
    if (animating == m_animating)
        return;
    m_animating = animating;
    if (animating)
        m_tick.start();
    else
        m_tick.stop();
    Q_EMIT animatingChanged();
    // After a stop no further tick comes, so this repaint is what brings the bars back to rest.
    update();
}

void EqualizerBars::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const auto h = heights(m_animating, m_clock());
    static constexpr std::array<double, 3> xs{0, 4.5, 9};
    for (size_t i = 0; i < 3; ++i) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(xs[i], height() - h[i], 2.5, h[i]), 1, 1);
        painter->fillPath(bar, m_color);
    }
}

} // namespace qm

#include "moc_EqualizerBars.cpp"
