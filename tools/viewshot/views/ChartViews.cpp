// The chart kit's pages: the line chart in its states, and the columns, bars, heat map, donut and
// storage meter.

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(chartLines, {.name = "charts.lines",
                              .description = "The line chart at rest, pinned both sides, redrawing, loading, empty",
                              .source = "qrc:/viewshot/views/ChartLines.qml",
                              .size = {1180, 980}})
QM_VIEWSHOT_VIEW(chartPieces, {.name = "charts.pieces",
                               .description = "Columns, share bars, heat map, donut and storage meter",
                               .source = "qrc:/viewshot/views/ChartPieces.qml",
                               .size = {1000, 700}})
QM_VIEWSHOT_VIEW(chartGround, {.name = "charts.ground",
                               .description = "The dashboard ground and field, card plates in four tones, rolling figures, change badges",
                               .source = "qrc:/viewshot/views/ChartGround.qml",
                               .size = {1000, 240}})
