// quillmoor-renderer: prints the name of the desktop's OpenGL renderer ("renderer: <name>", an empty
// name without OpenGL) and ends, so that Quillmoor can choose how its windows draw without keeping
// the driver a throw-away context loads (see SceneRendering.h). Runs on the window system the
// environment names, as Quillmoor does.
#include "App/SceneRendering.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::printf("renderer: %s\n", qm::SceneRendering::openGLRendererHere().toUtf8().constData());
    return 0;
}
