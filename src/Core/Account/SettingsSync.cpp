#include "Core/Account/SettingsSync.h"

#include "Core/Account/SettingsMerge.h"
#include "Core/Account/SyncAccount.h"
#include "Core/Account/UserSettingsRow.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace qm {

// One run: what it started with, kept to the end whatever the account does meanwhile.
struct SettingsSync::Run {
    QPointer<AccountBackendClient> client;
    QString user;
    int generation = 0;
    std::function<void()> done;
};

namespace {

Q_LOGGING_CATEGORY(lcSync, "quillmoor.sync")

std::unique_ptr<SettingsSync> g_sharedSettingsSync;

bool knownName(const QString& name)
{
    const auto& rows = AppSettings::syncedSettings();
    return std::any_of(rows.begin(), rows.end(), [&name](const auto& row) { return row.name == name; });
}

// The row's text once it fits the upload limit: keys this version does not know (foreign keys kept
// verbatim, and entries under names the table lacks) are left out, the largest first. Empty when
// even without them the row does not fit. `dropped` and `droppedBytes` say what was left out.
QByteArray fittedRow(UserSettingsRow row, SyncPayload payload, int& dropped, qsizetype& droppedBytes)
{
    dropped = 0;
    droppedBytes = 0;
    const auto encoded = [&] {
        row.payload = payload.encode();
        return row.encode();
    };
    QByteArray text = encoded();
    if (text.size() <= SettingsSync::kMaximumRowBytes)
        return text;
    // Each foreign key with the bytes it takes in the row ("key":value,).
    QList<std::pair<qsizetype, QString>> foreign;
    for (auto it = payload.opaque.cbegin(); it != payload.opaque.cend(); ++it)
        if (!payload.entries.contains(it.key()))
            foreign.append({it.key().toUtf8().size() + it.value().size() + 4, it.key()});
    for (auto it = payload.entries.cbegin(); it != payload.entries.cend(); ++it)
        if (!knownName(it.key()))
            foreign.append({SyncPayload{{{it.key(), it.value()}}, {}}.encode().size(), it.key()});
    std::sort(foreign.begin(), foreign.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    qsizetype estimate = text.size();
    for (const auto& [bytes, key] : std::as_const(foreign)) {
        payload.opaque.remove(key);
        payload.entries.remove(key);
        ++dropped;
        droppedBytes += bytes;
        estimate -= bytes;
        // The estimate counts keys as UTF-8 and no escapes: the row itself has the last word.
        if (estimate <= SettingsSync::kMaximumRowBytes && (text = encoded()).size() <= SettingsSync::kMaximumRowBytes)
            return text;
    }
    return QByteArray();
}

bool sameUser(const QString& a, const QString& b)
{
    const QUuid left = QUuid::fromString(a);
    const QUuid right = QUuid::fromString(b);
    if (!left.isNull() && !right.isNull())
        return left == right;
    return a == b;
}

BackendError unreadableAnswer()
{
    return BackendError{BackendError::Kind::decoding, BackendError::Transport::other, QString()};
}

// The channel a run made is let go once its own call has returned.
void releaseChannel(std::unique_ptr<AccountChannel> channel, bool unsubscribe)
{
    AccountChannel* held = channel.release();
    if (!held)
        return;
    if (!unsubscribe) {
        held->deleteLater();
        return;
    }
    QTimer::singleShot(0, held, [held] { held->unsubscribe([held] { held->deleteLater(); }); });
}

} // namespace

SettingsSync::SettingsSync(Environment environment, QObject* parent)
    : QObject(parent),
      m_settings(environment.settings ? *environment.settings : AppSettings::shared()),
      m_store(environment.store ? *environment.store : Defaults::shared()),
      m_account(environment.account),
      m_now(std::move(environment.now)),
      m_timer(std::move(environment.timer)),
      m_hostName(std::move(environment.hostName)),
      m_network(std::move(environment.network))
{
    if (!m_network)
        m_network = NetworkWatch::system();
    if (!m_now)
        m_now = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    if (!m_hostName)
        m_hostName = [] { return QSysInfo::machineHostName(); };
    if (!m_timer) {
        m_timer = [this](double seconds, std::function<void()> fire) -> std::function<void()> {
            auto* timer = new QTimer(this);
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, [timer, fire] {
                timer->deleteLater();
                fire();
            });
            timer->start(int(std::max(0.0, seconds) * 1000.0));
            QPointer<QTimer> held(timer);
            return [held] {
                if (held)
                    held->deleteLater();
            };
        };
    }
    loadStored();

    NotificationCenter& center = NotificationCenter::shared();
    m_observers.append(center.addObserver(AppSettings::didChangeNotification, this, [this](const Notification& n) {
        const QVariant key = n.userInfo.value(QStringLiteral("key"));
        if (key.typeId() == QMetaType::QString)
            settingChanged(key.toString());
    }));
    m_observers.append(center.addObserver(SyncAccount::stateDidChangeNotification, this, [this](const Notification&) {
        // The account finishes its change before the sync reads it.
        QTimer::singleShot(0, this, [this] { accountStateChanged(); });
    }));
    if (m_account && m_account->isSignedIn())
        start();
}

SettingsSync::~SettingsSync()
{
    for (int token : std::as_const(m_observers))
        NotificationCenter::shared().removeObserver(token);
    if (m_pending)
        m_pending();
    if (m_monitor)
        m_monitor();
    releaseChannel(std::move(m_channel), false);
}

SettingsSync& SettingsSync::shared()
{
    if (!g_sharedSettingsSync) {
        Environment environment;
        environment.account = SyncAccount::installed();
        g_sharedSettingsSync = std::make_unique<SettingsSync>(std::move(environment));
    }
    return *g_sharedSettingsSync;
}

void SettingsSync::resetShared()
{
    g_sharedSettingsSync.reset();
}

QString SettingsSync::failedText()
{
    return tr("Something went wrong. Try again in a moment.");
}

void SettingsSync::syncNow()
{
    if (m_status.state == State::off)
        return;
    QTimer::singleShot(0, this, [this] { sync(); });
}

void SettingsSync::applicationBecameActive()
{
    if (m_status.state != State::off)
        sync();
}

void SettingsSync::accountStateChanged()
{
    if (m_account && m_account->isSignedIn())
        start();
    else
        stop();
}

void SettingsSync::start()
{
    if (m_status.state != State::off)
        return;
    setStatus({State::upToDate, {}});
    startWatchingNetwork();
    QTimer::singleShot(0, this, [this] { sync(); });
}

void SettingsSync::startWatchingNetwork()
{
    if (m_monitor)
        return;
    QPointer<SettingsSync> self(this);
    m_monitor = m_network([self](bool online) {
        if (self)
            self->networkReported(online);
    });
}

// The network is back: a run, but only to recover from a run that failed.
void SettingsSync::networkReported(bool online)
{
    if (!online || !m_monitor)
        return;
    if (m_status.state == State::offline || m_status.state == State::failed)
        QTimer::singleShot(0, this, [this] { sync(); });
}

void SettingsSync::stop()
{
    ++m_session;
    if (m_pending) {
        m_pending();
        m_pending = nullptr;
    }
    QObject::disconnect(m_listener);
    m_listenerQueued = 0;
    releaseChannel(std::move(m_channel), true);
    if (m_monitor)
        std::exchange(m_monitor, nullptr)();
    m_stamps.clear();
    writeStamps();
    setLastSynced(QDateTime());
    m_store.remove(lastSyncedKey);
    setStatus({State::off, {}});
}

void SettingsSync::settingChanged(const QString& key)
{
    const auto& rows = AppSettings::syncedSettings();
    const auto row = std::find_if(rows.begin(), rows.end(), [&key](const auto& r) { return r.key == key; });
    if (row == rows.end())
        return;
    // Stamped even while off: a change made signed out still beats an older entry of the account.
    // It is made after the value it replaces, whatever the clocks say: when another computer's clock
    // ran ahead, its entry's time may still lie ahead of this clock, and stamping the change with the
    // clock alone would have that entry win the next run and undo the change.
    const double replaced = m_stamps.value(row->name, 0.0);
    m_stamps.insert(row->name, std::max(m_now(), replaced + kLaterThanReplaced));
    writeStamps();
    if (m_status.state == State::off)
        return;
    if (m_pending)
        m_pending();
    QPointer<SettingsSync> self(this);
    m_pending = m_timer(kDebounceSeconds, [self] {
        if (!self)
            return;
        self->m_pending = nullptr;
        self->sync();
    });
}

void SettingsSync::sync(std::function<void()> done)
{
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (m_status.state == State::off || !m_account) {
        finish();
        return;
    }
    AccountBackendClient* client = m_account->client();
    const QString user = m_account->userID();
    if (!client || user.isEmpty()) {
        finish();
        return;
    }
    if (m_inFlight) {
        m_runAgain = true;
        finish();
        return;
    }
    m_inFlight = true;
    setStatus({State::syncing, {}});
    auto run = std::make_shared<Run>(Run{client, user, m_session, std::move(done)});
    QPointer<SettingsSync> self(this);
    client->fetchSettingsRows(user, [self, run](BackendAnswer<QByteArray> answer) {
        if (self)
            self->fetched(run, std::move(answer));
    });
}

void SettingsSync::fetched(const std::shared_ptr<Run>& run, BackendAnswer<QByteArray> answer)
{
    if (m_session != run->generation) {
        endRun(run);
        return;
    }
    if (!answer.ok()) {
        failed(run, *answer.error);
        return;
    }
    if (answer.value.size() > kMaximumAnswerBytes) {
        failed(run, unreadableAnswer());
        return;
    }
    const auto rows = UserSettingsRow::decodeList(answer.value);
    const bool foreign = rows && std::any_of(rows->begin(), rows->end(), [&run](const UserSettingsRow& row) {
        return !sameUser(row.userId, run->user);
    });
    if (!rows || foreign) {
        failed(run, unreadableAnswer());
        return;
    }
    const SyncPayload remote = rows->isEmpty() ? SyncPayload() : SyncPayload::decode(rows->first().payload);
    const SyncEntries local = localEntries();
    const SyncEntries cleaned = SettingsMerge::sanitised(remote.entries, m_now());
    const SyncEntries merged = SettingsMerge::merge(local, cleaned);
    apply(merged, local);
    // Nothing is written when the row would come out as it is: what is compared is what would be
    // written, so no value that a JSON text cannot hold starts a rewrite that changes nothing. Nor
    // when it differs only by this run's cleaning: a computer whose clock runs far ahead writes its
    // own times back at its next run, and the two would rewrite the row in turn for as long as both run.
    const SyncEntries written = SyncPayload::decode(SyncPayload{merged, {}}.encode()).entries;
    if (written == remote.entries || written == SyncPayload::decode(SyncPayload{cleaned, {}}.encode()).entries) {
        succeeded(run);
        return;
    }
    upload(run, merged, remote);
}

void SettingsSync::upload(const std::shared_ptr<Run>& run, const SyncEntries& merged, const SyncPayload& remote)
{
    UserSettingsRow row{run->user, QByteArray(), std::nullopt};
    QString device = m_hostName();
    if (!device.isEmpty()) {
        int length = std::min<int>(int(device.size()), UserSettingsRow::kMaximumDeviceLength);
        if (length < device.size() && device.at(length - 1).isHighSurrogate())
            --length;
        row.device = device.left(length);
    }
    int dropped = 0;
    qsizetype droppedBytes = 0;
    const QByteArray rowJson = fittedRow(row, SyncPayload{merged, remote.opaque}, dropped, droppedBytes);
    if (rowJson.isEmpty()) {
        qCWarning(lcSync, "The synced settings would not fit in %lld bytes even without the keys this version does "
                          "not know; the row is left as it is",
                  qlonglong(kMaximumRowBytes));
        failed(run, unreadableAnswer());
        return;
    }
    if (dropped > 0)
        qCWarning(lcSync, "Keys this version does not know left out of the synced settings: %d (%lld bytes), so that "
                          "the row stays below %lld bytes and can be read back",
                  dropped, qlonglong(droppedBytes), qlonglong(kMaximumRowBytes));
    if (!run->client) {
        failed(run, BackendError{BackendError::Kind::transport, BackendError::Transport::other, QString()});
        return;
    }
    QPointer<SettingsSync> self(this);
    run->client->upsertSettingsRow(rowJson, [self, run](std::optional<BackendError> error) {
        if (self)
            self->uploaded(run, error);
    });
}

void SettingsSync::uploaded(const std::shared_ptr<Run>& run, std::optional<BackendError> error)
{
    if (m_session != run->generation)
        endRun(run);
    else if (error)
        failed(run, *error);
    else
        succeeded(run);
}

void SettingsSync::succeeded(const std::shared_ptr<Run>& run)
{
    if (m_session != run->generation) {
        endRun(run);
        return;
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(m_now() * 1000.0), Qt::UTC);
    setLastSynced(now);
    m_store.setValue(lastSyncedKey, now);
    setStatus({State::upToDate, {}});
    QPointer<SettingsSync> self(this);
    ensureListening(run, [self, run] {
        if (self)
            self->endRun(run);
    });
}

void SettingsSync::failed(const std::shared_ptr<Run>& run, const BackendError& error)
{
    if (m_session == run->generation)
        setStatus(error.isOffline() ? Status{State::offline, {}} : Status{State::failed, failedText()});
    endRun(run);
}

void SettingsSync::endRun(const std::shared_ptr<Run>& run)
{
    m_inFlight = false;
    std::function<void()> done = std::move(run->done);
    if (m_runAgain) {
        m_runAgain = false;
        sync(std::move(done));
    } else if (done) {
        done();
    }
}

SyncEntries SettingsSync::localEntries() const
{
    SyncEntries entries;
    for (const AppSettings::SyncedSetting& row : AppSettings::syncedSettings())
        entries.insert(row.name, SyncEntry{row.read(m_settings), m_stamps.value(row.name, 0.0)});
    return entries;
}

void SettingsSync::apply(const SyncEntries& merged, const SyncEntries& local)
{
    m_settings.setApplyingRemote(true);
    for (const AppSettings::SyncedSetting& row : AppSettings::syncedSettings()) {
        const auto entry = merged.constFind(row.name);
        if (entry == merged.constEnd())
            continue;
        const auto own = local.constFind(row.name);
        if (own != local.constEnd() && own->value == entry->value) {
            if (own->changedAt != entry->changedAt)
                m_stamps.insert(row.name, entry->changedAt);
            continue;
        }
        // A value this version refuses leaves the setting and its stamp as they were.
        if (row.write(m_settings, entry->value))
            m_stamps.insert(row.name, entry->changedAt);
    }
    writeStamps();
    m_settings.setApplyingRemote(false);
}

void SettingsSync::ensureListening(const std::shared_ptr<Run>& run, std::function<void()> then)
{
    if (m_channel) {
        const AccountChannel::Status status = m_channel->status();
        if (status == AccountChannel::Status::subscribed || status == AccountChannel::Status::subscribing) {
            then();
            return;
        }
        // A channel that dropped is replaced once it has let go.
        QObject::disconnect(m_listener);
        AccountChannel* old = m_channel.release();
        QPointer<SettingsSync> self(this);
        old->unsubscribe([old, self, run, then = std::move(then)]() mutable {
            old->deleteLater();
            if (self)
                self->subscribeAfresh(run, std::move(then));
        });
        return;
    }
    subscribeAfresh(run, std::move(then));
}

void SettingsSync::subscribeAfresh(const std::shared_ptr<Run>& run, std::function<void()> then)
{
    if (m_session != run->generation || !run->client) {
        then();
        return;
    }
    QObject::disconnect(m_listener);
    m_listenerQueued = 0;
    auto fresh = std::make_shared<std::unique_ptr<AccountChannel>>(run->client->settingsChannel(run->user));
    if (!*fresh) {
        then();
        return;
    }
    QPointer<SettingsSync> self(this);
    AccountChannel* channel = fresh->get();
    channel->subscribe([self, run, fresh, then = std::move(then)](std::optional<BackendError> error) {
        if (!self || error || self->m_session != run->generation) {
            // A failed subscription is dropped: the next successful run tries again. One that ends
            // after a sign-out lets go of its channel at once.
            releaseChannel(std::move(*fresh), !error);
            then();
            return;
        }
        self->m_channel = std::move(*fresh);
        self->m_listener = connect(self->m_channel.get(), &AccountChannel::rowChanged, self,
                                   &SettingsSync::listenerEvent);
        then();
    });
}

void SettingsSync::listenerEvent()
{
    ++m_listenerQueued;
    pumpListener();
}

// Row changes are taken one at a time, each a run; one that finds another run under way marks it for
// one more and returns at once.
void SettingsSync::pumpListener()
{
    if (m_listenerRunning || m_listenerQueued == 0)
        return;
    --m_listenerQueued;
    m_listenerRunning = true;
    QPointer<SettingsSync> self(this);
    sync([self] {
        if (!self)
            return;
        self->m_listenerRunning = false;
        self->pumpListener();
    });
}

void SettingsSync::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void SettingsSync::setLastSynced(const QDateTime& when)
{
    if (m_lastSynced == when)
        return;
    m_lastSynced = when;
    Q_EMIT lastSyncedChanged();
}

void SettingsSync::writeStamps()
{
    QVariantMap stored;
    for (auto it = m_stamps.cbegin(); it != m_stamps.cend(); ++it)
        stored.insert(it.key(), it.value());
    m_store.setValue(stampsKey, stored);
}

void SettingsSync::loadStored()
{
    if (const auto stored = m_store.dictionaryValue(stampsKey)) {
        QHash<QString, double> stamps;
        bool numbers = true;
        for (auto it = stored->cbegin(); it != stored->cend() && numbers; ++it) {
            const int type = it.value().typeId();
            numbers = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
            // Cleaned as the backend's times are: a stamp far ahead (a clock that ran fast) or not
            // finite would win every merge, and two computers would rewrite the row in turn.
            stamps.insert(it.key(), SettingsMerge::sanitisedTime(it.value().toDouble(), m_now()));
        }
        if (numbers)
            m_stamps = std::move(stamps);
    }
    const QVariant last = m_store.value(lastSyncedKey);
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid())
        m_lastSynced = last.toDateTime();
}

} // namespace qm

#include "moc_SettingsSync.cpp"
