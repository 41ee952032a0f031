#pragma once

// The user's one row of the backend table "user_settings": "user_id", "payload" (the synced settings,
// see SyncPayload) and "device" (the name of the computer that wrote it last, at most 100 characters,
// absent when it has none). The payload is kept as the JSON text the backend sent, so that nothing in
// it changes on the way through. Plain values and pure functions: any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct UserSettingsRow {
    QString userId;
    QByteArray payload;
    std::optional<QString> device;

    // The longest device name a row carries, in characters.
    static constexpr int kMaximumDeviceLength = 100;

    // The rows of a select's answer (a JSON array of row objects); nothing when the text is no array
    // or a row lacks "user_id" or "payload", or holds a "device" that is neither text nor null.
    static std::optional<QList<UserSettingsRow>> decodeList(QByteArrayView json);
    static std::optional<UserSettingsRow> decode(QByteArrayView json);
    // The row as a JSON object text; "device" is left out when there is none.
    QByteArray encode() const;

    friend bool operator==(const UserSettingsRow&, const UserSettingsRow&) = default;
};

} // namespace qm
