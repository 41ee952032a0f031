#pragma once

// The colours the silk video is graded with right now: the ramp asked for (0xRRGGBB values, darkest
// first) melts in from the colours showing over `melt` seconds (eased, ticked 60 times a second on
// the main thread's clock; 0 or less changes at once), and a change during a melt melts on from the
// colours showing then. A ramp equal to the one asked for last changes nothing. The current ramp is
// read by the processor's grade (`ramp()`, any thread, behind a mutex) and handed to the shader as
// nine sRGB stops, the ground first and the last stop repeated (`stops`, vec4 each; `stopCount`
// counts the ground and the ramp's stops, the first eight).
// Main thread; nothing fails.

#include "Core/OnboardingStage/SilkGrade.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class SilkTint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList ramp READ rampHexes WRITE setRamp NOTIFY targetChanged)
    Q_PROPERTY(double melt READ melt WRITE setMelt NOTIFY meltChanged)
    Q_PROPERTY(QVariantList stops READ stops NOTIFY currentChanged)
    Q_PROPERTY(int stopCount READ stopCount NOTIFY currentChanged)
    Q_PROPERTY(bool melting READ melting NOTIFY currentChanged)
public:
    static constexpr int maxStops = 8;   // after the ground: the shader's room

    explicit SilkTint(QObject* parent = nullptr);

    QVariantList rampHexes() const { return m_hexes; }
    void setRamp(const QVariantList& hexes);
    double melt() const { return m_melt; }
    void setMelt(double seconds);
    // The colours showing (any thread).
    SilkRamp ramp() const;
    QVariantList stops() const;
    int stopCount() const;
    bool melting() const { return m_timer.isActive(); }

Q_SIGNALS:
    void targetChanged();
    void meltChanged();
    void currentChanged();

private:
    void tick();
    void show(const SilkRamp& ramp);

    QVariantList m_hexes;
    SilkRamp m_target;
    SilkRamp m_from;
    double m_melt = 0.55;
    QTimer m_timer;
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    SilkRamp m_current;   // guarded by m_mutex
};

} // namespace qm
