/*
 * Collects the rectangles of marked items below a gathering and publishes the list when it differs
 * from the last one. Changes of marks, geometry, visibility or children all end in schedule(),
 * which requests a polish, so several changes before a frame cost one pass. updatePolish() drops
 * the old item connections, walks the subtree again and connects to what it visits. The watch list
 * is therefore rebuilt by each pass and needs no separate upkeep when items come, go or move to
 * another parent.
 */
#include "TileClearance.h"

#include "Core/Tiles/TileFrame.h"

#include <QQmlEngine>

namespace qm {

namespace {

// The gathering above `item`, unless an item on the way stops marks.
ClearanceGathering* tileClearanceGatheringOf(QObject* owner)
{
    auto* item = qobject_cast<QQuickItem*>(owner);
    for (QQuickItem* above = item; above; above = above->parentItem()) {
        // The starting item is skipped as a candidate, so a mark on a gathering itself belongs to
        // the next one above. The `gathers` test below does include the starting item.
        if (auto* gathering = qobject_cast<ClearanceGathering*>(above); gathering && above != item)
            return gathering;
        // `false` looks the attached object up without creating one, so the search leaves unmarked
        // ancestors as they are.
        auto* attached = qobject_cast<ClearanceAttached*>(qmlAttachedPropertiesObject<Clearance>(above, false));
        if (attached && !attached->gathers())
            return nullptr;
    }
    return nullptr;
}

} // namespace

void ClearanceAttached::setAvoid(bool avoid)
{
    if (avoid == m_avoid)
        return;
    m_avoid = avoid;
    // An attached object made since the last walk is not connected to the gathering yet, so
    // changed() alone would not reach it.
    if (auto* gathering = tileClearanceGatheringOf(parent()))
        gathering->schedule();
    Q_EMIT changed();
}

void ClearanceAttached::setGathers(bool gathers)
{
    if (gathers == m_gathers)
        return;
    m_gathers = gathers;
    // After a switch to false this search stops at the item itself and finds nothing. A gathering
    // that has already walked over this attached object hears of the switch through changed().
    if (auto* gathering = tileClearanceGatheringOf(parent()))
        gathering->schedule();
    Q_EMIT changed();
}

ClearanceGathering::ClearanceGathering(QQuickItem* parent) : QQuickItem(parent)
{
    connect(this, &QQuickItem::childrenChanged, this, &ClearanceGathering::schedule);
}

// The items below go after this body has run, each leaving the subtree with a last change: none may
// reach schedule() once this is a plain item.
ClearanceGathering::~ClearanceGathering()
{
    disconnect(this, nullptr, this, nullptr);
    // A QPointer turns null when its item is deleted, so items gone since the last pass are
    // skipped.
    for (const QPointer<QQuickItem>& item : std::as_const(m_watched)) {
        if (!item || item == this)
            continue;
        disconnect(item, nullptr, this, nullptr);
        if (QObject* attached = qmlAttachedPropertiesObject<Clearance>(item, false))
            disconnect(attached, nullptr, this, nullptr);
    }
}

void ClearanceGathering::setInset(double inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    Q_EMIT insetChanged();
    schedule();
}

void ClearanceGathering::schedule()
{
    polish();
}

void ClearanceGathering::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        schedule();
}

void ClearanceGathering::watch(QQuickItem* item)
{
    // Unique connections keep one change from calling schedule() several times if an item is
    // watched again while still connected.
    const auto unique = Qt::UniqueConnection;
    connect(item, &QQuickItem::xChanged, this, &ClearanceGathering::schedule, unique);
    connect(item, &QQuickItem::yChanged, this, &ClearanceGathering::schedule, unique);
    connect(item, &QQuickItem::widthChanged, this, &ClearanceGathering::schedule, unique);
    connect(item, &QQuickItem::heightChanged, this, &ClearanceGathering::schedule, unique);
    connect(item, &QQuickItem::visibleChanged, this, &ClearanceGathering::schedule, unique);
    connect(item, &QQuickItem::childrenChanged, this, &ClearanceGathering::schedule, unique);
    m_watched.append(item);
}

void ClearanceGathering::walk(QQuickItem* item, QList<QRectF>& measured)
{
    // Watched before any of the tests below: a hidden or closed item must still be heard when it
    // changes back.
    watch(item);
    auto* attached = qobject_cast<ClearanceAttached*>(qmlAttachedPropertiesObject<Clearance>(item, false));
    if (attached) {
        connect(attached, &ClearanceAttached::changed, this, &ClearanceGathering::schedule, Qt::UniqueConnection);
        // This return comes before the `avoid` test, so `gathers: false` also silences the item's
        // own mark, not just those inside it.
        if (!attached->gathers())
            return;
        if (attached->avoid() && item->isVisible())
            measured.append(item->mapRectToItem(this, QRectF(0, 0, item->width(), item->height())));
    }
    // Nothing below a hidden item is visited or watched; its own visibleChanged brings the next
    // pass when it is shown.
    if (!item->isVisible())
        return;
    // A nested gathering is left out with its whole subtree, so a mark is not collected by two
    // gatherings.
    for (QQuickItem* child : item->childItems())
        if (!qobject_cast<ClearanceGathering*>(child))
            walk(child, measured);
}

void ClearanceGathering::updatePolish()
{
    // Forget the previous watch list: items that left the subtree stop scheduling us.
    for (const QPointer<QQuickItem>& item : std::as_const(m_watched))
        if (item && item != this)
            disconnect(item, nullptr, this, nullptr);
    m_watched.clear();
    QList<QRectF> measured;
    for (QQuickItem* child : childItems())
        if (!qobject_cast<ClearanceGathering*>(child))
            walk(child, measured);
    const QList<QRectF> next = TileClearance::gather(measured, m_inset);
    if (next == m_clear)
        return;
    m_clear = next;
    ++m_writes;
    Q_EMIT clearChanged();
}

} // namespace qm

#include "moc_TileClearance.cpp"
