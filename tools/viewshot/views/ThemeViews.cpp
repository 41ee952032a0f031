// The design system's pages of the gallery.

#include "ViewRegistry.h"

using qm::viewshot::View;

// Declares the design-system pages as data: each entry pairs a C++ identifier with a braced set of
// named fields that points at one QML page under the qrc: scheme, so that page has to be built
// into the Qt resources under exactly this path. The entries don't refer to one another, and no
// function here ties them together. Named fields must stay in the order the struct declares them,
// since C++ rejects designated initializers out of order. The preprocessor splits arguments at
// commas inside braces, so the macro has to accept a variable number of them. Only gallery and
// theme.marks set settleOnWallClock; the others leave it at its default.
QM_VIEWSHOT_VIEW(gallery, {.name = "gallery",
                           .description = "The whole design-system gallery page",
                           .source = "qrc:/viewshot/views/Gallery.qml",
                           .size = {1160, 2020},
                           .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(buttons, {.name = "theme.buttons",
                           .description = "Primary, secondary and destructive buttons in every state",
                           .source = "qrc:/viewshot/views/GalleryButtons.qml",
                           .size = {760, 300}})
QM_VIEWSHOT_VIEW(surfaces, {.name = "theme.surfaces",
                            .description = "Card, control and pane surfaces",
                            .source = "qrc:/viewshot/views/GallerySurfaces.qml",
                            .size = {660, 380}})
QM_VIEWSHOT_VIEW(backdrops, {.name = "theme.backdrop",
                             .description = "The backdrop at three ambient-light levels",
                             .source = "qrc:/viewshot/views/GalleryBackdrops.qml",
                             .size = {990, 240}})
QM_VIEWSHOT_VIEW(marks, {.name = "theme.marks",
                         .description = "The theme swatch and the brand mark",
                         .source = "qrc:/viewshot/views/GalleryMarks.qml",
                         .size = {760, 230},
                         .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(symbols, {.name = "theme.symbols",
                           .description = "A sheet of 40 symbols",
                           .source = "qrc:/viewshot/views/GallerySymbols.qml",
                           .size = {1060, 330}})
QM_VIEWSHOT_VIEW(glass, {.name = "theme.glass",
                         .description = "The drawn glass finish of four roles",
                         .source = "qrc:/viewshot/views/GalleryGlass.qml",
                         .size = {760, 220}})
QM_VIEWSHOT_VIEW(fileicons, {.name = "theme.fileicons",
                             .description = "File-type icons from the desktop icon theme",
                             .source = "qrc:/viewshot/views/GalleryFileIcons.qml",
                             .size = {1040, 100}})
