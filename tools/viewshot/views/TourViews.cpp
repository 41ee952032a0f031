// The product tour's card on its first, a middle and its last stop, and a stop over a stand-in window.

#include "ViewRegistry.h"

using namespace qm::viewshot;

// Declares three tour pages, each a self-contained entry naming its own QML fixture in the Qt
// resources. QStringLiteral builds the path's string data at compile time and accepts only a
// literal, so a path held in a variable won't fit there. Only tour.pointer sets settleMs, to 800;
// the two card pages keep the default.
QM_VIEWSHOT_VIEW(tourCard, {.name = "tour.card",
                            .description = "The tour's card: first stop (no Back), a middle stop, the last (Done)",
                            .source = QStringLiteral("qrc:/viewshot/views/TourCardFixture.qml"),
                            .size = {1120, 420}})
QM_VIEWSHOT_VIEW(tourStop, {.name = "tour.stop",
                            .description = "A tour stop: the dimmed window, the hole with its ring and the card below it",
                            .source = QStringLiteral("qrc:/viewshot/views/TourStopFixture.qml"),
                            .size = {960, 600}})
QM_VIEWSHOT_VIEW(tourPointer, {.name = "tour.pointer",
                               .description = "The tour's pointer at rest and a moment into a click",
                               .source = QStringLiteral("qrc:/viewshot/views/TourPointerFixture.qml"),
                               .size = {490, 200},
                               .settleMs = 800})
