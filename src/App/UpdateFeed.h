#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

namespace qm {

// The update feed: a JSON document {"feed": base64 of the release JSON, "signature": base64 of the
// Ed25519 signature over exactly those bytes}. The release JSON holds "version", "page" (where the
// user downloads it) and optional "notes". Nothing is downloaded or run: a newer version is only
// reported, and only when the signature verifies against the configured public key.
struct UpdateFeed {
    enum class Status { UpToDate, Available, BadSignature, Malformed, NoKey };
    struct Result {
        Status status = Status::Malformed;
        QVersionNumber version;
        QUrl page;
        QString notes;
    };

    // `publicKey` is the raw 32-byte Ed25519 key.
    static Result evaluate(const QByteArray& document, const QByteArray& publicKey, const QVersionNumber& current);
    static bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
    // Feeds travel over HTTPS; plain HTTP only to this machine.
    static bool isAcceptableAddress(const QUrl& url);
};

} // namespace qm
