/*
 * Paints the dashboard's backdrop and its card plates from the shared theme's palette. Theme
 * signals and property writes end in update(), so each repaint reads the palette afresh. The
 * ground can be produced in two ways that must look the same: paint() draws the whole rounded box,
 * while pictureInParts() builds a small picture and a list of source and target rectangles; both
 * rely on paintRounded() and paintGround(). A plate has one drawing path, and sharedLook() names
 * the inputs that decide whether two plates look alike.
 */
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
#include <cmath>

namespace qm {

namespace {

QColor dashboardSurfacesAlpha(QColor c, double alpha)
{
    // Clamped because a caller multiplies by a plate strength that has no bound of its own: a
    // strength of 5 would give the glow 5 * 0.22 = 1.1, outside the range of setAlphaF().
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

} // namespace

// ---- Ground -----------------------------------------------------------------------------------
DashboardGround::DashboardGround(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    Theme& theme = Theme::shared();
    // Both signals are relayed through changed(), which groundColor also notifies with, so
    // bindings on the colour are read again along with the repaint. The radius has no setter and
    // repaints through the same signal.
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

QImage DashboardGround::field() const
{
    const Theme& theme = Theme::shared();
    const auto groundRgb = GlassRGB::from(groundColor());
    const DashboardField field = DashboardField::fromColours(theme.palette().ambienceRamp,
                                                             DashboardTheme::fieldDim(theme.ambientStep()),
                                                             groundRgb.value_or(GlassRGB{}));
    return field.image(fieldWidth, fieldHeight);
}

void DashboardGround::paint(QPainter* p)
{
    paintRounded(p, field());
}

void DashboardGround::paintRounded(QPainter* p, const QImage& image) const
{
    const QRectF box(0, 0, width(), height());
    if (box.width() < 1 || box.height() < 1)
        return;
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    p->setRenderHint(QPainter::Antialiasing);
    // Intersects with the clip already set instead of replacing it: pictureInParts() confines each
    // corner to its square, and a replaced clip would let one corner paint over its neighbours and
    // the field.
    p->setClipPath(shape, Qt::IntersectClip);
    paintGround(p, box, image);
}

void DashboardGround::paintGround(QPainter* p, const QRectF& box, const QImage& image) const
{
    p->fillRect(box, groundColor());
    if (image.isNull() || m_strength <= 0)
        return;
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    // The opacity stays set on the painter, so a caller that goes on drawing has to save and
    // restore around this call, as pictureInParts() does.
    p->setOpacity(m_strength);
    p->drawImage(box, image);
}

QImage DashboardGround::pictureInParts(double scale, QList<Part>& parts)
{
    // Each corner's square, in pixels and in points: the rounded edge and its antialiasing.
    const int corner = int(std::ceil((std::max(m_radius, 0.0) + 1) * scale));
    // The rounded-up pixel size turned back into points, so that source and target squares match
    // exactly. Radius 24 at scale 1.5: 25 * 1.5 = 37.5 becomes 38 pixels, or 25.33 points.
    const double side = corner / scale;
    const QSizeF box = size();
    if (box.width() < 2 * side + 1 || box.height() < 2 * side + 1)
        return {};   // painted whole
    // The field lies on top with two rows of two corner squares under it. With 38-pixel corners
    // that is 200 x 188; corners over 100 pixels widen the picture.
    QImage picture(std::max(fieldWidth, 2 * corner), fieldHeight + 2 * corner, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // The field over the ground as paint() lays it over the box, at the field's own size.
    const QImage image = field();
    p.save();
    paintGround(&p, QRectF(0, 0, fieldWidth, fieldHeight), image);
    p.restore();
    // The corners as paint() draws them, each in a square below the field.
    const QPointF corners[] = {{0, 0}, {box.width() - side, 0}, {0, box.height() - side},
                               {box.width() - side, box.height() - side}};
    for (int i = 0; i < 4; ++i) {
        const QPoint at((i % 2) * corner, fieldHeight + (i / 2) * corner);
        p.save();
        p.setClipRect(QRect(at, QSize(corner, corner)));
        p.translate(at);
        p.scale(scale, scale);
        // The painter applies the last call first: the box's corner moves to the origin, is scaled
        // to pixels, then moved to its square.
        p.translate(-corners[i]);
        paintRounded(&p, image);
        p.restore();
        parts.append({QRectF(at, QSizeF(corner, corner)), QRectF(corners[i], QSizeF(side, side))});
    }
    // Between the corners, the field stretched over the box.
    const double across = fieldWidth / box.width(), down = fieldHeight / box.height();
    // The top and bottom bands stop short of the corner squares and the middle one takes the full
    // width, so the seven parts cover the box once without overlap.
    const QRectF bands[] = {{side, 0, box.width() - 2 * side, side},
                            {0, side, box.width(), box.height() - 2 * side},
                            {side, box.height() - side, box.width() - 2 * side, side}};
    for (const QRectF& band : bands)
        parts.append({QRectF(band.x() * across, band.y() * down, band.width() * across, band.height() * down), band});
    return picture;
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
    // Whatever paint() reads apart from the size has to be in this list; a value left out would
    // let plates that differ share one picture.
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
        // A ramp of five or more colours gives both ends of the wash, three or four only the far
        // end, and a shorter one leaves the accent at both, so only the opacity varies.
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
    // Inset by half the pen's width with the radius cut by the same amount, so the line fills the
    // outermost point and stays parallel to the outline.
    rim.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    p->setPen(QPen(dashboardSurfacesAlpha(Qt::white, m_hero ? 0.14 : 0.07), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(rim);
}

} // namespace qm

#include "moc_DashboardSurfaces.cpp"
