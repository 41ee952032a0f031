/*
 * Paints the glowing band behind a pane's top in two passes: a neutral base wash, then a banner
 * wash in the covers' tone at the banner's presence. Each pass uses the aurora picture if it
 * loaded and gradients otherwise. Properties reach paint() through assign(), while an attached
 * BannerBlend feeds tone, presence and colour field through followBanner() and takeFrame().
 * Soft-edged layers are drawn into images of their own, masked vertically and then laid onto the
 * band.
 */
#include "HeaderBackdropCanvas.h"

#include "Core/Appearance/ToneMath.h"
#include "Core/Covers/BannerBlend.h"
#include "Core/Covers/BannerTones.h"
#include "Core/Covers/CoverAnalysis.h"

#include <QDateTime>
#include <QPainterPath>
#include <QTimer>

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <limits>

namespace qm {

namespace {

QColor opaque(quint32 hex)
{
    return QColor::fromRgb(hex | 0xFF000000u);
}

QColor white(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// Stops handed over in their listed order: a location before an earlier one moves up to it.
QGradientStops ordered(std::initializer_list<QGradientStop> stops)
{
    QGradientStops result;
    qreal floor = 0;
    for (QGradientStop stop : stops) {
        // For a band 100 points tall with clearance 46, greyStops() asks for 0.46, 0.28 and 0.44;
        // the last two move up to 0.46. A clearance beyond the height is held at 1, and every
        // later stop with it.
        stop.first = std::clamp(std::max(stop.first, floor), 0.0, 1.0);
        floor = stop.first;
        result.append(stop);
    }
    return result;
}

// Takes a size in points and allocates device pixels, rounded up: 101 points at ratio 1.5 give 152
// pixels. With the ratio set on the image, painters on it go on working in points. The fill is
// needed because a new QImage has undefined contents.
QImage layerFor(const QPainter* painter, QSize size)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QImage layer(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    return layer;
}

// Keeps of `layer` only what a vertical gradient of `mask` lets through.
void applyMask(QImage& layer, const QGradientStops& mask, qreal height)
{
    QPainter p(&layer);
    // DestinationIn multiplies the layer by the mask's alpha, so the colours of the stops play no
    // part.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setStops(mask);
    // The rectangle takes pixel counts as points, so at ratio 2 it is larger than the layer and
    // simply clipped. The gradient itself runs over the height in points.
    p.fillRect(QRectF(0, 0, layer.width(), layer.height()), gradient);
}

QBrush horizontal(const QList<QColor>& tints, qreal width)
{
    QLinearGradient gradient(0, 0, width, 0);
    // Three tints sit at 0, 0.5 and 1. A single tint would divide by zero, so it is placed at 0
    // and again at 1. Callers pass at least one.
    for (qsizetype i = 0; i < tints.size(); ++i)
        gradient.setColorAt(tints.size() == 1 ? 0.0 : qreal(i) / qreal(tints.size() - 1), tints[i]);
    if (tints.size() == 1)
        gradient.setColorAt(1.0, tints.first());
    return gradient;
}

} // namespace

HeaderBackdropCanvas::HeaderBackdropCanvas(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

// At height 300 and clearance 46 the mask is clear down to 0.153, reaches 0.7 at 0.253 and full
// strength at 0.28, then fades to nothing at 0.73, which is 219 points down. A height of zero
// counts as 1 to avoid dividing by it.
QGradientStops HeaderBackdropCanvas::fadeMask(qreal height, qreal clearance)
{
    const qreal h = height > 0 ? height : 1;
    return ordered({{0, Qt::transparent},
                    {clearance / h, Qt::transparent},
                    {(clearance + 30) / h, white(0.7)},
                    {0.28, white(1)},
                    {0.36, white(0.88)},
                    {0.44, white(0.66)},
                    {0.52, white(0.42)},
                    {0.59, white(0.22)},
                    {0.65, white(0.09)},
                    {0.70, white(0.02)},
                    {0.73, Qt::transparent}});
}

// Starts and ends on the panel colour, so the band meets the plain panel without an edge at its
// top and bottom.
QGradientStops HeaderBackdropCanvas::greyStops(qreal height, qreal clearance, QColor panel, QColor shoulder, QColor peak)
{
    const qreal h = height > 0 ? height : 1;
    return ordered({{0, panel}, {clearance / h, panel}, {0.28, shoulder}, {0.44, peak}, {0.6, shoulder}, {1.0, panel}});
}

// Keeps the tone's hue, scales its chroma and replaces its lightness with fixed values, so a very
// dark and a very bright cover give washes of similar brightness.
HeaderBackdropCanvas::Tones HeaderBackdropCanvas::tones(quint32 tone)
{
    const ToneMath::Lab lab = ToneMath::oklab(tone);
    const double c = std::hypot(lab.a, lab.b);
    double h = std::atan2(lab.b, lab.a) * 180.0 / M_PI;
    // atan2 gives -180 to 180 degrees; -90 becomes 270.
    if (h < 0)
        h += 360;
    return {opaque(ToneMath::hex(0.42, c * 0.8, h)), opaque(ToneMath::hex(0.29, c * 0.62, h)),
            opaque(ToneMath::hex(0.58, c * 0.95, h)), opaque(ToneMath::hex(0.8, c * 0.95, h))};
}

// The result is kept even when it is null, so a picture or folder that appears later is not picked
// up. hasPicture can be a constant property for that reason.
const QImage& HeaderBackdropCanvas::aurora()
{
    static const QImage picture = [] {
        QImage image(QStringLiteral(":/quillmoor/art/header-aurora.png"));
        const QString folder = qEnvironmentVariable("QUILLMOOR_ART_DIR");
        if (image.isNull() && !folder.isEmpty()) {
            const QDir dir(folder);
            image = QImage(dir.filePath(QStringLiteral("header-aurora")));
            if (image.isNull())
                image = QImage(dir.filePath(QStringLiteral("header-aurora.png")));
        }
        return image;
    }();
    return picture;
}

const std::optional<BannerTones>& HeaderBackdropCanvas::pictureTones()
{
    static const std::optional<BannerTones> tones = BannerTones::make(aurora());
    return tones;
}

// All properties share the one changed signal. Setting an equal value does nothing, which keeps
// bindings from causing repaints.
template <typename T> void HeaderBackdropCanvas::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
    update();
}

void HeaderBackdropCanvas::setClearance(qreal value) { assign(m_clearance, value); }
void HeaderBackdropCanvas::setOnGlass(bool value) { assign(m_onGlass, value); }
void HeaderBackdropCanvas::setPanelColor(const QColor& colour) { assign(m_panel, colour); }
void HeaderBackdropCanvas::setPeakColor(const QColor& colour) { assign(m_peak, colour); }
void HeaderBackdropCanvas::setShoulderColor(const QColor& colour) { assign(m_shoulder, colour); }
// With a banner attached, takeFrame() overwrites the tone and the presence, so values set here
// last only until its next frame.
void HeaderBackdropCanvas::setBannerTone(const QColor& colour) { assign(m_tone, colour); }
void HeaderBackdropCanvas::setBannerPresence(qreal presence) { assign(m_presence, presence); }

void HeaderBackdropCanvas::setRadius(qreal radius) { assign(m_radius, radius); }

void HeaderBackdropCanvas::setBanner(BannerBlend* banner)
{
    if (banner == m_banner)
        return;
    // Without this the former blend would go on driving this canvas.
    if (m_banner)
        disconnect(m_banner, nullptr, this, nullptr);
    m_banner = banner;
    if (banner)
        connect(banner, &BannerBlend::isMovingChanged, this, &HeaderBackdropCanvas::followBanner);
    Q_EMIT changed();
    followBanner();
}

// Runs whenever the blend starts or comes to rest, and once when a banner is set. The timer is
// made on the first movement and ticks only while the blend moves.
void HeaderBackdropCanvas::followBanner()
{
    const bool moving = m_banner && m_banner->isMoving();
    if (moving && !m_tick) {
        m_tick = new QTimer(this);
        m_tick->setInterval(16);
        connect(m_tick, &QTimer::timeout, this, &HeaderBackdropCanvas::takeFrame);
    }
    if (m_tick) {
        if (moving)
            m_tick->start();
        else
            m_tick->stop();
    }
    // Shows the first frame without waiting for a tick and, once the blend rests, replaces the
    // last moving frame with the settled one.
    takeFrame();
}

void HeaderBackdropCanvas::takeFrame()
{
    if (!m_banner)
        return;
    // The blend's clock counts seconds from 2001-01-01; at rest its settled end state.
    const double now = m_banner->isMoving()
                           ? double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978'307'200.0
                           : std::numeric_limits<double>::infinity();
    const std::optional<BannerBlend::Frame> frame = m_banner->frame(now);
    // No frame means no banner colour: the invalid tone makes paint() stop after the base wash.
    if (!frame) {
        m_tone = QColor();
        m_presence = 0;
        m_field = QImage();
    } else {
        m_tone = opaque(frame->tone);
        m_presence = frame->presence;
        m_field = CoverAnalysis::image(CoverField{frame->side, frame->rgba});
    }
    update();
}

// The caller's opacity and composition mode apply to both branches, so one helper serves the faint
// additive layer and the multiply step. The field is stretched smoothly across the whole band.
void HeaderBackdropCanvas::fillTints(QPainter& p, const QRectF& band, const QList<QColor>& tints) const
{
    if (!m_field.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(band, m_field);
        p.restore();
        return;
    }
    p.fillRect(band, horizontal(tints, band.width()));
}

void HeaderBackdropCanvas::paint(QPainter* painter)
{
    const bool picture = hasPicture();
    if (m_onGlass && !picture)
        return;
    const QRectF band(0, 0, width(), height());
    if (m_radius > 0) {
        // Rounded at the top only: the band's lower edge lies inside the pane.
        QPainterPath shape;
        // With height 200 and radius 12 the shape ends at 212, so its lower curves begin at 200,
        // just outside the band.
        shape.addRoundedRect(QRectF(0, 0, width(), height() + m_radius), m_radius, m_radius);
        painter->setClipPath(shape);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture)
        auroraWash(painter, band, {});
    else
        greyWash(painter, band);

    // The banner wash: nothing while its presence is negligible.
    if (!m_tone.isValid() || m_presence <= 0.002)
        return;
    const quint32 tone = m_tone.rgb() & 0xFFFFFF;
    painter->save();
    // auroraWash() multiplies its own layer opacities by this one, so the whole banner wash fades
    // in as one.
    painter->setOpacity(std::min<qreal>(m_presence, 1));
    if (picture)
        auroraWash(painter, band, {tones(tone).pictureGlow});
    else
        tintedWash(painter, band, tone);
    painter->restore();
}

void HeaderBackdropCanvas::greyWash(QPainter* painter, const QRectF& band) const
{
    QLinearGradient gradient(0, 0, 0, band.height());
    gradient.setStops(greyStops(band.height(), m_clearance, m_panel, m_shoulder, m_peak));
    painter->fillRect(band, gradient);
}

// Uses the grey wash's stops with the tone's shoulder and body in place of shoulder and peak. The
// panel ends stay the same, so the plain strip does not change colour as the wash fades in.
void HeaderBackdropCanvas::tintedWash(QPainter* painter, const QRectF& band, quint32 tone) const
{
    const Tones t = tones(tone);
    QLinearGradient wash(0, 0, 0, band.height());
    wash.setStops(greyStops(band.height(), m_clearance, m_panel, t.shoulder, t.body));
    painter->fillRect(band, wash);

    // The glow spot: 720 points wide at the leading edge, centred at 12.5 % across and 42 % down.
    const qreal h = band.height() > 0 ? band.height() : 1;
    QImage spot = layerFor(painter, QSize(int(std::min<qreal>(720, band.width())), int(std::ceil(band.height()))));
    {
        QPainter p(&spot);
        // The centre lies 90 points from the left. Alpha falls from 0.55 to 0.16 at 180 points and
        // to nothing at 360, so the light ends at 450, inside the 720. In a narrower band the
        // layer cuts it off and the centre stays put.
        QRadialGradient radial(QPointF(720 * 0.125, h * 0.42), 360);
        QColor strong = t.glow, faint = t.glow;
        strong.setAlphaF(0.55f);
        faint.setAlphaF(0.16f);
        radial.setColorAt(0, strong);
        radial.setColorAt(0.5, faint);
        radial.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, 0, 720, h), radial);
    }
    // At height 300 and clearance 46 the spot is hidden down to 0.153, full from 0.387 to 0.7 and
    // gone at the lower edge.
    applyMask(spot, ordered({{0, Qt::transparent}, {m_clearance / h, Qt::transparent},
                             {(m_clearance + 70) / h, white(1)}, {0.7, white(1)}, {1.0, Qt::transparent}}), h);
    painter->drawImage(QPointF(0, 0), spot);
}

// Called with no tints for the base wash and with one for the banner wash. Each layer is masked
// before it is added, so none of them brightens the clear strip.
void HeaderBackdropCanvas::auroraWash(QPainter* painter, const QRectF& band, const QList<QColor>& tints) const
{
    const std::optional<BannerTones>& tones = pictureTones();
    const bool tinted = !tints.isEmpty();
    // Tinted, the picture's soft body stands in for it, and its glint lights the brightest parts.
    const QImage& image = tinted && tones ? tones->body : aurora();
    const QGradientStops mask = fadeMask(band.height(), m_clearance);
    const QSize size(int(std::ceil(band.width())), int(std::ceil(band.height())));
    const auto added = [&](const QImage& layer, qreal opacity) {
        painter->save();
        // setOpacity() replaces the old value, so the presence has to be multiplied in: presence
        // 0.5 and a glint at 0.4 give 0.2.
        painter->setOpacity(painter->opacity() * opacity);
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        painter->drawImage(QPointF(0, 0), layer);
        painter->restore();
    };
    // In the banner pass this panel fill covers the base wash in proportion to the presence, so
    // the two cross-fade instead of adding up. On glass there is no fill and the light adds to
    // what is already there.
    if (!m_onGlass)
        painter->fillRect(band, m_panel);

    if (tinted) {
        // The colour layer: the tints at 0.1, added.
        QImage colour = layerFor(painter, size);
        {
            QPainter p(&colour);
            p.setOpacity(0.1);
            fillTints(p, band, tints);
        }
        applyMask(colour, mask, band.height());
        added(colour, 1.0);
    }

    // The picture, multiplied by the tints, as one group, then added.
    QImage group = layerFor(painter, size);
    {
        QPainter p(&group);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture goes in first because Multiply needs it as the destination. The mask follows
        // only after the tinting, on the finished group.
        p.drawImage(band, image);
        if (tinted) {
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            fillTints(p, band, tints);
            // Multiply leaves the source where the picture is clear; keep the picture's own coverage.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(band, image);
        }
    }
    applyMask(group, mask, band.height());
    added(group, tinted ? 1.0 : 0.72);

    if (tinted && tones) {
        // The glint: the brightest parts of the picture, untinted, at 0.4.
        QImage glint = layerFor(painter, size);
        {
            QPainter p(&glint);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(band, tones->glint);
        }
        applyMask(glint, mask, band.height());
        added(glint, 0.4);
    }
}

} // namespace qm

#include "moc_HeaderBackdropCanvas.cpp"
