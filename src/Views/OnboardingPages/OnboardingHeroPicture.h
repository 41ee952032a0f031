#pragma once

// The welcome page's mock window's picture (QML type `OnboardingHeroPicture`): the decoded dashboard
// picture (OnboardingHeroImage) filling its box with proportions kept, anchored at the top, turned
// toward the accent by the picture tint; nothing (a transparent box) until or unless it arrives.
// Painted once per size and tint. GUI thread.

#include "Theme/PaintedImageItem.h"

#include <QtQml/qqmlregistration.h>

namespace qm {

class OnboardingHeroPicture : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY tintChanged)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY tintChanged)
public:
    explicit OnboardingHeroPicture(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    bool hasPicture() const;
    double hue() const { return m_hue; }
    void setHue(double degrees);
    double saturation() const { return m_saturation; }
    void setSaturation(double factor);

Q_SIGNALS:
    void pictureChanged();
    void tintChanged();

private:
    double m_hue = 0;
    double m_saturation = 1;
    QImage m_tinted;
    qint64 m_tintedFrom = -1;
    double m_tintedHue = 0;
    double m_tintedSaturation = 1;
};

} // namespace qm
