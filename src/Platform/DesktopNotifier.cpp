/*
 * Sends notices to the desktop's notification server over D-Bus without waiting for the answer. A
 * notice with a slot has the id from its reply kept in m_slotIds, and the next notice in that slot
 * passes it on to replace the earlier one; a notice without a slot is sent and forgotten.
 */
#include "Platform/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <QVariantMap>

namespace qm {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {}

bool DesktopNotifier::serverAnswers() const
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    const QDBusReply<bool> running = m_bus.interface()->isServiceRegistered(name);
    if (running.isValid() && running.value())
        return true;
    // A server that is not running still counts when the bus can start it on demand.
    const QDBusReply<QStringList> startable = m_bus.interface()->activatableServiceNames();
    return startable.isValid() && startable.value().contains(name);
}

// Works in one pass over the source, so an ampersand it inserts is not escaped again: "a<b&c"
// becomes "a&lt;b&amp;c".
QString DesktopNotifier::escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

void DesktopNotifier::notify(const Notice& notice)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("app.quillmoor.Quillmoor"));
    if (!notice.withSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    else
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // An id of 0 asks for a new notification, which is also what a slot's first notice gets.
    const uint replaces = notice.slot.isEmpty() ? 0u : m_slotIds.value(notice.slot, 0u);
    // Only the body is escaped, as servers may read markup there, while the summary is plain text.
    // The closing -1 leaves the expiry time to the server.
    call << QStringLiteral("Quillmoor") << replaces << QString() << notice.title << escaped(notice.body)
         << QStringList() << hints << int(-1);
    ++m_sent;
    if (notice.slot.isEmpty()) {
        m_bus.asyncCall(call);
        return;
    }
    ++m_awaiting;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QString slot = notice.slot;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, slot](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        // On an error the slot keeps its earlier id, but the count of awaited replies still goes
        // down.
        if (!reply.isError())
            m_slotIds.insert(slot, reply.value());
        --m_awaiting;
        w->deleteLater();
    });
}

} // namespace qm

#include "moc_DesktopNotifier.cpp"
