#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

// The angle of an endless busy mark (a turning arc, a spinner), stepped rather than glided: one timer
// shared by every mark advances them all together, at most `stepsPerSecond` times a second, each to
// where its turn of `period` milliseconds stands on the shared clock. A mark animated on every frame
// had the whole window drawn again 60 times a second for as long as it showed (with the scene drawn
// in software, the main thread's work, taken from a first index's walk on the same cores); stepped
// together, the window is drawn 20 times a second, and a mark of 12 to 16 points looks the same.
//
// While `running` the angle follows the clock; stopped, it stays where it stood. The shared timer runs
// only while some beat runs. Main thread only; nothing fails. Tests give their own clock (`setClock`)
// and step it themselves (`step`).
class TurningBeat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged)

public:
    static constexpr int stepsPerSecond = 20;
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    explicit TurningBeat(QObject* parent = nullptr);
    ~TurningBeat() override;

    bool running() const { return m_running; }
    void setRunning(bool on);
    int period() const { return m_period; }
    void setPeriod(int ms);
    // Degrees clockwise, 0 to under 360.
    double angle() const { return m_angle; }

    // The clock every beat reads (empty: the steady clock).
    static void setClock(Clock clock);
    // Moves every running beat to the clock's time now (the shared timer's step).
    static void step();
    // How many beats run, and whether the shared timer does.
    static int runningCount();
    static bool ticking();

Q_SIGNALS:
    void runningChanged();
    void periodChanged();
    void angleChanged();

private:
    void follow(qint64 now);

    bool m_running = false;
    int m_period = 900;
    double m_angle = 0;
};

} // namespace qm
