/*
 * Carries stage values down the visual item tree and gathers anchor marks back up it. Each context
 * holds a link to the context of its item's parent, lays its own set values over the parent's
 * resolved ones and emits `changed`, which makes the contexts below resolve in turn. Anchors
 * travel the other way: a context climbs the same links to the nearest one with a pages item and
 * enters its item in that one's hash. Both rest on the parent link, so follow() runs at
 * construction and again on a change of parent.
 */
#include "StageContext.h"

#include <QtQml/qqml.h>

namespace qm {

StageContextAttached* StageContext::qmlAttachedProperties(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new StageContextAttached(item) : nullptr;
}

StageContextAttached* StageContext::of(QQuickItem* item)
{
    // The `true` makes the attached object on demand. Its constructor calls follow(), which asks
    // for the parent item's context, so one request builds the chain up to the root item.
    return item ? qobject_cast<StageContextAttached*>(qmlAttachedPropertiesObject<StageContext>(item, true)) : nullptr;
}

StageContextAttached::StageContextAttached(QQuickItem* item)
    : QObject(item)
    , m_item(item)
{
    connect(item, &QQuickItem::parentChanged, this, [this] {
        // The new link has to be in place first, because registerAnchor() finds its stage by
        // climbing it.
        follow();
        if (!m_anchor.isEmpty())
            registerAnchor();
    });
    follow();
}

StageContextAttached::~StageContextAttached()
{
    unregisterAnchor();
}

void StageContextAttached::follow()
{
    // Without dropping the old links, a moved item would keep resolving on its former parent's
    // changes.
    disconnect(m_parentLink);
    disconnect(m_stageLink);
    m_parent = m_item ? StageContext::of(m_item->parentItem()) : nullptr;
    if (m_parent) {
        m_parentLink = connect(m_parent, &StageContextAttached::changed, this, &StageContextAttached::resolve);
        m_stageLink = connect(m_parent, &StageContextAttached::stageChangedAbove, this, [this] {
            // An anchor moves only when the nearest stage differs, but the signal is passed on
            // either way so that deeper contexts can check for themselves.
            if (!m_anchor.isEmpty() && m_registeredWith != stage())
                registerAnchor();
            Q_EMIT stageChangedAbove();
        });
    }
    resolve();
}

void StageContextAttached::resolve()
{
    // Fields without their bit in m_set fall through from the parent: with page 2 above and only
    // pos 1.5 set here, the result is page 2, pos 1.5.
    const StageState inherited = m_parent ? m_parent->m_resolved : StageState{};
    StageState next = inherited;
    if (m_set & Page)
        next.page = m_own.page;
    if (m_set & Size)
        next.size = m_own.size;
    if (m_set & Motion)
        next.motion = m_own.motion;
    if (m_set & Pos)
        next.pos = m_own.pos;
    if (m_set & Velocity)
        next.velocity = m_own.velocity;
    // An unchanged result ends the ripple here, so a subtree that overrides the changed field is
    // not woken.
    if (next.page == m_resolved.page && next.size == m_resolved.size && next.motion == m_resolved.motion
        && next.pos == m_resolved.pos && next.velocity == m_resolved.velocity)
        return;
    m_resolved = next;
    Q_EMIT changed();
}

// The bit marks the field as set whatever the value, so setting page 0 still overrides a parent's
// page 2.
void StageContextAttached::setPage(int v) { m_own.page = v; m_set |= Page; resolve(); }
void StageContextAttached::setSize(const QSizeF& v) { m_own.size = v; m_set |= Size; resolve(); }
void StageContextAttached::setMotion(bool v) { m_own.motion = v; m_set |= Motion; resolve(); }
void StageContextAttached::setPos(double v) { m_own.pos = v; m_set |= Pos; resolve(); }
void StageContextAttached::setVelocity(double v) { m_own.velocity = v; m_set |= Velocity; resolve(); }

void StageContextAttached::setMotionState(double pos, double velocity)
{
    m_own.pos = pos;
    m_own.velocity = velocity;
    m_set |= Pos | Velocity;
    resolve();
}

void StageContextAttached::setPagesItem(QQuickItem* item)
{
    if (m_pagesItem == item)
        return;
    m_pagesItem = item;
    Q_EMIT pagesItemChanged();
    Q_EMIT stageChangedAbove();
}

void StageContextAttached::setAnchor(const QString& id)
{
    if (m_anchor == id)
        return;
    // Must precede the new name, since the entry is looked up under the old one.
    unregisterAnchor();
    m_anchor = id;
    if (!m_anchor.isEmpty())
        registerAnchor();
    Q_EMIT anchorChanged();
}

StageContextAttached* StageContextAttached::stage() const
{
    for (const StageContextAttached* c = this; c; c = c->m_parent)
        if (c->m_pagesItem)
            return const_cast<StageContextAttached*>(c);
    return nullptr;
}

void StageContextAttached::registerAnchor()
{
    unregisterAnchor();
    StageContextAttached* on = stage();
    if (!on || !m_item)
        return;
    // A second item using the same name replaces the first.
    on->m_anchors.insert(m_anchor, m_item);
    m_registeredWith = on;
    Q_EMIT on->anchorsChanged();
}

void StageContextAttached::unregisterAnchor()
{
    if (!m_registeredWith)
        return;
    const auto found = m_registeredWith->m_anchors.constFind(m_anchor);
    // The name may since have been taken by another item, whose entry must stay.
    if (found != m_registeredWith->m_anchors.constEnd() && found.value() == m_item) {
        m_registeredWith->m_anchors.remove(m_anchor);
        Q_EMIT m_registeredWith->anchorsChanged();
    }
    m_registeredWith = nullptr;
}

QHash<QString, QRectF> StageContextAttached::anchorFrames() const
{
    QHash<QString, QRectF> out;
    if (!m_pagesItem)
        return out;
    for (auto it = m_anchors.cbegin(); it != m_anchors.cend(); ++it)
        if (QQuickItem* item = it.value()) {
            // Adds up positions on the way to the pages item: a place at (10, 20) in a column at
            // (0, 300) gives (10, 320). A climb that ends at null means the item is not under the
            // pages item, and it is left out.
            QPointF at;
            const QQuickItem* p = item;
            for (; p && p != m_pagesItem; p = p->parentItem())
                at += p->position();
            if (p == m_pagesItem)
                out.insert(it.key(), QRectF(at, item->size()));
        }
    return out;
}

QVariantMap StageContextAttached::anchorFrameMap() const
{
    QVariantMap out;
    const QHash<QString, QRectF> frames = anchorFrames();
    for (auto it = frames.cbegin(); it != frames.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace qm

#include "moc_StageContext.cpp"
