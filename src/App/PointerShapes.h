#pragma once

namespace qm {

// The pointer's shapes, read from the desktop's cursor theme before the main window shows.
// The X cursor library reads the theme and asks the X server about its extensions (a round trip) the
// first time a window of the process sets a pointer shape. The main window did that when the pointer
// first entered it, just as its first frame went to the server, and its thread waited there for the
// server's answer behind that frame (39-82 ms measured under Xvfb). Read here while the server is
// idle, on a window of one pixel that is never shown, the library keeps its answers for the display
// and Qt's platform cursor keeps the shapes read.
// Main thread, once the QGuiApplication exists. It cannot fail in a way anyone sees: on a platform
// without a pointer (offscreen) nothing happens, and a shape not read here is read when first set,
// as before.
namespace PointerShapes {
void loadBeforeTheFirstWindow();
}

} // namespace qm
