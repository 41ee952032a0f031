/*
 * Finds the size an item inherits from the closest ancestor whose attached object was given one,
 * and relays that source's change signal as its own. An object that is given a size becomes a
 * source itself and stops searching for good.
 */
#include "TileAttached.h"

#include "Core/DashboardGrid/TileVariant.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace qm {

TileAttached::TileAttached(QObject* owner) : QObject(owner)
{
    if (auto* item = qobject_cast<QQuickItem*>(owner))
        connect(item, &QQuickItem::parentChanged, this, &TileAttached::findSource);
    findSource();
}

void TileAttached::findSource()
{
    if (m_own)
        return;
    TileAttached* found = nullptr;
    auto* item = qobject_cast<QQuickItem*>(parent());
    for (QQuickItem* above = item ? item->parentItem() : nullptr; above && !found; above = above->parentItem()) {
        // The false argument keeps the walk from creating attached objects on ancestors that have
        // none.
        auto* attached = qobject_cast<TileAttached*>(qmlAttachedPropertiesObject<Tile>(above, false));
        if (attached && attached->m_own)
            found = attached;
    }
    if (found == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = found;
    if (m_source)
        connect(m_source, &TileAttached::sizeChanged, this, &TileAttached::sizeChanged);
    Q_EMIT sizeChanged();
}

QSizeF TileAttached::size() const
{
    if (m_own)
        return m_size;
    return m_source ? m_source->size() : QSizeF();
}

void TileAttached::setSize(QSizeF size)
{
    // The first call passes even with a size equal to the default, since it also turns this object
    // into a source.
    if (m_own && size == m_size)
        return;
    m_own = true;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = nullptr;
    m_size = size;
    Q_EMIT sizeChanged();
}

QString TileAttached::variant() const
{
    return rawValue(resolveTileVariant(size()));
}

} // namespace qm

#include "moc_TileAttached.cpp"
