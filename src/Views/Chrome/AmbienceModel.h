#pragma once

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

namespace qm {

// The top bar's ambient light: five soft glows in colours of a ramp that each wander, grow, shrink
// and brighten on their own 5-16 s legs, a breathing of the whole group every 8-24 s, a reveal the
// first time the light has a size, and fades when its strength changes. This decides every target
// and how long the view takes to reach it; AmbienceCanvas draws it. A 0.5 s timer notices legs
// that ended; it runs only while the glows may wander (`wanders`), the window shows, the strength
// is above 0, motion is allowed and the ramp has a colour. Without wandering the glows stay where
// they were placed and only the reveal, fades and new colours move (each for a second or so). An empty ramp shows nothing (no colour is ever picked from it) until a
// ramp with colours arrives. Each change is a leg from the value shown now to a target over a time,
// which the view reads eased at its own frames. Clock (seconds, monotonic) and random source
// (uniform 0...1) are injected. Main thread only.
class AmbienceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strength READ strength WRITE setStrength NOTIFY inputsChanged)
    Q_PROPERTY(QString accent READ accent WRITE setAccent NOTIFY inputsChanged)
    Q_PROPERTY(QVariant custom READ custom WRITE setCustom NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList ramp READ ramp WRITE setRamp NOTIFY inputsChanged)
    Q_PROPERTY(bool animates READ animates WRITE setAnimates NOTIFY inputsChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY inputsChanged)
    Q_PROPERTY(bool wanders READ wanders WRITE setWanders NOTIFY inputsChanged)

    Q_PROPERTY(bool shown READ shown NOTIFY glowsChanged)
    // The strength the light fades to (the reveal, a dimming or a brightening).
    Q_PROPERTY(double shownStrength READ shownStrength NOTIFY shownStrengthChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    using Clock = std::function<double()>;
    using Random = std::function<double()>;

    // Where a glow is: centre and size as fractions of the light's width and height, and opacity.
    struct Look {
        double x = 0, y = 0, w = 0, h = 0, opacity = 0;
        bool operator==(const Look&) const = default;
    };
    // A value on its way from `from` to `to`, starting at `start` (seconds), for `seconds`.
    template<typename T>
    struct Leg {
        T from{}, to{};
        double start = 0, seconds = 0;
    };
    struct Glow {
        Leg<Look> look;
        Leg<QColor> centre, rim;   // the rim at 0.45 alpha; it fades to nothing at the edge
        int core = 0, edge = 0;    // places on the ramp
        double legEnds = 0;
    };

    explicit AmbienceModel(QObject* parent = nullptr);
    AmbienceModel(Clock clock, Random random, QObject* parent = nullptr);

    double strength() const { return m_strength; }
    void setStrength(double value);
    QString accent() const { return m_accent; }
    void setAccent(const QString& accent);
    QVariant custom() const { return m_custom; }
    void setCustom(const QVariant& custom);
    QVariantList ramp() const;
    void setRamp(const QVariantList& ramp);
    void setRampColours(const QList<QColor>& ramp);
    bool animates() const { return m_animates; }
    void setAnimates(bool on);
    bool windowVisible() const { return m_windowVisible; }
    void setWindowVisible(bool visible);
    bool wanders() const { return m_wanders; }
    void setWanders(bool on);

    bool shown() const { return !m_ramp.isEmpty(); }
    const std::array<Glow, 5>& glows() const { return m_glows; }
    double shownStrength() const { return m_fade.to; }
    bool revealed() const { return m_revealed; }
    double now() const { return m_clock(); }

    // What the view draws at time `t` (seconds on the model's clock): each glow's place and
    // colours, the breathing and the strength, eased between their legs' ends.
    Look lookAt(const Glow& glow, double t) const;
    QColor centreAt(const Glow& glow, double t) const;
    QColor rimAt(const Glow& glow, double t) const;
    double moodAt(double t) const;
    double strengthAt(double t) const;
    // Whether nothing moves or fades any more at `t` (the view stops redrawing).
    bool settledAt(double t) const;
    bool running() const { return m_timer.isActive(); }

    // The light's size changed (the view calls it from its geometry).
    Q_INVOKABLE void layout(double width, double height);
    // One timer tick: glows whose leg ended move on, and the breathing when its step ended.
    void tick();
    // A brightening fade ended: the timer may start now (the fade's own timer calls it).
    void brightened();

    // The strength the ambient-light dial gives (offset -1...+1): 0 at the lowest, 0.35 in the
    // middle, 0.7 at the highest.
    Q_INVOKABLE static double strengthFor(double ambientOffset);

Q_SIGNALS:
    void inputsChanged();
    void glowsChanged();
    void shownStrengthChanged();
    void runningChanged();

private:
    Clock m_clock;
    Random m_random;
    QTimer m_timer;
    QTimer m_brightenTimer;
    std::array<Glow, 5> m_glows{};
    QList<QColor> m_ramp;
    QString m_accent;
    QVariant m_custom;
    double m_strength = 0;
    bool m_animates = true;
    bool m_windowVisible = true;
    bool m_wanders = true;
    double m_seededWidth = 0;
    double m_moodLegEnds = 0;
    Leg<double> m_mood{1, 1, 0, 0};
    Leg<double> m_fade;
    bool m_easesOut = true;
    bool m_revealed = false;

    double random(double low, double high) { return low + (high - low) * m_random(); }
    int randomIndex(int count);
    void pickStops(Glow& glow);
    void retarget(Glow& glow, double now, bool instant);
    void retargetMood(double now, bool instant);
    void recolour(double seconds);
    void colourTo(Glow& glow, double now, double seconds);
    void applyMode();
    void revealIfNeeded();
    void updateRunning();
    void fadeStrength(double to, double seconds, bool easesOut);
};

} // namespace qm
