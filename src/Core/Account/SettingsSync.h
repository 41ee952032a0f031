#pragma once

// Keeps the 34 synced settings equal between the user's computers through one row per user in the
// account backend's "user_settings". Each local change of a synced setting is stamped with its time,
// and never earlier than the entry it replaces (another computer's clock may run ahead of this one);
// a run fetches the row, merges it with this computer's entries (the later change wins, a tie goes to
// the backend), writes the winners into the settings, and uploads the merged entries when they differ
// from the row. Runs follow local changes (1.5 s after the last of a burst), sign-in, the program
// becoming active, "Sync Now" and changes of the row reported by the realtime channel; one runs at a
// time, and however many are asked for meanwhile, one more follows it.
//
// Main thread only. Works only while the account is signed in; off otherwise, and then it opens no
// connection and changes no setting. A failed run says so in `status` (offline, or failed with a text
// for the user) and changes nothing more; the next trigger runs again. An answer larger than 1 MiB or
// holding another user's row fails the run. Results of a run that overlaps a sign-out are dropped.
// Stored stamps are cleaned as fetched times are (a stamp beyond now + 1 day would win every merge
// and have two computers rewrite the row in turn), and a row is written only when what would be
// written differs from what was fetched. A row too large to be read back loses the keys this
// version does not know (logged); one still too large without them is not written (failed).

#include "Core/Account/AccountBackendClient.h"
#include "Core/Account/SyncPayload.h"
#include "Platform/NetworkWatch.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace qm {

class AppSettings;
class Defaults;
class SyncAccount;

class SettingsSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(qm::SettingsSync::State state READ state NOTIFY statusChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)
    Q_PROPERTY(QDateTime lastSynced READ lastSynced NOTIFY lastSyncedChanged)

public:
    enum class State { off, syncing, upToDate, offline, failed };
    Q_ENUM(State)

    struct Status {
        State state = State::off;
        QString text;   // failed only: what to tell the user
        friend bool operator==(const Status&, const Status&) = default;
    };

    static inline const QString stampsKey = QStringLiteral("QVR.sync.stamps");
    // How much later than the entry it replaces a local change is stamped, at the least (seconds).
    static constexpr double kLaterThanReplaced = 0.001;
    static inline const QString lastSyncedKey = QStringLiteral("QVR.sync.lastSynced");
    // The wait after the last local change before a run.
    static constexpr double kDebounceSeconds = 1.5;
    // The largest answer of the backend a run reads.
    static constexpr qsizetype kMaximumAnswerBytes = 1 << 20;
    // The largest row a run uploads. The backend hands a row back with a space after every ':' and
    // ',' (up to half as long again, for a list of one-digit numbers), and every computer must still
    // read it: keys this version does not know are left out, the largest first, to stay below.
    static constexpr qsizetype kMaximumRowBytes = kMaximumAnswerBytes * 2 / 3;

    // Starts a one-shot timer of `seconds`; the returned function cancels it.
    using Timer = std::function<std::function<void()>(double seconds, std::function<void()> fire)>;

    struct Environment {
        AppSettings* settings = nullptr;   // none: the shared settings
        Defaults* store = nullptr;         // none: the shared user defaults
        SyncAccount* account = nullptr;    // none: signed out for good
        std::function<double()> now;       // Unix seconds; empty: the system clock
        Timer timer;                       // empty: a QTimer
        std::function<QString()> hostName; // empty: this computer's host name
        NetworkWatch::Source network;      // empty: the desktop's network service
    };

    explicit SettingsSync(Environment environment, QObject* parent = nullptr);
    ~SettingsSync() override;

    // The program's engine, over the account the application installed; made at launch.
    static SettingsSync& shared();
    static void resetShared();

    Status status() const { return m_status; }
    State state() const { return m_status.state; }
    QString failureText() const { return m_status.text; }
    QDateTime lastSynced() const { return m_lastSynced; }
    // The time of the last local change of each synced setting, by sync name (Unix seconds).
    const QHash<QString, double>& stamps() const { return m_stamps; }

    // "Sync Now": a run, unless off.
    Q_INVOKABLE void syncNow();
    // The program became the active one.
    void applicationBecameActive();
    // One run; `done` runs when it and every run asked for meanwhile have ended (at once when there
    // is nothing to do, or when another run is under way: that run is followed by one more).
    void sync(std::function<void()> done = {});

    static QString failedText();

Q_SIGNALS:
    void statusChanged();
    void lastSyncedChanged();

private:
    struct Run;

    void accountStateChanged();
    void start();
    void stop();
    void settingChanged(const QString& key);
    SyncEntries localEntries() const;
    void apply(const SyncEntries& merged, const SyncEntries& local);

    void fetched(const std::shared_ptr<Run>& run, BackendAnswer<QByteArray> answer);
    void upload(const std::shared_ptr<Run>& run, const SyncEntries& merged, const SyncPayload& remote);
    void uploaded(const std::shared_ptr<Run>& run, std::optional<BackendError> error);
    void succeeded(const std::shared_ptr<Run>& run);
    void failed(const std::shared_ptr<Run>& run, const BackendError& error);
    void endRun(const std::shared_ptr<Run>& run);

    void startWatchingNetwork();
    void networkReported(bool online);
    void ensureListening(const std::shared_ptr<Run>& run, std::function<void()> then);
    void subscribeAfresh(const std::shared_ptr<Run>& run, std::function<void()> then);
    void listenerEvent();
    void pumpListener();
    void dropChannel();

    void setStatus(Status status);
    void setLastSynced(const QDateTime& when);
    void writeStamps();
    void loadStored();

    AppSettings& m_settings;
    Defaults& m_store;
    SyncAccount* m_account;
    std::function<double()> m_now;
    Timer m_timer;
    std::function<QString()> m_hostName;
    NetworkWatch::Source m_network;
    std::function<void()> m_monitor;   // ends the network watch

    Status m_status;
    QDateTime m_lastSynced;
    QHash<QString, double> m_stamps;
    std::function<void()> m_pending;   // cancels the debounce
    std::unique_ptr<AccountChannel> m_channel;
    QMetaObject::Connection m_listener;
    int m_listenerQueued = 0;
    bool m_listenerRunning = false;
    bool m_inFlight = false;
    bool m_runAgain = false;
    int m_session = 0;
    QList<int> m_observers;
};

} // namespace qm
