#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

// Tells, tap by tap, whether a tap completes a double click, beside whatever single-click handling the
// view has: it never delays or swallows a tap. A tap that comes from a mouse release carries the
// platform's click count and is decided by it alone (exactly 2 is a double click, so a triple click
// fires once). Other taps fall back to time and distance: a second tap less than the double-click
// interval after the last reference tap and less than 6 points away on each axis completes a double
// click, and the reference is then cleared, so a third quick tap starts a new pair.
// Main thread only. The clock and the interval are injected; by default the monotonic clock and the
// desktop's double-click interval.
class DoubleClickDetector : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr double kDistance = 6.0;

    explicit DoubleClickDetector(QObject* parent = nullptr);

    // Seconds of a clock that only moves forward, and the double-click interval in seconds.
    void setClock(std::function<double()> uptime) { m_uptime = std::move(uptime); }
    void setInterval(std::function<double()> interval) { m_interval = std::move(interval); }

    // One tap at `point` (the view's own coordinates). `clickCount` is the mouse release's click
    // count, or 0 when the tap did not come from a mouse release. Returns whether it completed a
    // double click; `doubleClicked` is emitted when it did.
    Q_INVOKABLE bool tap(QPointF point, int clickCount);

Q_SIGNALS:
    void doubleClicked();

private:
    std::function<double()> m_uptime;
    std::function<double()> m_interval;
    double m_lastClick = 0;
    QPointF m_lastPoint;
};

} // namespace qm
