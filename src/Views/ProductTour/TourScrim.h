#pragma once

// The product tour's dimming: black at 36 % over the whole window with the spotlight's hole (and,
// on the filter stop, the chips' hole) erased from it, each hole a rounded rectangle scaled about its
// centre by `holeScale` and erased at `holeOpacity`, and a ring in the accent colour with its glow
// round each hole. Painted (the holes in a destination-out blend), so it looks the same under the
// software renderer. GUI thread; painted while the scene graph syncs. Nothing fails: without a
// hole it dims the whole window.

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace qm {

class TourScrim : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasHole MEMBER m_hasHole WRITE setHasHole NOTIFY shapeChanged)
    Q_PROPERTY(QRectF hole MEMBER m_hole WRITE setHole NOTIFY shapeChanged)
    Q_PROPERTY(double holeRadius MEMBER m_holeRadius WRITE setHoleRadius NOTIFY shapeChanged)
    Q_PROPERTY(bool hasChips MEMBER m_hasChips WRITE setHasChips NOTIFY shapeChanged)
    Q_PROPERTY(QRectF chips MEMBER m_chips WRITE setChips NOTIFY shapeChanged)
    Q_PROPERTY(double chipsRadius MEMBER m_chipsRadius WRITE setChipsRadius NOTIFY shapeChanged)
    Q_PROPERTY(double holeScale MEMBER m_scale WRITE setHoleScale NOTIFY shapeChanged)
    Q_PROPERTY(double holeOpacity MEMBER m_opacity WRITE setHoleOpacity NOTIFY shapeChanged)
    Q_PROPERTY(QColor dimColor MEMBER m_dim WRITE setDimColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor ringColor MEMBER m_ring WRITE setRingColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor glowColor MEMBER m_glow WRITE setGlowColor NOTIFY shapeChanged)

public:
    explicit TourScrim(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setHasHole(bool on) { assign(m_hasHole, on); }
    void setHole(const QRectF& r) { assign(m_hole, r); }
    void setHoleRadius(double r) { assign(m_holeRadius, r); }
    void setHasChips(bool on) { assign(m_hasChips, on); }
    void setChips(const QRectF& r) { assign(m_chips, r); }
    void setChipsRadius(double r) { assign(m_chipsRadius, r); }
    void setHoleScale(double s) { assign(m_scale, s); }
    void setHoleOpacity(double o) { assign(m_opacity, o); }
    void setDimColor(const QColor& c) { assign(m_dim, c); }
    void setRingColor(const QColor& c) { assign(m_ring, c); }
    void setGlowColor(const QColor& c) { assign(m_glow, c); }

Q_SIGNALS:
    void shapeChanged();

private:
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT shapeChanged();
        update();
    }
    QRectF scaled(const QRectF& r) const;
    void paintRing(QPainter* painter, const QRectF& r, double radius) const;

    bool m_hasHole = false;
    QRectF m_hole;
    double m_holeRadius = 0;
    bool m_hasChips = false;
    QRectF m_chips;
    double m_chipsRadius = 16;
    double m_scale = 1;
    double m_opacity = 1;
    QColor m_dim = QColor(0, 0, 0, 92);
    QColor m_ring;
    QColor m_glow;
};

} // namespace qm
