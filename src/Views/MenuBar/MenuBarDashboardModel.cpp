/*
 * Keeps the shown cards as rows and their packed frames beside them, and joins the two by key when
 * a role is read. The frames come from placement(), which combines the stored layout and order
 * with the opened cards and arrange mode; relayout() runs it again whenever one of these changes
 * and signals only if a frame moved. A drag does not touch the frames directly: carryOver() writes
 * the new order to AppSettings, whose change signal leads back to relayout().
 */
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
    // Arranging shows every card closed but leaves m_opened alone, so the opened cards come back
    // when it ends.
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
        // The hero can't be in m_opened, as toggle() refuses it, so its width is asked for as
        // expanded here.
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

// Rows come and go one by one (never a reset), so the tiles of the cards that stay live on and slide
// to their new frames. Both lists are in designed order: what the new list lacks goes first, then
// what it adds goes in at its place.
void MenuBarDashboardModel::setVisible(const QStringList& keys)
{
    const QStringList rows = GridDesign::designedOrder(keys);
    if (rows == m_visible)
        return;
    // The new frames first: a tile that comes in stands in its slot at once.
    m_placed = placement(rows);
    // Walking backwards keeps the indexes still to be visited valid after a removal.
    for (qsizetype i = m_visible.size(); i-- > 0;) {
        if (rows.contains(m_visible.at(i)))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_visible.removeAt(i);
        endRemoveRows();
    }
    // What is left is a subsequence of `rows`, so the first mismatch is always a missing row. From
    // [a, b, d] to [a, c, d]: b has gone, at 1 d differs from c and c is inserted, and at 2 d
    // matches again.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i < m_visible.size() && m_visible.at(i) == rows.at(i))
            continue;
        beginInsertRows({}, int(i), int(i));
        m_visible.insert(i, rows.at(i));
        endInsertRows();
    }
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
    Q_EMIT visibleChanged();
    Q_EMIT framesChanged();
}

void MenuBarDashboardModel::setArranging(bool on)
{
    if (on == m_arranging)
        return;
    m_arranging = on;
    // A tile can't stay carried once arranging ends.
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

// The packed order of the tiles, which can differ from the designed order of the rows.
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
    // removeOne() reports whether the key was there, so a single call both closes an open card and
    // detects a closed one.
    if (!m_opened.removeOne(key))
        m_opened.append(key);
    Q_EMIT openedChanged();
    relayout();
    // relayout() stays silent when no frame changes, yet this row's expanded role may have, so it
    // is announced separately.
    if (const qsizetype row = m_visible.indexOf(key); row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
}

bool MenuBarDashboardModel::carryOver(const QString& key, double x, double y)
{
    const auto order = MenuBarPanel::carryOver(m_placed, key, QPointF(x, y));
    if (!order)
        return false;
    // m_placed is not updated here; it follows through menuBarOrderChanged.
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
    // An empty list stands for "no stored order", which is also what canReset() tests.
    AppSettings::shared().setMenuBarOrder({});
}

void MenuBarDashboardModel::findDuplicates()
{
    // Without a browser the scan still starts.
    if (Browser* browser = DashboardActions::shared().browser)
        browser->showDashboard();
    DuplicateReview::startScan(true);
}

// Takes the rows as an argument because setVisible() needs the frames of rows that are not in
// m_visible yet.
QList<GridPlacement> MenuBarDashboardModel::placement(const QStringList& rows) const
{
    const AppSettings& settings = AppSettings::shared();
    const QSet<QString> shown(rows.begin(), rows.end());
    const QSet<QString> opened(m_opened.begin(), m_opened.end());
    return MenuBarPanel::pack(
        MenuBarPanel::gridTiles(settings.dashboardLayout(), shown, settings.menuBarOrder(), opened, m_arranging));
}

void MenuBarDashboardModel::relayout()
{
    const QList<GridPlacement> placed = placement(m_visible);
    if (placed == m_placed)
        return;
    m_placed = placed;
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1));
    Q_EMIT framesChanged();
}

} // namespace qm

#include "moc_MenuBarDashboardModel.cpp"
