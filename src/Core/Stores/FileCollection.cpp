/*
 * Turns collections into JSON and back, with StoreFormat handling identities and slash escaping.
 * decodeList parses the bytes and passes each element through decode, and one bad element rejects
 * the list as a whole. encodeList writes the same keys, leaving out an absent note or cover so
 * that decode reads them back as absent. Both directions take the cover's name from coverFileName,
 * so it follows from the identity alone.
 */
#include "Core/Stores/FileCollection.h"

#include "Core/Stores/StoreFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qm {

bool FileCollection::isLegacySymbol(const QString& symbol)
{
    return symbol == QLatin1String("music.note.list") || symbol == QLatin1String("music.note");
}

QString FileCollection::coverFileName(const QUuid& id)
{
    return StoreFormat::uuidText(id) + QStringLiteral(".png");
}

std::optional<FileCollection> FileCollection::decode(const QJsonValue& value)
{
    // The required keys are checked for type first, so the conversions below don't turn a wrong
    // type into an empty string or zero.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue symbol = o.value(QStringLiteral("symbol"));
    const QJsonValue paths = o.value(QStringLiteral("paths"));
    const QJsonValue created = o.value(QStringLiteral("created"));
    const QJsonValue note = o.value(QStringLiteral("note"));
    const QJsonValue cover = o.value(QStringLiteral("cover"));
    if (!id.isString() || !name.isString() || !symbol.isString() || !paths.isArray() || !created.isDouble())
        return std::nullopt;
    // An optional key may be missing, but a present one must be a string: a JSON null is not
    // undefined, so "note": null rejects the collection.
    if (!(note.isUndefined() || note.isString()) || !(cover.isUndefined() || cover.isString()))
        return std::nullopt;
    const auto uuid = StoreFormat::parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    FileCollection c;
    c.id = *uuid;
    c.name = name.toString();
    c.symbol = symbol.toString();
    c.created = created.toDouble();
    for (const QJsonValue& path : paths.toArray()) {
        // One path that is no string fails the collection instead of being skipped, so no member
        // is lost silently.
        if (!path.isString())
            return std::nullopt;
        c.paths.append(path.toString());
    }
    // An empty stored note becomes no note, which keeps the field's rule that it is never empty.
    if (note.isString() && !note.toString().isEmpty())
        c.note = note.toString();
    c.hasCover = cover.isString() && cover.toString() == coverFileName(c.id);
    return c;
}

std::optional<QList<FileCollection>> FileCollection::decodeList(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // An empty array passes and gives an empty list, which callers can tell apart from nothing,
    // the answer for unreadable data.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<FileCollection> list;
    for (const QJsonValue& value : document.array()) {
        auto c = decode(value);
        if (!c)
            return std::nullopt;
        list.append(std::move(*c));
    }
    return list;
}

QByteArray FileCollection::encodeList(const QList<FileCollection>& collections)
{
    QJsonArray array;
    for (const FileCollection& c : collections) {
        QJsonObject o;   // keeps its keys sorted
        if (c.hasCover)
            o.insert(QStringLiteral("cover"), coverFileName(c.id));
        o.insert(QStringLiteral("created"), c.created);
        o.insert(QStringLiteral("id"), StoreFormat::uuidText(c.id));
        o.insert(QStringLiteral("name"), c.name);
        if (c.note)
            o.insert(QStringLiteral("note"), *c.note);
        o.insert(QStringLiteral("paths"), QJsonArray::fromStringList(c.paths));
        o.insert(QStringLiteral("symbol"), c.symbol);
        array.append(o);
    }
    return StoreFormat::escapeSlashes(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

} // namespace qm
