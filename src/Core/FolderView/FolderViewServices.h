#pragma once

// What the file actions, the router and the row menu call in areas built elsewhere: the stores of
// shelves and collections, the copy queue, the archive service, the player, the window's sheets and
// questions. What the browser, the file-operation queue and the desktop do themselves is reached
// directly (FileActions), not through a slot.
//
// One shared instance is filled by the application's wiring at start (wireFolderViewServices); a
// test builds that wiring and fails on any slot it leaves empty, except those of features not built
// yet, which it names. A slot left empty makes its action report that it cannot run, or (for the
// features not built) keeps its menu entry out. Tests of the menu and router build their own.
// Main thread only.

#include "Models/FileItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

class ProcessStarter;
class TerminalLauncher;
class Workspace;

// Where an extraction lands: beside the archive in a folder of its own as the plan decides, or
// right in the archive's folder.
enum class ExtractionPlace { beside, here };

// One collection as the menu lists it.
struct CollectionEntry {
    QString id;
    QString name;
    bool holds = false; // it already lists the clicked item's path
};

// A question asked before something happens ("This will run a program").
struct Confirmation {
    QString title;
    QString message;
    QString acceptLabel;
    bool destructive = false;   // accepting cannot be undone (the button is red)
};

struct FolderViewServices {
    // --- the window and other screens
    std::function<bool()> videoShown;          // the video player covers the window
    std::function<void()> openInspector;       // the control panel opens on the selection
    std::function<void()> editPath;            // the toolbar's path field takes the focus
    // Asks and calls `accepted` only when the user agrees. Unset: the action is not taken.
    std::function<void(const Confirmation&, std::function<void()> accepted)> confirm;
    // Asks for a name; `done` gets none when cancelled.
    std::function<void(const QString& title, const QString& message, const QString& initial,
                       std::function<void(std::optional<QString>)> done)> askName;

    // --- player
    std::function<void(const FileItem& item, const QList<FileItem>& queue)> play;
    std::function<void(const FileItem& item)> reanalyzeBPM;

    // --- shelf and copy queue
    std::function<QStringList()> shelfActivePaths;
    std::function<void(const QString& path)> shelfRemove;
    std::function<void(const QStringList& paths)> shelfReveal;
    std::function<QStringList()> copyQueuePaths;
    std::function<void(const QStringList& paths)> copyQueueAdd;
    std::function<void(const QString& path)> copyQueueRemove;

    // --- collections
    std::function<QList<CollectionEntry>(const QString& clickedPath)> collections;
    std::function<void(const QString& id, const QStringList& paths)> addToCollection;
    std::function<std::optional<QString>(const QString& name)> createCollection; // the new id
    std::function<void(const QStringList& paths)> removeFromCollection;

    // --- archives
    std::function<bool(const QString& path)> isExtractable;
    std::function<void(const QStringList& archives, ExtractionPlace place)> extract;
    std::function<void(const QStringList& archives)> presentExtraction;

    // --- git
    // The root of the working copy holding `folder`, as the git model last read it; unset or none:
    // relative paths are measured from the folder itself.
    std::function<std::optional<QString>(const QString& folder)> gitRoot;

    // --- desktop (unset: the real ones)
    std::function<void(const QString& text)> copyText; // the clipboard
    Workspace* workspace = nullptr;
    TerminalLauncher* terminal = nullptr;

    // The application's services.
    static FolderViewServices& shared();
};

} // namespace qm
