#pragma once

// One collection: a named set of paths gathered from anywhere without moving the files, with a
// symbol, an optional note and an optional cover picture, and its encoding in "collections.json"
// (pretty-printed, keys sorted, slashes escaped; "id", "name", "symbol", "paths" and "created"
// required, "note" and "cover" optional). The cover's file name is never taken from stored data: it
// is always the identity in upper case + ".png" inside the "Covers" folder, and a stored "cover" of
// any other value reads as no cover. Plain value; any thread.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qm {

struct FileCollection {
    QUuid id;
    QString name;
    QString symbol;
    QStringList paths;
    double created = 0;              // seconds since 2001-01-01 UTC
    std::optional<QString> note;     // never empty
    bool hasCover = false;

    bool operator==(const FileCollection&) const = default;

    static inline const QString defaultSymbol = QStringLiteral("square.stack.3d.down.right.fill");
    static bool isLegacySymbol(const QString& symbol);

    // "<UPPER-UUID>.png": the only name a cover file ever has.
    static QString coverFileName(const QUuid& id);

    static std::optional<FileCollection> decode(const QJsonValue& value);
    // Nothing when the data is no JSON array or any element fails to decode.
    static std::optional<QList<FileCollection>> decodeList(const QByteArray& data);
    static QByteArray encodeList(const QList<FileCollection>& collections);
};

} // namespace qm
