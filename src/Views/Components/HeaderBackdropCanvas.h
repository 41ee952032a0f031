#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include "Core/Covers/BannerBlend.h"
#include "Core/Covers/BannerTones.h"
#include "Theme/PaintedImageItem.h"

#include <QPointer>

#include <optional>

class QTimer;

namespace qm {

// The light behind the top of a pane: a band whose upper strip (`clearance` points) stays plain and
// whose lower part glows and fades out downwards. The base wash is the program's "header-aurora"
// picture (neutral grey light) at 0.72 on the panel colour, or without the picture a grey gradient;
// the banner wash above it takes the tone of the covers on screen (`bannerTone`, shown at
// `bannerPresence`): the picture's body tone multiplied by the tone's glow, a faint additive colour
// layer under it and the picture's glint tone added over it, or without the picture a tinted
// gradient with a glow spot near the leading edge. Additive and multiply layers are drawn with
// QPainter's composition modes, since Qt Quick has no blend modes of its own. The picture is loaded
// once per process. Main thread (the render thread calls paint); a missing picture falls back to the
// gradients, and on glass without it nothing is drawn. With `banner` set, the banner wash follows that
// blend of cover colours: its frame's tone, presence and colour field (which tints the picture in
// place of a gradient of the tone), a frame every 16 ms while the blend moves and its end state once
// it rests. `radius` rounds the band's top corners to the pane's.
class HeaderBackdropCanvas : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal clearance READ clearance WRITE setClearance NOTIFY changed)
    Q_PROPERTY(bool onGlass READ onGlass WRITE setOnGlass NOTIFY changed)
    Q_PROPERTY(QColor panelColor READ panelColor WRITE setPanelColor NOTIFY changed)
    Q_PROPERTY(QColor peakColor READ peakColor WRITE setPeakColor NOTIFY changed)
    Q_PROPERTY(QColor shoulderColor READ shoulderColor WRITE setShoulderColor NOTIFY changed)
    Q_PROPERTY(QColor bannerTone READ bannerTone WRITE setBannerTone NOTIFY changed) // invalid: no banner
    Q_PROPERTY(qreal bannerPresence READ bannerPresence WRITE setBannerPresence NOTIFY changed)
    Q_PROPERTY(bool hasPicture READ hasPicture CONSTANT)
    Q_PROPERTY(qm::BannerBlend* banner READ banner WRITE setBanner NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)

public:
    explicit HeaderBackdropCanvas(QQuickItem* parent = nullptr);

    // The fade mask of the aurora wash for a band `height` tall: stops in the listed order, each
    // location as computed; a location below an earlier one is drawn at that earlier one.
    static QGradientStops fadeMask(qreal height, qreal clearance);
    // The grey wash's stops from panel, shoulder and peak colours.
    static QGradientStops greyStops(qreal height, qreal clearance, QColor panel, QColor shoulder, QColor peak);
    // Colours derived from a banner tone: body, shoulder and glow of the tinted wash, and the glow
    // that tints the picture.
    struct Tones {
        QColor body, shoulder, glow, pictureGlow;
    };
    static Tones tones(quint32 tone);
    // The picture "header-aurora", once per process: the program's resources, else the folder named
    // by QUILLMOOR_ART_DIR; a null image when neither has it.
    static const QImage& aurora();
    // The picture's body and glint tones (`BannerTones`), made once; none when the picture is missing
    // or too dark to tone.
    static const std::optional<BannerTones>& pictureTones();

    qreal clearance() const { return m_clearance; }
    void setClearance(qreal value);
    bool onGlass() const { return m_onGlass; }
    void setOnGlass(bool value);
    QColor panelColor() const { return m_panel; }
    void setPanelColor(const QColor& colour);
    QColor peakColor() const { return m_peak; }
    void setPeakColor(const QColor& colour);
    QColor shoulderColor() const { return m_shoulder; }
    void setShoulderColor(const QColor& colour);
    QColor bannerTone() const { return m_tone; }
    void setBannerTone(const QColor& colour);
    qreal bannerPresence() const { return m_presence; }
    void setBannerPresence(qreal presence);
    bool hasPicture() const { return !aurora().isNull(); }
    BannerBlend* banner() const { return m_banner; }
    void setBanner(BannerBlend* banner);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void greyWash(QPainter* painter, const QRectF& band) const;
    void tintedWash(QPainter* painter, const QRectF& band, quint32 tone) const;
    void auroraWash(QPainter* painter, const QRectF& band, const QList<QColor>& tints) const;
    template <typename T> void assign(T& field, const T& value);
    void followBanner();
    void takeFrame();
    void fillTints(QPainter& painter, const QRectF& band, const QList<QColor>& tints) const;

    qreal m_clearance = 46;
    bool m_onGlass = false;
    QColor m_panel{0x1C, 0x1C, 0x1E};
    QColor m_peak{0x3A, 0x3A, 0x3C};
    QColor m_shoulder{0x2A, 0x2A, 0x2C};
    QColor m_tone;
    qreal m_presence = 1;
    QImage m_field;            // the banner frame's colour field; null: a gradient of the tints
    QPointer<BannerBlend> m_banner;
    QTimer* m_tick = nullptr;
    qreal m_radius = 0;
};

} // namespace qm
