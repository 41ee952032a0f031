#include "Core/Account/SyncPayload.h"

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

// Finds the extent of each member of a JSON object in its text. The text is checked whole by
// QJsonDocument first, so the scan only has to find where values begin and end.
class SyncJsonScanner {
public:
    explicit SyncJsonScanner(QByteArrayView text) : m_text(text) {}

    using Members = QList<std::pair<QString, QByteArrayView>>;

    // Every member in order, or nothing when the text is not a well-formed JSON object.
    std::optional<Members> members()
    {
        QJsonParseError error;
        const QJsonDocument whole = QJsonDocument::fromJson(m_text.toByteArray(), &error);
        if (error.error != QJsonParseError::NoError || !whole.isObject())
            return std::nullopt;
        Members found;
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (take('}'))
            return found;
        while (m_at < m_text.size()) {
            skipSpace();
            const qsizetype keyStart = m_at;
            if (!skipString())
                return std::nullopt;
            const auto key = decodedText(m_text.sliced(keyStart, m_at - keyStart));
            skipSpace();
            if (!key || !take(':'))
                return std::nullopt;
            skipSpace();
            const qsizetype valueStart = m_at;
            if (!skipValue())
                return std::nullopt;
            found.append({*key, m_text.sliced(valueStart, m_at - valueStart)});
            skipSpace();
            if (take(','))
                continue;
            if (take('}'))
                return found;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The text a JSON string literal stands for.
    static std::optional<QString> decodedText(QByteArrayView literal)
    {
        const QJsonValue value = single(literal);
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    }

    // Any one JSON value's text, parsed on its own.
    static QJsonValue single(QByteArrayView text)
    {
        QByteArray wrapped;
        wrapped.reserve(text.size() + 2);
        wrapped.append('[').append(text).append(']');
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
        if (error.error != QJsonParseError::NoError || document.array().size() != 1)
            return QJsonValue(QJsonValue::Undefined);
        return document.array().at(0);
    }

private:
    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool skipString()
    {
        if (!take('"'))
            return false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return true;
        }
        return false;
    }

    bool skipValue()
    {
        if (m_at >= m_text.size())
            return false;
        const char first = m_text[m_at];
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            int depth = 0;
            while (m_at < m_text.size()) {
                const char c = m_text[m_at];
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        // A number or a literal runs to the next separator.
        const qsizetype start = m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ',' || c == '}' || c == ']' || isSpace(c))
                break;
            ++m_at;
        }
        return m_at > start;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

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
    const QJsonValue value = SyncJsonScanner::single(text);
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
    const auto members = SyncJsonScanner(text).members();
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
    const QJsonValue time = SyncJsonScanner::single(*t);
    const auto value = syncValueOf(*v);
    if (!time.isDouble() || !value)
        return std::nullopt;
    return SyncEntry{*value, time.toDouble()};
}

QByteArray jsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.sliced(1, array.size() - 2);
}

QByteArray jsonText(const SyncValue& value)
{
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const qint64* number = std::get_if<qint64>(&value))
        return QByteArray::number(*number);
    if (const QString* text = std::get_if<QString>(&value))
        return jsonText(*text);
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
    const auto members = SyncJsonScanner(json).members();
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
        out.append(jsonText(key)).append(':').append(value);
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
