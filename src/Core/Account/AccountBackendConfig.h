#pragma once

// Where the account backend is and the publishable key that names this program to it. The program
// reads them once, at start (`atStart`): from the environment (QUILLMOOR_ACCOUNT_BACKEND_URL and
// QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY), else from the user defaults ("QVR.account.backendURL" and
// "QVR.account.publishableKey"), else the values the build was made with (the CMake cache variables
// QM_ACCOUNT_BACKEND_URL and QM_ACCOUNT_PUBLISHABLE_KEY). The address and its key always come from
// the same place: the first place that names an address gives both, so a key is never sent to an
// address it was not given for. A default build carries placeholders, so with nothing named its
// account is `unavailable` and it makes no connection; an address that is not https counts as not
// configured, as does one without a host or with a user name, and an address named without a key.
// The key is a public one: the backend must allow a user's row and feed to that user's own token only.
//
// A test build may also name a file of extra certificate authorities to trust beside the system's
// (QM_ACCOUNT_TEST_AUTHORITIES), for a loopback server with a certificate of its own; a normal build
// names none, and nothing read at run time adds one. Certificates are always checked. Plain values:
// any thread; `atStart` reads the user defaults, main thread.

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

    // The user defaults that name a backend of the user's own.
    static const QString addressKey;   // "QVR.account.backendURL"
    static const QString keyKey;       // "QVR.account.publishableKey"

    // What the user named, each empty when not given.
    struct Named {
        QString variableAddress;   // QUILLMOOR_ACCOUNT_BACKEND_URL
        QString variableKey;       // QUILLMOOR_ACCOUNT_PUBLISHABLE_KEY
        QString settingAddress;    // the user default "QVR.account.backendURL"
        QString settingKey;        // the user default "QVR.account.publishableKey"
    };

    // The configuration for `named` over `build` (see above); the build's authorities are kept.
    static AccountBackendConfig chosen(const Named& named, AccountBackendConfig build);

    // The configuration this build was made with.
    static AccountBackendConfig built();
    // The program's: the environment and the user defaults read now, over the build's.
    static AccountBackendConfig atStart();
};

} // namespace qm
