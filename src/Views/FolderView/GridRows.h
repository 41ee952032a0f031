#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The icon grid as rows: a list model of ceil(count / columns) rows over a flat model of items, so
// that the grid is a ListView of rows whose delegates are pooled and reused while scrolling (Qt 6.4's
// GridView makes every cell afresh: tens of thousands of cells over a long folder). A row's role
// `first` is the flat index of its first item; the row's cells read their items through a
// `GridRowSlice`. Rows are added or taken away at the end as the flat model grows or shrinks; a
// reset of the flat model or new columns reset the rows. Main thread.
class GridRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)

public:
    enum Role { FirstRole = Qt::UserRole + 1 };

    explicit GridRows(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return m_source; }
    void setSource(QAbstractItemModel* source);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int itemCount() const { return m_itemCount; }

    // Rows that `items` items fill `columns` to a row (at least one column).
    static int rowsFor(int items, int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void columnsChanged();
    void itemCountChanged();

private:
    QPointer<QAbstractItemModel> m_source;
    int m_columns = 1;
    int m_itemCount = 0;
    int m_rows = 0;

    int sourceCount() const;
    void follow();     // the flat model's count changed: rows come or go at the end
    void resetRows();
};

// The items of one grid row: up to `columns` items of `source` from `first`, with the source's roles.
// Follows the source: an item changed in its range changes here, and anything that moves items
// (insert, removal, move, reset, sort) refreshes the whole slice. Main thread.
class GridRowSlice : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int first READ first WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    explicit GridRowSlice(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return m_source; }
    void setSource(QAbstractItemModel* source);
    int first() const { return m_first; }
    void setFirst(int first);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void firstChanged();
    void columnsChanged();

private:
    QPointer<QAbstractItemModel> m_source;
    int m_first = 0;
    int m_columns = 1;
    int m_count = 0;

    int wanted() const;
    void refresh();   // new count, and every item read again
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
};

} // namespace qm
