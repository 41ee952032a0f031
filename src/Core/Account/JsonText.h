#pragma once

// Where the values of a JSON object or array lie in its text, so that a value can be kept exactly as
// it was written (another version's number above 2^53 would not survive a trip through a double).
// The text is checked whole by QJsonDocument first; the scan then only finds where each value begins
// and ends. Plain functions over borrowed text: any thread; malformed text gives nothing.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace qm {

class JsonText {
public:
    explicit JsonText(QByteArrayView text) : m_text(text) {}

    using Members = QList<std::pair<QString, QByteArrayView>>;

    // Every member in order, or nothing when the text is not a well-formed JSON object.
    std::optional<Members> members();
    // Every element in order, or nothing when the text is not a well-formed JSON array.
    std::optional<QList<QByteArrayView>> elements();

    // The text a JSON string literal stands for.
    static std::optional<QString> decodedText(QByteArrayView literal);
    // Any one JSON value's text, parsed on its own (undefined when it is none).
    static QJsonValue single(QByteArrayView text);
    // `text` as a JSON string literal.
    static QByteArray quoted(const QString& text);

private:
    bool wellFormed(bool object) const;
    bool take(char c);
    void skipSpace();
    bool skipString();
    bool skipValue();

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace qm
