/*
 * Settles which backend address and key the account uses by laying named values over built-in
 * ones. `atStart` collects what the environment and the user defaults say, `built` turns the
 * compile-time macros into a base, and `chosen` picks between them using nothing but its
 * arguments. A malformed address is not refused on the way; it travels on in the result, and
 * `isConfigured` is where it shows.
 */
#include "Core/Account/AccountBackendConfig.h"

#include "Platform/Defaults.h"

#ifndef QM_ACCOUNT_BACKEND_URL
#define QM_ACCOUNT_BACKEND_URL "https://YOUR-PROJECT.example"
#endif
#ifndef QM_ACCOUNT_PUBLISHABLE_KEY
#define QM_ACCOUNT_PUBLISHABLE_KEY "YOUR-PUBLISHABLE-KEY"
#endif
#ifndef QM_ACCOUNT_TEST_AUTHORITIES
#define QM_ACCOUNT_TEST_AUTHORITIES ""
#endif

namespace qm {

const QString AccountBackendConfig::addressKey = QStringLiteral("QVR.account.backendURL");
const QString AccountBackendConfig::keyKey = QStringLiteral("QVR.account.publishableKey");

bool AccountBackendConfig::isConfigured() const
{
    // The address as written may have been lower-cased on the way in.
    if (base.toString().contains(QLatin1String("YOUR-PROJECT"), Qt::CaseInsensitive)
        || publishableKey.contains(QLatin1String("YOUR-PUBLISHABLE")) || publishableKey.isEmpty())
        return false;
    return base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty()
        && base.userInfo().isEmpty();
}

AccountBackendConfig AccountBackendConfig::chosen(const Named& named, AccountBackendConfig build)
{
    const auto from = [&build](const QString& address, const QString& key) {
        // Strict mode leaves the URL invalid when the text is malformed, where Qt's tolerant mode
        // would try to repair it.
        build.base = QUrl(address.trimmed(), QUrl::StrictMode);
        build.publishableKey = key.trimmed();
        return build;
    };
    // The address alone decides the source. With a variable address but no variable key, the key
    // becomes empty and the setting's key is not consulted.
    if (!named.variableAddress.trimmed().isEmpty())
        return from(named.variableAddress, named.variableKey);
    if (!named.settingAddress.trimmed().isEmpty())
        return from(named.settingAddress, named.settingKey);
    return build;
}

AccountBackendConfig AccountBackendConfig::built()
{
    AccountBackendConfig config;
    config.base = QUrl(QStringLiteral(QM_ACCOUNT_BACKEND_URL), QUrl::StrictMode);
    config.publishableKey = QStringLiteral(QM_ACCOUNT_PUBLISHABLE_KEY);
    const QString authorities = QStringLiteral(QM_ACCOUNT_TEST_AUTHORITIES);
    // With no file named the list stays empty, and the client's TLS configuration then adds
    // nothing.
    if (!authorities.isEmpty())
        config.extraAuthorities = QSslCertificate::fromPath(authorities, QSsl::Pem);
    return config;
}

AccountBackendConfig AccountBackendConfig::atStart()
{
    const Defaults& defaults = Defaults::shared();
    Named named;
    named.variableAddress = qEnvironmentVariable("QUILLMOOR_ACCOUNT_BACKEND_URL");
    named.variableKey = qEnvironmentVariable("QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY");
    named.settingAddress = defaults.stringValue(addressKey).value_or(QString());
    named.settingKey = defaults.stringValue(keyKey).value_or(QString());
    return chosen(named, built());
}

} // namespace qm
