#pragma once

// Where the account backend is and the publishable key that names this program to it, fixed when the
// program is built (the CMake cache variables QM_ACCOUNT_BACKEND_URL and QM_ACCOUNT_PUBLISHABLE_KEY).
// A default build carries placeholders, so its account is `unavailable` and it makes no connection;
// an address that is not https counts as not configured, as does one without a host. The key is a
// public one: the backend must allow a user's row and feed to that user's own token only.
//
// A test build may also name a file of extra certificate authorities to trust beside the system's
// (QM_ACCOUNT_TEST_AUTHORITIES), for a loopback server with a certificate of its own; a normal build
// names none. Certificates are always checked. Plain values: any thread.

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

namespace qm {

struct AccountBackendConfig {
    QUrl base;
    QString publishableKey;
    QList<QSslCertificate> extraAuthorities;

    bool isConfigured() const;

    // The configuration this build was made with.
    static AccountBackendConfig built();
};

} // namespace qm
