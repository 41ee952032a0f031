#pragma once

// Whether this computer can reach the internet, as the desktop's network service says
// (QNetworkInformation: NetworkManager, else GLib's network monitor). Only "online" counts as
// reachable; local-only, site-only, disconnected and unknown do not. A source is a function that starts
// a watch and returns the function that ends it; the watch reports the state once at its start and
// then on every change.
//
// Main thread. Without a usable network service the watch never reports: what depends on it simply
// waits for its other triggers.

#include <functional>

namespace qm {

class NetworkWatch {
public:
    using Report = std::function<void(bool online)>;
    using Source = std::function<std::function<void()>(Report report)>;

    // The desktop's network service.
    static Source system();
};

} // namespace qm
