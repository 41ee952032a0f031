#pragma once

// Drives the first run's light shader: once per frame it reads the stage's position, the boost, the
// accent's ambience colours and the pointer, and works out the shader's parameters (OnboardingLights:
// the six sources, the three colours eased toward the accent at rate 7, the pointer's halo and tail).
// It paces itself: 60 frames a second while the stage moves, the pointer moved in the last second or
// the light is boosted, else 24; none while not `running` (the window hidden or minimised, the light
// not shown). The light's clock starts when the driver is made and drives the fade-in and flicker once.
// Main thread; the clock can be replaced (tests). Nothing fails.

#include "Core/OnboardingStage/OnboardingLights.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

class OnboardingLightDriver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double pos MEMBER m_pos NOTIFY inputChanged)
    Q_PROPERTY(double boost MEMBER m_boost NOTIFY inputChanged)
    Q_PROPERTY(QVariantList ramp READ ramp WRITE setRamp NOTIFY inputChanged)
    Q_PROPERTY(QSizeF viewSize MEMBER m_viewSize NOTIFY inputChanged)
    Q_PROPERTY(double pixelRatio MEMBER m_pixelRatio NOTIFY inputChanged)   // 0: no window
    Q_PROPERTY(bool pointerPresent MEMBER m_pointerPresent NOTIFY inputChanged)
    Q_PROPERTY(QPointF pointer MEMBER m_pointer NOTIFY inputChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // The shader's parameters, in the order frame, look, l0-l5, d0-d5, c0-c2, t0-t7 (vec4 each).
    Q_PROPERTY(QVariantList uniforms READ uniforms NOTIFY frameDrawn)
    Q_PROPERTY(QSizeF drawableSize READ drawableSize NOTIFY frameDrawn)
    Q_PROPERTY(int frameRate READ frameRate NOTIFY frameDrawn)
    Q_PROPERTY(int frames READ frames NOTIFY frameDrawn)
public:
    explicit OnboardingLightDriver(QObject* parent = nullptr);

    QVariantList ramp() const { return m_ramp; }
    void setRamp(const QVariantList& ramp);
    bool running() const { return m_timer.isActive(); }
    void setRunning(bool on);
    QVariantList uniforms() const { return m_uniforms; }
    QSizeF drawableSize() const { return m_drawable; }
    int frameRate() const { return m_rate; }
    int frames() const { return m_frames; }

    // Works out one frame now (the timer calls it; tests may too).
    Q_INVOKABLE void step();
    // Seconds on a monotonic clock (tests replace it before the first frame).
    void setClock(std::function<double()> clock);

Q_SIGNALS:
    void inputChanged();
    void runningChanged();
    void frameDrawn();

private:
    double m_pos = 0;
    double m_boost = 1;
    QVariantList m_ramp;
    std::array<QVector4D, 3> m_target;
    QSizeF m_viewSize;
    double m_pixelRatio = 0;
    bool m_pointerPresent = false;
    QPointF m_pointer;

    std::function<double()> m_clock;
    QElapsedTimer m_elapsed;
    double m_started = 0;
    double m_lastDraw = 0;
    double m_lastPos = -1;
    bool m_colourShown = false;
    std::array<QVector4D, 3> m_shown;
    OnboardingLights::LightPointer m_pointerLight;
    QTimer m_timer;
    int m_rate = 60;
    int m_frames = 0;
    QVariantList m_uniforms;
    QSizeF m_drawable{2, 2};
};

} // namespace qm
