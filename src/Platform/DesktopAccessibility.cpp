/*
 * Merges the desktop's answers, which arrive over D-Bus in no fixed order, with overrides from the
 * environment. Replies to ask() and SettingChanged signals both pass through apply(), which
 * updates m_desktop, and then settle(), which compares the merged flags() with m_last and emits
 * changed() only on a difference. m_desktop holds the desktop's view alone, so an override hides
 * an answer without losing it.
 */
#include "Platform/DesktopAccessibility.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QtGlobal>

#include <optional>

namespace qm {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");

std::optional<bool> overrideFrom(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    const QString value = qEnvironmentVariable(name).trimmed().toLower();
    if (value == u"1" || value == u"true" || value == u"yes" || value == u"on")
        return true;
    if (value == u"0" || value == u"false" || value == u"no" || value == u"off")
        return false;
    // Unrecognised text, an empty one included, counts as unset, so the desktop's answer stands.
    return std::nullopt;
}

// The portal's Read wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

DesktopAccessibility& DesktopAccessibility::shared()
{
    // Never deleted, so no destructor runs during static teardown at exit.
    static DesktopAccessibility* instance = new DesktopAccessibility;
    return *instance;
}

DesktopAccessibility::DesktopAccessibility()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Taken before refresh(), so that the settle() in there compares with the overrides already in
    // force and not with all flags off.
    m_last = flags();
    refresh();
}

DesktopAccessibility::Flags DesktopAccessibility::flags() const
{
    Flags f = m_desktop;
    if (auto v = overrideFrom("QUILLMOOR_INCREASE_CONTRAST"))
        f.increasedContrast = *v;
    if (auto v = overrideFrom("QUILLMOOR_REDUCE_MOTION"))
        f.reduceMotion = *v;
    f.reduceTransparency = overrideFrom("QUILLMOOR_REDUCE_TRANSPARENCY").value_or(false);
    return f;
}

void DesktopAccessibility::refresh()
{
    // Reports a changed override at once, even when there is no bus to ask; the replies settle
    // again as they come.
    settle();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    ask(kAppearance, QStringLiteral("contrast"));
    ask(kAppearance, QStringLiteral("reduced-motion"));
    ask(kGnomeA11y, QStringLiteral("high-contrast"));
    ask(kGnomeInterface, QStringLiteral("enable-animations"));
}

void DesktopAccessibility::ask(const QString& nameSpace, const QString& key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << nameSpace << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, nameSpace, key] {
        watcher->deleteLater();
        QDBusPendingReply<QVariant> reply = *watcher;
        if (reply.isError())
            return; // no portal, or a key this desktop does not know: the flag stays as it is
        apply(nameSpace, key, unwrap(reply.value()));
    });
}

void DesktopAccessibility::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    apply(nameSpace, key, unwrap(value.variant()));
}

void DesktopAccessibility::apply(const QString& nameSpace, const QString& key, const QVariant& value)
{
    // Once the portal's own key has answered, the matching GNOME key is ignored; if GNOME answered
    // first, the portal's value replaces it. So the outcome does not depend on the order of
    // replies.
    if (nameSpace == kAppearance && key == u"contrast") {
        m_portalContrast = true;
        // Only 1 turns the flag on; 0 or any other number turns it off.
        m_desktop.increasedContrast = value.toUInt() == 1;
    } else if (nameSpace == kAppearance && key == u"reduced-motion") {
        m_portalMotion = true;
        m_desktop.reduceMotion = value.toUInt() == 1;
    } else if (nameSpace == kGnomeA11y && key == u"high-contrast") {
        if (!m_portalContrast)
            m_desktop.increasedContrast = value.toBool();
    } else if (nameSpace == kGnomeInterface && key == u"enable-animations") {
        if (!m_portalMotion)
            m_desktop.reduceMotion = !value.toBool();
    } else {
        return;
    }
    settle();
}

void DesktopAccessibility::settle()
{
    const Flags now = flags();
    if (now == m_last)
        return;
    // Updated before the signal, so a slot that calls refresh() does not report the same change
    // twice.
    m_last = now;
    Q_EMIT changed();
}

} // namespace qm

#include "moc_DesktopAccessibility.cpp"
