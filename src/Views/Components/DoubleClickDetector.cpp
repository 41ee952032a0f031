/*
 * Settles a tap by the platform's click count when there is one, otherwise by comparing it with
 * the stored time and point of an earlier tap.
 */
#include "DoubleClickDetector.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <chrono>
#include <cmath>

namespace qm {

DoubleClickDetector::DoubleClickDetector(QObject* parent)
    : QObject(parent)
    , m_uptime([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    })
    , m_interval([] { return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0; })
{
}

bool DoubleClickDetector::tap(QPointF point, int clickCount)
{
    if (clickCount > 0) {
        if (clickCount != 2)
            return false;
        Q_EMIT doubleClicked();
        return true;
    }
    // Taps with a click count never reach this point and leave the stored reference as it was.
    // With an interval of 0.4 s, taps at 10.0 and 10.3 s on one spot pair up.
    const double now = m_uptime();
    const bool completes = std::fabs(point.x() - m_lastPoint.x()) < kDistance
                           && now - m_lastClick < m_interval()
                           && std::fabs(point.y() - m_lastPoint.y()) < kDistance;
    if (completes) {
        m_lastClick = 0;
        Q_EMIT doubleClicked();
        return true;
    }
    m_lastClick = now;
    m_lastPoint = point;
    return false;
}

} // namespace qm

#include "moc_DoubleClickDetector.cpp"
