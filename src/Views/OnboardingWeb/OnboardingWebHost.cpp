/*
 * Decides whether the web form can be shown and owns the bridge that runs while it is open.
 * Opening closes any earlier bridge, builds a page view with the configured factory and starts a
 * new bridge with the stored folder, clock and hooks. Those settings are read at opening, so
 * changing them does not reach a running bridge. A failure reported by the bridge sets a flag that
 * blocks later openings.
 */
#include "OnboardingWebHost.h"

#include "Core/Account/Account.h"
#include "Core/OnboardingWeb/OnboardingWeb.h"
#include "Core/Settings/AppSettings.h"

#include <QQuickItem>

namespace qm {

namespace {
OnboardingWebHost* s_onboardingWebHost = nullptr;
}

OnboardingWebHost::OnboardingWebHost()
    : m_folder(OnboardingWeb::directory())
{
}

OnboardingWebHost& OnboardingWebHost::shared()
{
    if (!s_onboardingWebHost)
        s_onboardingWebHost = new OnboardingWebHost;
    return *s_onboardingWebHost;
}

void OnboardingWebHost::resetShared()
{
    // The window's engine that held it is gone by now; a late event still finds it until then.
    if (s_onboardingWebHost) {
        s_onboardingWebHost->close();
        s_onboardingWebHost->deleteLater();
    }
    s_onboardingWebHost = nullptr;
}

void OnboardingWebHost::setHooks(OnboardingWebBridge::Host hooks) { m_hooks = std::move(hooks); }

void OnboardingWebHost::setPageFolder(const QString& folder)
{
    m_folder = folder;
    Q_EMIT showsWebChanged();
}

void OnboardingWebHost::setPageViews(PageViews make)
{
    m_pageViews = std::move(make);
    Q_EMIT showsWebChanged();
}

void OnboardingWebHost::setClock(std::function<std::chrono::milliseconds()> now, std::chrono::milliseconds wakeEvery)
{
    m_now = std::move(now);
    m_wakeEvery = wakeEvery;
}

bool OnboardingWebHost::showsWeb() const
{
    // The cheap checks come first; the folder is examined only while the page has not failed and a
    // view factory exists.
    return !m_webFailed && m_pageViews && OnboardingWeb::isAvailable(m_folder);
}

void OnboardingWebHost::open(QQuickItem* surface)
{
    close();
    if (m_webFailed)
        return;
    std::unique_ptr<OnboardingPageView> view = m_pageViews ? m_pageViews(surface) : nullptr;
    OnboardingWebBridge::Host hooks = m_hooks;
    // Replaced in a copy, so the bridge reports to this host first while the stored hook stays
    // intact for pageGivenUp() to call.
    hooks.webFailed = [this] { pageGivenUp(); };
    OnboardingWebBridge::Options options;
    options.directory = m_folder;
    options.now = m_now;
    options.wakeEvery = m_wakeEvery;
    m_bridge = new OnboardingWebBridge(std::move(view), std::move(hooks), AppSettings::shared(), Account::shared(),
                                       std::move(options), this);
    // Started only after the pointer is stored, so bridge() already returns it to whatever runs
    // during the start.
    m_bridge->start();
}

void OnboardingWebHost::close()
{
    if (!m_bridge)
        return;
    m_bridge->tearDown();
    // Not at once: the form may go away from inside one of the bridge's own calls.
    m_bridge->deleteLater();
    m_bridge = nullptr;
}

void OnboardingWebHost::pageGivenUp()
{
    if (m_webFailed)
        return;
    // Set before the hook and the signal, so code run by either already sees showsWeb() as false,
    // and a repeated report stops at the check above.
    m_webFailed = true;
    if (m_hooks.webFailed)
        m_hooks.webFailed();
    Q_EMIT showsWebChanged();
}

} // namespace qm

#include "moc_OnboardingWebHost.cpp"
