/*
 * Cuts a JSON object or array into views of its values' text, and converts single values and
 * strings to and from that text. A split first has the whole text judged on a copy whose numbers
 * are replaced, then walks the original with one cursor, m_at, which the take and skip helpers
 * move forward. That judgement comes first because the walk itself is lax: it doesn't match
 * bracket kinds or look inside a bare value. The views point into the caller's buffer, so that
 * buffer must outlive them.
 */
#include "Core/Account/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace qm {

namespace {

bool jsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

bool numberPart(char c)
{
    return digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// A JSON number by its form alone: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool numberForm(QByteArrayView text)
{
    qsizetype at = 0;
    const qsizetype end = text.size();
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < end && digit(text[at]))
            ++at;
        return at > from;
    };
    if (at < end && text[at] == '-')
        ++at;
    // A leading zero stands alone: for 01 the scan stops at the 1, the end is not reached and the
    // form is refused.
    if (at < end && text[at] == '0')
        ++at;
    else if (!digits())
        return false;
    // The comma steps over the point before digits() runs, so 1. with nothing after it is refused.
    if (at < end && text[at] == '.' && (++at, !digits()))
        return false;
    if (at < end && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < end && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!digits())
            return false;
    }
    return at == end;
}

// The text with every well-formed number written as 0. QJsonDocument refuses a number beyond the
// range of a double (1e400) as it refuses broken text; the whole is judged here by its form only,
// and such a number is left to whoever reads the value it belongs to.
QByteArray numbersAsZero(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            // Strings are copied untouched, since digits inside them are text and not numbers. An
            // escape is stepped over as a pair so that \" doesn't end the string.
            const qsizetype from = at++;
            while (at < text.size() && text[at] != '"')
                at += text[at] == '\\' ? 2 : 1;
            // A backslash as the last character carries the position past the end, and an
            // unterminated string has no closing quote to include; the clamp keeps the slice
            // within the text for both.
            at = std::min(at + 1, text.size());
            out.append(text.sliced(from, at - from));
        } else if (c == '-' || digit(c)) {
            const qsizetype from = at;
            // The run is taken greedily, so 1-2 is judged as one piece and stays as written for
            // QJsonDocument to judge.
            while (at < text.size() && numberPart(text[at]))
                ++at;
            const QByteArrayView number = text.sliced(from, at - from);
            if (numberForm(number))
                out.append('0');
            else
                out.append(number);
        } else {
            out.append(c);
            ++at;
        }
    }
    return out;
}

} // namespace

bool JsonText::wellFormed(bool object) const
{
    QJsonParseError error;
    const QJsonDocument whole = QJsonDocument::fromJson(numbersAsZero(m_text), &error);
    return error.error == QJsonParseError::NoError && (object ? whole.isObject() : whole.isArray());
}

std::optional<JsonText::Members> JsonText::members()
{
    if (!wellFormed(true))
        return std::nullopt;
    Members found;
    // Each call starts again from the front, so one object can be split more than once.
    m_at = 0;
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

std::optional<QList<QByteArrayView>> JsonText::elements()
{
    if (!wellFormed(false))
        return std::nullopt;
    QList<QByteArrayView> found;
    m_at = 0;
    skipSpace();
    if (!take('['))
        return std::nullopt;
    skipSpace();
    if (take(']'))
        return found;
    while (m_at < m_text.size()) {
        skipSpace();
        const qsizetype valueStart = m_at;
        if (!skipValue())
            return std::nullopt;
        found.append(m_text.sliced(valueStart, m_at - valueStart));
        skipSpace();
        if (take(','))
            continue;
        if (take(']'))
            return found;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> JsonText::decodedText(QByteArrayView literal)
{
    const QJsonValue value = single(literal);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QJsonValue JsonText::single(QByteArrayView text)
{
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    // The brackets let a bare string or number be parsed as a document. Empty text gives no
    // elements and 1,2 gives two, so the size check below turns both into undefined.
    wrapped.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().at(0);
}

QByteArray JsonText::quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the array's own brackets: ["a"] is five bytes, and the three from index 1 are "a" with
    // its quotes.
    return array.sliced(1, array.size() - 2);
}

bool JsonText::take(char c)
{
    if (m_at < m_text.size() && m_text[m_at] == c) {
        ++m_at;
        return true;
    }
    return false;
}

void JsonText::skipSpace()
{
    while (m_at < m_text.size() && jsonSpace(m_text[m_at]))
        ++m_at;
}

bool JsonText::skipString()
{
    if (!take('"'))
        return false;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at++];
        // This may move m_at past the end when the text stops at a backslash; the loop then ends
        // and the string is refused, so callers must not slice after a false.
        if (c == '\\')
            ++m_at;
        else if (c == '"')
            return true;
    }
    return false;
}

bool JsonText::skipValue()
{
    if (m_at >= m_text.size())
        return false;
    const char first = m_text[m_at];
    if (first == '"')
        return skipString();
    if (first == '{' || first == '[') {
        // Both bracket kinds share one count: {"a":[1]} goes 1, 2, 1, 0 and ends at the last
        // brace. Strings are skipped whole so that brackets inside them don't count.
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
        if (c == ',' || c == '}' || c == ']' || jsonSpace(c))
            break;
        ++m_at;
    }
    return m_at > start;
}

} // namespace qm
