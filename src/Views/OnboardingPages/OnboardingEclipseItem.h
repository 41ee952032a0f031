#pragma once

// The privacy page's eclipse, painted with QPainter so it looks the same under every renderer: the
// two dashed rings (`rings`: not turned), or the eclipse proper (the accent halo, the dark disc, the
// corona lit toward the trailing side and the rim in a gradient from clear to the accent), painted
// once per size and colours so that turning it with the scroll moves one picture. `ramp` is the
// stage's seven accent colours. GUI thread; a ramp cut short paints nothing.

#include "Theme/PaintedImageItem.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OnboardingEclipseItem : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList ramp READ ramp WRITE setRamp NOTIFY changed)
    Q_PROPERTY(bool rings READ rings WRITE setRings NOTIFY changed)
    // The disc's diameter; the item leaves room round it for the halo.
    Q_PROPERTY(double disc READ disc WRITE setDisc NOTIFY changed)
public:
    explicit OnboardingEclipseItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantList ramp() const { return m_ramp; }
    void setRamp(const QVariantList& ramp);
    bool rings() const { return m_rings; }
    void setRings(bool rings);
    double disc() const { return m_disc; }
    void setDisc(double disc);

Q_SIGNALS:
    void changed();

private:
    QColor rampAt(int i, double alpha) const;
    void paintRings(QPainter* painter);
    void paintEclipse(QPainter* painter);
    QVariantList m_ramp;
    bool m_rings = false;
    double m_disc = 0;
};

} // namespace qm
