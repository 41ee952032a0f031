/*
 * Turns file commands into calls on the browser, its window presenter, the operation queue and the
 * platform. `state` decides whether an action can run and words the reason when it cannot; methods
 * such as `trash`, `paste` and `move` ask it again before acting, so a call made in the wrong
 * state does nothing. A service function that is not set makes the actions built on it
 * unavailable, or a platform default takes its place. Running a program, deleting for good and
 * naming a collection continue in callbacks, which hold copies of the paths and must not rely on
 * this object still existing.
 */
#include "Core/FolderView/FileActions.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/DropPlan.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/FolderView/PermanentDeletion.h"
#include "Core/Window/WindowPresenter.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/StepActions.h"
#include "Platform/FilePasteboard.h"
#include "Platform/TerminalLauncher.h"
#include "Platform/Workspace.h"

#include <QClipboard>
#include <QSet>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QPointer>

namespace qm {

namespace {

// This file's texts in its own translation context; the name is the file's own, as the area's files
// are compiled together in batches.
QString actionText(const char* text)
{
    return QCoreApplication::translate("FileActions", text);
}

} // namespace

// Ties the actions to one browser. The other constructor leaves `m_browser` unset, and `browser()`
// then looks up the shared one at each call.
FileActions::FileActions(Browser& browser, FolderViewServices& services, FileOperationQueue& queue)
    : m_browser(&browser), m_services(services), m_queue(queue)
{
}

FileActions::FileActions(FolderViewServices& services, FileOperationQueue& queue)
    : m_services(services), m_queue(queue)
{
}

// Defined here, where `PermanentDeletion` is a complete type, as destroying the owned object
// requires.
FileActions::~FileActions() = default;

FileActions& FileActions::shared()
{
    // Built on the first call and kept for the life of the process.
    static FileActions actions(FolderViewServices::shared(), FileOperationQueue::shared());
    return actions;
}

Browser& FileActions::browser() const
{
    return m_browser ? *m_browser : Browser::shared();
}


Workspace& FileActions::workspace() const
{
    return m_services.workspace ? *m_services.workspace : Workspace::system();
}

TerminalLauncher& FileActions::terminal() const
{
    return m_services.terminal ? *m_services.terminal : TerminalLauncher::shared();
}

bool FileActions::canReceiveHere() const
{
    return browser().canReceiveFiles() && !browser().location().isEmpty();
}

// The order of the checks decides which reason the user reads when several apply. `into` names a
// target folder; without it the folder on screen is meant, which must then be able to receive
// files.
ActionState FileActions::state(FileAction action, const QStringList& paths, const std::optional<QString>& into) const
{
    const bool none = paths.isEmpty();
    const ActionState nothingChosen = ActionState::no(actionText("Nothing is selected."));
    switch (action) {
    // These are enabled whatever the selection; `paths` is not looked at.
    case FileAction::open:
    case FileAction::preview:
    case FileAction::favorite:
    case FileAction::showInFiles:
    case FileAction::openInTerminal:
    case FileAction::copyPath:
        return ActionState::yes();
    case FileAction::trash:
        if (none)
            return nothingChosen;
        // One item in the Trash is enough to refuse the whole selection; the others are not
        // trashed on their own.
        if (std::any_of(paths.begin(), paths.end(), [](const QString& path) { return StepActions::isInTrash(path); }))
            return ActionState::no(actionText("Items in the Trash can only be deleted permanently."));
        return ActionState::yes();
    case FileAction::copy:
    case FileAction::cut:
    case FileAction::duplicate:
    case FileAction::rename:
        return none ? nothingChosen : ActionState::yes();
    case FileAction::deleteForGood:
        if (none)
            return nothingChosen;
        // Without a way to ask, deletion is refused, because it cannot be undone.
        return m_services.confirm ? ActionState::yes()
                                  : ActionState::no(actionText("Nothing can ask before deleting."));
    case FileAction::paste:
        if (!FilePasteboard::hasFiles())
            return ActionState::no(actionText("The clipboard holds no files."));
        if (!into && !canReceiveHere())
            return ActionState::no(actionText("Files can only be pasted into a folder."));
        return ActionState::yes();
    case FileAction::move:
        if (none)
            return nothingChosen;
        if (!into && !canReceiveHere())
            return ActionState::no(actionText("Files can only be moved into a folder."));
        // Refused when no path is left to move. If some of the items lie elsewhere the action
        // stays enabled, and `move` submits just those.
        if (DropPlan::notAlreadyIn(paths, into.value_or(browser().location())).isEmpty())
            return ActionState::no(actionText("The items are in this folder already."));
        return ActionState::yes();
    case FileAction::addToCollection:
        if (none)
            return nothingChosen;
        return m_services.collections && m_services.addToCollection ? ActionState::yes()
                                                                    : ActionState::no(actionText("Collections are not available."));
    case FileAction::newCollection:
        if (none)
            return nothingChosen;
        return m_services.createCollection && m_services.addToCollection && m_services.askName
            ? ActionState::yes() : ActionState::no(actionText("Collections are not available."));
    case FileAction::removeFromCollection:
        // Asked before the selection, so outside a collection the reason is the missing collection
        // even when nothing is selected.
        if (!browser().activeCollection())
            return ActionState::no(actionText("No collection is shown."));
        if (none)
            return nothingChosen;
        return m_services.removeFromCollection ? ActionState::yes()
                                               : ActionState::no(actionText("Collections are not available."));
    case FileAction::shelf:
        if (none)
            return nothingChosen;
        return m_services.shelfActivePaths && m_services.shelfRemove && m_services.shelfReveal
            ? ActionState::yes() : ActionState::no(actionText("The shelf is not available."));
    case FileAction::undo:
        return m_queue.canUndo() ? ActionState::yes() : ActionState::no(actionText("There is nothing to undo."));
    case FileAction::redo:
        return m_queue.canRedo() ? ActionState::yes() : ActionState::no(actionText("There is nothing to redo."));
    case FileAction::pauseJobs:
        // Comes before the check for active jobs, so a paused queue reports that it is paused
        // whether or not it holds jobs.
        if (m_queue.isPaused())
            return ActionState::no(actionText("The jobs are paused already."));
        return m_queue.hasActive() ? ActionState::yes() : ActionState::no(actionText("No job is running."));
    case FileAction::resumeJobs:
        return m_queue.isPaused() ? ActionState::yes() : ActionState::no(actionText("The jobs are not paused."));
    case FileAction::cancelJob:
        return m_queue.hasActive() ? ActionState::yes() : ActionState::no(actionText("No job is running."));
    }
    // Reached by a value without a case above, which therefore counts as enabled. A new action
    // with conditions needs its own case.
    return ActionState::yes();
}

void FileActions::open(const FileItem& item)
{
    if (item.isDirectory || item.kind == FileKind::folder) {
        browser().navigate(item.path, true);
        return;
    }
    if (!Workspace::isProgram(item.path)) {
        workspace().open(item.path);
        return;
    }
    // A program is not started without the question, so with no `confirm` nothing happens.
    if (!m_services.confirm)
        return;
    // The callback holds the workspace and the path, not `this`, as the answer may come after
    // these actions are gone. The workspace has to live until then.
    Workspace* target = &workspace();
    const QString path = item.path;
    m_services.confirm(
        Confirmation{
            actionText("This will run a program"),
            actionText("“%1” is a program. Open it only if you trust where it came from.").arg(item.name),
            actionText("Run"),
        },
        [target, path] { target->open(path); });
}

void FileActions::preview(const FileItem& item)
{
    WindowPresenter::of(browser()).setPreviewItem(item);
}

void FileActions::toggleFavorite(const FileItem& item)
{
    browser().toggleFavorite(item.path);
}

void FileActions::showInFiles(const QString& path)
{
    workspace().showInFileManager(path);
}

void FileActions::openInTerminal(const QString& path)
{
    terminal().open(path);
}

QString FileActions::terminalName() const
{
    return terminal().name();
}

void FileActions::copyText(const QString& text)
{
    // The service takes precedence. Qt's clipboard needs a GUI application, so under a plain
    // QCoreApplication the text is dropped.
    if (m_services.copyText)
        m_services.copyText(text);
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(text);
}

bool FileActions::allInTrash(const QStringList& paths)
{
    // `all_of` is true for an empty list, so emptiness is ruled out first.
    return !paths.isEmpty()
           && std::all_of(paths.begin(), paths.end(), [](const QString& path) { return StepActions::isInTrash(path); });
}

void FileActions::trash(const QStringList& paths)
{
    // Nothing is moved here; the request goes to the presenter of the browser's window.
    if (state(FileAction::trash, paths).enabled)
        WindowPresenter::of(browser()).requestTrash(paths);
}

// Runs in three stages: the question, the deletion once it is confirmed, and a reload of the
// browser with what is gone. Returning from this method says nothing about whether files were
// deleted.
void FileActions::deleteForGood(const QStringList& paths)
{
    if (!state(FileAction::deleteForGood, paths).enabled)
        return;
    // Created at the first deletion and kept for later ones.
    if (!m_deletion)
        m_deletion = std::make_unique<PermanentDeletion>();
    // Becomes null if the browser is destroyed in the meantime. The deletion still runs then, and
    // the reload is skipped.
    QPointer<Browser> target(&browser());
    // The question may outlive these actions (a router drops the actions of a browser it left).
    QPointer<PermanentDeletion> deletion(m_deletion.get());
    m_services.confirm(PermanentDeletion::question(paths), [target, deletion, paths] {
        if (!deletion)
            return;
        deletion->run(paths, [target, paths](const QStringList& failed) {
            if (!target)
                return;
            // Reported as a trash operation whose items landed at an empty path. With a, b and c
            // deleted and b failing, `landed` holds a and c; if all fail it is empty and the
            // browser still reloads.
            FinishedOperation gone;
            gone.kind = FinishedOperation::Kind::trash;
            for (const QString& path : paths)
                if (!failed.contains(path))
                    gone.landed.append({path, QString()});
            target->reload(gone);
        });
    });
}

void FileActions::copy(const QStringList& paths)
{
    if (state(FileAction::copy, paths).enabled)
        Browser::copyToPasteboard(paths, false);
}

void FileActions::cut(const QStringList& paths)
{
    if (state(FileAction::cut, paths).enabled)
        Browser::copyToPasteboard(paths, true);
}

void FileActions::paste(const std::optional<QString>& into, bool moving)
{
    // An empty list is passed because the paste check looks at the clipboard and the target, not
    // at a selection.
    if (state(FileAction::paste, {}, into).enabled)
        browser().paste(moving, into);
}

void FileActions::duplicate(const QStringList& paths)
{
    if (!state(FileAction::duplicate, paths).enabled)
        return;
    // One copy job per folder, into that same folder: the queue gives each copy a free name.
    QMap<QString, QStringList> byFolder;
    // /a/x, /a/y and /b/z make two jobs: x and y into /a, z into /b. The map sorts by folder, so
    // jobs are submitted in path order and not in the order of the selection.
    for (const QString& path : paths)
        byFolder[QFileInfo(path).absolutePath()].append(path);
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it)
        m_queue.submit(FileOperationKind::copy, it.value(), it.key());
}

void FileActions::rename(const QStringList& paths)
{
    if (state(FileAction::rename, paths).enabled)
        WindowPresenter::of(browser()).setRenameTargets(paths);
}

std::optional<QUuid> FileActions::move(const QStringList& paths, const QString& folder)
{
    if (!state(FileAction::move, paths, folder).enabled)
        return std::nullopt;
    // `state` has refused the case where the filter leaves nothing, so the job has at least one
    // path. The id returned is that of the queued job, which may not have run yet.
    return m_queue.submit(FileOperationKind::move, DropPlan::notAlreadyIn(paths, folder), folder);
}

std::optional<QUuid> FileActions::copyInto(const QStringList& paths, const QString& folder)
{
    // Unlike `move`, this does not drop items that already lie in `folder`: copying into the same
    // folder is a valid request, as in `duplicate`.
    if (paths.isEmpty() || folder.isEmpty())
        return std::nullopt;
    return m_queue.submit(FileOperationKind::copy, paths, folder);
}

void FileActions::addToCollection(const QString& id, const QStringList& paths)
{
    if (!state(FileAction::addToCollection, paths).enabled)
        return;
    m_services.addToCollection(id, paths);
    // The collection on screen lists its new members at once.
    if (browser().activeCollection() == id)
        browser().loadCollection();
}

void FileActions::newCollection(const QStringList& paths, const QString& suggested)
{
    if (!state(FileAction::newCollection, paths).enabled)
        return;
    // Captured in place of `this`, since the name may be given later. The services must outlive
    // the question.
    FolderViewServices* services = &m_services;
    m_services.askName(actionText("New Collection"), actionText("The files are added straight away."), suggested,
                       [services, paths](std::optional<QString> name) {
                           // No name means no collection. The functions are tested again because
                           // they may have been unset since the question was asked.
                           if (!name || !services->createCollection || !services->addToCollection)
                               return;
                           // Without an id from `createCollection` there is nothing to add the
                           // files to, so they are left alone.
                           if (const auto id = services->createCollection(*name))
                               services->addToCollection(*id, paths);
                       });
}

void FileActions::removeFromCollection(const QStringList& paths)
{
    if (state(FileAction::removeFromCollection, paths).enabled)
        m_services.removeFromCollection(paths);
}

bool FileActions::everyOnShelf(const QStringList& paths) const
{
    // No selection counts as not on the shelf, although `all_of` would say otherwise.
    if (!m_services.shelfActivePaths || paths.isEmpty())
        return false;
    const QStringList shelf = m_services.shelfActivePaths();
    // A set makes each lookup independent of the shelf's length, which matters for large
    // selections.
    const QSet<QString> set(shelf.begin(), shelf.end());
    return std::all_of(paths.begin(), paths.end(), [&set](const QString& p) { return set.contains(p); });
}

void FileActions::toggleShelf(const QStringList& paths)
{
    if (!state(FileAction::shelf, paths).enabled)
        return;
    // Removes when the whole selection is on the shelf. With two of three there, all three go to
    // `shelfReveal` and none is removed.
    if (everyOnShelf(paths)) {
        for (const QString& path : paths)
            m_services.shelfRemove(path);
    } else {
        m_services.shelfReveal(paths);
    }
}

// Does not toggle: paths already on the shelf are passed on again and stay there.
void FileActions::addToShelf(const QStringList& paths)
{
    if (state(FileAction::shelf, paths).enabled)
        m_services.shelfReveal(paths);
}

void FileActions::undo()
{
    // The record itself tells whether there is something to undo, so `state` is not asked.
    if (const auto record = m_queue.undoable())
        m_queue.undo(record->id);
}

void FileActions::redo()
{
    // Redo reverses the undo record.
    if (const auto record = m_queue.redoable())
        m_queue.undo(record->id);
}

void FileActions::pauseJobs()
{
    if (state(FileAction::pauseJobs).enabled)
        m_queue.setPaused(true);
}

void FileActions::resumeJobs()
{
    if (state(FileAction::resumeJobs).enabled)
        m_queue.resume();
}

void FileActions::cancelJob(const QUuid& id)
{
    // The job may have ended before the click arrives; an id the queue does not know is ignored.
    if (m_queue.job(id))
        m_queue.cancel(id);
}

} // namespace qm
