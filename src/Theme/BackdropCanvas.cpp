/*
 * Paints the window's ground in layers, from the bottom up: a plain fill or a gradient with a
 * glow, then the ambient colour field if the dial asks for it. The three setters ignore equal
 * values and otherwise emit the one shared signal, which the constructor ties to update(), so a
 * change of input leads to a repaint. paint() reads the inputs afresh and keeps nothing between
 * calls.
 */
#include "Theme/BackdropCanvas.h"

#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/DashboardField.h"
#include "Core/Appearance/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace qm {

BackdropCanvas::BackdropCanvas(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    // Holds because both branches of paint() fill the whole bounds before anything is blended over
    // them.
    setOpaquePainting(true);
    connect(this, &BackdropCanvas::inputsChanged, this, [this] { update(); });
}

void BackdropCanvas::setAmbience(const QVariantList& v)
{
    if (m_ambience == v)
        return;
    m_ambience = v;
    Q_EMIT inputsChanged();
}

void BackdropCanvas::setAmbientStep(int v)
{
    if (m_ambientStep == v)
        return;
    m_ambientStep = v;
    Q_EMIT inputsChanged();
}

void BackdropCanvas::setGlass(bool v)
{
    if (m_glass == v)
        return;
    m_glass = v;
    Q_EMIT inputsChanged();
}

double BackdropCanvas::fieldDim(int ambientStep)
{
    const double offset = AmbientDial{ambientStep}.offset();
    // An offset of 4 gives 0.3. Neutral and below give -1, which paint() takes as no field.
    return offset > 0 ? offset * 0.075 : -1.0;
}

void BackdropCanvas::paint(QPainter* painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    const Palette& palette = Palette::dark();
    if (m_glass) {
        painter->fillRect(bounds, palette.base);
    } else {
        QLinearGradient ground(bounds.topLeft(), bounds.bottomLeft());
        ground.setStops(palette.backdropGradient());
        painter->fillRect(bounds, ground);
        // At 1200 x 800 the glow's centre is at (600, 848), 48 below the bottom edge, and its
        // radius is 864, so it fades out just past the top. Both stops share one colour, so only
        // its strength falls off.
        const double reach = 0.72 * std::max(bounds.width(), bounds.height());
        QRadialGradient glow(QPointF(bounds.width() * 0.5, bounds.height() * 1.06), reach);
        glow.setColorAt(0, withAlpha(palette.glow, palette.glowOpacity));
        glow.setColorAt(1, withAlpha(palette.glow, 0));
        painter->fillRect(bounds, glow);
    }

    const double dim = fieldDim(m_ambientStep);
    if (dim > 0) {
        QList<QColor> ramp;
        for (const QVariant& v : std::as_const(m_ambience))
            ramp.append(v.value<QColor>());
        const DashboardField field = DashboardField::fromColours(ramp, dim, GlassRGB{0, 0, 0});
        const QImage image = field.image(200, 112);
        if (!image.isNull()) {
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // Plus adds channel by channel up to full, so the field can only lighten the ground
            // and its black parts leave it unchanged. save() and restore() keep the mode from
            // leaking to later drawing.
            painter->setCompositionMode(QPainter::CompositionMode_Plus);
            painter->drawImage(bounds, image);
            painter->restore();
        }
    }
}

} // namespace qm

#include "moc_BackdropCanvas.cpp"
