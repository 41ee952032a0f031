#pragma once

// A notification server of our own on a private D-Bus daemon: it answers Notify as the desktop's
// server does and keeps every call, so a test sees exactly what went over the bus.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

namespace qmtest {

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QVariantMap hints;
    };
    QList<Call> calls;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        Q_UNUSED(timeout)
        calls.append({app, replaces, summary, body, hints});
        return replaces != 0 ? replaces : uint(100 + calls.size());
    }
};

// A private session bus for one test: its daemon, the server's connection and a client connection.
// Without `withServer` the bus runs with no notification server until startServer().
class PrivateBus {
public:
    explicit PrivateBus(bool withServer = true);
    ~PrivateBus();
    bool isUp() const { return m_client.isConnected() && m_serverUp; }
    bool hasBus() const { return m_client.isConnected(); }
    // Puts the server on the bus under the notification service's name.
    bool startServer();
    QDBusConnection client() const { return m_client; }
    QString address() const { return m_address; }
    FakeNotificationServer server;

private:
    QProcess m_daemon;
    QString m_address;
    QDBusConnection m_client{QString()};
    QString m_serverName;
    QString m_clientName;
    bool m_serverUp = false;
};

} // namespace qmtest
