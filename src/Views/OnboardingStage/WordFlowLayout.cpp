/*
 * Arranges child items in wrapped rows during Qt Quick's polish step. Setters, child changes and
 * width changes only request a polish, so several of them before a frame cost one layout. That
 * pass measures the words, publishes the implicit size, places each word and then updates the row
 * count.
 */
#include "WordFlowLayout.h"

namespace qm {

WordFlowLayout::WordFlowLayout(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void WordFlowLayout::setSpacing(double v) { if (v != m_flow.spacing) { m_flow.spacing = v; polish(); Q_EMIT flowChanged(); } }
void WordFlowLayout::setLineSpacing(double v) { if (v != m_flow.lineSpacing) { m_flow.lineSpacing = v; polish(); Q_EMIT flowChanged(); } }
void WordFlowLayout::setCentered(bool v) { if (v != m_flow.centered) { m_flow.centered = v; polish(); Q_EMIT flowChanged(); } }
void WordFlowLayout::setMaxWidth(double v) { if (v != m_maxWidth) { m_maxWidth = v; polish(); Q_EMIT flowChanged(); } }

QList<QQuickItem*> WordFlowLayout::words() const
{
    QList<QQuickItem*> out;
    // A Repeater is itself a child item beside the delegates it creates, so it would otherwise
    // count as a word and take spacing.
    for (QQuickItem* child : childItems())
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            out.append(child);
    return out;
}

void WordFlowLayout::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = value.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops the connections made when the child was added, so an item moved to another parent
        // no longer triggers layouts here.
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void WordFlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Row breaks depend on the width alone, so a change of position or height asks for no new
    // layout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void WordFlowLayout::updatePolish()
{
    const QList<QQuickItem*> items = words();
    QList<QSizeF> sizes;
    for (QQuickItem* item : items)
        sizes.append({item->implicitWidth(), item->implicitHeight()});
    const QSizeF fits = m_flow.sizeThatFits(sizes, m_maxWidth);
    setImplicitSize(fits.width(), fits.height());
    // Before the item has a width, the words are laid out in the width they asked for, not broken
    // at zero.
    const double w = width() > 0 ? width() : fits.width();
    const QList<QRectF> frames = m_flow.place(sizes, QRectF(0, 0, w, height()));
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setPosition(frames[i].topLeft());
        items[i]->setSize(frames[i].size());
    }
    const int rows = sizes.isEmpty() ? 0 : int(m_flow.rows(sizes, w).size());
    // The signal tells of a new row count, not of each layout: words that move but stay in two
    // rows emit nothing.
    if (rows != m_rowCount) {
        m_rowCount = rows;
        Q_EMIT laidOut();
    }
}

} // namespace qm

#include "moc_WordFlowLayout.cpp"
