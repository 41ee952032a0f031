// The shell's own pieces: the push button (enabled and not) and the menu bar with its first menu open,
// over a stand-in command table. (The support address pill needs the shell's singletons, which only a
// program that registers them before its first view can give; the settings window shows it.)

#include "ViewRegistry.h"

using qm::viewshot::View;

QM_VIEWSHOT_VIEW(shellPieces, {.name = "shell.pieces",
                               .description = "The shell's push buttons and menu bar with a menu open",
                               .source = QStringLiteral("qrc:/viewshot/views/ShellPiecesFixture.qml"),
                               .size = {520, 280},
                               .settleMs = 600})
