#pragma once

// One shelf: a named, ordered list of absolute paths the user gathered to act on later (newest
// first), and its encoding in the user-defaults value "QVR.shelves" (a compact JSON array; every
// object needs "id", "name", "paths" and "created"). Plain value; any thread.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qm {

struct Shelf {
    QUuid id;
    QString name;
    QStringList paths;
    double created = 0;   // seconds since 2001-01-01 UTC

    bool operator==(const Shelf&) const = default;

    static Shelf make(const QString& name);   // new identity, no paths, created now
    static std::optional<Shelf> decode(const QJsonValue& value);
    static QByteArray encode(const QList<Shelf>& shelves);
};

} // namespace qm
