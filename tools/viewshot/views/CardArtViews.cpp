// The card art: the nine glass glyphs and the eight plate arts (pictures, and glyphs where the
// palette is solid), and every drawing at strengths 0.35 and 1 on the dashboard ground.

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(cardArtGlyphs, {.name = "cardart.glyphs",
                                 .description = "The nine glass glyphs and the eight Worth a look plate arts",
                                 .source = "qrc:/viewshot/views/CardArtGlyphs.qml",
                                 .size = {1060, 560},
                                 .settleMs = 300})
QM_VIEWSHOT_VIEW(cardArtDrawings, {.name = "cardart.drawings",
                                   .description = "Every card drawing at strengths 0.35 and 1",
                                   .source = "qrc:/viewshot/views/CardArtDrawings.qml",
                                   .size = {1240, 1120},
                                   .settleMs = 300})
