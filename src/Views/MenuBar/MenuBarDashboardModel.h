#pragma once

// The tray panel's grid of cards as rows for a Repeater: one row per shown piece in designed order
// (a card shown or hidden inserts or removes its row, never a reset, so the other cards live on while
// their tiles move), each with its frame at the panel's sizes
// (the hero wide, an opened card wide and tall, every other card compact) and order (the panel's
// own stored order, else the dashboard's layout). It holds what the panel does not keep after it
// closes: the opened cards, arrange mode and the carried tile; the order it stores at once in
// "QVR.settings.menuBarOrder". Main thread; nothing fails (an unknown key or a point over no tile
// changes nothing).

#include "Core/DashboardGrid/GridLayout.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace qm {

class MenuBarDashboardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool arranging READ arranging WRITE setArranging NOTIFY arrangingChanged)
    Q_PROPERTY(QString carried READ carried WRITE setCarried NOTIFY carriedChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY framesChanged)
    Q_PROPERTY(QStringList order READ order NOTIFY framesChanged)
    // "Reset layout" is offered while arranging a stored order.
    Q_PROPERTY(bool canReset READ canReset NOTIFY canResetChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, XRole, YRole, WRole, HRole, ExpandedRole };
    explicit MenuBarDashboardModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList visible() const { return m_visible; }
    void setVisible(const QStringList& keys);
    QStringList opened() const { return m_opened; }
    bool arranging() const { return m_arranging; }
    void setArranging(bool on);
    QString carried() const { return m_carried; }
    void setCarried(const QString& key);
    double contentHeight() const { return GridLayout::height(m_placed); }
    QStringList order() const;
    bool canReset() const;

    // Opens a closed card or closes an open one (the hero neither).
    Q_INVOKABLE void toggle(const QString& key);
    // The carried tile is over `point` (grid coordinates): it takes the place of the tile there and
    // the new order is stored. True when the order changed.
    Q_INVOKABLE bool carryOver(const QString& key, double x, double y);
    // The signed scroll step for a pointer `y` below the top of a scroll view `height` high.
    Q_INVOKABLE double edgeSpeed(double y, double height) const;
    Q_INVOKABLE QRectF frameOf(const QString& key) const;
    // Back to the dashboard's layout order.
    Q_INVOKABLE void resetOrder();
    // The main window shows the dashboard and a duplicate scan starts, announced so that the card
    // lifts when its results come.
    Q_INVOKABLE void findDuplicates();

Q_SIGNALS:
    void visibleChanged();
    void openedChanged();
    void arrangingChanged();
    void carriedChanged();
    void framesChanged();
    void canResetChanged();

private:
    QList<GridPlacement> placement(const QStringList& rows) const;
    void relayout();
    QStringList m_visible;   // the rows, in designed order
    QStringList m_opened;
    bool m_arranging = false;
    QString m_carried;
    QList<GridPlacement> m_placed;
};

} // namespace qm
