// Trash requests, copy, cut and paste through the clipboard, and drops.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include "Core/Browser/DragSession.h"
#include "Core/Browser/DropCollector.h"
#include "Core/Browser/DropPlan.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/FilePasteboard.h"
#include "Platform/NativePath.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace browsertest;
using qm::Browser;
using qm::FileOperationKind;
using qm::FileOperationQueue;

namespace {

// Turns off the watching of mounts and leaves the other services at their defaults.
qm::BrowserServices quietServices()
{
    qm::BrowserServices services;
    services.watchMounts = false;
    return services;
}

// Waits for the first listing before returning, so callers can read rows or count jobs at once.
// The outcome of the wait is not passed on; a caller that needs rows has to assert them itself.
// The settings must outlive the browser, which reads them through the source taken here.
std::unique_ptr<Browser> browserAt(const QString& dir, TestSettings& settings)
{
    auto browser = std::make_unique<Browser>(dir, settings.source(), quietServices());
    settle(*browser);
    return browser;
}

// Pastes and waits until the browser has handled the request (parsed off the main thread).
bool pasteAndWait(Browser& browser, bool moving, const std::optional<QString>& into = std::nullopt)
{
    // The counter is connected before paste() is called, so the signal cannot be missed. A true
    // result means the request was handled, which includes a paste that submits nothing; it does
    // not mean the files have been copied, so callers still wait for the queue.
    int ended = 0;
    // Ends the connection when this function returns. Without it a later pasteEnded from the same
    // browser would write to a counter that no longer exists.
    QObject context;
    QObject::connect(&browser, &Browser::pasteEnded, &context, [&] { ++ended; });
    browser.paste(moving, into);
    return qmtest::waitUntil([&] { return ended > 0; }, std::chrono::seconds(20));
}

// A clipboard another program owns: its formats arrive as the bytes it offers. (QMimeData's own
// text/uri-list goes through a URL list both ways, seconds of work for a list of 64 MiB that
// belongs to the test, not to the program.)
class TransfersForeignClipboard : public QMimeData {
public:
    TransfersForeignClipboard(QString type, QByteArray bytes) : m_type(std::move(type)), m_bytes(std::move(bytes)) {}
    QStringList formats() const override { return {m_type}; }
    bool hasFormat(const QString& type) const override { return type == m_type; }

protected:
    // QMimeData fetches its data through this override. The invalid QVariant for other types reads
    // as "not offered", so only the one raw format ever reaches the program.
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        return type == m_type ? QVariant(m_bytes) : QVariant();
    }

private:
    QString m_type;
    QByteArray m_bytes;
};

} // namespace

TEST(Drops, PlanTable)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("drops"));
    const QString dest = root + QStringLiteral("/dest");
    // mkpath() creates the missing parents too, so this makes both dest and dest/inner.
    QDir().mkpath(dest + QStringLiteral("/inner"));
    const QString a = makeFile(root + QStringLiteral("/a.txt"), 1);
    const QString b = makeFile(root + QStringLiteral("/b.txt"), 1);
    const QString there = makeFile(dest + QStringLiteral("/there.txt"), 1);
    const QString far = makeFile(root + QStringLiteral("/far/c.txt"), 1);
    const QString unknown = makeFile(root + QStringLiteral("/unknown/d.txt"), 1);
    // Devices by place: "far" is another file system, "unknown" cannot be read.
    const qm::DropPlan::DeviceOf device = [&](const QString& path) -> std::optional<quint64> {
        if (path.startsWith(root + QStringLiteral("/far")))
            return 2;
        if (path.startsWith(root + QStringLiteral("/unknown")))
            return std::nullopt;
        return 1;
    };
    struct Case {
        const char* name;
        QStringList paths;
        QString folder;
        bool copyModifier;
        // The first list holds the paths to copy, the second those to move; an empty plan means
        // the drop is refused.
        qm::DropPlan expected;
    };
    // One drop can split. With {far, a} onto dest, far is on device 2 and dest on 1, so it is
    // copied, while a shares device 1 and is moved.
    const QList<Case> cases = {
        {"same file system moves", {a, b}, dest, false, {{}, {a, b}}},
        {"a folder onto itself is refused", {dest}, dest, false, {}},
        {"a folder into its own subfolder is refused", {dest}, dest + QStringLiteral("/inner"), false, {}},
        {"already there is skipped", {a, there}, dest, false, {{}, {a}}},
        {"the copy modifier copies, even what is already there", {a, there}, dest, true, {{a, there}, {}}},
        {"another file system copies", {far, a}, dest, false, {{far}, {a}}},
        {"an unreadable file system copies", {unknown}, dest, false, {{unknown}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qm::DropPlan::make(c.paths, c.folder, c.copyModifier, device), c.expected);
    }
}

TEST(Drops, TheQueueRecordsTheJobsInOrder)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("dropjobs"));
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(dest);
    const QString a = makeFile(root + QStringLiteral("/a.txt"), 1);
    const QString b = makeFile(root + QStringLiteral("/b.txt"), 1);
    const QString there = makeFile(dest + QStringLiteral("/there.txt"), 1);
    TestSettings settings;
    auto browser = browserAt(root, settings);

    // The queue is shared by the whole process and may already hold jobs of earlier tests, so only
    // those added after this count are compared.
    qsizetype before = FileOperationQueue::shared().jobs().size();
    // "there" already lies in dest, so moving it would change nothing and the job carries a alone.
    // The job is recorded during the call, before the queue has run it.
    browser->receiveDrop({a, there}, dest, false);
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::move, {a}}}));
    ASSERT_TRUE(queueSettled());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.txt")));

    // Delivered by the drop collector with the copy modifier held: one copy job with both.
    before = FileOperationQueue::shared().jobs().size();
    // The receiver passes no copy flag to receiveDrop(). The flag given to deliver() reaches it
    // through deliveringCopyModifier(), which is why a copy job results and why "there" is kept
    // although it is already in dest.
    const int delivered = qm::DropCollector::deliver(
        QList<QUrl>{QUrl::fromLocalFile(b), QUrl::fromLocalFile(there)}, true, {},
        [&](const QStringList& paths) { browser->receiveDrop(paths, dest); });
    EXPECT_EQ(delivered, 2);
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {b, there}}}));
    // The modifier is set only while the receiver runs; a value left behind would turn a later
    // drop into a copy.
    EXPECT_FALSE(qm::DropCollector::deliveringCopyModifier().has_value());
    ASSERT_TRUE(queueSettled());

    // Dropping the shown folder into itself submits nothing.
    before = FileOperationQueue::shared().jobs().size();
    browser->receiveDrop({dest}, dest, false);
    EXPECT_TRUE(jobsSince(before).isEmpty());
}

TEST(Drops, OnlyLocalFileUrlsArrive)
{
    // Two of the five get through: the file URL without a host and the one with "localhost". The
    // URL with "otherhost" has the file scheme too, but its path belongs to another machine.
    const QList<QUrl> urls = {QUrl(QStringLiteral("https://example.com/a.txt")), QUrl(QStringLiteral("file:///srv/x.txt")),
                              QUrl(QStringLiteral("file://otherhost/y.txt")), QUrl(QStringLiteral("file://localhost/z.txt")),
                              QUrl(QStringLiteral("smb://server/share/w.txt"))};
    QStringList received;
    qm::DropCollector::deliver(urls, false, {}, [&](const QStringList& paths) { received = paths; });
    EXPECT_EQ(received, (QStringList{QStringLiteral("/srv/x.txt"), QStringLiteral("/z.txt")}));

    bool called = false;
    // The result is the number of files delivered. At 0 the receiver is not called at all, so it
    // need not cope with an empty list.
    EXPECT_EQ(qm::DropCollector::deliver(QList<QUrl>{QUrl(QStringLiteral("https://example.com/"))}, false, {},
                                         [&](const QStringList&) { called = true; }),
              0);
    EXPECT_FALSE(called) << "a drop of web links never reaches the receiver";
}

TEST(Pasteboard, CopyThenPasteCopiesAndUndoRemovesTheCopies)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("paste"));
    const QString a = makeFile(root + QStringLiteral("/src/a.txt"), 3);
    const QString b = makeFile(root + QStringLiteral("/src/b.txt"), 4);
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(dest);
    TestSettings settings;
    auto browser = browserAt(dest, settings);

    Browser::copyToPasteboard({a, b}, false);
    EXPECT_TRUE(qm::FilePasteboard::hasFiles());
    // The clipboard owns this object, and the next write to the clipboard may delete it, so it is
    // read only before the paste.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls().size(), 2);
    // The first line of this format is the verb and the URLs follow. A plain URL list has no place
    // for a verb and so cannot tell a cut from a copy.
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile://"));

    const qsizetype before = FileOperationQueue::shared().jobs().size();
    ASSERT_TRUE(pasteAndWait(*browser, false));
    ASSERT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {a, b}}}));
    ASSERT_TRUE(queueSettled());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/b.txt")));
    EXPECT_TRUE(qm::FilePasteboard::hasFiles()) << "a copy stays on the clipboard";

    auto& queue = FileOperationQueue::shared();
    ASSERT_TRUE(queue.undoable().has_value());
    // Undo also runs through the queue, so the files are checked only after it has settled again.
    queue.undo(queue.undoable()->id);
    ASSERT_TRUE(queueSettled());
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/b.txt")));
    EXPECT_TRUE(QFileInfo::exists(a)) << "the originals stay";
}

TEST(Pasteboard, CutThenPasteMovesAndAnotherFileManagersDataPastes)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("cut"));
    const QString a = makeFile(root + QStringLiteral("/src/a.txt"), 3);
    const QString c = makeFile(root + QStringLiteral("/src/c.txt"), 3);
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(dest);
    TestSettings settings;
    auto browser = browserAt(dest, settings);

    Browser::copyToPasteboard({a}, true);
    qsizetype before = FileOperationQueue::shared().jobs().size();
    // The argument asks for no move, yet a move job results: the cut recorded on the clipboard is
    // enough by itself.
    ASSERT_TRUE(pasteAndWait(*browser, false));
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::move, {a}}}));
    // Checked before the queue settles: the clipboard is emptied when the cut is pasted, not when
    // the files have arrived. A second paste therefore cannot ask for files that have left their
    // place.
    EXPECT_FALSE(qm::FilePasteboard::hasFiles()) << "a pasted cut empties the clipboard";
    ASSERT_TRUE(queueSettled());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/a.txt")));

    // Written as another file manager writes a cut: the gnome list alone, host "localhost".
    auto* data = new QMimeData;
    // The slash is exempt from the percent-encoding so that the path keeps its separators; other
    // reserved characters in the temporary path are escaped as a URL needs.
    data->setData(QStringLiteral("x-special/gnome-copied-files"),
                  "cut\nfile://localhost" + QUrl::toPercentEncoding(c, "/"));
    // The clipboard takes ownership of the object, so the pointer can be reused for the next one
    // without a delete.
    QGuiApplication::clipboard()->setMimeData(data);
    before = FileOperationQueue::shared().jobs().size();
    ASSERT_TRUE(pasteAndWait(*browser, false));
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::move, {c}}}));
    ASSERT_TRUE(queueSettled());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/c.txt")));

    // And a plain uri-list from any program copies.
    const QString d = makeFile(root + QStringLiteral("/src/d.txt"), 3);
    data = new QMimeData;
    // The URL is in encoded form and ends in CRLF, as the uri-list format lays down. With no verb
    // present, the paste falls back to copying.
    data->setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(d).toEncoded() + "\r\n");
    QGuiApplication::clipboard()->setMimeData(data);
    before = FileOperationQueue::shared().jobs().size();
    ASSERT_TRUE(pasteAndWait(*browser, false));
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {d}}}));
    ASSERT_TRUE(queueSettled());
}

TEST(Pasteboard, WebLinksAndTextPasteNoFiles)
{
    const QString dest = qmtest::makeTempDir(QStringLiteral("weblinks"));
    TestSettings settings;
    auto browser = browserAt(dest, settings);
    const qsizetype before = FileOperationQueue::shared().jobs().size();

    auto* links = new QMimeData;
    // The second URL has the file scheme but names a server as its host, so it counts as remote
    // just like the web link.
    links->setUrls({QUrl(QStringLiteral("https://example.com/file.txt")), QUrl(QStringLiteral("file://server/share/x"))});
    QGuiApplication::clipboard()->setMimeData(links);
    EXPECT_FALSE(qm::FilePasteboard::hasFiles());
    // pasteEnded has to arrive even when there is nothing to paste, or this wait would run into
    // its time limit.
    ASSERT_TRUE(pasteAndWait(*browser, false));

    // Plain text that happens to be an absolute path is still text, and pasting it submits no job.
    QGuiApplication::clipboard()->setText(QStringLiteral("/etc/hostname"));
    EXPECT_FALSE(qm::FilePasteboard::hasFiles());
    ASSERT_TRUE(pasteAndWait(*browser, false));

    // Writing an empty list keeps the text.
    Browser::copyToPasteboard({}, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/etc/hostname"));
    EXPECT_TRUE(jobsSince(before).isEmpty());
    EXPECT_TRUE(QDir(dest).isEmpty());
}

// Whether the clipboard offers files is asked on the main thread (the Paste entry of every menu): it
// stops at the first local file and passes over lines no file URL can be, and always agrees with the
// full parse a paste makes.
TEST(Pasteboard, OffersFilesAgreesWithTheParse)
{
    using Snapshot = qm::FilePasteboard::Snapshot;
    const QByteArray file = "file:///home/me/a.txt";
    // 8 bytes of scheme and slashes plus 1,048,576 of filler, far beyond the 4096 bytes Linux
    // allows for a path.
    const QByteArray huge = "file:///" + QByteArray(1 << 20, 'x');
    struct Case {
        const char* what;
        Snapshot snapshot;
        QStringList paths;
    };
    // A verb without URLs falls back to the plain list, but an unknown verb does not: "link"
    // yields no files even though a valid URL follows it. Fields not named in a snapshot keep
    // their defaults.
    const QList<Case> cases = {
        {"nothing", Snapshot{}, {}},
        {"one file", Snapshot{.uriList = file + "\r\n"}, {"/home/me/a.txt"}},
        {"upper-case scheme, localhost", Snapshot{.uriList = "FILE://localhost/b"}, {"/b"}},
        {"web and remote links", Snapshot{.uriList = "https://x.org/a\nfile://server/b\n"}, {}},
        {"comments and blanks", Snapshot{.uriList = "# file:///c\n\n  \n"}, {}},
        {"a line longer than any path, then a file", Snapshot{.uriList = huge + "\n" + file}, {"/home/me/a.txt"}},
        {"only a line longer than any path", Snapshot{.uriList = huge}, {}},
        {"gnome cut", Snapshot{.gnomeCopied = "cut\n" + file}, {"/home/me/a.txt"}},
        {"gnome verb alone falls back to the list", Snapshot{.gnomeCopied = QByteArray("copy"), .uriList = file}, {"/home/me/a.txt"}},
        {"gnome unknown verb", Snapshot{.gnomeCopied = "link\n" + file}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qm::FilePasteboard::parse(c.snapshot).paths, c.paths);
        // Ties the quick check to the full parse: it must say yes exactly when the parse finds at
        // least one path, or the Paste entry would be enabled for nothing or disabled despite
        // files.
        EXPECT_EQ(qm::FilePasteboard::offersFiles(c.snapshot), !c.paths.isEmpty());
    }
}

TEST(Pasteboard, WhereAPasteMayGo)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("where"));
    const QString a = makeFile(root + QStringLiteral("/a.txt"), 1);
    const QString target = root + QStringLiteral("/target");
    QDir().mkpath(target);
    TestSettings settings;
    auto browser = browserAt(root, settings);
    EXPECT_TRUE(browser->canReceiveFiles());
    browser->setShowDuplicates(true);
    EXPECT_FALSE(browser->canReceiveFiles()) << "the duplicates review stands in the folder's place";
    // Despite its name, this call also ends the duplicates review and brings the folder back, as
    // the next check shows.
    browser->setShowStorage(false);
    EXPECT_TRUE(browser->canReceiveFiles());

    Browser::copyToPasteboard({a}, false);
    qsizetype before = FileOperationQueue::shared().jobs().size();
    browser->showCollection(QStringLiteral("none"));
    EXPECT_FALSE(browser->canReceiveFiles());
    ASSERT_TRUE(pasteAndWait(*browser, false));
    EXPECT_TRUE(jobsSince(before).isEmpty()) << "no destination in a collection";
    // The refused paste left the clipboard alone, so the same copy can go to an explicit folder.
    // The count taken before both pastes is reused, which proves that only this second one added a
    // job.
    ASSERT_TRUE(pasteAndWait(*browser, false, target));
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {a}}})) << "a folder row works anywhere";
    ASSERT_TRUE(queueSettled());

    // Moving what is already in the destination submits nothing and keeps the clipboard.
    Browser::copyToPasteboard({a}, false);
    before = FileOperationQueue::shared().jobs().size();
    // The true argument asks for a move although the clipboard holds a copy. The file already lies
    // in root, so the plan is empty and the clipboard must not be cleared as it is after a cut
    // that was pasted.
    ASSERT_TRUE(pasteAndWait(*browser, true, root));
    EXPECT_TRUE(jobsSince(before).isEmpty());
    EXPECT_TRUE(qm::FilePasteboard::hasFiles());
    browser->showFavorites();
    EXPECT_FALSE(browser->canReceiveFiles());
}

TEST(DragSessionTest, ThreeFilesFromTheBrowserCarryThreeFileUrls)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("drag"));
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        makeFile(dir + QLatin1Char('/') + QLatin1String(name), 1);
    TestSettings settings;
    auto browser = browserAt(dir, settings);
    // browserAt() does not report a failed wait, so the row count is asserted before anything is
    // selected.
    ASSERT_EQ(browser->visibleItems().size(), 3);
    browser->selectAllVisible();
    const QStringList dragged = browser->selectedURLs();
    ASSERT_EQ(dragged.size(), 3);

    // The caller owns the returned data, here through the unique_ptr, since no drag or clipboard
    // takes it over.
    std::unique_ptr<QMimeData> data(qm::DragSession::mimeData(dragged));
    ASSERT_EQ(data->urls().size(), 3);
    for (const QUrl& url : data->urls()) {
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(dragged.contains(url.toLocalFile()));
    }
    // Stricter than the loop above, which checks membership only: here the order of the paths has
    // to survive as well.
    EXPECT_EQ(qm::FilePasteboard::parse(data.get()).paths, dragged) << "and it reads back as the same files";
    const QVariantMap map = qm::DragSession::mimeMap(dragged);
    EXPECT_EQ(map.value(QStringLiteral("text/uri-list")).toString().count(QStringLiteral("file://")), 3);
}

TEST(DragSessionTest, BeginSettleEndAndExpansion)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("session"));
    const QString a = makeFile(dir + QStringLiteral("/a.txt"), 1);
    const QString b = makeFile(dir + QStringLiteral("/b.txt"), 1);
    int shown = 0, hidden = 0, ended = 0;
    bool pressed = true;
    QObject context;
    qm::NotificationCenter::shared().addObserver(qm::DragSession::didEnd(), &context, [&](const qm::Notification&) { ++ended; });
    // The hooks replace the badge and the state of the mouse buttons, so a release is played by
    // setting a variable and no window or pointer is needed.
    qm::DragSession::Hooks hooks;
    hooks.showBadge = [&](const QStringList&, const std::optional<QString>&) { ++shown; };
    hooks.hideBadge = [&] { ++hidden; };
    hooks.buttonsPressed = [&] { return pressed; };
    qm::DragSession session(hooks);

    EXPECT_EQ(session.begin({a, b}), 1);
    EXPECT_EQ(shown, 1);
    const auto expand = session.expandable();
    struct Case {
        const char* name;
        QStringList dropped;
        QStringList expected;
    };
    // A name written with a combining mark matches its composed form.
    const QList<Case> cases = {
        {"one dragged file widens to the drag", {dir + QStringLiteral("/./a.txt")}, {a, b}},
        {"two files stay as dropped", {a, b}, {a, b}},
        {"a file not in the drag stays", {dir + QStringLiteral("/c.txt")}, {dir + QStringLiteral("/c.txt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expand(c.dropped), c.expected);
    }
    // The left side is "e" followed by a separate accent, the right side the single character é.
    // Compared as plain strings they differ, so both have to be brought to the composed form.
    EXPECT_EQ(qm::DragSession::key(QStringLiteral("/x/Cafe\u0301")), QStringLiteral("/x/Caf\u00E9"));

    // Released over nothing: the end is announced at the next tick, the files stay a moment.
    pressed = false;
    // Nothing calls end() here. The session notices the released button by itself while the event
    // loop runs.
    ASSERT_TRUE(qmtest::waitUntil([&] { return ended == 1; }));
    EXPECT_EQ(hidden, 1);
    // The paths outlive the end notice although the watching has stopped; further on they empty
    // without another call.
    EXPECT_EQ(session.paths().size(), 2);
    EXPECT_FALSE(session.isWatching());
    ASSERT_TRUE(qmtest::waitUntil([&] { return session.paths().isEmpty(); }));

    session.begin({a});
    session.end();
    session.end();
    // One notice came from the first drag and one from this second drag, although end() was called
    // twice for it.
    EXPECT_EQ(ended, 2) << "a second end posts nothing";
    EXPECT_EQ(session.expandable()(QStringList{a}), QStringList{a}) << "no drag: drops stay as they are";
}

// A name that is not UTF-8 leaves as its own bytes (percent-encoded) and comes back as the same path
// through the clipboard, a drag's data and a drop, from this program or another.
TEST(Drops, ANameThatIsNotUTF8SurvivesClipboardDragAndDrop)
{
    // A lone 0xE9 is é in Latin-1 but not valid UTF-8, where it would have to be followed by two
    // continuation bytes rather than a dot.
    const QByteArray bytes = qm::NativePath::encode(qmtest::makeTempDir(QStringLiteral("odd"))) + "/caf\xe9.txt";
    // Created with the raw system call so that the exact bytes reach the file system without
    // passing through a QString.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString odd = qm::NativePath::decode(bytes);

    std::unique_ptr<QMimeData> data(qm::FilePasteboard::mimeData({odd}, qm::FilePasteboard::Mode::cut));
    EXPECT_EQ(qm::FilePasteboard::parse(data.get()).paths, QStringList{odd});
    const QString uriList = qm::DragSession::mimeMap({odd}).value(QStringLiteral("text/uri-list")).toString();
    // One escape, %E9, shows that the original byte was sent. Had the name been turned into proper
    // UTF-8, é would read %C3%A9.
    EXPECT_TRUE(uriList.contains(QStringLiteral("/caf%E9.txt"))) << uriList.toStdString();
    // Holds nothing but the list, as a drag from another program might, so the way back cannot
    // lean on other formats the program writes.
    QMimeData foreign;
    foreign.setData(QStringLiteral("text/uri-list"), uriList.toUtf8());
    QStringList received;
    EXPECT_EQ(qm::DropCollector::deliver(&foreign, false, {}, [&](const QStringList& paths) { received = paths; }), 1);
    EXPECT_EQ(received, QStringList{odd});

    qm::FilePasteboard::write({odd}, qm::FilePasteboard::Mode::copy);
    EXPECT_EQ(qm::FilePasteboard::read(), QStringList{odd}) << "it is found on disk";
    // The clipboard is shared by the tests of this process, and the file behind this entry is
    // about to be deleted.
    qm::FilePasteboard::clear();
    ::unlink(bytes.constData());
}

TEST(Drops, AFolderThatLinksToAnotherFileSystemReceivesCopies)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("linkdrop"));
    // /dev/shm is usually a memory file system, which gives a second device without mounting one.
    // The folder is removed when this object is destroyed.
    QTemporaryDir shm(QStringLiteral("/dev/shm/quillmoor-test-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "no /dev/shm to hold a folder on another file system";
    const auto here = qm::DropPlan::deviceOf(root);
    const auto there = qm::DropPlan::deviceOf(shm.path());
    // If either device is unreadable or both are the same, a move would be right or the outcome
    // would prove nothing, so the test is skipped rather than failed.
    if (!here || !there || *here == *there)
        GTEST_SKIP() << "/dev/shm is not another file system here";
    const QString link = root + QStringLiteral("/elsewhere");
    ASSERT_EQ(::symlink(QFile::encodeName(shm.path()).constData(), QFile::encodeName(link).constData()), 0);
    const QString a = makeFile(root + QStringLiteral("/a.txt"), 5);
    const QString b = makeFile(root + QStringLiteral("/sub/b.txt"), 5);

    // The link itself lies in root, on the same device as a and b. Both are still copied, so the
    // device compared is that of the folder the link leads to.
    EXPECT_EQ(qm::DropPlan::make({a, b}, link, false), (qm::DropPlan{{a, b}, {}}));

    // Through the browser: the originals stay, the copies land in the link's target.
    TestSettings settings;
    auto browser = browserAt(root, settings);
    const qsizetype before = FileOperationQueue::shared().jobs().size();
    browser->receiveDrop({a, b}, link, false);
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {a, b}}}));
    ASSERT_TRUE(queueSettled());
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(shm.path() + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(shm.path() + QStringLiteral("/b.txt")));
}

TEST(Pasteboard, ANameThatIsNotUTF8IsPasted)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("oddpaste"));
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(dest);
    // A hex escape swallows all hex digits that follow it; the space and the dot end these two.
    // 0xFF never occurs in UTF-8, so this name cannot be read as text either.
    const QByteArray bytes = qm::NativePath::encode(root) + "/caf\xe9 \xff.txt";
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "odd", 3), 3);
    ::close(fd);
    const QString odd = qm::NativePath::decode(bytes);
    TestSettings settings;
    auto browser = browserAt(dest, settings);

    Browser::copyToPasteboard({odd}, false);
    const qsizetype before = FileOperationQueue::shared().jobs().size();
    ASSERT_TRUE(pasteAndWait(*browser, false));
    EXPECT_EQ(jobsSince(before), (QList<Submitted>{{FileOperationKind::copy, {odd}}}));
    ASSERT_TRUE(queueSettled());
    QFile copy(qm::NativePath::decode(qm::NativePath::encode(dest) + "/caf\xe9 \xff.txt"));
    // Qt's own encoding of file names gives UTF-8 and can never produce a lone 0xE9, so the check
    // goes through the queue's itemExists() and not QFileInfo, as elsewhere.
    EXPECT_TRUE(FileOperationQueue::itemExists(copy.fileName())) << "the copy keeps the name's bytes";
    qm::FilePasteboard::clear();
}

TEST(Pasteboard, AClipboardIsParsedOffTheMainThreadAndAnOversizedOneIsRefused)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("bigclip"));
    const QString a = makeFile(root + QStringLiteral("/src/a.txt"), 3);
    const QString dest = root + QStringLiteral("/dest");
    QDir().mkpath(dest);
    TestSettings settings;
    auto browser = browserAt(dest, settings);
    auto& queue = FileOperationQueue::shared();
    int ended = 0;
    // Connected by hand instead of using pasteAndWait(), which returns only after the answer and
    // would hide the moment right after paste() that is checked below.
    QObject::connect(browser.get(), &Browser::pasteEnded, browser.get(), [&] { ++ended; });

    struct Case {
        const char* what;
        QByteArray uriList;
        bool refused;
        bool pastes;
    };
    const QByteArray url = QUrl::fromLocalFile(a).toEncoded();
    // The second case ends in a valid URL, so it is refused for its size and not for lack of
    // files. The third has a line of 8,388,616 bytes, which stays within the limit: that line is
    // passed over and the file after it is still pasted.
    const QList<Case> cases = {
        {"one 64 MiB line", "file:///" + QByteArray(64 << 20, 'x'), true, false},
        {"just over the limit", QByteArray(qm::FilePasteboard::maximumBytes, '#') + "\n" + url, true, false},
        {"a long line within the limit", "file:///" + QByteArray(8 << 20, 'x') + "\n" + url + "\r\n", false, true},
        {"a normal clipboard", url + "\r\n", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clipboard takes ownership, hence a new object for each case.
        QGuiApplication::clipboard()->setMimeData(new TransfersForeignClipboard(QStringLiteral("text/uri-list"), c.uriList));
        queue.clearNotice();
        // Starts each case with an empty folder, so a.txt left by one case can neither collide
        // with the next paste nor pass for its result.
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        const qsizetype before = queue.jobs().size();
        ended = 0;

        browser->paste(false);
        // The event loop has not run since paste() returned, so an answer already here would mean
        // the parse had held up the main thread.
        EXPECT_EQ(ended, 0) << "the parse answers later, through the event loop";
        EXPECT_TRUE(jobsSince(before).isEmpty());
        ASSERT_TRUE(qmtest::waitUntil([&] { return ended == 1; }, std::chrono::seconds(30)));
        EXPECT_EQ(queue.hasNotice(), c.refused);
        if (c.refused) {
            EXPECT_EQ(queue.noticeTitle(), QStringLiteral("Nothing was pasted"));
            EXPECT_EQ(queue.notice()->reasons, QStringList{qm::FilePasteboard::tooLargeText()});
        }
        // A refused clipboard must leave no job behind, not even an empty one, while the accepted
        // ones add exactly one copy job.
        EXPECT_EQ(jobsSince(before), c.pastes ? (QList<Submitted>{{FileOperationKind::copy, {a}}}) : QList<Submitted>{});
        ASSERT_TRUE(queueSettled());
        EXPECT_EQ(QFileInfo::exists(dest + QStringLiteral("/a.txt")), c.pastes);
    }
    // Notice and clipboard outlive this test, so both are cleared for those that follow.
    queue.clearNotice();
    qm::FilePasteboard::clear();
}
