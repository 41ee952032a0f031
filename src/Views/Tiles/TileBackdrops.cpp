/*
 * Paints faint light effects behind cards and panels. The two ElementCanvas items feed their
 * properties into the canvas identity through values() and extra(), and their changed() signals
 * lead to refresh(), so draw() is not run again for an unchanged visible picture. The ornament
 * item skips that cache: its changed() calls update() and paint() works everything out afresh. Its
 * colours come from a palette resolved from the current accent and intensity settings at each
 * call, so nothing has to be invalidated when they change.
 */
#include "TileBackdrops.h"

#include "TilePainting.h"

#include "Core/Appearance/AccentPalette.h"
#include "Core/Appearance/AppearanceDial.h"
#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Tiles/ElementGeometry.h"
#include "Core/Tiles/TilePieceRules.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

AccentPalette tileBackdropsPalette()
{
    const AppSettings& settings = AppSettings::shared();
    return AccentPalette::resolve(settings.accent(), ColourDial{DashboardLight::stepOf(double(settings.colorIntensity()))});
}

QColor tileBackdropsAlpha(QColor c, double a)
{
    // The clamp keeps computed opacities within the 0 to 1 that QColor accepts.
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

} // namespace

// ---- Atmosphere -----------------------------------------------------------------------------
AtmosphereItem::AtmosphereItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &AtmosphereItem::changed, this, &ElementCanvas::refresh);
    // The base class does not listen to this preference. Sending it through changed() both updates
    // bindings on `grain` and requests a new identity check, in which extra() carries the new
    // grain value.
    connect(&ContrastPreference::shared(), &ContrastPreference::increasedChanged, this, [this] {
        Q_EMIT changed();
    });
}

bool AtmosphereItem::grain() const
{
    return !style().light.solid && !ContrastPreference::shared().increased();
}

QList<double> AtmosphereItem::values() const
{
    return ElementKey::q({double(m_layers), m_strength});
}

void AtmosphereItem::draw(QPainter& p, const QSizeF& size) const
{
    // Painted from back to front: outlines first, the sheen over them, the grain last over
    // everything.
    TilePainting::stackedLayers(p, size, m_layers, 7, m_strength, style().light);
    const double d = TilePieceRules::sheenDepth(size.height());
    if (d > 0) {
        // The gradient ends exactly where the filled strip ends, at depth d, so the sheen runs out
        // to nothing without a visible lower edge.
        QLinearGradient sheen(QPointF(0, 0), QPointF(0, d));
        sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.05f));
        sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        p.fillRect(QRectF(0, 0, size.width(), d), sheen);
    }
    if (grain())
        TilePainting::grain(p, size, 0.008);
}

// ---- Panel glow -----------------------------------------------------------------------------
PanelGlowItem::PanelGlowItem(QQuickItem* parent) : ElementCanvas(parent)
{
    connect(this, &PanelGlowItem::changed, this, &ElementCanvas::refresh);
}

QList<double> PanelGlowItem::values() const
{
    return ElementKey::q({m_corner, m_glow});
}

void PanelGlowItem::draw(QPainter& p, const QSizeF& size) const
{
    const DashboardLight& l = style().light;
    if (l.solid)
        return;
    // The body is inset by 16 on each side, the same length as the blur radius, to leave the spill
    // some room within the canvas. A 200 by 120 canvas gives a body of 168 by 88; at 32 or less a
    // side stays at 1 instead of turning negative.
    const QRectF r(16, 16, std::max(size.width() - 32, 1.0), std::max(size.height() - 32, 1.0));
    const QColor colour = l.paint(l.atmosphere.at(TilePieceRules::panelGlowAlpha(m_glow)));
    TilePainting::blurred(p, size, 16, [&](QPainter& bp) {
        QPainterPath body;
        body.addRoundedRect(r, m_corner + 8, m_corner + 8);
        bp.fillPath(body, colour);
    });
}

// ---- Ornament light -------------------------------------------------------------------------
OrnamentLightItem::OrnamentLightItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    connect(this, &OrnamentLightItem::changed, this, [this] { update(); });
    AppSettings& settings = AppSettings::shared();
    // Settings changes are forwarded as changed(), so the tint properties are read again as well
    // as the picture repainted.
    connect(&settings, &AppSettings::accentChanged, this, &OrnamentLightItem::changed);
    connect(&settings, &AppSettings::colorIntensityChanged, this, &OrnamentLightItem::changed);
}

QColor OrnamentLightItem::tint() const
{
    const AccentPalette palette = tileBackdropsPalette();
    // Index 4 needs five colours in the ramp; a shorter ramp falls back to the plain accent
    // colour.
    return palette.ambienceRamp.size() >= 5 ? palette.ambienceRamp[4] : palette.color;
}

QColor OrnamentLightItem::tileTint() const
{
    const AccentPalette palette = tileBackdropsPalette();
    // With an empty ramp tint() cannot find a fifth colour either, so the result is the plain
    // accent colour.
    return palette.ambienceRamp.isEmpty() ? tint() : palette.ambienceRamp[0];
}

void OrnamentLightItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    const double w = width(), h = height();
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // sizes.
    if (!(w > 0) || !(h > 0))
        return;
    p.setRenderHint(QPainter::Antialiasing);
    // The corner point is in unit coordinates. On a 200 by 100 item, (0.5, 0) puts the centre at
    // (100, 0), and the radius is 0.9 of the longer side, 180. A corner light excludes the
    // branches below.
    if (const auto corner = TilePieceRules::cornerLight(m_ornament, m_point)) {
        QRadialGradient light(QPointF(corner->x() * w, corner->y() * h), std::max(0.9 * std::max(w, h), 0.01));
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.085f));
        light.setColorAt(0.35, QColor::fromRgbF(1, 1, 1, 0.035f));
        light.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, 0, w, h), light);
        return;
    }
    if (m_ornament == QLatin1String("footGlow")) {
        const AccentPalette palette = tileBackdropsPalette();
        const QColor t = palette.ambienceRamp.size() >= 4 ? palette.ambienceRamp[3] : palette.color;
        const double band = TilePieceRules::footBandHeight(h);
        QLinearGradient fill(QPointF(0, h - band), QPointF(0, h));
        fill.setColorAt(0, Qt::transparent);
        fill.setColorAt(0.6, tileBackdropsAlpha(t, 0.05));
        fill.setColorAt(1, tileBackdropsAlpha(t, 0.16));
        p.fillRect(QRectF(0, h - band, w, band), fill);
        // The gradient has the same ends as the line it fills, so the line fades out at both tips.
        // At a width of 200 it runs from 20 to 180, with the white peak at 100.
        QLinearGradient floor(QPointF(0.1 * w, 0), QPointF(0.9 * w, 0));
        floor.setColorAt(0, Qt::transparent);
        floor.setColorAt(0.25, tileBackdropsAlpha(t, 0.9));
        floor.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.8f));
        floor.setColorAt(0.75, tileBackdropsAlpha(t, 0.9));
        floor.setColorAt(1, Qt::transparent);
        QPainterPath line;
        line.addRoundedRect(QRectF(0.1 * w, h - 1.5, 0.8 * w, 1), 0.5, 0.5);
        p.fillPath(line, floor);
        return;
    }
    // An ornament with no corner light that is neither of these two names leaves the item blank.
    if (m_ornament == QLatin1String("rings")) {
        const QColor t = tint();
        const QPointF c(m_point.x() * w, m_point.y() * h);
        for (const auto& ring : TilePieceRules::rings(7, 20)) {
            const double r = ring.diameter / 2;
            // The gradient crosses the ring's bounding square from top left to bottom right, so
            // each ring is brightest at its upper left and nearly gone at its lower right.
            QLinearGradient stroke(c - QPointF(r, r), c + QPointF(r, r));
            stroke.setColorAt(0, tileBackdropsAlpha(t, 0.55 * ring.fade));
            stroke.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, float(0.18 * ring.fade)));
            stroke.setColorAt(1, tileBackdropsAlpha(t, 0.08 * ring.fade));
            p.setPen(QPen(QBrush(stroke), 1));
            p.setBrush(Qt::NoBrush);
            // Half the pen width is taken off so the stroke stays inside the diameter: a diameter
            // of 100 draws at radius 49.5 and covers 49 to 50.
            p.drawEllipse(c, r - 0.5, r - 0.5);
        }
        TilePainting::blurred(p, size(), 6, [&](QPainter& bp) {
            // The gradient reaches transparent at 70, the radius of the ellipse it fills, so the
            // glow has no hard rim even before the blur.
            QRadialGradient glow(c, 70);
            glow.setColorAt(0, tileBackdropsAlpha(t, 0.45));
            glow.setColorAt(1, Qt::transparent);
            bp.setPen(Qt::NoPen);
            bp.setBrush(glow);
            bp.drawEllipse(c, 70, 70);
        });
    }
}

} // namespace qm

#include "moc_TileBackdrops.cpp"
