/*
 * Creates shelves and converts them to and from their JSON form. decode checks one element and
 * gives nothing if a required key is missing or has the wrong type; encode takes a whole list and
 * writes the four keys decode requires. The order of the paths survives both ways.
 */
#include "Core/Stores/Shelf.h"

#include "Core/Stores/StoreFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {

Shelf Shelf::make(const QString& name)
{
    // Filled by position, so the values must follow the order of the fields in the struct: id,
    // name, paths, created.
    return Shelf{QUuid::createUuid(), name, {}, StoreFormat::nowSinceReference()};
}

std::optional<Shelf> Shelf::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue paths = object.value(QStringLiteral("paths"));
    const QJsonValue created = object.value(QStringLiteral("created"));
    if (!id.isString() || !name.isString() || !paths.isArray() || !created.isDouble())
        return std::nullopt;
    const auto uuid = StoreFormat::parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    Shelf shelf{*uuid, name.toString(), {}, created.toDouble()};
    const QJsonArray list = paths.toArray();
    shelf.paths.reserve(list.size());
    for (const QJsonValue& path : list) {
        // A single entry that is no string rejects the shelf, so a shortened path list is not
        // passed off as the whole one.
        if (!path.isString())
            return std::nullopt;
        shelf.paths.append(path.toString());
    }
    return shelf;
}

QByteArray Shelf::encode(const QList<Shelf>& shelves)
{
    QJsonArray array;
    for (const Shelf& shelf : shelves) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), StoreFormat::uuidText(shelf.id));
        object.insert(QStringLiteral("name"), shelf.name);
        object.insert(QStringLiteral("paths"), QJsonArray::fromStringList(shelf.paths));
        object.insert(QStringLiteral("created"), shelf.created);
        array.append(object);
    }
    return StoreFormat::escapeSlashes(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace qm
