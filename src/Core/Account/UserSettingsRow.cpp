/*
 * Turns the JSON text of settings rows into structs and back. decodeList splits the array and
 * hands each element to decode, so a single bad row rejects the whole list, while an empty array
 * gives an empty list. The payload crosses in both directions as raw bytes and is not checked
 * here.
 */
#include "Core/Account/UserSettingsRow.h"

#include "Core/Account/JsonText.h"

namespace qm {

std::optional<UserSettingsRow> UserSettingsRow::decode(QByteArrayView json)
{
    const auto members = JsonText(json).members();
    if (!members)
        return std::nullopt;
    std::optional<QString> userId;
    std::optional<QByteArray> payload;
    std::optional<QString> device;
    // Keys other than these three are skipped, so encoding a decoded row drops them.
    for (const auto& [key, value] : *members) {
        if (key == QLatin1String("user_id")) {
            userId = JsonText::decodedText(value);
            if (!userId)
                return std::nullopt;
        } else if (key == QLatin1String("payload")) {
            payload = value.toByteArray();
        } else if (key == QLatin1String("device")) {
            if (value == "null") {
                // Clears a name set by an earlier "device" key, so the last one holds.
                device.reset();
                continue;
            }
            device = JsonText::decodedText(value);
            if (!device)
                return std::nullopt;
        }
    }
    if (!userId || !payload)
        return std::nullopt;
    return UserSettingsRow{*userId, *payload, device};
}

std::optional<QList<UserSettingsRow>> UserSettingsRow::decodeList(QByteArrayView json)
{
    const auto elements = JsonText(json).elements();
    if (!elements)
        return std::nullopt;
    QList<UserSettingsRow> rows;
    for (QByteArrayView element : *elements) {
        auto row = decode(element);
        if (!row)
            return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

QByteArray UserSettingsRow::encode() const
{
    // The payload goes in unquoted and must already be complete JSON text; an empty one would
    // leave nothing after the colon.
    QByteArray out = "{\"user_id\":" + JsonText::quoted(userId) + ",\"payload\":" + payload;
    if (device)
        out += ",\"device\":" + JsonText::quoted(*device);
    out += '}';
    return out;
}

} // namespace qm
