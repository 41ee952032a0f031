#include "Core/Account/AccountBackendConfig.h"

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

bool AccountBackendConfig::isConfigured() const
{
    // The address as written may have been lower-cased on the way in.
    if (base.toString().contains(QLatin1String("YOUR-PROJECT"), Qt::CaseInsensitive)
        || publishableKey.contains(QLatin1String("YOUR-PUBLISHABLE")) || publishableKey.isEmpty())
        return false;
    return base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty()
        && base.userInfo().isEmpty();
}

AccountBackendConfig AccountBackendConfig::built()
{
    AccountBackendConfig config;
    config.base = QUrl(QStringLiteral(QM_ACCOUNT_BACKEND_URL), QUrl::StrictMode);
    config.publishableKey = QStringLiteral(QM_ACCOUNT_PUBLISHABLE_KEY);
    const QString authorities = QStringLiteral(QM_ACCOUNT_TEST_AUTHORITIES);
    if (!authorities.isEmpty())
        config.extraAuthorities = QSslCertificate::fromPath(authorities, QSsl::Pem);
    return config;
}

} // namespace qm
