#include "MenuBarDashboardModel.h"

#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DashboardGrid/MenuBarPanel.h"
#include "Core/Browser/Browser.h"
#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Settings/AppSettings.h"

namespace qm {

MenuBarDashboardModel::MenuBarDashboardModel(QObject* parent) : QAbstractListModel(parent)
{
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::dashboardLayoutChanged, this, &MenuBarDashboardModel::relayout);
    connect(&settings, &AppSettings::menuBarOrderChanged, this, &MenuBarDashboardModel::relayout);
    connect(&settings, &AppSettings::menuBarOrderChanged, this, &MenuBarDashboardModel::canResetChanged);
}

int MenuBarDashboardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant MenuBarDashboardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const QString& key = m_visible.at(index.row());
    const bool expanded = !m_arranging && m_opened.contains(key);
    if (role == KeyRole)
        return key;
    if (role == ExpandedRole)
        return expanded;
    const QRectF frame = frameOf(key);
    switch (role) {
    case XRole: return frame.x();
    case YRole: return frame.y();
    case WRole: {
        const GridPlacement p{key, frame};
        return MenuBarPanel::drawnWidth(p, expanded || key == GridDesign::heroKey);
    }
    case HRole: return frame.height();
    default: return {};
    }
}

QHash<int, QByteArray> MenuBarDashboardModel::roleNames() const
{
    return {{KeyRole, "key"}, {XRole, "tileX"}, {YRole, "tileY"}, {WRole, "tileWidth"},
            {HRole, "tileHeight"}, {ExpandedRole, "expanded"}};
}

void MenuBarDashboardModel::setVisible(const QStringList& keys)
{
    QStringList rows;
    for (const QString& key : GridDesign::designedKeys())
        if (keys.contains(key))
            rows.append(key);
    if (rows == m_visible)
        return;
    beginResetModel();
    m_visible = rows;
    m_placed.clear();
    endResetModel();
    Q_EMIT visibleChanged();
    relayout();
}

void MenuBarDashboardModel::setArranging(bool on)
{
    if (on == m_arranging)
        return;
    m_arranging = on;
    if (!on)
        setCarried({});
    Q_EMIT arrangingChanged();
    Q_EMIT canResetChanged();
    relayout();
    // Sizes change even where frames keep their place (an opened card's width).
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
}

void MenuBarDashboardModel::setCarried(const QString& key)
{
    if (key == m_carried)
        return;
    m_carried = key;
    Q_EMIT carriedChanged();
}

QStringList MenuBarDashboardModel::order() const
{
    QStringList out;
    for (const GridPlacement& p : m_placed)
        out.append(p.id);
    return out;
}

bool MenuBarDashboardModel::canReset() const
{
    return m_arranging && !AppSettings::shared().menuBarOrder().isEmpty();
}

void MenuBarDashboardModel::toggle(const QString& key)
{
    if (key == GridDesign::heroKey || !m_visible.contains(key))
        return;
    if (!m_opened.removeOne(key))
        m_opened.append(key);
    Q_EMIT openedChanged();
    relayout();
    if (const qsizetype row = m_visible.indexOf(key); row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
}

bool MenuBarDashboardModel::carryOver(const QString& key, double x, double y)
{
    const auto order = MenuBarPanel::carryOver(m_placed, key, QPointF(x, y));
    if (!order)
        return false;
    AppSettings::shared().setMenuBarOrder(*order);
    return true;
}

double MenuBarDashboardModel::edgeSpeed(double y, double height) const
{
    return MenuBarPanel::edgeSpeed(y, height);
}

QRectF MenuBarDashboardModel::frameOf(const QString& key) const
{
    for (const GridPlacement& p : m_placed)
        if (p.id == key)
            return p.frame;
    return {};
}

void MenuBarDashboardModel::resetOrder()
{
    AppSettings::shared().setMenuBarOrder({});
}

void MenuBarDashboardModel::findDuplicates()
{
    if (Browser* browser = DashboardActions::shared().browser)
        browser->showDashboard();
    DuplicateReview::startScan(true);
}

void MenuBarDashboardModel::relayout()
{
    const AppSettings& settings = AppSettings::shared();
    const QSet<QString> shown(m_visible.begin(), m_visible.end());
    const QSet<QString> opened(m_opened.begin(), m_opened.end());
    const QList<GridPlacement> placed = MenuBarPanel::pack(
        MenuBarPanel::gridTiles(settings.dashboardLayout(), shown, settings.menuBarOrder(), opened, m_arranging));
    if (placed == m_placed)
        return;
    m_placed = placed;
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
    Q_EMIT layoutChanged();
}

} // namespace qm
