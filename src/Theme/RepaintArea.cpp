/*
 * Puts one invisible node of the item's size into the scene graph and marks it dirty on every sync
 * that reaches it, so the software renderer repaints that whole rectangle.
 */
#include "Theme/RepaintArea.h"
#include "Theme/SoftwareDrawing.h"

#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>

namespace qm {

namespace {

// A node of the item's size that paints nothing; the renderer still counts its area as repainted.
class EmptyAreaNode : public QSGRenderNode {
public:
    void setSize(const QSizeF& size) { m_size = size; }
    void render(const RenderState*) override {}
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(), m_size); }

private:
    QSizeF m_size;
};

} // namespace

RepaintArea::RepaintArea(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

QSGNode* RepaintArea::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    const bool software = drawsInSoftware(window());
    if (!software || width() <= 0 || height() <= 0) {
        // Returning null hands no node back, so the old one must be deleted here or it would leak;
        // on a first call it is null and the delete does nothing.
        delete old;
        return nullptr;
    }
    // The cast holds because this method returns no other kind of node.
    auto* node = old ? static_cast<EmptyAreaNode*>(old) : new EmptyAreaNode;
    node->setSize(size());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

void RepaintArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace qm
