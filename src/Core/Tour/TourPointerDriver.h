#pragma once

// The tour's drawn pointer as a model: where its tip is, whether it shows, whether its button is
// held, and the click ripple. The demonstrations move it (`TourScriptRunner` runs their waits); the
// overlay's pointer stage draws it. Each write that should animate first says how
// (`cursorMs`/`cursorCurve`, `fadeMs`, `pressResponse`/`pressDamping`, `rippleMs`; 0 means at once)
// and the stage's behaviours follow; the driver itself owns no timer and runs nothing per frame.
// `epoch` is the generation of the running demonstration: reset() starts a new one, so a wait that
// began before it ends in "stop" even though the reset did not wake it.
//
// Main thread only. Nothing fails.

#include <QList>
#include <QObject>
#include <QPointF>

namespace qm {

class TourPointerDriver : public QObject {
    Q_OBJECT
    Q_PROPERTY(QPointF cursor READ cursor NOTIFY cursorChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(QPointF rippleCentre READ rippleCentre NOTIFY rippleChanged)
    Q_PROPERTY(double rippleScale READ rippleScale NOTIFY rippleChanged)
    Q_PROPERTY(double rippleOpacity READ rippleOpacity NOTIFY rippleChanged)
    // How the next change of each value animates (0: at once).
    Q_PROPERTY(int cursorMs READ cursorMs NOTIFY motionChanged)
    Q_PROPERTY(QList<qreal> cursorCurve READ cursorCurve NOTIFY motionChanged)
    Q_PROPERTY(int fadeMs READ fadeMs NOTIFY motionChanged)
    Q_PROPERTY(double pressResponse READ pressResponse NOTIFY motionChanged)
    Q_PROPERTY(double pressDamping READ pressDamping NOTIFY motionChanged)
    Q_PROPERTY(int rippleMs READ rippleMs NOTIFY motionChanged)

public:
    explicit TourPointerDriver(QObject* parent = nullptr);

    QPointF cursor() const { return m_cursor; }
    bool visible() const { return m_visible; }
    bool pressed() const { return m_pressed; }
    QPointF rippleCentre() const { return m_rippleCentre; }
    double rippleScale() const { return m_rippleScale; }
    double rippleOpacity() const { return m_rippleOpacity; }
    qint64 epoch() const { return m_epoch; }

    int cursorMs() const { return m_cursorMs; }
    QList<qreal> cursorCurve() const { return m_cursorCurve; }
    int fadeMs() const { return m_fadeMs; }
    double pressResponse() const { return m_pressResponse; }
    double pressDamping() const { return m_pressDamping; }
    int rippleMs() const { return m_rippleMs; }

    // A new generation: hidden, released, the ripple gone, all at once. The tip stays where it was.
    Q_INVOKABLE void reset();
    // Placed at `p` at once, then fades in over 0.25 s.
    Q_INVOKABLE void enter(QPointF p);
    // Glides to `p` over `seconds` (ease in-out); answers how long to wait for it: the glide plus 50 ms.
    int move(QPointF p, double seconds);
    // Glides to `p` over `ms` along the cubic curve (x1, y1, x2, y2); no wait of its own.
    void glide(QPointF p, int ms, QList<qreal> curve);
    // Presses (a quick spring) and starts a ripple at the tip: 0.2 -> 1.6 while it fades from 0.7.
    Q_INVOKABLE void press();
    Q_INVOKABLE void release();
    // Fades out over 0.25 s; answers the wait that follows (260 ms).
    int leave();

Q_SIGNALS:
    void cursorChanged();
    void visibleChanged();
    void pressedChanged();
    void rippleChanged();
    void motionChanged();

private:
    void setCursor(QPointF p, int ms, QList<qreal> curve);
    void setVisible(bool visible, int ms);
    void setPressed(bool pressed, double response, double damping);
    void setRipple(QPointF centre, double scale, double opacity, int ms);

    QPointF m_cursor;
    bool m_visible = false;
    bool m_pressed = false;
    QPointF m_rippleCentre;
    double m_rippleScale = 0.2;
    double m_rippleOpacity = 0;
    qint64 m_epoch = 0;

    int m_cursorMs = 0;
    QList<qreal> m_cursorCurve;
    int m_fadeMs = 0;
    double m_pressResponse = 0;
    double m_pressDamping = 0;
    int m_rippleMs = 0;
};

} // namespace qm
