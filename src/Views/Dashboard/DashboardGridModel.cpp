#include "DashboardGridModel.h"

#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

DashboardGridModel::DashboardGridModel(QObject* parent)
    : DashboardGridModel(&AppSettings::shared(), [] { return StorageIndex::shared().absentCards(); }, parent)
{
}

DashboardGridModel::DashboardGridModel(AppSettings* settings, std::function<QSet<QString>()> absent, QObject* parent)
    : QAbstractListModel(parent), m_settings(settings), m_absent(std::move(absent))
{
    connect(m_settings, &AppSettings::dashboardLayoutChanged, this, &DashboardGridModel::relayout);
}

int DashboardGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant DashboardGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const QString& key = m_visible.at(index.row());
    if (role == KeyRole)
        return key;
    const GridPlacement p = placement(key).value_or(GridPlacement{key, {}, 0, 0, 0, false});
    switch (role) {
    case XRole: return p.frame.x();
    case YRole: return p.frame.y();
    case WRole: return p.frame.width();
    case HRole: return p.frame.height();
    case SpanRole: return p.span;
    case RowRole: return p.row;
    default: return {};
    }
}

QHash<int, QByteArray> DashboardGridModel::roleNames() const
{
    return {{KeyRole, "key"}, {XRole, "tileX"}, {YRole, "tileY"}, {WRole, "tileWidth"},
            {HRole, "tileHeight"}, {SpanRole, "span"}, {RowRole, "row"}};
}

// A card switched on or off (in Settings, or absent for want of data) adds or drops its own row
// only: the rows of the cards that stay keep their delegates, so their cards live on with what
// they show (the treemap's level, a list's scroll) and slide to their new slots. The designed
// order is fixed, so the staying rows keep their order and the new ones go in between.
void DashboardGridModel::setVisible(const QStringList& keys)
{
    const QStringList rows = GridDesign::designedOrder(keys);
    if (rows == m_visible)
        return;
    // The frames of the new set first: a row inserted below is read at once, in its slot.
    m_placed = GridLayout::pack(tilesOf(rows), m_width);
    for (qsizetype i = m_visible.size() - 1; i >= 0; --i) {
        if (!rows.contains(m_visible[i])) {
            beginRemoveRows({}, int(i), int(i));
            m_visible.removeAt(i);
            endRemoveRows();
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i >= m_visible.size() || m_visible[i] != rows[i]) {
            beginInsertRows({}, int(i), int(i));
            m_visible.insert(i, rows[i]);
            endInsertRows();
        }
    }
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
    Q_EMIT visibleChanged();
    Q_EMIT framesChanged();
}

void DashboardGridModel::setWidth(double width)
{
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    Q_EMIT widthChanged();
    relayout();
}

QStringList DashboardGridModel::order() const
{
    QStringList out;
    for (const GridPlacement& p : m_placed)
        out.append(p.id);
    return out;
}

QList<GridTile> DashboardGridModel::tiles() const
{
    return tilesOf(m_visible);
}

QList<GridTile> DashboardGridModel::tilesOf(const QStringList& keys) const
{
    return GridDesign::tiles(m_settings->dashboardLayout(), QSet<QString>(keys.begin(), keys.end()));
}

std::optional<GridPlacement> DashboardGridModel::placement(const QString& key) const
{
    for (const GridPlacement& p : m_placed)
        if (p.id == key)
            return p;
    return std::nullopt;
}

QRectF DashboardGridModel::frameOf(const QString& key) const
{
    const auto p = placement(key);
    return p ? p->frame : QRectF();
}

void DashboardGridModel::write(const QList<GridTile>& tiles)
{
    m_settings->setDashboardLayout(GridDesign::store(tiles, m_absent(), m_settings->dashboardLayout()));
}

void DashboardGridModel::relayout()
{
    const QList<GridPlacement> placed = GridLayout::pack(tiles(), m_width);
    if (placed == m_placed)
        return;
    m_placed = placed;
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
    Q_EMIT framesChanged();
}

} // namespace qm

#include "moc_DashboardGridModel.cpp"
