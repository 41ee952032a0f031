#pragma once

// What the settings sync reads of the account: whether it is signed in, its backend client and the
// signed-in user's identifier. The account posts `stateDidChangeNotification` on the notification
// centre when it enters or leaves the signed-in state (or its signed-in address changes); the sync
// starts or stops on it. The application installs its account once at start; with none installed the
// sync stays off. Main thread only.

#include <QString>

namespace qm {

class AccountBackendClient;

class SyncAccount {
public:
    static inline const QString stateDidChangeNotification = QStringLiteral("QVR.account.stateDidChange");

    virtual ~SyncAccount() = default;
    virtual bool isSignedIn() const = 0;
    // None when the backend is not configured in this build.
    virtual AccountBackendClient* client() const = 0;
    // Empty when signed out.
    virtual QString userID() const = 0;

    // The account the application installed (none: the sync stays off). Not owned.
    static SyncAccount* installed();
    static void install(SyncAccount* account);
};

} // namespace qm
