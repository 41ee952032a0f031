#pragma once

#include <QQuickItem>

namespace qm {

// An item that draws nothing and, under the software scene graph, makes its whole area one piece of
// what a frame repaints whenever it moves. The software renderer repaints the union of the areas of
// the nodes that moved; a grid's moving cards with gaps between them make that a region of a hundred
// rectangles, and every fill beneath it (the pane's plate, its backdrop) is then drawn span by span,
// which Qt's raster painter hands out in pieces to the global thread pool and waits for: a grid row
// scrolled was a few dozen hand-offs to other threads a frame. With an area that covers a grid row,
// the rows scrolled repaint as one rectangle, which the painter fills on the spot. Its node exists
// only under the software renderer (a GPU redraws the whole window anyway). Main thread; cannot fail.
class RepaintArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RepaintArea(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
};

} // namespace qm
