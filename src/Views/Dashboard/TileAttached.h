#pragma once

// `Tile.size` / `Tile.variant`: how a card learns the size of the tile it is drawn in. The grid sets
// `Tile.size` on each tile; any item inside reads `Tile.size` and `Tile.variant` from the nearest
// tile above it (Qt 6.4 has no attached-property propagation, so the attached object finds that tile
// itself and follows it). Outside any tile the size is zero and the variant "large". Main thread.

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace qm {

class TileAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QString variant READ variant NOTIFY sizeChanged)
public:
    explicit TileAttached(QObject* owner);
    QSizeF size() const;
    void setSize(QSizeF size);
    QString variant() const;

Q_SIGNALS:
    void sizeChanged();

private:
    void findSource();
    bool m_own = false;
    QSizeF m_size;
    QPointer<TileAttached> m_source;
};

class Tile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Tile is an attached type")
    QML_ATTACHED(qm::TileAttached)
public:
    static TileAttached* qmlAttachedProperties(QObject* owner) { return new TileAttached(owner); }
};

} // namespace qm
