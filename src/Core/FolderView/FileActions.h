#pragma once

// Everything a person does to files, in one place: open, preview, move to the Trash, delete for
// good, copy, cut, paste, duplicate, rename, move, favourites, collections and the shelf, show in
// the file manager, open in a terminal, copy a path, undo, redo and the job controls. The window's
// shortcut table, the click and key router, the row and cell menus, the menu bar, the sidebar, the
// palette, the dashboard's cards (DashboardActions) and the shelf all call these, so an action cannot
// work in one place and be missing in another.
//
// Each action can say whether it runs now and, when not, why (state()): a menu shows the entry
// disabled with that reason instead of leaving it out. Calling an action that cannot run does
// nothing.
//
// The browser (selection, favourites, pasteboard), its window presenter (the Trash question, the
// preview and rename sheets), the file-operation queue (jobs, undo, redo) and the desktop (workspace, terminal, clipboard) are reached directly; areas
// built elsewhere (questions, the shelf, collections) through FolderViewServices, which the
// application's wiring fills.
//
// One instance serves the application (shared(), over the application's browser, services and
// queue); tests build their own. Main thread only. Failures are the called services' to report:
// the queue's job alerts, the browser's listing.

#include "Models/FileItem.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <optional>

namespace qm {

class Browser;
class FileOperationQueue;
class PermanentDeletion;
class TerminalLauncher;
class Workspace;
struct FolderViewServices;

enum class FileAction {
    open,
    preview,
    trash,
    deleteForGood,
    copy,
    cut,
    paste,
    duplicate,
    rename,
    move,
    favorite,
    addToCollection,
    newCollection,
    removeFromCollection,
    shelf,
    showInFiles,
    openInTerminal,
    copyPath,
    undo,
    redo,
    pauseJobs,
    resumeJobs,
    cancelJob,
};

// Whether an action runs now; `reason` says why not ("The clipboard holds no files.").
struct ActionState {
    bool enabled = true;
    QString reason;

    static ActionState yes() { return {}; }
    static ActionState no(const QString& why) { return {false, why}; }
    bool operator==(const ActionState&) const = default;
};

class FileActions {
public:
    FileActions(Browser& browser, FolderViewServices& services, FileOperationQueue& queue);
    ~FileActions();

    // The application's actions: FolderViewServices::shared(), FileOperationQueue::shared() and the
    // browser the application's wiring hands over at start (setBrowser); Browser::shared() before.
    static FileActions& shared();
    void setBrowser(Browser& browser) { m_browser = &browser; }

    Browser& browser() const;
    // Whether these are the actions of `browser` (false for any before setBrowser()).
    bool serves(const Browser& browser) const { return m_browser == &browser; }
    FolderViewServices& services() const { return m_services; }

    // Whether `action` runs now on `paths` (the targets; ignored where the action takes none).
    // `into` is the folder a paste or move goes to; none: the shown folder.
    ActionState state(FileAction action, const QStringList& paths = {},
                      const std::optional<QString>& into = std::nullopt) const;

    // --- one item
    // A folder opens in the window; a file in its default application; a program only after the
    // user agreed ("This will run a program").
    void open(const FileItem& item);
    void preview(const FileItem& item);
    void toggleFavorite(const FileItem& item);
    void showInFiles(const QString& path);
    void openInTerminal(const QString& path);
    // The terminal's name for "Open in %1".
    QString terminalName() const;
    // Puts `text` (a path or a name) on the clipboard.
    void copyText(const QString& text);

    // --- the targets
    // Whether every one of `paths` lies in a Trash folder (the home Trash's or a volume's): there
    // Move to Trash does not run, and Delete deletes for good after asking.
    static bool allInTrash(const QStringList& paths);
    // Asks as the settings say (the window's one Trash question), then one trash job.
    void trash(const QStringList& paths);
    // Asks ("You can’t undo this action."), then deletes for good off the main thread.
    void deleteForGood(const QStringList& paths);
    void copy(const QStringList& paths);
    void cut(const QStringList& paths);
    // Pastes the clipboard's files into `into` (none: the shown folder); a cut or `moving` moves.
    void paste(const std::optional<QString>& into = std::nullopt, bool moving = false);
    // A copy of each beside itself ("name 2").
    void duplicate(const QStringList& paths);
    // The rename sheet for the targets.
    void rename(const QStringList& paths);
    // One move job of the targets not in `folder` already; its identity, none when nothing moves.
    std::optional<QUuid> move(const QStringList& paths, const QString& folder);
    // One copy job of the targets into `folder` (a name taken there gets a free one); its identity.
    std::optional<QUuid> copyInto(const QStringList& paths, const QString& folder);
    // Into the collection `id`; the window lists them at once when it shows that collection.
    void addToCollection(const QString& id, const QStringList& paths);
    // Asks for a name (starting from `suggested`), makes the collection and adds the targets.
    void newCollection(const QStringList& paths, const QString& suggested);
    // Out of the collection the window shows.
    void removeFromCollection(const QStringList& paths);
    // Onto the active shelf, or off it when every target is on it already.
    void toggleShelf(const QStringList& paths);
    // Onto the active shelf (those on it already stay).
    void addToShelf(const QStringList& paths);
    bool everyOnShelf(const QStringList& paths) const;

    // --- history and jobs
    void undo();
    void redo();
    void pauseJobs();
    void resumeJobs();
    void cancelJob(const QUuid& id);

private:
    Workspace& workspace() const;
    TerminalLauncher& terminal() const;
    bool canReceiveHere() const;

    // Until setBrowser(), the application's browser.
    FileActions(FolderViewServices& services, FileOperationQueue& queue);

    Browser* m_browser = nullptr;
    FolderViewServices& m_services;
    FileOperationQueue& m_queue;
    std::unique_ptr<PermanentDeletion> m_deletion;
};

} // namespace qm
