#include "Theme/GlassPreview.h"

#include "Core/Appearance/SurfacePath.h"

#include <QPainter>
#include <QQuickWindow>

namespace qm {

GlassPreview::GlassPreview(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &GlassPreview::inputsChanged, this, [this] { update(); });
}

void GlassPreview::setRole(const QString& v) { if (m_role != v) { m_role = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setRadius(double v) { if (m_radius != v) { m_radius = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setGlassStep(int v) { if (m_glassStep != v) { m_glassStep = v; Q_EMIT inputsChanged(); } }
void GlassPreview::setAmbientStep(int v) { if (m_ambientStep != v) { m_ambientStep = v; Q_EMIT inputsChanged(); } }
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
    in.material = GlassRecipe::make(role, m_glassStep, m_ambientStep, m_increased);
    in.tone = GlassSurfaceColours::tone(role, backdrop, in.material);
    in.incidence = GlassIncidence::forFrame(mapRectToScene(QRectF(m, m, surface.width(), surface.height())));
    in.brightScale = reading.bright;
    in.shadeScale = reading.shade;
    in.additiveLight = reading.additive;
    in.rimOnly = LiquidGlassTheme::rimOnly(role);
    in.size = surface;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(m, m);
    painter->fillPath(SurfacePath::make(QRectF(QPointF(0, 0), surface), m_radius, true),
                      GlassSurfaceColours::tint(role, backdrop, in.material));
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    m_canvas.paint(*painter, in, scale);
}

} // namespace qm
