#pragma once

#include "App/CommandContext.h"
#include "App/LaunchIntent.h"
#include "App/MainWindowModel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace qm {

// The shell's calls into the rest of the program. Each hook is wired to its real owner where that
// exists; an empty hook does nothing (or answers the neutral value), so the shell runs before every
// service it calls has been built. The launch intent's hooks (storage, collections, navigation,
// reveal and playback) come from LaunchTarget.
struct ShellServices : LaunchTarget {
    // -- state the commands read (CommandInputs except mainWindowIsKey, which the tracker supplies)
    std::function<void(CommandInputs&)> readInputs;
    // Keeps the window's model in step with the browser (called once, when the delegate is made).
    std::function<void(MainWindowModel&)> bindWindowModel;
    // The browser lists its first folder, unless a folder opened at launch is being listed already.
    std::function<void()> listFirstFolder;
    // The main window's content was shown for the first time.
    std::function<void()> mainWindowShown;
    // The browser the main window presents (its re-listing, and through its WindowPresenter the
    // sheets, the palette and the Trash question); none leaves the window without one.
    std::function<QObject*()> windowBrowser;

    // -- settings
    std::function<bool()> menuBarEnabled;              // default true when unset
    std::function<int()> rowIconSide;                  // 40 / 36 / 24 by density; 36 when unset
    std::function<void()> flushSettings;               // a settling write still pending lands now

    // -- launch sequence
    std::function<void()> startSettingsSync;
    std::function<void()> startTrashAutoEmptying;
    std::function<void()> sweepTransferLeftovers;      // copies and new files a crashed run left, off the main thread
    std::function<void(const QString& path, int side)> prefetchIcon;
    std::function<void()> sweepThumbnails;             // after 20 s
    std::function<void()> reconfigureFolderWatch;

    // -- quit
    std::function<int()> activeJobCount;               // waiting, running or paused jobs
    std::function<void()> drainWriters;                // every store's serial writer
    std::function<void()> flushIndex;                  // only an index that exists; never creates it

    // -- browser and neighbours (the menu commands and the launch intent); what a person does to
    // files (trash, paste, rename, undo, redo, the shelf) the commands ask of FileActions directly
    std::function<QStringList()> selectedPaths;
    std::function<void()> showDashboard;
    std::function<void()> selectAllVisible;
    std::function<void()> toggleCommandCenter;
    std::function<void()> goBack;
    std::function<void()> goForward;
    std::function<void()> goUp;
    std::function<void()> toggleControlPanel;
    std::function<void()> toggleShelf;
    std::function<void()> toggleOperations;
    std::function<void(const QStringList& paths)> addToCopyQueue;
    std::function<void()> pickFromCopyQueue;
    std::function<void()> startDuplicateScan;
    std::function<void()> markAllDuplicates;
    std::function<QString()> focusedDuplicateCopy;     // path, empty when none
    std::function<bool(const QString& path)> preview;  // false: no file record
    std::function<void()> togglePlayback;
    // Help's "Show Product Tour" (menu and palette): the tour from its first stop, seen or not.
    std::function<void()> startTour;
    // One of the main windows closes (the close went through): a running tour ends and puts back
    // what it changed.
    std::function<void()> mainWindowClosing;
};

} // namespace qm
