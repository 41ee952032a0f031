/*
 * Empties Trash folders made of real files and checks what is removed, what is refused and what is
 * announced. The TrashEmptier tests call the deletion directly with a path and the list of folders
 * that count as a Trash. The TrashEmptying tests go through the asynchronous layer: contentsNow()
 * measures and calls back, its result may be handed to empty(), and last() is read once
 * isEmptying() is false. Several tests use the same home Trash path, so their exact counts need it
 * to hold no items when they start.
 */
#include "Core/Trash/TrashEmptier.h"
#include "Core/Trash/TrashEmptying.h"
#include "Core/Trash/TrashNotifications.h"
#include "Core/Trash/TrashReader.h"
#include "Platform/NativePath.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "TrashFixture.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace qm;
using qmtest::FakeTrash;

namespace {

// Records the notifications a Trash change posts.
struct Posted {
    QObject context;
    // Names in order of arrival, repeats included, so both the order and the number of posts can
    // be checked.
    QStringList names;
    // Holds the list from the latest notification that carried paths; an earlier list is
    // overwritten.
    QStringList changedPaths;
    Posted()
    {
        for (const QString& name :
             {TrashNotifications::trashMayHaveChanged(), TrashNotifications::fileOperationsChangedPaths()}) {
            NotificationCenter::shared().addObserver(name, &context, [this](const Notification& n) {
                names.append(n.name);
                // A notification without paths leaves the stored list alone, so the order of the
                // two posts does not matter here.
                if (n.userInfo.contains(QStringLiteral("paths")))
                    changedPaths = n.userInfo.value(QStringLiteral("paths")).toStringList();
            });
        }
    }
};

} // namespace

// Three items are expected: the file, the folder counted once with its contents, and the link. The
// bytes are 100 + 50 = 150; the link adds nothing for the file behind it.
TEST(TrashEmptier, RemovesItemsWithTheirInfoFilesAndCountsBytes)
{
    const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
    const QString path = Trash::topdirTrash(top, Trash::realUid());
    const FakeTrash trash(path);
    trash.addFile(QStringLiteral("a.bin"), 100);
    qmtest::writeFile(trash.file(QStringLiteral("dir/b.bin")), QByteArray(50, 'b'));
    trash.writeInfo(QStringLiteral("dir"), "[Trash Info]\nPath=dir\nDeletionDate=2024-01-01T00:00:00\n");
    // An info file with no matching item: it does not raise the count of removed items, yet it
    // must be gone as well.
    trash.writeInfo(QStringLiteral("orphan"), "[Trash Info]\nPath=orphan\n");
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    qmtest::writeFile(outside + QStringLiteral("/keep"), "keep");
    // The link leads to a folder outside the Trash, which shows whether the removal deletes the
    // link itself or follows it.
    ASSERT_TRUE(FakeTrash::link(outside, trash.file(QStringLiteral("link"))));

    // The list is built from the mounted volume, the data folder and the user's id, and has to
    // contain the volume's Trash path in the same spelling.
    const QStringList known = TrashEmptier::knownTrashFolders({qmtest::mountedVolume("usb", top)}, Paths::dataHome(), Trash::realUid());
    EXPECT_TRUE(known.contains(path));
    const TrashEmptyResult result = TrashEmptier::empty(path, known);
    EXPECT_EQ(result, (TrashEmptyResult{3, 150, {}, false}));
    // Hidden and System are added because QDir's default filter leaves out dot files and broken
    // links, and a leftover of that kind would pass unnoticed.
    EXPECT_TRUE(QDir(path + QStringLiteral("/files")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(path + QStringLiteral("/info")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(FakeTrash::exists(outside + QStringLiteral("/keep")));
}

TEST(TrashEmptier, RefusesAnythingButAKnownTrashFolderReachedWithoutLinks)
{
    const uint uid = Trash::realUid();
    struct Case {
        // Every row but the "not a known Trash" one lists a real Trash path as known, so there a
        // link or the spelling of the path has to cause the refusal, not a missing entry.
        const char* label;
        // Builds the case under `top`; returns the path handed to the emptier and the known list.
        std::function<std::pair<QString, QStringList>(const QString& top, const QString& victim)> build;
        const char* expectedFailure;   // substring of the failure line
    };
    const Case cases[] = {
        {"Trash folder is a link",
         [](const QString& top, const QString& victim) {
             const QString p = top + QStringLiteral("/.Trash-") + QString::number(Trash::realUid());
             FakeTrash::link(victim, p);
             // The path is in the known list, so being listed is not enough when the folder itself
             // is a link.
             return std::make_pair(p, QStringList{p});
         },
         "is a symbolic link"},
        {"files is a link",
         [](const QString& top, const QString& victim) {
             const QString p = top + QStringLiteral("/.Trash-") + QString::number(Trash::realUid());
             QDir().mkpath(p);
             // The Trash folder is real and its "files" is the link; following it would empty the
             // victim folder directly.
             FakeTrash::link(victim, p + QStringLiteral("/files"));
             return std::make_pair(p, QStringList{p});
         },
         "/files is a symbolic link"},
        {"shared .Trash is a link",
         [uid](const QString& top, const QString& victim) {
             // The folder named by the id is a real directory, and the link is its parent. Looking
             // at the last part of the path alone would not find it.
             QDir().mkpath(victim + QStringLiteral("/") + QString::number(uid) + QStringLiteral("/files"));
             FakeTrash::link(victim, top + QStringLiteral("/.Trash"));
             const QString p = top + QStringLiteral("/.Trash/") + QString::number(uid);
             return std::make_pair(p, QStringList{p});
         },
         "is a symbolic link"},
        {"not a known Trash",
         [](const QString&, const QString& victim) {
             return std::make_pair(victim, QStringList{Trash::homeTrash()});
         },
         "is not a Trash folder"},
        {"known only after resolving ..",
         [](const QString& top, const QString&) {
             const QString p = top + QStringLiteral("/.Trash-") + QString::number(Trash::realUid());
             QDir().mkpath(p + QStringLiteral("/files"));
             // The path leads to the same folder as the known one but is spelled differently.
             // Paths are matched as given, without resolving "..", so it is refused.
             return std::make_pair(p + QStringLiteral("/files/.."), QStringList{p});
         },
         "is not a Trash folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
        const QString victim = qmtest::makeTempDir(QStringLiteral("victim"));
        // The three files lie where the different rows would lead a deletion: the victim itself
        // when "files" is the link, its "files" when the Trash folder is the link or the victim is
        // passed directly, and the id's "files" through the shared link.
        qmtest::writeFile(victim + QStringLiteral("/precious"), "data");
        qmtest::writeFile(victim + QStringLiteral("/files/precious"), "data");
        qmtest::writeFile(victim + QStringLiteral("/") + QString::number(uid) + QStringLiteral("/files/precious"), "data");
        const auto [path, known] = c.build(top, victim);

        const TrashEmptyResult result = TrashEmptier::empty(path, known);
        EXPECT_EQ(result.removed, 0);
        // Stops the test here if the count is wrong, because first() must not be called on an
        // empty list.
        ASSERT_EQ(result.failures.size(), 1);
        EXPECT_TRUE(result.failures.first().contains(QString::fromUtf8(c.expectedFailure)))
            << result.failures.first().toStdString();
        EXPECT_TRUE(FakeTrash::exists(victim + QStringLiteral("/precious")));
        EXPECT_TRUE(FakeTrash::exists(victim + QStringLiteral("/files/precious")));
        EXPECT_TRUE(FakeTrash::exists(victim + QStringLiteral("/") + QString::number(uid) + QStringLiteral("/files/precious")));
        // The check on its own gives the same answer as the emptying, for the links as well as for
        // the unknown paths.
        EXPECT_FALSE(TrashEmptier::isTrashFolder(path, known));
    }
}

TEST(TrashEmptying, EmptiesTheHomeTrashOnceAndPostsBothNotifications)
{
    TrashEmptying emptying;
    const VolumeIdentity boot = qmtest::mountedVolume("boot", "/", true);
    const FakeTrash trash(Trash::homeTrash());
    trash.addFile(QStringLiteral("x.txt"), 10);
    trash.addFile(QStringLiteral("y.txt"), 20);

    std::optional<TrashContents> contents;
    // The callback writes to a local variable by reference, so the test waits for it before going
    // on.
    emptying.contentsNow(boot, [&](TrashContents c) { contents = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return contents.has_value(); }));
    EXPECT_EQ(contents->items, 2);
    EXPECT_EQ(contents->bytes, 30);
    EXPECT_EQ(contents->knowledge, TrashContents::Knowledge::exact);

    // Created after the measurement, so it records the emptying alone.
    Posted posted;
    emptying.empty(boot);
    // The flag is already set when empty() returns. Without that, the waits below could end before
    // the work had begun.
    EXPECT_TRUE(emptying.isEmptying());
    // Had this second call run too, four names would have been posted and not the two expected
    // below.
    emptying.empty(boot);   // ignored while the first runs
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    ASSERT_TRUE(emptying.last());
    EXPECT_EQ(*emptying.last(), (TrashEmptyResult{2, 30, {}, false}));
    EXPECT_FALSE(FakeTrash::exists(trash.file(QStringLiteral("x.txt"))));
    EXPECT_FALSE(FakeTrash::exists(trash.info(QStringLiteral("x.txt"))));
    EXPECT_EQ(posted.names,
              (QStringList{TrashNotifications::trashMayHaveChanged(), TrashNotifications::fileOperationsChangedPaths()}));
    // Lists the Trash folder first and then the data folder.
    EXPECT_EQ(posted.changedPaths, (QStringList{trash.path, Paths::dataHome()}));

    // Emptying an empty (or never made) Trash still announces it.
    QDir(trash.path).removeRecursively();
    emptying.empty(boot);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    // A missing Trash folder counts as nothing to do: no items, no bytes and no failure.
    EXPECT_EQ(*emptying.last(), (TrashEmptyResult{}));
    // Two names from the first run and two from this one.
    EXPECT_EQ(posted.names.size(), 4);
}

// The question names what the measurement saw; the emptying removes that and nothing trashed since.
// A home Trash that is a link is not listed (the question knows nothing) and not emptied.
TEST(TrashEmptying, RemovesOnlyWhatTheQuestionCounted)
{
    TrashEmptying emptying;
    const VolumeIdentity boot = qmtest::mountedVolume("boot", "/", true);
    const FakeTrash trash(Trash::homeTrash());
    trash.addFile(QStringLiteral("asked.txt"), 10);
    std::optional<TrashContents> asked;
    emptying.contentsNow(boot, [&](TrashContents c) { asked = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked.has_value(); }));
    // Must be present before the next line looks inside it.
    ASSERT_TRUE(asked->seen);
    // The names are kept per Trash folder, as raw bytes and not as QString, so a name that is not
    // valid UTF-8 can be told apart too.
    EXPECT_EQ(asked->seen->value(trash.path), (QSet<QByteArray>{"asked.txt"}));

    trash.addFile(QStringLiteral("later.txt"), 7);
    // Passing the measurement limits the removal to the names it saw. later.txt came afterwards,
    // so the result is 1 item and 10 bytes, not 2 and 17.
    emptying.empty(boot, asked);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    EXPECT_EQ(*emptying.last(), (TrashEmptyResult{1, 10, {}, false}));
    EXPECT_FALSE(FakeTrash::exists(trash.file(QStringLiteral("asked.txt"))));
    EXPECT_TRUE(FakeTrash::exists(trash.file(QStringLiteral("later.txt"))));
    EXPECT_TRUE(FakeTrash::exists(trash.info(QStringLiteral("later.txt"))));

    // The home Trash replaced by a link to a folder that holds an item.
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("elsewhere"));
    const FakeTrash decoy(elsewhere + QStringLiteral("/Trash"));
    decoy.addFile(QStringLiteral("precious.txt"), 3);
    // The real folder has to go first, because a link cannot be created where a directory already
    // exists.
    ASSERT_TRUE(QDir(trash.path).removeRecursively());
    // The link is taken away again at the end of the test, since other tests use the same home
    // Trash path.
    ASSERT_TRUE(FakeTrash::link(decoy.path, trash.path));
    // Without the reset the wait would succeed at once on the earlier measurement.
    asked.reset();
    emptying.contentsNow(boot, [&](TrashContents c) { asked = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked.has_value(); }));
    EXPECT_EQ(asked->knowledge, TrashContents::Knowledge::unknown);
    EXPECT_FALSE(asked->seen);
    // The measurement handed over carries no list of names. Even so, the emptying does not fall
    // back to removing everything: it reports one failure and leaves the item behind the link.
    emptying.empty(boot, asked);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    EXPECT_EQ(emptying.last()->removed, 0);
    EXPECT_EQ(emptying.last()->failures.size(), 1);
    EXPECT_TRUE(FakeTrash::exists(decoy.file(QStringLiteral("precious.txt"))));
    ::unlink(QFile::encodeName(trash.path).constData());
}

TEST(TrashEmptying, OnlyKnownVolumesAreEmptied)
{
    const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
    const FakeTrash trash(Trash::topdirTrash(top, Trash::realUid()));
    trash.addFile(QStringLiteral("z"), 5);
    const VolumeIdentity usb = qmtest::mountedVolume("usb", top);

    // No source of volumes has been set yet, so the usb volume is unknown. It is refused although
    // its Trash folder has the proper name and holds an item.
    TrashEmptying emptying;
    emptying.empty(usb);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    EXPECT_EQ(emptying.last()->removed, 0);
    EXPECT_EQ(emptying.last()->failures.size(), 1);
    EXPECT_TRUE(FakeTrash::exists(trash.file(QStringLiteral("z"))));

    // The same object succeeds once the source names the volume, so the earlier refusal was not
    // final.
    emptying.setVolumesSource([usb] { return QList<VolumeIdentity>{usb}; });
    emptying.empty(usb);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    EXPECT_EQ(*emptying.last(), (TrashEmptyResult{1, 5, {}, false}));
}

TEST(TrashContents, QuestionTexts)
{
    // A plain formatter that makes the expected texts exact and shows that the question takes its
    // size text from the caller.
    const auto format = [](qint64 b) { return QStringLiteral("%1 bytes").arg(b); };
    // The wording follows the knowledge: exact gives plain numbers, atLeast puts "at least" before
    // both the count and the size, and a default-made value names no numbers at all.
    EXPECT_EQ((TrashContents{3, 12, TrashContents::Knowledge::exact}.question(format)),
              QStringLiteral("Permanently delete 3 items (12 bytes)? This cannot be undone."));
    EXPECT_EQ((TrashContents{3, 12, TrashContents::Knowledge::atLeast}.question(format)),
              QStringLiteral("Permanently delete at least 3 items (at least 12 bytes)? This cannot be undone."));
    EXPECT_EQ((TrashContents{}.question(format)),
              QStringLiteral("Permanently delete everything in the Trash? This cannot be undone."));
}

// A volume may hold both "<top>/.Trash/<uid>" (a shared sticky ".Trash") and "<top>/.Trash-<uid>":
// both are measured, asked about and emptied, not just the first.
TEST(TrashEmptying, AVolumeWithBothTrashFoldersIsReadAndEmptiedWhole)
{
    const uint uid = Trash::realUid();
    const QString top = qmtest::makeTempDir(QStringLiteral("both"));
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/.Trash")));
    // The mode is set by a separate call because the rights given at creation are reduced by the
    // process's umask. 01777 is the sticky bit with full access for everyone.
    ASSERT_EQ(::chmod(QFile::encodeName(top + QStringLiteral("/.Trash")).constData(), 01777), 0);
    const FakeTrash shared(top + QStringLiteral("/.Trash/") + QString::number(uid));
    const FakeTrash own(top + QStringLiteral("/.Trash-") + QString::number(uid));
    shared.addFile(QStringLiteral("s"), 7);
    own.addFile(QStringLiteral("o1"), 11);
    own.addFile(QStringLiteral("o2"), 13);
    const VolumeIdentity usb = qmtest::mountedVolume("usb", top);

    // The shared folder comes first, then the user's own. A volume with neither folder on disk
    // still gives one path, as the next check shows.
    EXPECT_EQ(TrashReader::trashPaths(usb, Paths::dataHome(), uid), (QStringList{shared.path, own.path}));
    // One of the two alone is read as it is.
    EXPECT_EQ(TrashReader::trashPaths(qmtest::mountedVolume("other", qmtest::makeTempDir(QStringLiteral("none"))),
                                      Paths::dataHome(), uid)
                  .size(),
              1);

    TrashReader reader;
    // Empty means that the callback has not run yet, so the wait ends on either answer, true or
    // false.
    std::optional<bool> changed;
    reader.refreshIfStale({usb}, Paths::dataHome(), [&](bool c) { changed = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return changed.has_value(); }));
    ASSERT_TRUE(reader.cached().value(QStringLiteral("usb")).stat);
    // Both folders are added up under one volume: 1 + 2 items and 7 + 11 + 13 = 31 bytes.
    EXPECT_EQ(*reader.cached().value(QStringLiteral("usb")).stat, (CategoryStat{3, 31}));

    TrashEmptying emptying;
    emptying.setVolumesSource([usb] { return QList<VolumeIdentity>{usb}; });
    std::optional<TrashContents> contents;
    emptying.contentsNow(usb, [&](TrashContents c) { contents = c; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return contents.has_value(); }));
    EXPECT_EQ(contents->items, 3);
    EXPECT_EQ(contents->bytes, 31);
    EXPECT_EQ(contents->knowledge, TrashContents::Knowledge::exact);
    ASSERT_TRUE(contents->seen);
    // The names stay separate for each folder, though the totals are joined: the shared folder
    // lists its single item and none of the other's.
    EXPECT_EQ(contents->seen->value(shared.path), (QSet<QByteArray>{"s"}));

    emptying.empty(usb, contents);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !emptying.isEmptying(); }));
    EXPECT_EQ(*emptying.last(), (TrashEmptyResult{3, 31, {}, false}));
    // One item from each folder is checked, so stopping after the first folder would show.
    EXPECT_FALSE(FakeTrash::exists(shared.file(QStringLiteral("s"))));
    EXPECT_FALSE(FakeTrash::exists(own.file(QStringLiteral("o2"))));
}

// A file whose name is not UTF-8 goes to the Trash, comes back to its own name, and is emptied:
// each step reaches the file by its bytes, and its look-alike next to it is left alone.
TEST(TrashEmptying, NamesThatAreNotUtf8AreMovedRestoredAndEmptied)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("bytes"));
    const QByteArray nativeDir = NativePath::encode(dir);
    // The bytes ff and fe never occur in valid UTF-8. A decoder that put the replacement character
    // in their place would turn both names into the same text, and a step could then hit the wrong
    // file.
    for (const char* name : {"/x\xff.txt", "/x\xfe.txt"}) {
        FILE* out = std::fopen((nativeDir + name).constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite("12345", 1, 5, out);
        std::fclose(out);
    }
    const QString odd = dir + NativePath::decode("/x\xff.txt");
    // Asks with the raw bytes and not through a QString, so the check does not rely on the
    // conversion being tested. lstat() looks at the entry itself and does not follow a link.
    const auto present = [](const QByteArray& path) {
        struct stat st {};
        return ::lstat(path.constData(), &st) == 0;
    };
    const Trash::Target home{Trash::homeTrash(), QString()};
    QString error;
    const auto moved = Trash::moveToTrash(odd, home, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    EXPECT_FALSE(present(nativeDir + "/x\xff.txt"));
    EXPECT_TRUE(present(nativeDir + "/x\xfe.txt"));
    EXPECT_TRUE(present(NativePath::encode(moved->trashedPath)));
    const auto info = Trash::readInfo(home.trashDir, QFileInfo(moved->trashedPath).fileName());
    ASSERT_TRUE(info);
    // The info file must give back the original path byte for byte, since the restore depends on
    // it.
    EXPECT_EQ(NativePath::encode(info->path), nativeDir + "/x\xff.txt");

    const auto back = Trash::restore(home.trashDir, QFileInfo(moved->trashedPath).fileName(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(present(nativeDir + "/x\xff.txt"));

    // Put back into a folder (itself not UTF-8 named) that is gone meanwhile: it is made again.
    ASSERT_EQ(::mkdir((nativeDir + "/in\xfa").constData(), 0755), 0);
    ASSERT_EQ(::rename((nativeDir + "/x\xff.txt").constData(), (nativeDir + "/in\xfa/x\xff.txt").constData()), 0);
    const auto inner = Trash::moveToTrash(dir + NativePath::decode("/in\xfa/x\xff.txt"), home, &error);
    ASSERT_TRUE(inner) << error.toStdString();
    // rmdir() removes empty directories and nothing else, so its success also shows that the file
    // had left the folder.
    ASSERT_EQ(::rmdir((nativeDir + "/in\xfa").constData()), 0);
    ASSERT_TRUE(Trash::restore(home.trashDir, QFileInfo(inner->trashedPath).fileName(), &error)) << error.toStdString();
    // Moves the file back to its first place, because the last step trashes it again under the
    // path in odd.
    ASSERT_EQ(::rename((nativeDir + "/in\xfa/x\xff.txt").constData(), (nativeDir + "/x\xff.txt").constData()), 0);

    ASSERT_TRUE(Trash::moveToTrash(odd, home, &error)) << error.toStdString();
    const TrashEmptyResult emptied = TrashEmptier::empty(home.trashDir, {home.trashDir});
    // The file went to the Trash three times and came back twice. A count of 1 with 5 bytes shows
    // that neither restore left a copy behind.
    EXPECT_EQ(emptied, (TrashEmptyResult{1, 5, {}, false}));
    EXPECT_TRUE(present(nativeDir + "/x\xfe.txt"));
}
