#pragma once

// Moves one number property of an object with a spring (`Spring`: response and damping fraction),
// as the dashboard's page glides to a card after a jump. glideTo() starts from where the property
// stands now; a newer glideTo() takes over from there. Without motion (animations off or reduce
// motion on) the property jumps at once. The spring runs on Qt's animation clock, so it stops with
// the window's animations. Main thread; a missing target or property does nothing.

#include "Core/DashboardGrid/GridMotion.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace qm {

class SpringGlide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY changed)
    Q_PROPERTY(QString property MEMBER m_property NOTIFY changed)
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY changed)
    Q_PROPERTY(double damping READ damping WRITE setDamping NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit SpringGlide(QObject* parent = nullptr);

    QObject* target() const { return m_target; }
    void setTarget(QObject* target);
    double response() const { return m_spring.response; }
    void setResponse(double seconds);
    double damping() const { return m_spring.damping; }
    void setDamping(double fraction);
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }

    Q_INVOKABLE void glideTo(double value);
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();
    void runningChanged();

private:
    void write(double value);
    QPointer<QObject> m_target;
    QString m_property;
    Spring m_spring = Spring::glide();
    QVariantAnimation m_animation;
    double m_from = 0, m_to = 0;
};

} // namespace qm
