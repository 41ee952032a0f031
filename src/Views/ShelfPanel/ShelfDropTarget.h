#pragma once

// The landing strip's link to the shelf (QML type `ShelfDropTarget`): whether a drag may land and the
// drop itself, both through ShelfDrop on the shared shelf store. Main thread.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ShelfDropTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    Q_INVOKABLE bool takes(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);
};

} // namespace qm
