/*
 * Decides what a fetched update document means, with no network access of its own. evaluate()
 * unwraps the outer JSON, decodes its two base64 fields, has verify() check the signature over the
 * decoded feed bytes, and only then parses those bytes as the release and compares versions. A
 * failing step returns early, so version, page and notes are filled in only for a release that
 * passed every check.
 */
#include "App/UpdateFeed.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <memory>

namespace qm {

bool UpdateFeed::verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument stays null and the message is verified
    // whole, in one call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
        == 1;
}

UpdateFeed::Result UpdateFeed::evaluate(const QByteArray& document, const QByteArray& publicKey,
                                        const QVersionNumber& current)
{
    // The status starts as Malformed, which is what the bare returns below report.
    Result result;
    if (publicKey.size() != 32) {
        result.status = Status::NoKey;
        return result;
    }
    const QJsonDocument outer = QJsonDocument::fromJson(document);
    if (!outer.isObject() || !outer.object().value(QLatin1String("feed")).isString()
        || !outer.object().value(QLatin1String("signature")).isString())
        return result;
    const auto decode = [](const QJsonValue& v, QByteArray* out) {
        // Strict decoding: a stray character makes the document Malformed, where Qt's default
        // would skip it.
        const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        *out = *decoded;
        return true;
    };
    QByteArray feed;
    QByteArray signature;
    if (!decode(outer.object().value(QLatin1String("feed")), &feed)
        || !decode(outer.object().value(QLatin1String("signature")), &signature))
        return result;
    // Nothing inside the feed is looked at before its signature holds.
    if (!verify(feed, signature, publicKey)) {
        result.status = Status::BadSignature;
        return result;
    }
    const QJsonDocument inner = QJsonDocument::fromJson(feed);
    if (!inner.isObject())
        return result;
    const QJsonObject release = inner.object();
    const QVersionNumber version = QVersionNumber::fromString(release.value(QLatin1String("version")).toString());
    const QUrl page(release.value(QLatin1String("page")).toString(), QUrl::StrictMode);
    // A missing or non-numeric version parses to a null one and ends here as Malformed.
    if (version.isNull() || !page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http")))
        return result;
    result.version = version;
    result.page = page;
    result.notes = release.value(QLatin1String("notes")).toString();
    // Segments compare as numbers, so 1.10 is newer than 1.9; an equal or older release is
    // UpToDate.
    result.status = QVersionNumber::compare(version, current) > 0 ? Status::Available : Status::UpToDate;
    return result;
}

bool UpdateFeed::isAcceptableAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace qm
