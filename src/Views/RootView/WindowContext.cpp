/*
 * Connects items to the context whose content encloses them. Two process-wide lists hold the live
 * contexts and the attached objects; when a context gets other content or goes away, each attached
 * object looks its context up again. An attached object carries its anchor id along, taking it out
 * of the old context and entering it in the new one. Lock and glass changes travel the other way,
 * from the context's signals to changed() on the objects linked to it.
 */
#include "WindowContext.h"

#include <QList>
#include <QQuickWindow>

namespace qm {

namespace {
QList<WindowContext*>& contexts()
{
    static QList<WindowContext*> list;
    return list;
}

QList<WindowContextAttached*>& attachments()
{
    static QList<WindowContextAttached*> list;
    return list;
}

void relinkAll()
{
    // Loops over a copy, because relink() emits changed() and a handler may create another
    // attached object, which appends to the list.
    const QList<WindowContextAttached*> all = attachments();
    for (WindowContextAttached* a : all)
        a->relink();
}
} // namespace

WindowContext::WindowContext(QObject* parent)
    : QObject(parent)
{
    contexts().append(this);
}

WindowContext::~WindowContext()
{
    // Leaves the list first, so that of() can't find this context again. The members are still
    // alive here, so the attached objects can withdraw their anchors while they let go.
    contexts().removeAll(this);
    relinkAll();
}

WindowContextAttached* WindowContext::qmlAttachedProperties(QObject* object)
{
    return new WindowContextAttached(object);
}

WindowContext* WindowContext::of(const QQuickItem* item)
{
    // Climbs from the item itself, so with nested contents the nearest one wins. A null item falls
    // straight through to none.
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        for (WindowContext* c : contexts()) {
            if (c->m_content && c->m_content == i)
                return c;
        }
    }
    return nullptr;
}

void WindowContext::setContent(QQuickItem* item)
{
    if (item == m_content)
        return;
    m_content = item;
    Q_EMIT contentChanged();
    relinkAll();
}

void WindowContext::setFrameItem(QQuickItem* item)
{
    if (item == m_frameItem)
        return;
    m_frameItem = item;
    Q_EMIT contentChanged();
    // Anchor frames are given in this item's coordinates, so a new frame item changes them all.
    Q_EMIT anchorsChanged();
}

void WindowContext::setPresenterObject(QObject* object)
{
    // An object that is not a Presenter becomes null here and acts as no presenter: nothing
    // blocked, nothing locked.
    auto* presenter = qobject_cast<Presenter*>(object);
    if (presenter == m_presenter)
        return;
    disconnect(m_presenterLink);
    // The old answers are kept for comparison below; swapping presenters with equal answers emits
    // presenterChanged but not lockChanged.
    const bool blocked = appBlocked();
    const bool locked = interactionLocked();
    m_presenter = presenter;
    m_blocked = m_presenter && m_presenter->blocksContent();
    m_locked = m_presenter && m_presenter->isModal();
    if (m_presenter)
        m_presenterLink = connect(m_presenter, &Presenter::changed, this, &WindowContext::followPresenter);
    Q_EMIT presenterChanged();
    if (blocked != appBlocked() || locked != interactionLocked())
        Q_EMIT lockChanged();
}

void WindowContext::followPresenter()
{
    const bool blocked = m_presenter && m_presenter->blocksContent();
    const bool locked = m_presenter && m_presenter->isModal();
    // The presenter can change in ways that leave both answers as they were; the views hear only
    // of a real difference.
    if (blocked == m_blocked && locked == m_locked)
        return;
    m_blocked = blocked;
    m_locked = locked;
    Q_EMIT lockChanged();
}

void WindowContext::setGlassSuppressed(bool on)
{
    if (on == m_glassSuppressed)
        return;
    m_glassSuppressed = on;
    Q_EMIT glassSuppressedChanged();
}

void WindowContext::setAnchor(const QString& id, QQuickItem* item)
{
    // The last item to claim an id holds it: a second item marked "favorites" replaces the first.
    if (id.isEmpty() || !item || m_anchors.value(id) == item)
        return;
    m_anchors.insert(id, item);
    Q_EMIT anchorsChanged();
}

void WindowContext::removeAnchor(const QString& id, QQuickItem* item)
{
    const auto it = m_anchors.find(id);
    // An item that has lost its id to another must not remove the new holder's entry. An entry
    // whose item is already destroyed has a null pointer and may go at anyone's request.
    if (it == m_anchors.end() || (it.value() && it.value() != item))
        return;
    m_anchors.erase(it);
    Q_EMIT anchorsChanged();
}

QStringList WindowContext::anchorIds() const
{
    QStringList ids;
    for (auto it = m_anchors.begin(); it != m_anchors.end(); ++it) {
        if (it.value() && it.value()->isVisible())
            ids.append(it.key());
    }
    // QHash has no fixed order; sorting keeps the list stable between reads.
    ids.sort();
    return ids;
}

QQuickItem* WindowContext::anchorItem(const QString& id) const
{
    return m_anchors.value(id).data();
}

QRectF WindowContext::anchorFrame(const QString& id) const
{
    QQuickItem* item = anchorItem(id);
    if (!item || !item->isVisible())
        return {};
    const QRectF local(0, 0, item->width(), item->height());
    // Without a frame item the window's content item serves. For an item 200 by 24 placed at (40,
    // 100) in the frame, the result is (40, 100, 200, 24); with no window either, it is (0, 0,
    // 200, 24).
    QQuickItem* frame = m_frameItem ? m_frameItem.data() : (item->window() ? item->window()->contentItem() : nullptr);
    return frame ? item->mapRectToItem(frame, local) : local;
}

WindowContextAttached::WindowContextAttached(QObject* owner)
    : QObject(owner)
    , m_item(qobject_cast<QQuickItem*>(owner))
{
    attachments().append(this);
    if (m_item) {
        connect(m_item, &QQuickItem::parentChanged, this, &WindowContextAttached::relink);
        connect(m_item, &QQuickItem::windowChanged, this, &WindowContextAttached::relink);
    }
    relink();
}

WindowContextAttached::~WindowContextAttached()
{
    attachments().removeAll(this);
    // When the owner's own destruction deletes this object, m_item is already null; removeAnchor()
    // then still drops the entry, since its pointer is null too.
    if (m_context && !m_anchor.isEmpty())
        m_context->removeAnchor(m_anchor, m_item);
}

void WindowContextAttached::relink()
{
    WindowContext* next = WindowContext::of(m_item);
    if (next == m_context)
        return;
    // Must come before m_context is overwritten, or the old context would keep an anchor for an
    // item that has left it.
    if (m_context && !m_anchor.isEmpty())
        m_context->removeAnchor(m_anchor, m_item);
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_context = next;
    if (m_context) {
        m_links << connect(m_context, &WindowContext::lockChanged, this, &WindowContextAttached::changed)
                << connect(m_context, &WindowContext::glassSuppressedChanged, this, &WindowContextAttached::changed);
        if (!m_anchor.isEmpty())
            m_context->setAnchor(m_anchor, m_item);
    }
    Q_EMIT changed();
}

void WindowContextAttached::setTourAnchor(const QString& id)
{
    if (id == m_anchor)
        return;
    if (m_context && !m_anchor.isEmpty())
        m_context->removeAnchor(m_anchor, m_item);
    // Without a context the id is only remembered; relink() registers it once one is found.
    m_anchor = id;
    if (m_context && !m_anchor.isEmpty())
        m_context->setAnchor(m_anchor, m_item);
    Q_EMIT tourAnchorChanged();
}

} // namespace qm

#include "moc_WindowContext.cpp"
