// The folder view's interaction pieces in the gallery.

#include "ViewRegistry.h"

using qm::viewshot::View;

// Registers one picture, 960 by 380, straight from its QML fixture; it has no setup step, so no
// data is prepared here.
QM_VIEWSHOT_VIEW(folderinteraction, {.name = "folder.interaction",
                                     .description = "File rows with their bands and hearts under a header on the same columns",
                                     .source = "qrc:/viewshot/views/FolderInteraction.qml",
                                     .size = {960, 380}})
