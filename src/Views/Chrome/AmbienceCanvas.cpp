/*
 * Paints the model's glows into an offscreen layer, fades the layer's lower edge and draws it at
 * the current strength. Nothing is animated here: each paint asks the model for its values at the
 * present time. A model signal leads to wake, which requests a redraw and marks the canvas as
 * moving; advance, called by the timer or a host, then repeats the redraw until the model has
 * settled.
 */
#include "AmbienceCanvas.h"

#include "AmbienceModel.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>

namespace qm {

AmbienceCanvas::AmbienceCanvas(QQuickItem* parent) : PaintedImageItem(parent)
{
    m_frames.setInterval(100);   // the glows move over seconds: ten frames a second are smooth enough
    connect(&m_frames, &QTimer::timeout, this, &AmbienceCanvas::advance);
}

void AmbienceCanvas::setModel(AmbienceModel* model)
{
    if (model == m_model)
        return;
    // Drops each connection from the old model to this canvas; otherwise a replaced model that
    // lives on would keep waking it.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &AmbienceModel::glowsChanged, this, &AmbienceCanvas::wake);
        connect(m_model, &AmbienceModel::shownStrengthChanged, this, &AmbienceCanvas::wake);
        connect(m_model, &AmbienceModel::inputsChanged, this, &AmbienceCanvas::wake);
    }
    Q_EMIT modelChanged();
    wake();
}

void AmbienceCanvas::setOwnFrames(bool own)
{
    if (own == m_ownFrames)
        return;
    m_ownFrames = own;
    // m_moving is kept up to date even while a host drives the frames, so switching back to own
    // frames in mid-movement can restart the timer here.
    if (!own)
        m_frames.stop();
    else if (m_moving)
        m_frames.start();
    Q_EMIT ownFramesChanged();
}

void AmbienceCanvas::wake()
{
    update();
    setMoving(true);
}

void AmbienceCanvas::advance()
{
    update();
    if (!m_model || m_model->settledAt(m_model->now()))
        setMoving(false);   // this frame shows the end of every leg
}

void AmbienceCanvas::setMoving(bool moving)
{
    if (m_ownFrames && moving && !m_frames.isActive())
        m_frames.start();
    if (!moving)
        m_frames.stop();
    if (moving == m_moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged();
}

void AmbienceCanvas::paint(QPainter* painter)
{
    if (!m_model || !m_model->shown() || width() <= 0 || height() <= 0)
        return;
    const double t = m_model->now();
    const double strength = m_model->strengthAt(t);
    // Written as a negation so that a NaN strength is rejected too.
    if (!(strength > 0))
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF size(width(), height());
    // The layer is sized in device pixels but painted in item units: an 800 by 60 item at ratio 2
    // gets 1600 by 120 pixels.
    QImage layer((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double mood = m_model->moodAt(t);
        for (const AmbienceModel::Glow& glow : m_model->glows()) {
            const AmbienceModel::Look look = m_model->lookAt(glow, t);
            if (!(look.w > 0) || !(look.h > 0))
                continue;
            const QColor rim = m_model->rimAt(glow, t);
            // The outer stop keeps the rim's hue and drops only its alpha.
            QColor clear = rim;
            clear.setAlphaF(0);
            // A unit circle's gradient, stretched to the glow's ellipse.
            QRadialGradient gradient(QPointF(0, 0), 1);
            gradient.setColorAt(0, m_model->centreAt(glow, t));
            gradient.setColorAt(0.45, rim);
            gradient.setColorAt(1, clear);
            p.save();
            p.translate(look.x * size.width(), look.y * size.height());
            // The sizes are full widths and heights, hence the halving for a unit radius. In an
            // 800 by 60 item, w 0.5 and h 2 scale by 200 and 60, giving an ellipse 400 wide and
            // 120 high, of which the layer shows a slice.
            p.scale(look.w * size.width() / 2, look.h * size.height() / 2);
            p.setOpacity(std::clamp(mood * look.opacity, 0.0, 1.0));
            p.setBrush(gradient);
            p.drawEllipse(QPointF(0, 0), 1, 1);
            p.restore();
        }
        // The soft edge: opaque, then fading out toward the bottom.
        QLinearGradient edge(0, 0, 0, size.height());
        edge.setColorAt(0, Qt::white);
        edge.setColorAt(0.65, Qt::white);
        edge.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies what is already in the layer by the gradient's alpha, so it has
        // to follow the glows, and the white itself never shows.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(QPointF(0, 0), size), edge);
    }
    // Strength is applied once to the finished layer, so overlapping glows dim together.
    painter->setOpacity(std::clamp(strength, 0.0, 1.0));
    painter->drawImage(QRectF(QPointF(0, 0), size), layer);
}

} // namespace qm

#include "moc_AmbienceCanvas.cpp"
