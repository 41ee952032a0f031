/*
 * Fills the folder view's table of service functions with calls into the program's shared stores,
 * queues, player, browser and archive service. The view calls a function in FolderViewServices,
 * and the lambda behind it finds its shared object at that moment and converts types where the two
 * sides differ. Questions to the user are answered later through callbacks. Wiring also sets one
 * hook on the archive service itself, which lets it open a folder in the browser.
 */
#include "App/FolderViewWiring.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Archive/ArchiveService.h"
#include "Core/Git/GitStatus.h"
#include "Core/Media/PlayerEngine.h"
#include "Core/Operations/CopyQueue.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Stores/ShelfStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/TerminalLauncher.h"
#include "Platform/Workspace.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QUuid>

namespace qm {

namespace {

// Collection ids travel to the view as text without braces, 36 characters instead of 38.
// addToCollection turns them back with QUuid::fromString, which accepts this form.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

// Assigns into s and leaves its ownership with the caller. Most shared objects are first touched
// when a function is called; the workspace, the terminal launcher and the archive service are
// reached during wiring itself.
void wireFolderViewServices(FolderViewServices& s)
{
    // The window's questions go through the program's prompt queue, shown over the window.
    s.confirm = [](const Confirmation& question, std::function<void()> accepted) {
        // The question is copied into the request because the answer may come after this call has
        // returned. Button order matters: the accept label is index 0, which the callback tests,
        // and Cancel is index 1.
        PromptRequest request;
        request.message = question.title;
        request.information = question.message;
        request.buttons = {question.acceptLabel, QCoreApplication::translate("FolderView", "Cancel")};
        request.destructive = question.destructive;
        PromptQueue::shared().ask(request, [accepted](const PromptAnswer& answer) {
            // Any other answer does nothing, so the caller is not told about a refusal.
            if (answer.button == 0 && accepted)
                accepted();
        });
    };
    s.askName = [](const QString& title, const QString& message, const QString& initial,
                   std::function<void(std::optional<QString>)> done) {
        NamePrompt::ask(PromptQueue::shared(), title, message, initial, std::move(done));
    };
    s.openInspector = [] { ControlPanelStore::shared().setOpen(true); };
    // The row menu's Play, a double click on a song or a film, and the action row reach the one player.
    s.play = [](const FileItem& item, const QList<FileItem>& queue) { PlayerEngine::shared().play(item, queue); };
    s.videoShown = [] {
        const PlayerEngine& player = PlayerEngine::shared();
        // All three must hold: with the video display on but a song as the current item, the
        // answer is false. current() is tested before it is dereferenced, since there may be no
        // item.
        return player.showVideo() && player.current() && player.current()->kind == FileKind::video;
    };

    s.shelfActivePaths = [] {
        const auto shelf = ShelfStore::shared().active();
        // No active shelf looks the same to the view as an active shelf without paths: both give
        // an empty list.
        return shelf ? shelf->paths : QStringList();
    };
    s.shelfRemove = [](const QString& path) { ShelfStore::shared().remove(path); };
    s.shelfReveal = [](const QStringList& paths) { ShelfStore::shared().reveal(paths); };
    s.copyQueuePaths = [] { return CopyQueue::shared().pathList(); };
    s.copyQueueAdd = [](const QStringList& paths) { CopyQueue::shared().add(paths); };
    s.copyQueueRemove = [](const QString& path) { CopyQueue::shared().remove(path); };

    s.collections = [](const QString& clicked) {
        QList<CollectionEntry> out;
        // Lists every collection, not just those holding the clicked path; the third value tells
        // the menu which ones already contain it.
        for (const FileCollection& c : CollectionStore::shared().collections())
            out.append({idText(c.id), c.name, c.paths.contains(clicked)});
        return out;
    };
    s.addToCollection = [](const QString& id, const QStringList& paths) {
        CollectionStore::shared().add(paths, QUuid::fromString(id));
    };
    s.createCollection = [](const QString& name) -> std::optional<QString> {
        // Returns the new collection's id in the same text form that addToCollection takes, so the
        // view can create a collection and then fill it.
        return idText(CollectionStore::shared().create(name).id);
    };
    // The git model found the working copy off the main thread on navigation; the menu reads it.
    s.gitRoot = [](const QString&) -> std::optional<QString> {
        // The path argument is ignored: the answer concerns the folder the git model last looked
        // at, so the menu does not wait for a search.
        const GitStatus& git = GitStatus::shared();
        return git.isRepository() ? std::optional<QString>(git.root()) : std::nullopt;
    };
    s.reanalyzeBPM = [](const FileItem& item) { Browser::shared().reanalyzeBPM(item); };
    s.copyText = [](const QString& text) {
        // The clipboard needs a QGuiApplication. Under a plain QCoreApplication, or with no
        // application object, the cast gives null and the text is not copied.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::clipboard()->setText(text);
    };
    // Both are borrowed pointers to program-wide objects; the services struct must not delete
    // them.
    s.workspace = &Workspace::system();
    s.terminal = &TerminalLauncher::shared();

    // Archives: the menu's three commands go to the archive service, which plans, asks and queues.
    s.isExtractable = [](const QString& path) { return ArchiveService::isExtractable(path); };
    s.extract = [](const QStringList& archives, ExtractionPlace place) {
        // Only beside maps to besideArchive(); any other place becomes hereBeside(), so a new
        // ExtractionPlace value needs its own case here.
        ArchiveService::shared().extract(archives, place == ExtractionPlace::beside ? ExtractionDestination::besideArchive()
                                                                                   : ExtractionDestination::hereBeside());
    };
    s.presentExtraction = [](const QStringList& archives) { ArchiveService::shared().present(archives); };
    // This is set on the shared service rather than in s, so it applies to every user of the
    // archive service, and wiring again replaces it with the same behaviour.
    ArchiveService::shared().setOpenFolder([](const QString& folder) { Browser::shared().navigate(folder); });

    // Out of the shown collection, and off the screen: the browser lists the collection again.
    s.removeFromCollection = [](const QStringList& paths) { Browser::shared().removeFromCollection(paths); };
}

} // namespace qm
