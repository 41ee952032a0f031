#pragma once

// The dashboard's answer to a duplicate scan it announced: lift a copy of the duplicates card over the
// screen (`lift` "up"), after 1.7 s (or at a click on the dimmed backdrop) let it sink ("leaving"),
// wait up to 0.8 s for the grid to report the card's frame, bring the tile into view, light it for
// 1.5 s after the 0.9 s glide, and 0.6 s later drop the lift ("none"). Without motion (animations
// off or reduce motion) nothing lifts: the tile is only brought into view and lit.
//
// The timed steps belong to this object (a 40 ms ticker it owns) and end with it, so a closed screen
// leaves nothing running. Everything it touches outside itself comes through the Environment, with
// an injectable clock. Main thread; nothing fails (no tile frame simply means no scroll target).

#include <QObject>
#include <QTimer>

#include <functional>

namespace qm {

class DuplicateReveal : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString lift READ lift NOTIFY liftChanged)

public:
    struct Environment {
        std::function<double()> now;        // seconds, monotonic
        std::function<bool()> take;         // takes the announcement: true when it is fresh
        std::function<bool()> animate;      // motion allowed now
        std::function<bool()> tileReady;    // the grid reports a frame for the card
        std::function<void()> scroll;       // bring the card's tile into view
        std::function<void()> light;        // light the tile for 1.5 s
    };
    static constexpr double holdSeconds = 1.7;
    static constexpr double tileWaitSeconds = 0.8;
    static constexpr double glideSeconds = 0.9;
    static constexpr double settleSeconds = 0.6;
    static constexpr int tickMs = 40;

    explicit DuplicateReveal(Environment environment, QObject* parent = nullptr);

    // The screens' clock: monotonic seconds; tests may put their own in (empty restores it).
    static double steadyNow();
    static void setSteadyClock(std::function<double()> clock);

    QString lift() const { return m_lift; }
    bool running() const { return m_step != Step::idle; }

    // An announcement was made (or was pending when the screen appeared).
    Q_INVOKABLE void reveal();
    // A click on the dimmed backdrop: the lift leaves at once.
    Q_INVOKABLE void dismiss();
    // One step of the timeline at the clock's present moment (the ticker calls it).
    void advance();

Q_SIGNALS:
    void liftChanged();

private:
    enum class Step { idle, holding, waitingTile, gliding, settling };
    void setLift(const QString& lift);

    Environment m_env;
    QTimer m_ticker;
    Step m_step = Step::idle;
    QString m_lift = QStringLiteral("none");
    bool m_animate = false;
    double m_since = 0;
};

} // namespace qm
