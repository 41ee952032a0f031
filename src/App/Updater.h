#pragma once

#include "App/UpdateFeed.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm {

// Check-only updates: reads the signed feed whose address is a setting, verifies it, and reports a
// newer version. It never downloads or runs anything; the user follows the release page.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY automaticChecksChanged)
public:
    struct Configuration {
        QUrl feed;
        QByteArray publicKey;   // raw 32-byte Ed25519 key
        QVersionNumber current;
        bool automaticChecks = false;
    };

    static Updater& shared();    // configured from the user defaults; created by the launch sequence
    static void resetShared();
    static Configuration storedConfiguration();
    // Keys of the user defaults: feed address, public key (base64), automatic checks.
    static const QString feedKey;
    static const QString publicKeyKey;
    static const QString automaticKey;
    static constexpr int kCheckInterval = 24 * 60 * 60;   // seconds between automatic checks
    static constexpr qint64 kMaxFeedBytes = 1 << 20;
    static constexpr int kFirstCheckDelayMs = 60'000;   // the first automatic check after a start

    explicit Updater(Configuration configuration, QObject* parent = nullptr);
    ~Updater() override;

    // A check can start: a usable feed address and key are configured and none is running.
    bool canCheckForUpdates() const;
    bool automaticChecks() const { return m_config.automaticChecks; }
    void setAutomaticChecks(bool on);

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

    Configuration m_config;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_busy = false;
    Outcome m_last;
};

} // namespace qm
