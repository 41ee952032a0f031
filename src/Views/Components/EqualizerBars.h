#pragma once

#include <QColor>
#include "Theme/PaintedImageItem.h"
#include <QTimer>

#include <array>
#include <functional>

namespace qm {

// The three-bar mark of the file that is playing: 14 x 12 points, bars 2.5 points wide at x = 0, 4.5
// and 9 standing on the bottom edge, 3 points high at rest. While animating, the canvas is redrawn
// every 0.1 s and bar i is |sin(4.2 t + phase i)| x 8 + 3 points high, phases 0, 0.7 and 1.4, with t
// the time in seconds; while still, nothing is scheduled. Main thread; the clock is injected.
class EqualizerBars : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool animating READ animating WRITE setAnimating NOTIFY animatingChanged)

public:
    explicit EqualizerBars(QQuickItem* parent = nullptr);

    static std::array<double, 3> heights(bool animating, double seconds);

    QColor color() const { return m_color; }
    void setColor(const QColor& colour);
    bool animating() const { return m_animating; }
    void setAnimating(bool animating);
    bool ticking() const { return m_tick.isActive(); }
    void setClock(std::function<double()> seconds) { m_clock = std::move(seconds); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void animatingChanged();

private:
    QColor m_color = Qt::white;
    bool m_animating = false;
    QTimer m_tick;
    std::function<double()> m_clock;
};

} // namespace qm
