#include "Core/Account/SyncPayload.h"

#include "Core/Account/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QLocale>

#include <cmath>
#include <optional>
#include <utility>

namespace qm {

namespace {

bool isNumberText(QByteArrayView text)
{
    return !text.isEmpty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}

// "v" as, in this order, a flag, a whole number within 64 bits, a text, a list of texts.
std::optional<SyncValue> syncValueOf(QByteArrayView text)
{
    if (text == "true")
        return SyncValue(true);
    if (text == "false")
        return SyncValue(false);
    if (isNumberText(text)) {
        // Only an integer written as one: 3.0 and 1e3 are no integers here.
        if (text.contains('.') || text.contains('e') || text.contains('E'))
            return std::nullopt;
        bool ok = false;
        const qint64 n = text.toByteArray().toLongLong(&ok);
        return ok ? std::optional<SyncValue>(n) : std::nullopt;
    }
    const QJsonValue value = JsonText::single(text);
    if (value.isString())
        return SyncValue(value.toString());
    if (value.isArray()) {
        QStringList list;
        for (const QJsonValue& item : value.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return SyncValue(list);
    }
    return std::nullopt;
}

// A payload key's value as an entry: an object holding "v" and "t" (other keys ignored), "t" a
// number, "v" a sync value.
std::optional<SyncEntry> syncEntryOf(QByteArrayView text)
{
    if (text.isEmpty() || text[0] != '{')
        return std::nullopt;
    const auto members = JsonText(text).members();
    if (!members)
        return std::nullopt;
    std::optional<QByteArrayView> v;
    std::optional<QByteArrayView> t;
    for (const auto& [key, value] : *members) {
        if (key == QLatin1String("v"))
            v = value;
        else if (key == QLatin1String("t"))
            t = value;
    }
    if (!v || !t || !isNumberText(*t))
        return std::nullopt;
    const QJsonValue time = JsonText::single(*t);
    const auto value = syncValueOf(*v);
    if (!time.isDouble() || !value)
        return std::nullopt;
    return SyncEntry{*value, time.toDouble()};
}

QByteArray jsonText(const SyncValue& value)
{
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const qint64* number = std::get_if<qint64>(&value))
        return QByteArray::number(*number);
    if (const QString* text = std::get_if<QString>(&value))
        return JsonText::quoted(*text);
    return QJsonDocument(QJsonArray::fromStringList(std::get<QStringList>(value))).toJson(QJsonDocument::Compact);
}

QByteArray jsonTime(double seconds)
{
    // JSON has no infinity or NaN; such a time means "never changed".
    return QByteArray::number(std::isfinite(seconds) ? seconds : 0.0, 'g', QLocale::FloatingPointShortest);
}

} // namespace

SyncPayload SyncPayload::decode(QByteArrayView json)
{
    SyncPayload payload;
    const auto members = JsonText(json).members();
    if (!members)
        return payload;
    for (const auto& [key, value] : *members) {
        // A repeated key: the last one holds, as in any JSON reader.
        payload.entries.remove(key);
        payload.opaque.remove(key);
        if (auto entry = syncEntryOf(value))
            payload.entries.insert(key, std::move(*entry));
        else
            payload.opaque.insert(key, value.toByteArray());
    }
    return payload;
}

QByteArray SyncPayload::encode() const
{
    QByteArray out = "{";
    const auto member = [&out](const QString& key, const QByteArray& value) {
        if (out.size() > 1)
            out.append(',');
        out.append(JsonText::quoted(key)).append(':').append(value);
    };
    for (auto it = opaque.begin(); it != opaque.end(); ++it)
        if (!entries.contains(it.key()))
            member(it.key(), it.value());
    for (auto it = entries.begin(); it != entries.end(); ++it)
        member(it.key(), "{\"v\":" + jsonText(it->value) + ",\"t\":" + jsonTime(it->changedAt) + '}');
    out.append('}');
    return out;
}

} // namespace qm
