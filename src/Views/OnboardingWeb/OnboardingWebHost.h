#pragma once

// The window's side of the web onboarding: whether the first run shows the web form (a page is
// installed, this build can make a page view, and the page has not been given up), and the bridge
// while the form shows. When the bridge gives the page up, `webFailed` turns true for the rest of
// the run and the root view shows the native onboarding in its place, at the step the page reached.
//
// The program links no web engine, so it has no page view to make and no page folder ships: the first
// run always shows the native onboarding. Tests hand over a fake page view and a page folder.
//
// One per process (`shared()`), a QML singleton. GUI thread only. Nothing fails: a form that cannot
// load its page gives it up at once.

#include "Core/OnboardingWeb/OnboardingWebBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QQuickItem;

namespace qm {

class OnboardingWebHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showsWeb READ showsWeb NOTIFY showsWebChanged)
    Q_PROPERTY(bool webFailed READ webFailed NOTIFY showsWebChanged)

public:
    // Makes the page view shown in `surface` (the web form's item); the view reaches the bridge
    // through `shared().bridge()`.
    using PageViews = std::function<std::unique_ptr<OnboardingPageView>(QQuickItem* surface)>;

    static OnboardingWebHost& shared();
    // Tests: forget the shared host (its flag, folder, page views and hooks).
    static void resetShared();

    // What the bridge reaches outside (the flow, the language); set by the application's wiring.
    // `webFailed` is called after the host's own flag turned true.
    void setHooks(OnboardingWebBridge::Host hooks);
    // The installed page (OnboardingWeb::directory() unless set).
    void setPageFolder(const QString& folder);
    QString pageFolder() const { return m_folder; }
    // None in this build.
    void setPageViews(PageViews make);
    // The watchdog's clock and wake-ups (the system's continuous clock unless set).
    void setClock(std::function<std::chrono::milliseconds()> now, std::chrono::milliseconds wakeEvery);

    bool showsWeb() const;
    bool webFailed() const { return m_webFailed; }
    OnboardingWebBridge* bridge() const { return m_bridge.data(); }

    // The web form appeared in `surface`: a page view and a bridge over it, loading the page.
    Q_INVOKABLE void open(QQuickItem* surface);
    // The web form went away.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void showsWebChanged();

private:
    OnboardingWebHost();
    void pageGivenUp();

    QString m_folder;
    PageViews m_pageViews;
    OnboardingWebBridge::Host m_hooks;
    std::function<std::chrono::milliseconds()> m_now;
    std::chrono::milliseconds m_wakeEvery{1000};
    bool m_webFailed = false;
    QPointer<OnboardingWebBridge> m_bridge;
};

} // namespace qm
