#pragma once

// The header's colour wash in motion: when the window's cover colours change, the wash cross-fades
// from the field on screen to the new one, or fades in or out, over 0.45 s (cubic ease in and out),
// and `isMoving` stays true until 0.57 s after the latest retarget so that views redraw every frame
// only then. Fields are blended in linear light. Main thread only; times are seconds since
// 2001-01-01 handed in by the caller, so the maths is testable without a clock.

#include "Core/Covers/CoverAnalysis.h"

#include <QByteArray>
#include <QObject>

#include <limits>
#include <optional>
#include <vector>

class QTimer;

namespace qm {

class BannerBlend : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY isMovingChanged)

public:
    struct Frame {
        int side = 0;
        QByteArray rgba;
        double presence = 0;
        quint32 tone = 0;
    };

    static constexpr double duration = 0.45;
    static constexpr int settleMs = 570;

    explicit BannerBlend(int settleAfterMs = settleMs, QObject* parent = nullptr);

    bool isMoving() const { return m_isMoving; }
    void retarget(const std::optional<CoverField>& field, std::optional<quint32> tone, double now);
    // Nothing when there is nothing to show; `time` may be +infinity for the settled end state.
    std::optional<Frame> frame(double time) const;

    double started() const { return m_started; }
    int side() const { return m_side; }

Q_SIGNALS:
    void isMovingChanged();

private:
    struct Mixed {
        std::vector<float> values;
        int side = 0;
        double presence = 0;
    };
    std::optional<Mixed> mixed(double time) const;
    static std::vector<float> linear(const QByteArray& rgba);
    void setMoving(bool moving);

    bool m_isMoving = false;
    int m_side = 0;
    std::vector<float> m_from, m_to;
    double m_fromPresence = 0, m_toPresence = 0;
    double m_started = -std::numeric_limits<double>::infinity();
    quint32 m_tone = 0;
    QTimer* m_settle = nullptr;
};

} // namespace qm
