#pragma once

// The host side of the onboarding's web page. It loads the page into a page view with a fresh
// configuration object (the accent and its colours, motion, the step, the texts, the languages, the
// screenshot sets, the account), answers the page's messages by acting on the onboarding flow, the
// settings, the account and the interface language, and pushes account and accent changes back.
//
// It is also the page's watchdog: the page has 15 s after each load to say "ready"; a failed load
// ends it at once; a crashed page process is answered with one reload. Giving up writes one log line,
// stops the page and tells the host (`Host::webFailed`), whose flow then shows the native onboarding
// at the step the page had reached. A bridge that gave up, or was torn down, is inert for good.
//
// Main thread only: messages, load reports and the ready timer all arrive there. Nothing fails to
// the caller: malformed messages are ignored without a word, and every failure of the page ends in
// the native onboarding.

#include "Core/OnboardingWeb/OnboardingPageView.h"
#include "Core/OnboardingWeb/OnboardingWebHealth.h"
#include "Core/Settings/SettingEnums.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

class Account;
class AppSettings;

class OnboardingWebBridge : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kReadyTimeout{15000};
    // A "perf" line is cut to this many bytes, line feed included.
    static constexpr int kPerfLineBytes = 4096;

    struct Language {
        QString code;
        QString name;
        QString flag;
    };

    // What the bridge reaches outside its own area: the onboarding flow and the interface language.
    struct Host {
        std::function<int()> step;                          // the flow's step, 0 welcome ... 4 ready
        std::function<void(int)> land;                      // the page moved to a step
        std::function<void()> finish;                       // the page's "finish"
        std::function<void()> webFailed;                    // the page was given up
        std::function<QList<Language>()> languages;         // the interface languages, in order
        std::function<QString()> language;                  // the chosen one, else the one in use
        std::function<void(const QString&)> chooseLanguage; // stores it and starts the program anew
    };

    struct Options {
        QString directory;   // the page folder
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The continuous clock (time asleep counts); empty: the system's boot-time clock.
        std::function<std::chrono::milliseconds()> now;
        // How often an armed ready timer looks at the clock.
        std::chrono::milliseconds wakeEvery{1000};
        // Where "perf" lines go; empty: standard error.
        std::function<void(const QByteArray&)> writeError;
    };

    // A failed load as the page view reports it. `cancelled`: stopped by a navigation decision or a
    // newer load, which is no failure.
    struct LoadError {
        QString domain;
        int code = 0;
        bool cancelled = false;
    };

    OnboardingWebBridge(std::unique_ptr<OnboardingPageView> view, Host host, AppSettings& settings, Account& account,
                        Options options, QObject* parent = nullptr);
    ~OnboardingWebBridge() override;

    // The first load. A page that cannot be loaded is given up at once (the window is never left
    // blank).
    void start();
    // The view goes away: nothing is loaded, pushed or recorded any more.
    void tearDown();

    // One message of the page. Only the main frame speaks for the page (the navigation rule keeps
    // the page's own "index.html" there); a subframe's messages are dropped.
    void dispatch(const QJsonValue& message, bool fromMainFrame);
    // A load that did not finish: `committed` false for a load that never started showing.
    void loadFailed(bool committed, const LoadError& error);
    // The page's process ended.
    void processTerminated();
    // The ready timer's wake-up: a timer past its 15 s gives the page up.
    void wake();

    // The configuration object as JSON text, built afresh on every call.
    QString configJSON() const;
    QJsonObject accountPayload() const;
    QStringList shotFolders() const;
    // A colour's low 24 bits as six upper-case hexadecimal digits ("%06X").
    static QString colourText(quint32 rgb);
    // The JSON text of one value (a bare string or number included); "null" for nothing.
    static QString json(const QJsonValue& value);

    const OnboardingWebHealth& health() const { return m_health; }
    bool observing() const { return m_observing; }
    bool pageIsReady() const { return m_pageIsReady; }
    std::optional<AccentChoice> lastAccent() const { return m_lastAccent; }
    bool readyTimerArmed() const { return m_readyArmed; }

private:
    bool loadPage();
    void watch();
    void schedulePush();
    void push();
    void record(OnboardingWebHealth::Event event, const QString& reason);
    void armReadyTimer();
    void cancelReadyTimer();
    std::chrono::milliseconds now() const;
    void writePerf(const QJsonObject& body) const;

    std::unique_ptr<OnboardingPageView> m_view;
    Host m_host;
    AppSettings& m_settings;
    Account& m_account;
    Options m_options;
    bool m_observing = true;
    bool m_pageIsReady = false;
    bool m_pushPending = false;
    bool m_watching = false;
    OnboardingWebHealth m_health;
    std::optional<AccentChoice> m_lastAccent;
    bool m_readyArmed = false;
    std::chrono::milliseconds m_readyDeadline{0};
    QTimer* m_readyTimer = nullptr;
    QList<QMetaObject::Connection> m_watches;
};

} // namespace qm
