// The chart kit's pages: the line chart in its states, and the columns, bars, heat map, donut and
// storage meter.

#include "ViewRegistry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

using qm::viewshot::View;

namespace {

// Searches depth first through the visual children, which can differ from the QObject children.
// Each child is tested before its own descendants, the first match wins, and the item passed in is
// not tested itself. Returns null when nothing matches.
QQuickItem* chartViewsNamed(QQuickItem* under, const QString& name)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = chartViewsNamed(child, name))
            return found;
    }
    return nullptr;
}

// Rests the pointer on the chart named "hoveredChart", 70 % of the way across it.
void chartViewsHover(QQuickWindow* window)
{
    QQuickItem* chart = chartViewsNamed(window->contentItem(), QStringLiteral("hoveredChart"));
    // Without such an item no event is sent, and the picture shows the page unhovered.
    if (!chart)
        return;
    // Scene coordinates are the window's own, so this point serves as both local and scene
    // position of the event. A chart 400 wide is touched 280 from its left edge, at half its
    // height.
    const QPointF at = chart->mapToScene(QPointF(chart->width() * 0.7, chart->height() / 2));
    for (int i = 0; i < 2; ++i) {
        QMouseEvent move(QEvent::MouseMove, at, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns and takes no ownership, so the event can live on
        // the stack.
        QGuiApplication::sendEvent(window, &move);
    }
}

} // namespace

QM_VIEWSHOT_VIEW(chartLines, {.name = "charts.lines",
                              .description = "The line chart at rest, hovered, pinned both sides, redrawing, loading, empty",
                              .source = "qrc:/viewshot/views/ChartLines.qml",
                              .size = {1180, 1220},
                              .shown = chartViewsHover,
                              .settleMs = 500})
QM_VIEWSHOT_VIEW(chartPieces, {.name = "charts.pieces",
                               .description = "Columns, share bars, heat map, donut and storage meter",
                               .source = "qrc:/viewshot/views/ChartPieces.qml",
                               .size = {1000, 700}})
QM_VIEWSHOT_VIEW(chartGround, {.name = "charts.ground",
                               .description = "The dashboard ground and field, card plates in four tones, rolling figures, change badges",
                               .source = "qrc:/viewshot/views/ChartGround.qml",
                               .size = {1000, 240}})
