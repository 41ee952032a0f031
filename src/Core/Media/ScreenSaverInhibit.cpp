/*
 * Asks the desktop's screen saver service over D-Bus to hold off while a video plays in view, and
 * withdraws the request once that ends. Player state changes lead to update(), which compares what
 * is wanted with what is held: a cookie from an earlier answer, or a call still awaited. The
 * answer arrives asynchronously, so its handler checks again whether the hold is still wanted.
 */
#include "Core/Media/ScreenSaverInhibit.h"

#include "Core/Media/PlayerEngine.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace qm {

namespace {

// Also bounds how long the destructor can block on an unanswered call.
constexpr int kScreenSaverInhibitTimeoutMs = 2000;

QDBusMessage screenSaverInhibitCall(const char* method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(method));
}

} // namespace

ScreenSaverInhibit::ScreenSaverInhibit(PlayerEngine& engine, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_bus(std::move(bus))
{
    // The engine offers no way to remove a listener, so the guarded pointer makes this one do
    // nothing once the object is gone.
    m_engine.addStateListener([alive = QPointer<ScreenSaverInhibit>(this)] {
        if (alive)
            alive->update();
    });
    connect(&m_engine, &PlayerEngine::showVideoChanged, this, &ScreenSaverInhibit::update);
    connect(&m_engine, &PlayerEngine::isPlayingChanged, this, &ScreenSaverInhibit::update);
}

ScreenSaverInhibit::~ScreenSaverInhibit()
{
    // An answer still awaited is waited for (bounded by the call's timeout); the watcher's handler
    // runs from inside the wait and keeps the cookie, which is then released.
    if (m_asking)
        m_asking->waitForFinished();
    if (m_asking && !m_cookie) {
        const QDBusPendingReply<uint> reply = *m_asking;
        if (reply.isValid())
            m_cookie = reply.value();
    }
    release();
}

bool ScreenSaverInhibit::wanted() const
{
    // With no m_minimised callback set, the window counts as not minimised.
    return m_engine.isPlaying() && m_engine.showVideo() && m_engine.current() && m_engine.current()->kind == FileKind::video
        && !(m_minimised && m_minimised());
}

void ScreenSaverInhibit::update()
{
    if (!m_bus.isConnected())
        return;
    if (!wanted()) {
        // While a call is awaited there is no cookie yet, so this does nothing; the answer's
        // handler then releases.
        release();
        return;
    }
    // Repeated updates are harmless: one held cookie or one awaited call is enough, and a second
    // cookie would overwrite the first, which could then not be released.
    if (m_cookie || m_asking)
        return;
    QDBusMessage call = screenSaverInhibitCall("Inhibit");
    call << QStringLiteral("Quillmoor") << QStringLiteral("Playing a video");
    m_asking = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kScreenSaverInhibitTimeoutMs), this);
    connect(m_asking, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Cleared before the error check, so after a failed call the next update() can ask again.
        m_asking = nullptr;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        if (!wanted())
            release();   // the reason passed while we waited
    });
}

void ScreenSaverInhibit::release()
{
    if (!m_cookie)
        return;
    QDBusMessage call = screenSaverInhibitCall("UnInhibit");
    call << *m_cookie;
    // Forgotten at once, without awaiting a reply, so a second release() sends nothing.
    m_cookie.reset();
    m_bus.asyncCall(call, kScreenSaverInhibitTimeoutMs);
}

} // namespace qm

#include "moc_ScreenSaverInhibit.cpp"
