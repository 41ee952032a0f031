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

namespace {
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

void Updater::resetShared() { instance().reset(); }

Updater::Configuration Updater::storedConfiguration()
{
    const Defaults& defaults = Defaults::shared();
    Configuration config;
    // The user defaults override what the build was configured with.
    config.feed = QUrl(defaults.stringValue(feedKey).value_or(QStringLiteral(QM_UPDATE_FEED)));
    const QByteArray key = defaults.stringValue(publicKeyKey).value_or(QStringLiteral(QM_UPDATE_PUBLIC_KEY)).toLatin1();
    if (const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors))
        config.publicKey = *decoded;
    config.current = QVersionNumber::fromString(AppInfo::version());
    config.automaticChecks = defaults.boolValue(automaticKey).value_or(false);
    return config;
}

Updater::Updater(Configuration configuration, QObject* parent)
    : QObject(parent)
    , m_config(std::move(configuration))
{
    m_timer.setInterval(kCheckInterval * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { checkForUpdates(false); });
    if (m_config.automaticChecks && canCheckForUpdates()) {
        m_timer.start();
        QTimer::singleShot(kFirstCheckDelayMs, this, [this] { checkForUpdates(false); });
    }
}

Updater::~Updater()
{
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
    if (this == instance().get())
        Defaults::shared().setValue(automaticKey, on);
    if (on && canCheckForUpdates())
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT automaticChecksChanged();
}

void Updater::setBusy(bool busy)
{
    const bool could = canCheckForUpdates();
    m_busy = busy;
    if (could != canCheckForUpdates())
        Q_EMIT canCheckForUpdatesChanged();
}

void Updater::checkForUpdates(bool userInitiated)
{
    if (!canCheckForUpdates())
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_config.feed);
    request.setTransferTimeout(30'000);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("%1/%2").arg(AppInfo::name(), m_config.current.toString()));
    setBusy(true);
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    // A feed is small; a larger answer is not a feed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finished(reply, userInitiated); });
}

void Updater::finished(QNetworkReply* reply, bool userInitiated)
{
    reply->deleteLater();
    Outcome outcome;
    outcome.userInitiated = userInitiated;
    if (reply->error() != QNetworkReply::NoError) {
        outcome.networkError = true;
        outcome.errorText = reply->errorString();
    } else {
        outcome.result = UpdateFeed::evaluate(reply->read(kMaxFeedBytes + 1), m_config.publicKey, m_config.current);
    }
    m_last = outcome;
    setBusy(false);
    Q_EMIT checkFinished();
}

} // namespace qm
