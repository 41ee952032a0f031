#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace qm {

// One entry of the browser's library or devices: the home folder, a standard folder, a volume's
// root or a folder the user pinned. Identified by `id`, the path without a trailing slash. A plain
// value, read by the sidebar and the command palette.
struct Place {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool isVolume MEMBER isVolume)
    Q_PROPERTY(bool isPinned MEMBER isPinned)
    Q_PROPERTY(QString resolvedPath MEMBER resolvedPath)

public:
    QString id;
    QString name;
    QString url;            // the folder's path (a volume's root for volumes)
    QString symbol;         // symbol name drawn before the title
    bool isVolume = false;
    bool isPinned = false;
    QString resolvedPath;   // `url` with symbolic links resolved

    bool operator==(const Place&) const = default;
};

size_t qHash(const Place& place, size_t seed = 0);

} // namespace qm

Q_DECLARE_METATYPE(qm::Place)
