#pragma once

namespace qm {

// What the desktop lets the program do with small windows of its own that follow the pointer (the
// drag badge): whether it may place a window where it likes and read the pointer anywhere on the
// screen (not on Wayland, where a client knows neither), and whether the desktop blends a window's
// transparent pixels with what lies beneath (a compositing manager on X11; without one a window's
// transparent pixels show as an opaque box). Main thread, after the application object exists. No
// failure: an X server that cannot be asked counts as not compositing.
class DesktopWindows {
public:
    static bool placesWindows();
    static bool composites();
};

} // namespace qm
