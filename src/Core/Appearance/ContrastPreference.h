#pragma once

#include <QObject>

namespace qm {

// The three accessibility display flags the design system honours: increased contrast, reduced
// motion and reduced transparency. One instance, created on first use with the desktop's answers
// (DesktopAccessibility); once followDesktop() has been called (the main window does it when its
// theme is first made) the flags follow the desktop's changes. A write of the value already held is
// stored silently. Main thread only.
class ContrastPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool increased READ increased WRITE setIncreased NOTIFY increasedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY reduceTransparencyChanged)
public:
    enum class Contrast { standard, increased };

    static ContrastPreference& shared();

    bool increased() const { return m_increased; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    void setIncreased(bool on);
    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);
    void update(Contrast contrast) { setIncreased(contrast == Contrast::increased); }

    // Takes the desktop's current flags now and on every later change. Idempotent.
    void followDesktop();

Q_SIGNALS:
    void increasedChanged();
    void reduceMotionChanged();
    void reduceTransparencyChanged();

private:
    ContrastPreference();
    void takeDesktop();

    bool m_increased = false;
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_following = false;
};

} // namespace qm
