#pragma once

// Secrets kept in the desktop keyring (the Secret Service on the session bus: GNOME Keyring, KWallet),
// never in a file of the program's own. Each secret is found by two attributes, "service" and
// "account"; the keyring encrypts it and unlocks it with the user's session.
//
// Every call blocks on the session bus (the keyring may even ask the user to unlock it), so it runs
// on a worker, never on the main thread; calls from several threads are safe. Nothing throws: a
// keyring that is absent, locked or refuses the request answers `unavailable`, and the caller keeps
// nothing instead (there is no fallback store).

#include <QByteArray>
#include <QString>

namespace qm {

class SecretStore {
public:
    enum class Outcome {
        ok,            // done (for a read: the secret is in `secret`)
        absent,        // a read or removal found no such secret
        unavailable,   // no keyring answered, it stayed locked, or it refused
    };
    struct Read {
        Outcome outcome = Outcome::unavailable;
        QByteArray secret;
    };

    static Read read(const QString& service, const QString& account);
    // Replaces any secret under the same attributes. `label` is what the keyring's own tools show.
    static Outcome write(const QString& service, const QString& account, const QString& label,
                         const QByteArray& secret);
    static Outcome remove(const QString& service, const QString& account);
};

} // namespace qm
