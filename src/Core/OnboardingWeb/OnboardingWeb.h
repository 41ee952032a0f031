#pragma once

// Where the onboarding's web page lives and what it may reach. The page is a folder of files that
// travels with the program ("OnboardingWeb": markup, style sheet, scripts, pictures, video); no such
// folder ships today, so the first run shows the native onboarding.
//
// A page view serves the folder through its own scheme (`kScheme`, one host): `servedPath` maps such
// an address to a file inside the folder, links resolved, and refuses everything else, so a link in
// the folder pointing out of it serves nothing. `decide` is the rule for navigations (a frame going
// to a new address); a page's own requests (pictures, scripts, fetches) are answered only through
// `servedPath`, and a page view refuses every request of any other scheme.
//
// Pure functions; any thread. Nothing fails: a missing folder is "not available", an address that
// cannot be placed is cancelled.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qm {

class OnboardingWeb {
public:
    // The scheme and host of the page's own addresses: "quillmoor-page://onboarding/<file>".
    static const QString& scheme();
    static const QString& host();

    // The page folder that travels with the program: "OnboardingWeb" beside the program (a build),
    // else ../share/quillmoor/OnboardingWeb (installed); empty when neither holds "index.html".
    static QString directory();

    // The ten files a page needs, in the order they are looked for.
    static const QStringList& requiredFiles();
    // Whether `dir` is a folder holding each required file (stopping at the first one missing).
    static bool isAvailable(const QString& dir);

    // The address of `relative` (a path inside the folder) in the page's scheme.
    static QUrl pageUrl(const QString& relative);
    // The file `url` names: an address of the page's scheme whose file, links resolved, is a regular
    // file inside `dir` (links resolved); empty for anything else (another scheme or host, a missing
    // file, a folder, a path or link leading out).
    static QString servedPath(const QUrl& url, const QString& dir);

    enum class NavigationType { linkActivated, other };
    struct Decision {
        bool allow = false;
        QUrl openInBrowser;   // set: hand this address to the desktop's browser (the frame stays)
    };
    // A navigation of the main frame or of a subframe: the main frame shows only the folder's
    // "index.html"; a subframe may show a file of the folder or "about:" pages; web addresses open
    // in the browser when the person activated a link, and never in the page; everything else,
    // file addresses included, is cancelled.
    static Decision decide(const QUrl& url, bool mainFrame, NavigationType type, const QString& dir);
};

} // namespace qm
