// The tile kit's page: glass rows, striped progress, neon pills, mini lines, glow dots, giant
// numerals and a plate grid on the dashboard ground.

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(tileKit, {.name = "tiles.kit",
                           .description = "Glass rows, striped progress, neon pills, mini lines, glow dots, numerals, plate grid, figures, pills, mini bars",
                           .source = "qrc:/viewshot/views/TileKit.qml",
                           .size = {1000, 940},
                           .settleMs = 700})

QM_VIEWSHOT_VIEW(tileFrames, {.name = "tiles.frames",
                              .description = "The adaptive card frame in its five variants, with and without a side column",
                              .source = "qrc:/viewshot/views/TileFrames.qml",
                              .size = {1400, 1840},
                              .settleMs = 700})

QM_VIEWSHOT_VIEW(tileDressing, {.name = "tiles.dressing",
                                .description = "Figures, caption pills, provenance tags, ghost rows, inner panel, atmosphere, row plates, ornaments",
                                .source = "qrc:/viewshot/views/TileDressing.qml",
                                .size = {1200, 760},
                                .settleMs = 700})
