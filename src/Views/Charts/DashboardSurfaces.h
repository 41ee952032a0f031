#pragma once

// The dashboard's ground and its card plates. DashboardGround fills its box with the ground colour
// (near-black moved toward the accent) and lays the soft gradient field over it, rendered once per
// accent, intensity and ambient light at 200 x 112 pixels and stretched: its picture holds that
// small field and its four rounded corners, and the scene graph stretches the field between them
// (filtered). TileSurface is one card's
// plate: a rounded (radius 24) vertical gradient between the plate colours, an accent glow or, for a
// hero card, the accent's ambience wash, and a faint rim; it answers hit tests only inside its
// rounded outline, so a card that uses it as containment mask ignores clicks in the cut corners.
// Both follow the theme's accent and dials. Main thread; nothing fails (a tiny box draws nothing).

#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

class DashboardGround : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strength READ strength WRITE setStrength NOTIFY changed) // the field's opacity
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(QColor groundColor READ groundColor NOTIFY changed)

public:
    explicit DashboardGround(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    double strength() const { return m_strength; }
    void setStrength(double v);
    QColor groundColor() const;
    static constexpr int fieldWidth = 200, fieldHeight = 112;

Q_SIGNALS:
    void changed();

protected:
    QImage pictureInParts(double scale, QList<Part>& parts) override;

private:
    QImage field() const;   // the field for the theme, at fieldWidth x fieldHeight
    // The ground's rounded box with `image` (the field) stretched over it, as paint() draws it.
    void paintRounded(QPainter* p, const QImage& image) const;
    // The ground colour and `image` over `box`, within the painter's clip.
    void paintGround(QPainter* p, const QRectF& box, const QImage& image) const;

    double m_strength = 1.0, m_radius = 0;
};

class TileSurface : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool hero MEMBER m_hero NOTIFY changed)

public:
    explicit TileSurface(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    bool contains(const QPointF& point) const override;
    static constexpr double cornerRadius = 24;

    // The plate a card's tone asks for ("plain", "glow", "wash", "promo"; empty: from `glow`).
    Q_INVOKABLE static double strengthFor(const QString& tone, bool glow);
    Q_INVOKABLE static bool heroFor(const QString& tone, bool glow);

Q_SIGNALS:
    void changed();

protected:
    QString sharedLook() const override;   // the cards of one tone and size share their plate

private:
    double m_strength = 1.0;
    bool m_hero = false;
};

} // namespace qm
