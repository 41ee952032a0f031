#pragma once

// The web page's health as the bridge's watchdog sees it: loading until the page says "ready",
// ready from then on, failed once the page is given up. After a crash of the page's process the
// page is reloaded once (`reloads`), and is loading again.
//
// A value; `apply` is the whole transition table, so the bridge only carries out what it answers.
// Any thread. Nothing fails.

#include <QString>

namespace qm {

struct OnboardingWebHealth {
    enum class Phase { loading, ready, failed };
    enum class Event { pageReady, processTerminated, navigationFailed, readyTimeout };
    // What the bridge does after an event: nothing more, or give the page up.
    enum class Outcome { none, abandon };

    Phase phase = Phase::loading;
    int reloads = 0;   // reloads after a crash of the page's process; at most kMostReloads

    static constexpr int kMostReloads = 1;

    // Moves the phase for `event`: a ready page stays ready on a late timeout; a failed page stays
    // failed; anything else that goes wrong abandons the page.
    Outcome apply(Event event);
    // Whether a crash of the page's process is answered with a reload (and counts it, loading again).
    bool takeReload();

    static QString timeoutReason();      // "no ready message from the page"
    static QString terminatedReason();   // "web content process terminated"

    friend bool operator==(const OnboardingWebHealth&, const OnboardingWebHealth&) = default;
};

} // namespace qm
