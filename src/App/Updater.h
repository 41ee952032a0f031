#pragma once

#include "App/UpdateFeed.h"
#include "Views/SettingsView/UpdateChecks.h"

#include <QDateTime>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm {

// Check-only updates: reads the signed feed whose address is a setting, verifies it, and reports a
// newer version. It never downloads or runs anything; the user follows the release page. Automatic
// checks run once the chosen interval (a day, a week, a month) has passed since the last one; the
// interval and the last check's date are kept in the user defaults beside the feed (keys a reset of
// the settings leaves alone). The settings window steers it through UpdateChecks.
class Updater : public UpdateChecks {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY automaticChecksChanged)
public:
    struct Configuration {
        QUrl feed;
        QByteArray publicKey;   // raw 32-byte Ed25519 key
        QVersionNumber current;
        bool automaticChecks = false;
        int interval = kDay;      // seconds between automatic checks
        QDateTime lastCheck;      // invalid: never checked
    };

    static Updater& shared();    // configured from the user defaults; created by the launch sequence
    static void resetShared();
    static Configuration storedConfiguration();
    // Keys of the user defaults: feed address, public key (base64), automatic checks.
    static const QString feedKey;
    static const QString publicKeyKey;
    static const QString automaticKey;
    static const QString intervalKey;    // seconds
    static const QString lastCheckKey;   // seconds since the epoch, UTC
    static constexpr int kDueTickMs = 60 * 60 * 1000;   // how often an automatic check's time is looked at
    static constexpr qint64 kMaxFeedBytes = 1 << 20;
    static constexpr int kFirstCheckDelayMs = 60'000;   // the first automatic check after a start

    explicit Updater(Configuration configuration, QObject* parent = nullptr);
    ~Updater() override;

    // A check can start: a usable feed address and key are configured and none is running.
    bool canCheckForUpdates() const;
    bool automaticChecks() const override { return m_config.automaticChecks; }
    void setAutomaticChecks(bool on) override;

    // An automatic check is due at `now`: never checked, or `interval` seconds (at least an hour)
    // have passed since `last`. A last check in the future (the clock was set back) makes one due.
    static bool due(const QDateTime& last, int interval, const QDateTime& now);

    bool configured() const override;
    bool checking() const override { return m_busy; }
    int checkInterval() const override { return m_config.interval; }
    void setCheckInterval(int seconds) override;
    QDateTime lastCheck() const override { return m_config.lastCheck; }
    QString outcomeText() const override;
    void checkNow() override { checkForUpdates(true); }

    // `userInitiated` checks report every outcome; background checks report only a newer version.
    Q_INVOKABLE void checkForUpdates(bool userInitiated = true);

    struct Outcome {
        UpdateFeed::Result result;
        bool networkError = false;
        QString errorText;
        bool userInitiated = false;
    };
    const Outcome& lastOutcome() const { return m_last; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticChecksChanged();
    void checkFinished();

private:
    void finished(QNetworkReply* reply, bool userInitiated);
    void setBusy(bool busy);
    bool isShared() const;
    void checkIfDue();

    Configuration m_config;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_busy = false;
    bool m_checked = false;   // a check ended in this run: m_last is its outcome
    Outcome m_last;
};

} // namespace qm
