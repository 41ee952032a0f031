// The tile kit's page: glass rows, striped progress, neon pills, mini lines, glow dots, giant
// numerals and a plate grid on the dashboard ground.

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(tileKit, {.name = "tiles.kit",
                           .description = "Glass rows, striped progress, neon pills, mini lines, glow dots, numerals, plate grid",
                           .source = "qrc:/viewshot/views/TileKit.qml",
                           .size = {1000, 660},
                           .settleMs = 700})
