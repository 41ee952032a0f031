/*
 * Fetches the configured feed, hands the answer to UpdateFeed::evaluate() and keeps the outcome
 * for the settings window. A check runs from checkForUpdates() through the reply's signals to
 * finished(), with m_busy set in between so that a second one cannot start. Automatic checks join
 * the same path through checkIfDue(), called by an hourly timer and once shortly after the start.
 * Only the shared instance writes settings and the last check's time to the user defaults; another
 * Updater keeps its changes to itself.
 */
#include "App/Updater.h"

#include "App/AppInfo.h"
#include "Platform/Defaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace qm {

const QString Updater::feedKey = QStringLiteral("QVR.updates.feedURL");
const QString Updater::publicKeyKey = QStringLiteral("QVR.updates.publicKey");
const QString Updater::automaticKey = QStringLiteral("QVR.updates.automatic");
const QString Updater::intervalKey = QStringLiteral("QVR.updates.interval");
const QString Updater::lastCheckKey = QStringLiteral("QVR.updates.lastCheck");

namespace {
// Keeping the pointer behind one function lets isShared() compare against it without creating the
// shared object.
std::unique_ptr<Updater>& instance()
{
    static std::unique_ptr<Updater> shared;
    return shared;
}
} // namespace

Updater& Updater::shared()
{
    auto& shared = instance();
    if (!shared)
        shared = std::make_unique<Updater>(storedConfiguration());
    return *shared;
}

// The next shared() builds a new object from the defaults as they then stand; a reference taken
// earlier must not be used after this.
void Updater::resetShared() { instance().reset(); }

Updater::Configuration Updater::storedConfiguration()
{
    const Defaults& defaults = Defaults::shared();
    Configuration config;
    // The user defaults override what the build was configured with.
    config.feed = QUrl(defaults.stringValue(feedKey).value_or(QStringLiteral(QM_UPDATE_FEED)));
    const QByteArray key = defaults.stringValue(publicKeyKey).value_or(QStringLiteral(QM_UPDATE_PUBLIC_KEY)).toLatin1();
    // Text that is not valid base64 leaves the key empty, and then no check can start.
    if (const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors))
        config.publicKey = *decoded;
    config.current = QVersionNumber::fromString(AppInfo::version());
    config.automaticChecks = defaults.boolValue(automaticKey).value_or(false);
    // An interval of the user's own (a hand edit, an older program) is kept as it is; none that
    // makes no sense (zero, negative, beyond a year) is used.
    if (const auto interval = defaults.integerValue(intervalKey); interval && *interval > 0 && *interval <= 366 * kDay)
        config.interval = int(*interval);
    if (const auto last = defaults.realValue(lastCheckKey); last && *last > 0)
        config.lastCheck = QDateTime::fromSecsSinceEpoch(qint64(*last), Qt::UTC);
    return config;
}

Updater::Updater(Configuration configuration, QObject* parent)
    : UpdateChecks(parent)
    , m_config(std::move(configuration))
{
    m_timer.setInterval(kDueTickMs);
    connect(&m_timer, &QTimer::timeout, this, &Updater::checkIfDue);
    if (m_config.automaticChecks && canCheckForUpdates()) {
        m_timer.start();
        // The timer's first tick comes only after an hour, so this looks once a minute after the
        // start.
        QTimer::singleShot(kFirstCheckDelayMs, this, &Updater::checkIfDue);
    }
}

bool Updater::isShared() const { return this == instance().get(); }

bool Updater::due(const QDateTime& last, int interval, const QDateTime& now)
{
    if (!last.isValid() || last > now)
        return true;
    // The one-hour floor holds whatever the setting says: with an interval of 600 and a last check
    // 1800 seconds ago, 1800 >= 3600 fails and nothing is due.
    return last.secsTo(now) >= qMax(interval, 3600);
}

void Updater::checkIfDue()
{
    // The setting is asked again because the one-shot from the constructor still fires after
    // automatic checks were switched off.
    if (m_config.automaticChecks && due(m_config.lastCheck, m_config.interval, QDateTime::currentDateTimeUtc()))
        checkForUpdates(false);
}

bool Updater::configured() const
{
    // Leaves m_busy out, unlike canCheckForUpdates(), so the answer stays true while a check runs.
    return m_config.publicKey.size() == 32 && UpdateFeed::isAcceptableAddress(m_config.feed);
}

void Updater::setCheckInterval(int seconds)
{
    if (seconds <= 0 || seconds == m_config.interval)
        return;
    m_config.interval = seconds;
    if (isShared())
        Defaults::shared().setValue(intervalKey, seconds);
    Q_EMIT stateChanged();
}

QString Updater::outcomeText() const
{
    if (!m_checked)
        return {};
    // Comes before the status: after a network error the result still holds its default,
    // Malformed, which would give the wrong text.
    if (m_last.networkError)
        return tr("The update server could not be reached.");
    switch (m_last.result.status) {
    case UpdateFeed::Status::Available:
        return tr("Quillmoor %1 is available.").arg(m_last.result.version.toString());
    case UpdateFeed::Status::UpToDate:
        return tr("Quillmoor is up to date.");
    case UpdateFeed::Status::BadSignature:
    case UpdateFeed::Status::Malformed:
    case UpdateFeed::Status::NoKey:
        break;
    }
    return tr("The update information could not be verified, so it was ignored.");
}

Updater::~Updater()
{
    // The QPointer is null once a finished reply has been deleted, so abort() reaches only one
    // that still exists.
    if (m_reply)
        m_reply->abort();
}

bool Updater::canCheckForUpdates() const
{
    return !m_busy && m_config.publicKey.size() == 32 && UpdateFeed::isAcceptableAddress(m_config.feed);
}

void Updater::setAutomaticChecks(bool on)
{
    if (m_config.automaticChecks == on)
        return;
    m_config.automaticChecks = on;
    if (isShared())
        Defaults::shared().setValue(automaticKey, on);
    if (on && canCheckForUpdates())
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT automaticChecksChanged();
    Q_EMIT stateChanged();
}

void Updater::setBusy(bool busy)
{
    // The answer depends on m_busy, so it is taken before and after the change; without a usable
    // key and feed it is false both times and the signal stays silent.
    const bool could = canCheckForUpdates();
    m_busy = busy;
    if (could != canCheckForUpdates())
        Q_EMIT canCheckForUpdatesChanged();
    Q_EMIT stateChanged();
}

void Updater::checkForUpdates(bool userInitiated)
{
    if (!canCheckForUpdates())
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_config.feed);
    // A server that stalls for 30 seconds ends the request with an error, so finished() still runs
    // and clears m_busy.
    request.setTransferTimeout(30'000);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(AppInfo::name(), m_config.current.toString()));
    setBusy(true);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    // A feed is small; a larger answer is not a feed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // abort() also leads to finished(), with an error set, so an oversized answer is never
        // evaluated.
        if (received > kMaxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finished(reply, userInitiated); });
}

void Updater::finished(QNetworkReply* reply, bool userInitiated)
{
    // This runs inside the reply's own signal, so the deletion has to wait for the event loop.
    reply->deleteLater();
    Outcome outcome;
    outcome.userInitiated = userInitiated;
    if (reply->error() != QNetworkReply::NoError) {
        outcome.networkError = true;
        outcome.errorText = reply->errorString();
    } else {
        // The read is capped too: evaluate() gets at most 1,048,577 bytes.
        outcome.result = UpdateFeed::evaluate(reply->read(kMaxFeedBytes + 1), m_config.publicKey, m_config.current);
    }
    m_last = outcome;
    m_checked = true;
    // Whatever came of it, this is when the program last looked.
    m_config.lastCheck = QDateTime::currentDateTimeUtc();
    if (isShared())
        Defaults::shared().setValue(lastCheckKey, double(m_config.lastCheck.toSecsSinceEpoch()));
    // Comes after the outcome and date are stored, because it emits stateChanged() and listeners
    // then read outcomeText() and lastCheck().
    setBusy(false);
    Q_EMIT checkFinished();
    Q_EMIT checkEnded();
}

} // namespace qm

#include "moc_Updater.cpp"
