#pragma once

// The folder view's click and key router: gives list rows and grid cells desktop-style selection.
// Pure logic, events in and actions out: each row or cell delegate hands it its own presses,
// releases, drags and keys (there is no window-wide hit test), and the router changes the browser's
// selection, opens or plays on a double click and runs the list's keys.
//
// Mouse: a plain press selects; Ctrl toggles (an unselected item is added at once, a selected one
// leaves on release unless a drag of more than 7 points starts first); Shift extends from the anchor;
// a plain press inside a multi-selection collapses it on release, so a drag can take all of it; a
// click count of exactly 2 activates (a triple click acts as a single one). A double click that falls
// within 8 points of a recent claim (the favourite heart) does not activate.
//
// Idle: while the dashboard or the duplicates review shows, the video player covers the window (clicks
// only), an application-modal window is up, or the browser's window presenter shows the palette or
// is modal (a sheet, question, prompt, the first-run layer or the tour: its one answer), the router
// changes nothing and lets the event go on.
//
// Main thread only. Nothing fails: an unknown item, an empty list or a missing service is ignored.

#include "Core/FolderView/FolderViewServices.h"
#include "Core/Settings/SettingEnums.h"
#include "Models/FileItem.h"

#include <QPointF>
#include <QString>
#include <qnamespace.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace qm {

class Browser;
class FileActions;

// One left-button press on a row or cell, in window coordinates.
struct ClickPress {
    QPointF at;
    int clickCount = 1;
    Qt::KeyboardModifiers modifiers;
    bool inTable = true; // a list row (true) or a grid cell (false)
};

// One key press that reached the file list.
struct KeyPress {
    int key = 0;                     // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;                    // the typed text, for type-ahead
    bool editingText = false;        // a text field holds the focus
    bool focusInOtherList = false;   // the focus lies in another list (the sidebar)
    int pageRows = 1;                // rows (or cells) one Page Up / Page Down moves over
};

// Counts clicks: a press within the double-click interval and distance of the previous one counts
// one more; anything else starts again at 1.
class ClickCounter {
public:
    int press(QPointF at, qint64 nowMs, int intervalMs, double distance = 5);

private:
    std::optional<QPointF> m_last;
    qint64 m_lastMs = 0;
    int m_count = 0;
};

class FileClickDispatcher {
public:
    struct Environment {
        std::function<qint64()> nowMs;               // a monotonic clock
        std::function<int()> doubleClickIntervalMs;  // the desktop's double-click interval
        std::function<DoubleClickAction()> doubleClickAction;
        std::function<bool()> modalWindowOpen;       // an application-modal window is up
        int typeAheadResetMs = 1000;
    };

    // `actions` must outlive the router. Delete, Shift+Delete, F2, Ctrl+Z and activation run
    // `actions` (for another browser than theirs, the same actions made over that browser); what
    // shows over the window comes from the browser's window presenter, the player from the services.
    FileClickDispatcher(Environment environment, FileActions& actions);
    ~FileClickDispatcher();

    // The application's router (settings, clock, desktop interval, the shared actions).
    static FileClickDispatcher& shared();

    enum class PressResult { passOn, taken };

    // A left press on `item`'s row or cell. `taken`: a Ctrl or Shift click the router applied; the
    // view must not act on it too.
    PressResult press(Browser& browser, const FileItem& item, const ClickPress& event);
    // The next left release anywhere: runs a deferred selection change.
    void release();
    // The pointer moved with the button down.
    void drag(QPointF at);
    // A press that met no row or cell (the pane's empty space).
    void pressElsewhere();
    // A row or cell started a drag: no deferred change may follow it.
    void dragStarted() { m_pendingRelease.reset(); }
    bool hasPendingRelease() const { return m_pendingRelease.has_value(); }

    // A button inside a row handled this click: a double click close to `at` within twice the
    // double-click interval does not activate the row.
    void claimClick(std::optional<QPointF> at);
    bool clickWasClaimed(std::optional<QPointF> at) const;
    // Until this time (the clock's ms) second clicks are swallowed: the command palette sets it
    // when a click runs one of its entries and closes it.
    void setSwallowSecondClickUntil(qint64 ms) { m_swallowSecondClickUntil = ms; }
    // The same for the double-click interval from now.
    void swallowSecondClick() { m_swallowSecondClickUntil = m_environment.nowMs() + m_environment.doubleClickIntervalMs(); }
    // Whether a press or release with `clickCount` is to be swallowed now.
    bool swallowsClick(int clickCount) const;

    // Opens, plays, previews or inspects `item` as a double click does.
    void activate(Browser& browser, const FileItem& item, bool explicitPlay = false);

    // A key that reached the file list; true when the router used it.
    bool key(Browser& browser, const KeyPress& event);
    // A name is being typed in `browser`'s folder: a word is started there and its pause has not run
    // out. A space typed now is part of the name, so the list takes Space before the window's
    // Play/Preview shortcut. A word typed in another folder (or another browser's) is over.
    bool typingAhead(const Browser& browser) const;

    // Whether clicks are ignored now (other screens, sheets or modals are up).
    bool clicksIdle(const Browser& browser) const;
    bool keysIdle(const Browser& browser) const;

private:
    struct Pending {
        QPointF at;
        std::function<void()> perform;
    };

    bool modalUp(const Browser& browser) const;
    bool typeAhead(Browser& browser, const QString& text);
    FileActions& actionsFor(Browser& browser);

    Environment m_environment;
    FileActions& m_actions;
    FolderViewServices& m_services;
    // The actions over a browser that is not the one of m_actions (a test's, the gallery's).
    std::unique_ptr<FileActions> m_otherActions;
    std::optional<Pending> m_pendingRelease;
    qint64 m_swallowSecondClickUntil = std::numeric_limits<qint64>::min();
    struct Claim {
        std::optional<QPointF> at;
        qint64 until = 0;
    };
    std::optional<Claim> m_claim;
    QString m_typed;
    qint64 m_typedAt = 0;
    QString m_typedIn;   // the folder the word is typed in
};

} // namespace qm
