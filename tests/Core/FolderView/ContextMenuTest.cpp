/*
 * Drives the file context menu over a real temporary folder and checks which entries it builds,
 * how they are labelled and enabled, and what choosing one does. The fixture's service callbacks
 * write a line to one shared log or answer from plain members such as shelf, queue, collections
 * and nameAnswer. A test sets those members, selects rows, asks for entries or chooses a key, then
 * compares the log. Effects inside the browser's own area are read back from the pasteboard, the
 * window presenter, the operation queue or the browser. The last test uses no menu and checks
 * which files count as programs.
 */
#include "Fakes.h"
#include "FolderViewFixture.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FileContextMenu.h"
#include "Core/FolderView/PathCopier.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/FilePasteboard.h"
#include "Platform/TerminalLauncher.h"
#include "Core/Window/WindowPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace foldertest;
using qm::FileContextMenu;
using qm::MenuEntry;

namespace {

// A real folder: a.txt, b.zip, c.zip, run.sh (executable), app.desktop, song.mp3, the folder sub
// and a folder named x.zip. The browser's own actions (favourites, clipboard, Trash question, paste)
// run for real; every service of another area is wired to a recorder.
class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links in the temporary path are resolved up front, because later checks compare full
        // paths as strings.
        root = QFileInfo(qmtest::makeTempDir(QStringLiteral("menu"))).canonicalFilePath();
        for (const char* name : {"a.txt", "b.zip", "c.zip", "run.sh", "app.desktop", "song.mp3"})
            ASSERT_TRUE(qmtest::writeFile(root + QLatin1Char('/') + QLatin1String(name), "x"));
        // The content is only "x", with no script header, so beyond its name just the owner's
        // execute bit sets this file apart.
        QFile::setPermissions(root + QStringLiteral("/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(root + QStringLiteral("/sub"));
        // A folder with an archive's suffix: the extractable check below goes by suffix alone and
        // would accept it, so something else has to keep the archive commands off it.
        QDir().mkpath(root + QStringLiteral("/x.zip"));
        settings.values.trashWarnMB = 0; // the Trash question waits at once, without a size walk
        browser = browsertest::openBrowser(root, settings);
        // Six files and two folders make 8. An incomplete listing stops the setup here, since
        // row() can find only what the browser shows.
        ASSERT_EQ(browser->visibleItems().size(), 8);
        // Built before the services are filled in. Tests also change services later, for example
        // gitRoot and confirm, and expect the change to count, so the actions must keep looking at
        // this very object.
        actions = std::make_unique<qm::FileActions>(*browser, services, qm::FileOperationQueue::shared());
        // The clipboard is shared by the tests, and files left on it would enable Paste where a
        // test expects it disabled.
        qm::FilePasteboard::clear();

        // No preferred terminal and only xterm to be found, so the result does not depend on the
        // machine. The fake starter records the launch and no process starts.
        terminal = std::make_unique<qm::TerminalLauncher>(qm::TerminalLauncher::Environment{
            .preferred = [] { return std::optional<QString>(); },
            .findExecutable = [](const QString& p) { return p == QLatin1String("xterm") ? QStringLiteral("/usr/bin/xterm") : QString(); },
            .starter = &starter,
        });
        services.workspace = &workspace;
        services.terminal = terminal.get();
        services.play = [this](const qm::FileItem& item, const QList<qm::FileItem>&) { log << "play " + item.name; };
        services.shelfActivePaths = [this] { return shelf; };
        services.shelfRemove = [this](const QString& path) { log << "unshelve " + names({path}); };
        services.shelfReveal = [this](const QStringList& paths) { log << "shelve " + names(paths); };
        services.copyQueuePaths = [this] { return queue; };
        services.copyQueueAdd = [this](const QStringList& paths) { log << "queue " + names(paths); };
        services.copyQueueRemove = [this](const QString& path) { log << "unqueue " + names({path}); };
        // The third field says whether the clicked path is already in the collection: with c1
        // holding a.txt, a click on a.txt gives {c1, Mixes, true} and a click on b.zip gives
        // false.
        services.collections = [this](const QString& clicked) {
            QList<qm::CollectionEntry> out;
            for (const auto& c : collections)
                out.append({c.id, c.name, c.holds.contains(clicked)});
            return out;
        };
        services.addToCollection = [this](const QString& id, const QStringList& paths) { log << "collect " + id + ": " + names(paths); };
        // The returned id differs from the name, "Live" becoming "new-Live", so the log shows that
        // files are added under the id given back here and not under the typed name.
        services.createCollection = [](const QString& name) { return std::optional<QString>(QStringLiteral("new-") + name); };
        services.removeFromCollection = [this](const QStringList& paths) { log << "uncollect " + names(paths); };
        // Answers before returning, so whatever follows from the name is in the log as soon as
        // choose() is done. An empty nameAnswer plays a cancelled question.
        services.askName = [this](const QString& title, const QString& message, const QString& initial,
                                  std::function<void(std::optional<QString>)> done) {
            log << "ask " + title + " / " + message + " / " + initial;
            done(nameAnswer);
        };
        services.isExtractable = [](const QString& path) { return path.endsWith(QLatin1String(".zip")); };
        // The place is part of the log line because extract and extractHere come through this same
        // callback with the same paths.
        services.extract = [this](const QStringList& paths, qm::ExtractionPlace place) {
            log << QStringLiteral("extract %1 %2").arg(place == qm::ExtractionPlace::beside ? "beside" : "here", names(paths));
        };
        services.presentExtraction = [this](const QStringList& paths) { log << "extract to " + names(paths); };
        services.reanalyzeBPM = [this](const qm::FileItem& item) { log << "bpm " + item.name; };
        services.copyText = [this](const QString& text) { log << "text " + text; };
        // The question is logged whatever the answer. The accepted callback runs inside this call,
        // and only if the test has set acceptConfirmation.
        services.confirm = [this](const qm::Confirmation& c, std::function<void()> accepted) {
            log << "confirm " + c.title + " / " + c.message;
            if (acceptConfirmation)
                accepted();
        };
    }

    void TearDown() override
    {
        qm::FilePasteboard::clear();
        // Pasted copies land in the temporary folder; wait for them before it goes.
        qmtest::waitUntil([] { return !qm::FileOperationQueue::shared().hasActive(); });
    }
    // Files on the clipboard (a.txt) or none.
    void setPasteboardHasFiles(bool has)
    {
        if (has)
            qm::FilePasteboard::write({root + QStringLiteral("/a.txt")});
        else
            qm::FilePasteboard::clear();
    }

    // Reduces paths to "a.txt,b.zip" so that expected texts need not contain the temporary folder.
    // The order of the list is kept and is therefore part of each comparison.
    static QString names(const QStringList& paths)
    {
        QStringList out;
        for (const QString& p : paths)
            out.append(QFileInfo(p).fileName());
        return out.join(QLatin1Char(','));
    }
    // Looks the item up by name among the visible rows. An unknown name marks the test as failed
    // but does not stop it; the caller goes on with a default item.
    qm::FileItem row(const QString& name) const
    {
        for (const qm::FileItem& item : browser->visibleItems())
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
    // Takes names for readability, while the browser's selection is a set of paths.
    void selectRows(const QStringList& rows)
    {
        QSet<QString> set;
        for (const QString& r : rows)
            set.insert(row(r).path);
        browser->setSelected(set);
    }
    // Searches depth first, submenus included, and gives nullptr if the key is nowhere. The result
    // points into the list passed in, so that list must outlive it; never pass a temporary and
    // keep the pointer.
    static const MenuEntry* find(const QList<MenuEntry>& entries, const QString& key)
    {
        for (const MenuEntry& e : entries) {
            if (e.key == key)
                return &e;
            if (const MenuEntry* inner = find(e.children, key))
                return inner;
        }
        return nullptr;
    }
    // Copies the label out before the local entries are destroyed. The marker "<absent>" keeps a
    // missing entry apart from one with an empty label.
    QString label(const QString& name, const char* key)
    {
        const QList<MenuEntry> entries = FileContextMenu(*actions).entries(row(name));
        const MenuEntry* e = find(entries, QString::fromLatin1(key));
        return e ? e->label : QStringLiteral("<absent>");
    }
    // Top level only, with "-" for a divider, so one comparison covers both order and grouping.
    // Entries of the collections submenu do not show up here.
    QStringList keys(const qm::FileItem& item)
    {
        QStringList out;
        for (const MenuEntry& e : FileContextMenu(*actions).entries(item))
            out.append(e.isDivider() ? QStringLiteral("-") : e.key);
        return out;
    }
    // Sends the key without first looking whether the entry is listed or enabled. PasteRule relies
    // on this to show that a disabled Paste does nothing when chosen.
    void choose(const QString& name, const char* key)
    {
        FileContextMenu(*actions).choose(row(name), QString::fromLatin1(key));
    }

    // A collection as the fake service knows it; holds contains full paths, not names.
    struct Collection {
        QString id, name;
        QSet<QString> holds;
    };

    QString root;
    browsertest::TestSettings settings;
    std::unique_ptr<qm::Browser> browser;
    qm::FolderViewServices services;
    // Declared after the browser and the services it was built over, so it is destroyed before
    // them.
    std::unique_ptr<qm::FileActions> actions;
    FakeWorkspace workspace;
    FakeStarter starter;
    // Holds the address of starter and is declared after it, which makes it go first.
    std::unique_ptr<qm::TerminalLauncher> terminal;
    // Shared by the recording callbacks, so a comparison also checks the order of calls across
    // services.
    QStringList log;
    QStringList shelf, queue;
    QList<Collection> collections;
    // Questions are declined unless a test says otherwise.
    bool acceptConfirmation = false;
    std::optional<QString> nameAnswer;
};

} // namespace

TEST_F(Menu, EntriesInOrder)
{
    setPasteboardHasFiles(true);
    // The audio file gets play and reanalyzeBPM but no archive group; the archive below gets the
    // reverse. Paste is listed in both.
    EXPECT_EQ(keys(row(QStringLiteral("song.mp3"))),
              (QStringList{"play", "open", "quickLook", "favorite", "addToCollection", "-", "shelf", "copyQueue",
                           "rename", "-", "copy", "paste", "-", "showInFiles", "terminal", "copyPath",
                           "reanalyzeBPM", "-", "trash"}));
    EXPECT_EQ(keys(row(QStringLiteral("b.zip"))),
              (QStringList{"open", "quickLook", "favorite", "addToCollection", "-", "shelf", "copyQueue", "rename",
                           "-", "extract", "extractHere", "extractTo", "-", "copy", "paste", "-", "showInFiles",
                           "terminal", "copyPath", "-", "trash"}));
    // Nothing of another area wired: the features not built (player, copy queue, archives) stay out,
    // the built ones show disabled and say why; nothing else goes.
    qm::FolderViewServices bare;
    // Only these two pointers are set. The callbacks stay empty, and the menu has to notice that
    // before offering or calling them.
    bare.workspace = &workspace;
    bare.terminal = terminal.get();
    // A second set of actions over the same browser leaves the fixture's fully wired one untouched
    // for the end of the test.
    qm::FileActions bareActions(*browser, bare, qm::FileOperationQueue::shared());
    // Paste stays in the list with an empty clipboard but is disabled, which adds the third reason
    // expected below.
    setPasteboardHasFiles(false);
    const QList<MenuEntry> entries = FileContextMenu(bareActions).entries(row(QStringLiteral("b.zip")));
    QStringList bareKeys, disabled;
    for (const MenuEntry& e : entries) {
        bareKeys.append(e.isDivider() ? QStringLiteral("-") : e.key);
        if (!e.isDivider() && !e.enabled)
            disabled.append(e.key + ": " + e.reason);
    }
    // Compared with the wired menu for b.zip, copyQueue is gone and so is the whole extract group
    // together with its divider, so no two dashes stand side by side.
    EXPECT_EQ(bareKeys, (QStringList{"open", "quickLook", "favorite", "addToCollection", "-", "shelf", "rename", "-",
                                     "copy", "paste", "-", "showInFiles", "terminal", "copyPath", "-", "trash"}));
    EXPECT_EQ(disabled, (QStringList{"addToCollection: Collections are not available.",
                                     "shelf: The shelf is not available.",
                                     "paste: The clipboard holds no files."}));
    const QList<MenuEntry> full = FileContextMenu(*actions).entries(row(QStringLiteral("a.txt")));
    const MenuEntry* trash = find(full, QStringLiteral("trash"));   // points into `full`, kept alive
    ASSERT_TRUE(trash);
    EXPECT_TRUE(trash->destructive);
}

// A click inside a multiple selection acts on the whole selection, a click elsewhere on the
// clicked item alone. Labels carry a number only for more than one target.
TEST_F(Menu, LabelsForOneAndThreeTargets)
{
    const struct {
        const char* title;
        QStringList selected;
        QString clicked;
        QString rename, copy, trash, remove;
    } cases[] = {
        {"clicked item outside a selection acts alone", {"b.zip", "c.zip"}, "a.txt",
         "Rename…", "Copy", "Move to Trash", "Remove from Collection"},
        {"one of three selected", {"a.txt", "b.zip", "c.zip"}, "a.txt",
         "Rename 3 Items…", "Copy 3 Items", "Move 3 Items to Trash", "Remove 3 Items from Collection"},
        {"alone in the selection", {"a.txt"}, "a.txt", "Rename…", "Copy", "Move to Trash", "Remove from Collection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The end of each round leaves a collection active, which would bring the remove entry
        // back and break the "<absent>" check.
        browser->setActiveCollection(std::nullopt);
        selectRows(c.selected);
        EXPECT_EQ(label(c.clicked, FileContextMenu::rename), c.rename);
        EXPECT_EQ(label(c.clicked, FileContextMenu::copy), c.copy);
        EXPECT_EQ(label(c.clicked, FileContextMenu::trash), c.trash);
        EXPECT_EQ(label(c.clicked, FileContextMenu::removeFromCollection), QStringLiteral("<absent>"));
        // The log is later expected to hold exactly one line, from copying the file name. That
        // also shows that trash, copy, rename and favourite do not pass through the recorders.
        log.clear();
        choose(c.clicked, FileContextMenu::trash);
        choose(c.clicked, FileContextMenu::copy);
        choose(c.clicked, FileContextMenu::rename);
        // Works out the expected targets apart from the menu: b.zip and c.zip selected with a
        // click on a.txt gives "a.txt", while all three selected gives the three names in the
        // order the browser reports them.
        const QString targets = c.selected.size() > 1 && c.selected.contains(c.clicked)
            ? names(browser->selectedURLs()) : c.clicked;
        EXPECT_EQ(names(qm::WindowPresenter::of(*browser).pendingTrash().value_or(QStringList())), targets); // the window's one question
        EXPECT_EQ(names(qm::FilePasteboard::read()), targets);
        EXPECT_EQ(names(qm::WindowPresenter::of(*browser).renameTargets().value_or(QStringList())), targets);
        // Withdraws the unanswered question, so the files stay on disk for the next round and no
        // question is left pending.
        qm::WindowPresenter::of(*browser).cancelPendingTrash();
        // The clicked item alone: favourite, terminal, copy path.
        const bool wasFavorite = browser->isFavorite(row(c.clicked).path);
        // Every round clicks a.txt and flips its favourite state, so the expected label depends on
        // the state read just before and both wordings get their turn.
        EXPECT_EQ(label(c.clicked, FileContextMenu::favorite),
                  wasFavorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"));
        choose(c.clicked, FileContextMenu::favorite);
        EXPECT_EQ(browser->isFavorite(row(c.clicked).path), !wasFavorite);
        choose(c.clicked, FileContextMenu::copyFilename);
        EXPECT_EQ(log, (QStringList{"text " + c.clicked}));
        // While a collection is shown, its remove entry counts too.
        browser->setActiveCollection(QStringLiteral("c1"));
        // The selection is set again so that the count in the label does not depend on what
        // switching the collection did to it. No collection "c1" is set up in the fake service;
        // being shown is enough for the entry.
        selectRows(c.selected);
        EXPECT_EQ(label(c.clicked, FileContextMenu::removeFromCollection), c.remove);
    }
}

TEST_F(Menu, ExtractCountsArchivesOnly)
{
    // Three items are selected but a.txt is no archive, so the label counts 2.
    selectRows({"b.zip", "c.zip", "a.txt"});
    EXPECT_EQ(label("b.zip", FileContextMenu::extract), QStringLiteral("Extract 2 Archives"));
    EXPECT_EQ(label("b.zip", FileContextMenu::extractHere), QStringLiteral("Extract Here"));
    EXPECT_EQ(label("b.zip", FileContextMenu::extractTo), QStringLiteral("Extract To…"));
    // Only the clicked item decides whether archive commands are offered.
    EXPECT_EQ(label("a.txt", FileContextMenu::extract), QStringLiteral("<absent>"));
    // The path ends in .zip and passes the fake check, yet a folder must not be offered for
    // extraction.
    EXPECT_EQ(label("x.zip", FileContextMenu::extract), QStringLiteral("<absent>"));
    selectRows({"b.zip"});
    EXPECT_EQ(label("b.zip", FileContextMenu::extract), QStringLiteral("Extract Archive"));
    // Two items selected, one of them an archive: the singular wording shows that the number comes
    // from the archives and not from the selection.
    selectRows({"b.zip", "a.txt"});
    EXPECT_EQ(label("b.zip", FileContextMenu::extract), QStringLiteral("Extract Archive"));

    selectRows({"b.zip", "c.zip", "a.txt"});
    // The click is on c.zip, yet b.zip is expected first: the targets keep the selection's order,
    // and a.txt is dropped from all three commands.
    choose("c.zip", FileContextMenu::extract);
    choose("c.zip", FileContextMenu::extractHere);
    choose("c.zip", FileContextMenu::extractTo);
    EXPECT_EQ(log, (QStringList{"extract beside b.zip,c.zip", "extract here b.zip,c.zip", "extract to b.zip,c.zip"}));
}

// A clicked folder receives the files itself. A clicked file stands for the folder being shown,
// except among the favourites, where it gives no destination and Paste is disabled.
TEST_F(Menu, PasteRule)
{
    const struct {
        const char* title;
        bool hasFiles;
        bool favoritesView;
        const char* clicked;
        bool offered;
        // Destination below root. Empty means root itself when Paste is offered, and is not looked
        // at otherwise.
        const char* into;
    } cases[] = {
        {"empty pasteboard", false, false, "sub", false, ""},
        {"on a folder", true, false, "sub", true, "sub"},
        {"on a file in a plain folder: the shown folder", true, false, "a.txt", true, ""},
        {"on a folder in the favourites", true, true, "sub", true, "sub"},
        {"on a file in the favourites", true, true, "a.txt", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        setPasteboardHasFiles(c.hasFiles);
        browser->setFavoritesView(c.favoritesView);
        browser->setItems(browser->items()); // the favourites view keeps the listed rows here
        const QList<MenuEntry> shown = FileContextMenu(*actions).entries(row(c.clicked));
        const MenuEntry* paste = find(shown, QStringLiteral("paste"));
        ASSERT_TRUE(paste) << "Paste is always listed";
        EXPECT_EQ(paste->enabled, c.offered);
        // The reason must be empty exactly when the entry is enabled, so a disabled Paste always
        // explains itself.
        EXPECT_EQ(paste->reason.isEmpty(), c.offered);
        // Kept as a reference, because the size is read again after choosing. The queue is shared
        // and may still list jobs of earlier rounds, so only the growth is checked.
        const auto& jobs = qm::FileOperationQueue::shared().jobs();
        const qsizetype before = jobs.size();
        // The clipboard is read off the main thread: an offered paste has its job once it has ended.
        int ended = 0;
        // Its destruction at the end of the round cuts the connection, whose lambda refers to the
        // local counter. Without it a later signal would write to a dead variable.
        QObject context;
        QObject::connect(browser.get(), &qm::Browser::pasteEnded, &context, [&] { ++ended; });
        // Chosen in the disabled cases too, where the job count must stay as it was.
        choose(c.clicked, FileContextMenu::paste);
        if (c.offered) {
            // Only an offered paste is waited for; the other cases are checked at once.
            ASSERT_TRUE(qmtest::waitUntil([&] { return ended > 0; }));
        }
        ASSERT_EQ(jobs.size(), before + (c.offered ? 1 : 0));
        if (c.offered) {
            // For "sub" the newest job must point at root/sub, for an empty into at root without a
            // trailing slash.
            EXPECT_EQ(jobs.last().destinationFolder.value_or(QString()),
                      root + (*c.into ? "/" + QString::fromLatin1(c.into) : QString()));
        }
    }
}

// The entry appears for an item whose parent is not the folder shown, and for items in the
// favourites view.
TEST_F(Menu, EnclosingFolderOnlyWhenElsewhere)
{
    EXPECT_EQ(label("a.txt", FileContextMenu::enclosingFolder), QStringLiteral("<absent>"));
    // far.txt is never written to disk, so the entry has to follow from the path in the record.
    qm::FileItem outside = browsertest::file(QStringLiteral("far.txt"), 1, qm::FileKind::document, root + QStringLiteral("/sub"));
    QStringList k = keys(outside);
    EXPECT_TRUE(k.contains(QStringLiteral("enclosingFolder")));
    browser->setFavoritesView(true);
    browser->setItems(browser->items());
    // The same row had no such entry at the start of the test; only the view has changed.
    EXPECT_EQ(label("a.txt", FileContextMenu::enclosingFolder), QStringLiteral("Go to Enclosing Folder"));
}

// Both entries offer removal only if every target is already in. Here one of two is on the shelf,
// so it reads Add, while both are in the copy queue, so it reads Remove.
TEST_F(Menu, ShelfAndCopyQueueFollowEveryTarget)
{
    selectRows({"a.txt", "b.zip"});
    shelf = {row("a.txt").path};
    queue = {row("a.txt").path, row("b.zip").path};
    EXPECT_EQ(label("a.txt", FileContextMenu::shelf), QStringLiteral("Add to Shelf"));
    EXPECT_EQ(label("a.txt", FileContextMenu::copyQueue), QStringLiteral("Remove from Copy Queue"));
    choose("a.txt", FileContextMenu::shelf);
    choose("a.txt", FileContextMenu::copyQueue);
    // Adding hands over all targets in one call, including a.txt, which is already on the shelf.
    // Removing goes path by path, hence two lines for the queue.
    EXPECT_EQ(log, (QStringList{"shelve a.txt,b.zip", "unqueue a.txt", "unqueue b.zip"}));
    shelf.clear();
    selectRows({"c.zip"});
    EXPECT_EQ(label("c.zip", FileContextMenu::shelf), QStringLiteral("Add to Shelf"));
}

TEST_F(Menu, CollectionsSubmenu)
{
    const auto submenu = [&](const char* name) {
        const QList<MenuEntry> entries = FileContextMenu(*actions).entries(row(QString::fromLatin1(name)));
        // Returns a copy of the entry with its children, since find() points into the local list
        // that ends with this lambda.
        return *find(entries, QStringLiteral("addToCollection"));
    };
    MenuEntry sub = submenu("a.txt");
    // With no collections the submenu holds just the command for a new one, without a divider. Two
    // collections later give 2 + 1 divider + 1 command = 4.
    ASSERT_EQ(sub.children.size(), 1);
    EXPECT_EQ(sub.children[0].label, QStringLiteral("New Collection…"));

    collections = {{"c1", "Mixes", {row("a.txt").path}}, {"c2", "Stems", {}}};
    selectRows({"a.txt", "b.zip"});
    sub = submenu("a.txt");
    ASSERT_EQ(sub.children.size(), 4);
    EXPECT_EQ(sub.children[0].label, QStringLiteral("Mixes"));
    EXPECT_FALSE(sub.children[0].enabled); // holds the clicked item, whatever the others
    EXPECT_TRUE(sub.children[1].enabled);
    EXPECT_TRUE(sub.children[2].isDivider());
    // A collection's key is "collection:" followed by its id. The click is inside the selection,
    // so both files are added.
    choose("a.txt", "collection:c2");
    nameAnswer = QStringLiteral("Live");
    choose("a.txt", FileContextMenu::newCollection);
    // The second try plays a cancelled question: it leaves an ask line in the log but no collect
    // line after it.
    nameAnswer.reset();
    choose("a.txt", FileContextMenu::newCollection);
    EXPECT_EQ(log, (QStringList{"collect c2: a.txt,b.zip",
                                "ask New Collection / The files are added straight away. / a.txt",
                                "collect new-Live: a.txt,b.zip",
                                "ask New Collection / The files are added straight away. / a.txt"}));
}

// Paths are measured from the git root if the service gives one, otherwise from the folder shown.
// A file outside the base yields its bare name, with no "../" steps.
TEST_F(Menu, RelativePathsWithAndWithoutGitRoot)
{
    const QString a = row("a.txt").path;
    EXPECT_EQ(FileContextMenu(*actions).relativePath(row("a.txt")), QStringLiteral("a.txt"));
    qm::FileItem deep = browsertest::file(QStringLiteral("n.txt"), 1, qm::FileKind::document, root + QStringLiteral("/sub"));
    ASSERT_TRUE(qmtest::writeFile(deep.path, "x"));
    EXPECT_EQ(FileContextMenu(*actions).relativePath(deep), QStringLiteral("sub/n.txt"));
    qm::FileItem outside = browsertest::file(QStringLiteral("o.txt"), 1, qm::FileKind::document, QStringLiteral("/elsewhere"));
    EXPECT_EQ(FileContextMenu(*actions).relativePath(outside), QStringLiteral("o.txt"));

    // A working copy above the shown folder: paths are measured from the root the git model gives,
    // and a ".git" the model has not reported is not looked for here.
    const QString repo = QFileInfo(qmtest::makeTempDir(QStringLiteral("repo"))).canonicalFilePath();
    const QString shown = repo + QStringLiteral("/src/ui");
    ASSERT_TRUE(QDir().mkpath(shown));
    ASSERT_TRUE(QDir().mkpath(repo + QStringLiteral("/.git")));
    ASSERT_TRUE(qmtest::writeFile(shown + QStringLiteral("/view.qml"), "x"));
    browser->navigate(shown);
    // Navigation lists the new folder asynchronously; row() would not find view.qml before the
    // listing has settled.
    ASSERT_TRUE(browsertest::settle(*browser));
    // The .git folder exists two levels up, yet without a gitRoot service the path is still
    // measured from the folder shown.
    EXPECT_EQ(FileContextMenu(*actions).relativePath(row(QStringLiteral("view.qml"))), QStringLiteral("view.qml"));
    QStringList asked;
    // Installed on the live services object and picked up by the existing actions. The lambda
    // refers to locals of this test.
    services.gitRoot = [&](const QString& folder) {
        asked << folder;
        return std::optional<QString>(repo);
    };
    EXPECT_EQ(FileContextMenu(*actions).relativePath(row(QStringLiteral("view.qml"))),
              QStringLiteral("src/ui/view.qml"));
    // Exactly one question, and it is about the folder shown, not about the file.
    EXPECT_EQ(asked, QStringList{shown});
    log.clear();
    choose(QStringLiteral("view.qml"), FileContextMenu::copyRelativePath);
    choose(QStringLiteral("view.qml"), FileContextMenu::copyFullPath);
    EXPECT_EQ(log, (QStringList{"text src/ui/view.qml", "text " + shown + "/view.qml"}));
    // Drops the lambda before the locals it refers to go out of scope, as the fixture outlives the
    // test body.
    services.gitRoot = nullptr;

    // A link to a file resolves before measuring.
    const QString linked = QFileInfo(qmtest::makeTempDir(QStringLiteral("linked"))).canonicalFilePath();
    ASSERT_TRUE(qmtest::writeFile(linked + QStringLiteral("/f.txt"), "x"));
    // The first argument is the target, the second the new link, so alias.txt leads to f.txt and
    // is reported under that name.
    ASSERT_TRUE(QFile::link(linked + QStringLiteral("/f.txt"), linked + QStringLiteral("/alias.txt")));
    EXPECT_EQ(qm::PathCopier::relative(linked + QStringLiteral("/alias.txt"), linked), QStringLiteral("f.txt"));
    EXPECT_EQ(qm::PathCopier::relative(a, std::nullopt), QStringLiteral("a.txt"));
    // A longer sibling's name is not inside the base.
    EXPECT_EQ(qm::PathCopier::relative(QStringLiteral("/w/project2/x.c"), QStringLiteral("/w/proj")), QStringLiteral("x.c"));
}

// Plain files open straight away; programs open only after the question is accepted, and folders
// never reach the workspace.
TEST_F(Menu, OpeningProgramsAsksFirst)
{
    choose("a.txt", FileContextMenu::open);
    EXPECT_EQ(workspace.opened, QStringList{row("a.txt").path});
    EXPECT_TRUE(log.isEmpty());

    // Two different signs of a program: run.sh has the execute bit, while app.desktop was written
    // without setting one and is recognised all the same.
    for (const char* program : {"run.sh", "app.desktop"}) {
        SCOPED_TRACE(program);
        workspace.opened.clear();
        log.clear();
        acceptConfirmation = false;
        choose(program, FileContextMenu::open);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].startsWith(QStringLiteral("confirm This will run a program / ")));
        EXPECT_TRUE(log[0].contains(QStringLiteral("“") + QLatin1String(program) + QStringLiteral("”")));
        // The declined question must leave the workspace untouched; asking alone opens nothing.
        EXPECT_TRUE(workspace.opened.isEmpty());
        acceptConfirmation = true;
        choose(program, FileContextMenu::open);
        // The fake question accepts inside the call, so the path is recorded by the time choose()
        // returns.
        EXPECT_EQ(workspace.opened, QStringList{row(program).path});
    }
    // Without a way to ask, a program is not opened at all.
    workspace.opened.clear();
    services.confirm = nullptr;
    choose("run.sh", FileContextMenu::open);
    EXPECT_TRUE(workspace.opened.isEmpty());
    // A folder opens in the window.
    choose("sub", FileContextMenu::open);
    // The location changes within the call, so there is no need to wait for the new listing.
    EXPECT_EQ(browser->location(), root + QStringLiteral("/sub"));
}

// One sign is enough: content, name or execute bit. The script and the ELF file count without the
// bit, and Thing.AppImage counts although it holds only "x".
TEST(Workspace, ProgramsByBitsTypeAndName)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("prog"));
    const struct {
        const char* name;
        // The ELF case gives its length, 7, and appends 64 zero bytes, because a plain literal
        // would end at the first zero. Its text is split after \x7f since the E that follows is a
        // hex digit and would be read as part of the escape.
        QByteArray bytes;
        bool executable;
        bool program;
    } cases[] = {
        {"notes.txt", "hello", false, false},
        {"photo.png", "\x89PNG\r\n\x1a\n", false, false},
        {"tool", "#!/bin/sh\necho hi\n", true, true},
        {"script-no-bit", "#!/bin/sh\necho hi\n", false, true},
        {"Thing.AppImage", "x", false, true},
        {"launcher.desktop", "[Desktop Entry]\nExec=sh\n", false, true},
        {"setup.exe", "MZ", false, true},
        {"elf-no-bit", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(qmtest::writeFile(path, c.bytes));
        if (c.executable)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(qm::Workspace::isProgram(path), c.program);
    }
    // Folders normally carry execute bits too, where they mean access, so the bit must not count
    // for them.
    EXPECT_FALSE(qm::Workspace::isProgram(dir));
}
