#include "DashboardSurfaces.h"

#include "Core/Appearance/DashboardField.h"
#include "Core/Charts/DashboardTheme.h"
#include "Core/Settings/AccentColors.h"
#include "Theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace qm {

namespace {

QColor dashboardSurfacesAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

} // namespace

// ---- Ground -----------------------------------------------------------------------------------
DashboardGround::DashboardGround(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    Theme& theme = Theme::shared();
    for (auto signal : {&Theme::accentChanged, &Theme::ambientChanged})
        connect(&theme, signal, this, &DashboardGround::changed);
    connect(this, &DashboardGround::changed, this, [this] { update(); });
}

void DashboardGround::setStrength(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (v == m_strength)
        return;
    m_strength = v;
    Q_EMIT changed();
}

QColor DashboardGround::groundColor() const
{
    return AccentColors::toColor(DashboardTheme::groundHex(Theme::shared().palette().hex));
}

void DashboardGround::paint(QPainter* p)
{
    const QRectF box(0, 0, width(), height());
    if (box.width() < 1 || box.height() < 1)
        return;
    const Theme& theme = Theme::shared();
    const QColor ground = groundColor();
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    p->setRenderHint(QPainter::Antialiasing);
    p->setClipPath(shape);
    p->fillRect(box, ground);
    const auto groundRgb = GlassRGB::from(ground);
    const DashboardField field = DashboardField::fromColours(theme.palette().ambienceRamp,
                                                             DashboardTheme::fieldDim(theme.ambientStep()),
                                                             groundRgb.value_or(GlassRGB{}));
    const QImage image = field.image(fieldWidth, fieldHeight);
    if (image.isNull() || m_strength <= 0)
        return;
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->setOpacity(m_strength);
    p->drawImage(box, image);
}

// ---- Card plate -------------------------------------------------------------------------------
TileSurface::TileSurface(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    connect(&Theme::shared(), &Theme::accentChanged, this, [this] { update(); });
    connect(this, &TileSurface::changed, this, [this] { update(); });
}

double TileSurface::strengthFor(const QString& tone, bool glow)
{
    return TileTones::plate(TileTones::resolve(TileTones::fromName(tone), glow)).strength;
}

bool TileSurface::heroFor(const QString& tone, bool glow)
{
    return TileTones::plate(TileTones::resolve(TileTones::fromName(tone), glow)).hero;
}

bool TileSurface::contains(const QPointF& point) const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), cornerRadius, cornerRadius);
    return shape.contains(point);
}

QString TileSurface::sharedLook() const
{
    const AccentPalette& palette = Theme::shared().palette();
    QVariantList ramp;
    for (const QColor& c : palette.ambienceRamp)
        ramp.append(c);
    return lookOf({m_strength, m_hero, palette.hex, palette.color, ramp});
}

void TileSurface::paint(QPainter* p)
{
    const QRectF box(0, 0, width(), height());
    if (box.width() < 1 || box.height() < 1)
        return;
    const AccentPalette& palette = Theme::shared().palette();
    const QColor accent = palette.color;
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    p->setRenderHint(QPainter::Antialiasing);

    QLinearGradient plate(box.topLeft(), box.bottomLeft());
    plate.setColorAt(0, AccentColors::toColor(DashboardTheme::plateTopHex(palette.hex)));
    plate.setColorAt(1, AccentColors::toColor(DashboardTheme::plateBottomHex(palette.hex)));
    p->fillPath(shape, plate);

    if (m_hero) {
        const QList<QColor>& ramp = palette.ambienceRamp;
        QColor a = accent, b = accent;
        if (ramp.size() >= 5) {
            a = ramp[4];
            b = ramp[2];
        } else if (ramp.size() >= 3) {
            b = ramp[2];
        }
        QLinearGradient wash(box.topLeft(), box.bottomRight());
        wash.setColorAt(0, dashboardSurfacesAlpha(a, 0.95));
        wash.setColorAt(0.5, dashboardSurfacesAlpha(b, 0.85));
        wash.setColorAt(1, dashboardSurfacesAlpha(b, 0.55));
        p->fillPath(shape, wash);
        QRadialGradient light(box.topLeft(), 260);
        light.setColorAt(0, dashboardSurfacesAlpha(Qt::white, 0.22));
        light.setColorAt(1, dashboardSurfacesAlpha(Qt::white, 0));
        p->fillPath(shape, light);
    } else {
        QRadialGradient glow(box.topLeft(), 420);
        glow.setColorAt(0, dashboardSurfacesAlpha(accent, m_strength * 0.22));
        glow.setColorAt(0.5, dashboardSurfacesAlpha(accent, m_strength * 0.07));
        glow.setColorAt(1, dashboardSurfacesAlpha(accent, 0));
        p->fillPath(shape, glow);
    }
    // The rim: a 1-point line inside the outline.
    QPainterPath rim;
    rim.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    p->setPen(QPen(dashboardSurfacesAlpha(Qt::white, m_hero ? 0.14 : 0.07), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(rim);
}

} // namespace qm
