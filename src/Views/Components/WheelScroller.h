#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

namespace qm {

// Turns the notches of a mouse wheel over a list or grid (a Flickable) into a fixed distance each:
// the desktop's wheel lines (three by default) of 24 pixels, 72 in all, the distance one notch moved
// with the view's own handling, however fast the wheel turns. The view's own handling flung the rows
// with a speed that grew with every notch and drew a frame per tick until they came to rest, twenty
// frames for a single notch. Here a notch is drawn in two frames: two thirds of the way at once, the
// rest in the frame after, so the rows still ease into place and a turn of the wheel costs two
// pictures. A notch that comes before the last has landed starts from where that one was going.
// While the wheel spins (a notch less than kSpin after the one before, by the events' own times)
// each notch lands in one frame: the next notch follows within a few frames, so the rows are seen
// moving steadily, at a picture a notch.
// Touchpads (pixel distances with scroll phases) and sideways turns reach the view as before.
// `moving` is true from a notch until the wheel has rested a moment (kSettle) after the last one
// landed: the scroll bar shows meanwhile and the rows passing under the pointer take no hover, so a
// spin of the wheel draws the rows' steps and nothing else (no fading bar or heart between notches).
// `gliding` is true from a notch's first step until its rest is set: a place seen meanwhile is not
// one the rows stay at, and work that follows the rows shown (which rows to fetch pictures for) waits
// for the landing.
// GUI thread. It cannot fail: with no view, or rows that fit the view, a notch moves nothing.
class WheelScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged FINAL)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged FINAL)
    Q_PROPERTY(bool gliding READ gliding NOTIFY glidingChanged FINAL)

public:
    // Pixels one wheel line moves.
    static constexpr double kLine = 24.0;
    // How long the wheel rests after a notch has landed before `moving` ends.
    static constexpr int kSettle = 200;
    // Notches closer than this (ms) are a spin of the wheel.
    static constexpr quint64 kSpin = 80;

    explicit WheelScroller(QObject* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    bool moving() const { return m_moving; }
    bool gliding() const { return m_gliding; }

    // The distance one notch (an angle of 120) moves, in pixels.
    static double notchDistance();

Q_SIGNALS:
    void targetChanged();
    void movingChanged();
    void glidingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takeWheel(const QWheelEvent* event);
    void moveTo(double y);
    void frameShown();
    void setMoving(bool moving);
    void setGliding(bool gliding);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    double m_goal = 0;       // where the rows are going
    double m_placed = 0;     // the first step, as set: a move by anyone else ends the glide
    bool m_gliding = false;  // the first step is set, the rest is to come
    quint64 m_lastNotch = 0; // the time of the last notch's event (ms, the events' clock)
    bool m_anyNotch = false;
    bool m_moving = false;
    QTimer m_settle;
};

} // namespace qm
