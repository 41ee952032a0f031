/*
 * Draws a sample of glass from a handful of settings, working out role, recipe, tone and tint
 * afresh at each paint. What lasts between paints is the light's incidence in m_shown: follow()
 * sets it from the item's place in the scene, at once or through an animation, and paint() draws
 * with whatever it holds then. Setters and animation steps ask for a repaint through update().
 */
#include "Theme/GlassPreview.h"

#include "Core/Appearance/SurfacePath.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <QQuickWindow>

namespace qm {

GlassPreview::GlassPreview(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAntialiasing(true);
    // The setters just emit the signal, so this one connection is what repaints after a change.
    connect(this, &GlassPreview::inputsChanged, this, [this] { update(); });
}

void GlassPreview::setRole(const QString& v) { if (m_role != v) { m_role = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setRadius(double v) { if (m_radius != v) { m_radius = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setGlassStep(int v) { if (m_glassStep != v) { m_glassStep = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setAmbientStep(int v) { if (m_ambientStep != v) { m_ambientStep = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setAnimate(bool v) { if (m_animate != v) { m_animate = v; Q_EMIT inputsChanged(); } }

void GlassPreview::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    PaintedImageItem::geometryChange(newGeometry, oldGeometry);
    follow();
}

void GlassPreview::follow()
{
    const double m = GlassCanvas::margin;
    // The light is worked out for the glass itself, so the margin is taken off each side first.
    const GlassIncidence target =
        GlassIncidence::forFrame(mapRectToScene(QRectF(m, m, width() - 2 * m, height() - 2 * m)));
    // The first incidence is taken as it is, since there is no earlier light to glide from.
    if (!m_hasShown) {
        m_shown = target;
        m_hasShown = true;
        return;
    }
    if (target == m_shown)
        return;
    // Stopped ahead of both outcomes: a glide still running would overwrite a snapped value, and a
    // new one starts from the m_shown reached so far.
    if (m_glide)
        m_glide->stop();
    if (!m_animate || !GlassIncidence::glides(m_shown, target)) {
        m_shown = target;
        update();
        return;
    }
    if (!m_glide) {
        m_glide = new QVariantAnimation(this);
        m_glide->setEasingCurve(QEasingCurve::OutCubic);
        // The two numbers travel as one point, degrees in x and strength in y, so they move in
        // step.
        connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const QPointF p = v.toPointF();
            m_shown = {p.x(), p.y()};
            update();
        });
    }
    // Seconds to milliseconds: 0.36 becomes 360.
    m_glide->setDuration(int(GlassMotion::settleResponse * 1000));
    m_glide->setStartValue(QPointF(m_shown.degrees, m_shown.strength));
    m_glide->setEndValue(QPointF(target.degrees, target.strength));
    m_glide->start();
}

void GlassPreview::setIncreasedContrast(bool v) { if (m_increased != v) { m_increased = v; Q_EMIT inputsChanged(); } }

GlassRole GlassPreview::roleNamed(const QString& name)
{
    if (name == u"pane")
        return GlassRole::forPane(PaneRole::content);
    if (name == u"prominent")
        return GlassRole::forProminent(QColor(0x8A, 0x66, 0xFF));
    static const QList<std::pair<QString, GlassRole::Kind>> kinds{
        {QStringLiteral("canvas"), GlassRole::canvas}, {QStringLiteral("bar"), GlassRole::bar},
        {QStringLiteral("card"), GlassRole::card},     {QStringLiteral("chartCard"), GlassRole::chartCard},
        {QStringLiteral("control"), GlassRole::control}, {QStringLiteral("floating"), GlassRole::floating}};
    // Names match exactly and an unknown one falls through to card, so "chartcard" gives card, not
    // chartCard.
    for (const auto& [n, kind] : kinds)
        if (n == name)
            return GlassRole::of(kind);
    return GlassRole::of(GlassRole::card);
}

void GlassPreview::paint(QPainter* painter)
{
    const double m = GlassCanvas::margin;
    const QSizeF surface(width() - 2 * m, height() - 2 * m);
    if (surface.width() <= 0 || surface.height() <= 0)
        return;
    const GlassRole role = roleNamed(m_role);
    const GlassBackdrop backdrop = GlassBackdrop::standard();
    const GlassReading reading = GlassReading::of(backdrop);

    GlassCanvas::Inputs in;
    in.radius = m_radius;
    // Set before the tone and the tint, which are both worked out from this material.
    in.material = GlassRecipe::make(role, m_glassStep, m_ambientStep, m_increased);
    in.tone = GlassSurfaceColours::tone(role, backdrop, in.material);
    if (!m_hasShown)
        follow();
    in.incidence = m_shown;
    in.brightScale = reading.bright;
    in.shadeScale = reading.shade;
    in.additiveLight = reading.additive;
    in.rimOnly = LiquidGlassTheme::rimOnly(role);
    in.size = surface;

    painter->setRenderHint(QPainter::Antialiasing);
    // Puts the origin at the surface's corner for both the tint and the canvas, which draws second
    // so that its finish lies over the tint.
    painter->translate(m, m);
    painter->fillPath(SurfacePath::make(QRectF(QPointF(0, 0), surface), m_radius, true),
                      GlassSurfaceColours::tint(role, backdrop, in.material));
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_canvas.paint(*painter, in, scale);
}

} // namespace qm

#include "moc_GlassPreview.cpp"
