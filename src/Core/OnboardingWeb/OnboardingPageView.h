#pragma once

// What the onboarding bridge needs of a web view: load the page with its configuration, run a
// script in it, stop it. A page view is an adapter over a real web view; the program links none
// today (see README.md), so only tests make one.
//
// The adapter's side of the contract, which the bridge relies on:
// - The page is served through the page's own scheme (`OnboardingWeb::pageUrl`), each request
//   answered with `OnboardingWeb::servedPath` and nothing else; requests of every other scheme (web
//   addresses, file addresses, data) are refused, and the web view's access from local pages to
//   files and to the network is off.
// - Every navigation is put to `OnboardingWeb::decide` before it starts; a denied one is cancelled
//   (and an address it names goes to the desktop's browser).
// - The configuration script runs at document start in the main frame's main world only, before
//   any script of the page; the message channel "qm" is offered to that world alone.
// - Messages reach `OnboardingWebBridge::dispatch` with whether they came from the main frame.
// - A failed load reaches `OnboardingWebBridge::loadFailed`, an ended page process
//   `OnboardingWebBridge::processTerminated`; a load cancelled by a decision or by a newer load is
//   reported with `cancelled` set (it is no failure).
// - Once the bridge is torn down (`detach`), the adapter reports nothing more.
//
// Main thread only.

#include <QString>

namespace qm {

class OnboardingPageView {
public:
    virtual ~OnboardingPageView() = default;
    // Loads the page's "index.html" with `configScript` run first. False when no load could start.
    virtual bool load(const QString& configScript) = 0;
    // Runs `script` in the page; its result and errors are ignored.
    virtual void evaluate(const QString& script) = 0;
    // Stops whatever the view is loading.
    virtual void stop() = 0;
    // The bridge lets go: remove the message channel and the navigation hooks.
    virtual void detach() = 0;
};

} // namespace qm
