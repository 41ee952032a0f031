#pragma once

// The dashboard grid's placements as rows for a Repeater: one row per shown piece, in a fixed order
// for a given set (so delegates and their cards live on while tiles move), each with its packed
// frame. The layout is never held here: it is read from "QVR.settings.dashLayout" on every change of
// the setting, the width or the shown set, and `write` stores an edited order back (keeping the texts
// of absent cards). A card switched on or off inserts or removes its own row only. Main thread; before the width is known every frame is empty.

#include "Core/DashboardGrid/GridLayout.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

class AppSettings;

class DashboardGridModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY framesChanged)
    Q_PROPERTY(QStringList order READ order NOTIFY framesChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, XRole, YRole, WRole, HRole, SpanRole, RowRole };
    explicit DashboardGridModel(QObject* parent = nullptr);
    DashboardGridModel(AppSettings* settings, std::function<QSet<QString>()> absent, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList visible() const { return m_visible; }
    void setVisible(const QStringList& keys);
    double width() const { return m_width; }
    void setWidth(double width);
    double contentHeight() const { return GridLayout::height(m_placed); }
    // The keys in packing order.
    QStringList order() const;

    QList<GridTile> tiles() const;
    const QList<GridPlacement>& placements() const { return m_placed; }
    std::optional<GridPlacement> placement(const QString& key) const;
    Q_INVOKABLE QRectF frameOf(const QString& key) const;
    void write(const QList<GridTile>& tiles);

Q_SIGNALS:
    void visibleChanged();
    void widthChanged();
    void framesChanged();

private:
    void relayout();
    QList<GridTile> tilesOf(const QStringList& keys) const;
    AppSettings* m_settings;
    std::function<QSet<QString>()> m_absent;
    QStringList m_visible;   // the rows, in designed order
    double m_width = 0;
    QList<GridPlacement> m_placed;
};

} // namespace qm
