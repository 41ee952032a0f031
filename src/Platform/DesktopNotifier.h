#pragma once

// Desktop notifications through org.freedesktop.Notifications on a D-Bus session bus.
//
// notify() sends one Notify call and returns at once; the server's answer (the notification's id)
// arrives later on the main thread and is kept per `slot`, so that the next notice of the same slot
// replaces the one on screen (replaces_id) instead of stacking a second. Bodies are plain text:
// "&", "<" and ">" are escaped because servers may read a body as markup (a title is plain text by
// the protocol), and no link is ever made. The desktop entry named in the hints only lends the notice
// its icon: no installed entry is needed. Main thread only. Without a bus or a server the call goes
// nowhere; serverAnswers() tells beforehand whether one would be heard.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace qm {

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString title;
        QString body;
        QString slot;             // empty: a new notification each time
        bool withSound = false;   // the server's default sound
    };

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void notify(const Notice& notice);
    // Whether a notification server answers on the bus now: one runs, or the bus starts one on demand.
    // A blocking round trip to the bus daemon (not to the server); false without a bus.
    bool serverAnswers() const;
    // How many Notify calls were sent.
    int sent() const { return m_sent; }
    // Whether a notice of a slot still waits for the server's id.
    bool awaitsReply() const { return m_awaiting > 0; }

    // "&", "<" and ">" as entities.
    static QString escaped(const QString& text);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_slotIds;
    int m_sent = 0;
    int m_awaiting = 0;
};

} // namespace qm
