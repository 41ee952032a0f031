#pragma once

// The landing strip's link to the shelf (QML type `ShelfDropTarget`): whether the Shelf section is on
// screen, its reveal, whether a drag may land and the drop itself (ShelfDrop on the shared shelf
// store). Main thread.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ShelfDropTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shelfShowing READ shelfShowing NOTIFY shelfShowingChanged)
public:
    explicit ShelfDropTarget(QObject* parent = nullptr);
    bool shelfShowing() const;
    Q_INVOKABLE void revealShelf();
    Q_INVOKABLE bool takes(const QList<QUrl>& urls) const;
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);

Q_SIGNALS:
    void shelfShowingChanged();
};

} // namespace qm
