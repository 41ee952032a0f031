#pragma once

// The state behind a rolling figure (RollingText.qml): the text on screen, whether the next change
// cross-fades (the letters differ) or rolls its digits, and the one roll in flight. Texts that arrive
// during a roll only replace the latest; when the roll lands (the view's animation finished, or the
// one-second safety net fired) the figure rolls once more to the newest text. A change while motion
// is off, or one made with setInstantly(), shows at once and voids the pending landing. ChartTone
// gives the colour of a signed change: the accent's chart colour for a rise (or none), the fixed
// fall tint for a loss, both following the accent and the colour dial. Main thread.

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qm {

class RollingFigure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString previous READ previous NOTIFY shownChanged) // the text the roll leaves
    Q_PROPERTY(bool fades READ fades NOTIFY shownChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // Changes animate: the animations setting on and reduce motion off (the view binds it).
    Q_PROPERTY(bool motion MEMBER m_motion NOTIFY motionChanged)

public:
    explicit RollingFigure(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString shown() const { return m_shown; }
    QString previous() const { return m_previous; }
    bool fades() const { return m_fades; }
    bool running() const { return m_running; }
    int generation() const { return m_generation; }

    // The change shows at once, without a roll.
    Q_INVOKABLE void setInstantly(const QString& text);
    // The roll of `generation` has finished on screen.
    Q_INVOKABLE void land(int generation);

    static constexpr int safetyMs = 1000;

Q_SIGNALS:
    void textChanged();
    void shownChanged();
    void runningChanged();
    void motionChanged();
    // A roll from `previous` to `shown` begins; the view animates it and calls land(generation).
    void rollStarted(int generation);

private:
    void receive(const QString& text);
    void start(const QString& target);
    void setRunning(bool running);

    QString m_text, m_shown, m_previous, m_latest;
    bool m_initialised = false;
    bool m_fades = false;
    bool m_running = false;
    bool m_motion = true;
    int m_generation = 0;
    QTimer m_safety;
};

class ChartToneSource : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartTone)
    QML_SINGLETON
    Q_PROPERTY(QColor rise READ rise NOTIFY changed)
    Q_PROPERTY(QColor fall READ fall NOTIFY changed)

public:
    static ChartToneSource* create(QQmlEngine*, QJSEngine*);
    // The colour of a change of `bytes`: the fall tint below 0, the accent's otherwise.
    static QColor color(qint64 bytes);
    QColor rise() const { return color(0); }
    QColor fall() const { return color(-1); }
    // The percent text of a change badge (0.05 reads "5%").
    Q_INVOKABLE static QString percent(double fraction);

Q_SIGNALS:
    void changed();

private:
    ChartToneSource();
};

} // namespace qm
