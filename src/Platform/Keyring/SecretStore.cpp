// libsecret in a file of its own, built in a library of its own: its compile flags (glib's include
// folders and -pthread) would otherwise reach the platform library and split its precompiled header.
#include "Platform/SecretStore.h"

#include <libsecret/secret.h>

namespace qm {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema kSchema = {
        "org.quillmoor.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &kSchema;
}

// Takes the error, if any: the caller learns only that the keyring did not do it.
bool failed(GError*& error)
{
    if (!error)
        return false;
    g_error_free(error);
    error = nullptr;
    return true;
}

} // namespace

SecretStore::Read SecretStore::read(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                               a.constData(), nullptr);
    if (failed(error))
        return {Outcome::unavailable, {}};
    if (!found)
        return {Outcome::absent, {}};
    Read result{Outcome::ok, QByteArray(found)};
    secret_password_free(found);
    return result;
}

SecretStore::Outcome SecretStore::write(const QString& service, const QString& account, const QString& label,
                                        const QByteArray& secret)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    const QByteArray l = label.toUtf8();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(),
                                                       secret.constData(), nullptr, &error, "service",
                                                       s.constData(), "account", a.constData(), nullptr);
    if (failed(error) || !stored)
        return Outcome::unavailable;
    return Outcome::ok;
}

SecretStore::Outcome SecretStore::remove(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(),
                                                        "account", a.constData(), nullptr);
    if (failed(error))
        return Outcome::unavailable;
    return removed ? Outcome::ok : Outcome::absent;
}

} // namespace qm
