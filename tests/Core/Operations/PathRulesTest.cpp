/*
 * Checks the rules that decide where a file operation goes: free names, step order, sizes, folders
 * put into themselves, stored paths that follow a move, mounted volumes and trash folders. Most
 * tests run a table of cases through one function. Rules that look at the disk get a fresh
 * temporary folder, while the purely textual ones use paths that need not exist. The relocation
 * test also uses shared registrations and the shared notification center, tied to a local context
 * object.
 */
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/OperationBroadcasts.h"
#include "Core/Operations/PathLiveness.h"
#include "Core/Operations/PathRelocation.h"
#include "Core/Operations/StepActions.h"
#include "Platform/NativePath.h"
#include "Platform/Trash.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <unistd.h>

using namespace qm;

namespace {

// The size is left at 0 because the ordering rules tested with these steps look at paths. Without
// a destination the step only names a source.
OperationStep step(const QString& source, const std::optional<QString>& destination = std::nullopt)
{
    return OperationStep{source, destination, 0};
}

QStringList sourcesOf(const QList<OperationStep>& steps)
{
    QStringList out;
    for (const OperationStep& s : steps)
        out.append(s.source);
    return out;
}

} // namespace

TEST(QueuePaths, UniqueURLTakesTheFirstFreeNumberedName)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("unique"));
    for (const char* name : {"Report.pdf", "Report 2.pdf", "Photos", "archive.tar.gz", ".profile", "notes."})
        ASSERT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x"));
    // The link is made with the system call and points nowhere. A check that follows links would
    // find nothing here and call the name free.
    ASSERT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(dir + QStringLiteral("/dangling")).constData()), 0);

    // The number goes before the last extension only, so archive.tar.gz becomes "archive.tar
    // 2.gz". A leading dot or a trailing dot starts no extension, so there the number goes at the
    // end. Report.pdf skips to 3 because "Report 2.pdf" was created above.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Free.txt", "Free.txt"},
        {"Report.pdf", "Report 3.pdf"},
        {"Photos", "Photos 2"},
        {"archive.tar.gz", "archive.tar 2.gz"},
        {".profile", ".profile 2"},
        {"notes.", "notes. 2"},
        {"dangling", "dangling 2"}, // a link whose target is gone still takes its name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileOperationQueue::uniqueURL(dir + QLatin1Char('/') + QLatin1String(c.name)),
                  dir + QLatin1Char('/') + QLatin1String(c.expected));
    }
}

TEST(QueuePaths, ChildrenFirstIsAStableDeepestFirstOrder)
{
    // Depth is the number of path components: 3 for /a/b/c, 2 for /x/y and /a/b, 1 for /a. The two
    // of equal depth keep their input order, which is what makes the sort stable.
    const QList<OperationStep> steps{step("/a"), step("/x/y"), step("/a/b/c"), step("/a/b")};
    EXPECT_EQ(sourcesOf(FileOperationQueue::childrenFirst(steps)),
              (QStringList{"/a/b/c", "/x/y", "/a/b", "/a"}));
    EXPECT_TRUE(FileOperationQueue::childrenFirst({}).isEmpty());
}

TEST(QueuePaths, OrderedForRenameFreesANameBeforeTakingIt)
{
    // A step has to wait while its destination is still the source of another step that has not
    // run. In the chain /d/a to /d/b to /d/c, the step leaving /d/b therefore goes first. In a
    // ring no step can ever be first, so its members keep their input order after the free steps.
    // With two steps leaving /d/a, the one that wants that name waits for both.
    const struct {
        const char* trace;
        QList<OperationStep> input;
        QStringList expectedSources;
    } cases[] = {
        {"chain of two", {step("/d/a", "/d/b"), step("/d/b", "/d/c")}, {"/d/b", "/d/a"}},
        {"chain of three", {step("/d/a", "/d/b"), step("/d/b", "/d/c"), step("/d/c", "/d/e")}, {"/d/c", "/d/b", "/d/a"}},
        {"swap keeps input order", {step("/d/a", "/d/b"), step("/d/b", "/d/a")}, {"/d/a", "/d/b"}},
        {"ring of three and a free step",
         {step("/d/a", "/d/b"), step("/d/b", "/d/c"), step("/d/c", "/d/a"), step("/d/x", "/d/y")},
         {"/d/x", "/d/a", "/d/b", "/d/c"}},
        {"independent steps unchanged", {step("/d/q", "/d/r"), step("/d/m", "/d/n")}, {"/d/q", "/d/m"}},
        {"same path waits for nothing", {step("/d/a", "/d/a"), step("/d/b", "/d/c")}, {"/d/a", "/d/b"}},
        {"shared source holders", {step("/d/z", "/d/a"), step("/d/a", "/d/p"), step("/d/a", "/d/q")},
         {"/d/a", "/d/a", "/d/z"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(sourcesOf(FileOperationQueue::orderedForRename(c.input)), c.expectedSources);
    }
}

// An item's size is what its files hold, the measure its row shows ("4 bytes"), not the blocks they
// take on disk (4 KB): the shelf's total and a copy's progress count it.
TEST(QueuePaths, SizeIsTheFilesLengthNotTheirBlocks)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("sizes"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/four"), "abcd"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/folder/sub/one"), "a"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/folder/two"), "ab"));
    EXPECT_EQ(FileOperationQueue::size(dir + QStringLiteral("/four")), 4);
    // A folder counts the files at every depth, here 1 byte in sub/one and 2 in two; the
    // directories themselves add nothing.
    EXPECT_EQ(FileOperationQueue::size(dir + QStringLiteral("/folder")), 3);
}

TEST(QueuePaths, WouldRecurseOnlyForAFolderIntoItselfOrBelow)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("recurse"));
    QDir().mkpath(dir + QStringLiteral("/Photos/sub"));
    QDir().mkpath(dir + QStringLiteral("/Photos 2"));
    qmtest::writeFile(dir + QStringLiteral("/file"), "x");
    ::symlink(QFile::encodeName(dir + QStringLiteral("/Photos")).constData(),
              QFile::encodeName(dir + QStringLiteral("/link")).constData());
    const QString photos = dir + QStringLiteral("/Photos");
    EXPECT_TRUE(FileOperationQueue::wouldRecurse(photos, photos));
    EXPECT_TRUE(FileOperationQueue::wouldRecurse(photos, photos + QStringLiteral("/sub")));
    // "Photos 2" begins with the text of "Photos" but is a sibling, so the comparison has to be by
    // whole components and not by string prefix.
    EXPECT_FALSE(FileOperationQueue::wouldRecurse(photos, dir + QStringLiteral("/Photos 2")));
    EXPECT_FALSE(FileOperationQueue::wouldRecurse(photos, std::nullopt));
    // A link is moved or copied as the link itself, so putting it into the folder it points to
    // nests nothing. The file in the next check has no inside to recurse into.
    EXPECT_FALSE(FileOperationQueue::wouldRecurse(dir + QStringLiteral("/link"), photos));
    EXPECT_FALSE(FileOperationQueue::wouldRecurse(dir + QStringLiteral("/file"), dir));
}

TEST(PathRelocationRules, FollowsWholeComponentsChainsAndTrailingSlashes)
{
    // Moves apply in list order, each to the result of the one before, so /s/f becomes /d/f and
    // then /e/f. An absent result tells the caller that nothing changed and there is nothing to
    // store. In the last case /b to /c has already passed when /a/x becomes /b/x, so the path
    // stays there. Two stored paths that end up equal are merged into one.
    const struct {
        const char* trace;
        QList<PathMove> moves;
        QStringList stored;
        std::optional<QStringList> expected;
    } cases[] = {
        {"/a -> /b leaves /ab", {{"/a", "/b"}}, {"/ab/x", "/a", "/a/x"}, QStringList{"/ab/x", "/b", "/b/x"}},
        {"chain", {{"/a", "/b"}, {"/b", "/c"}}, {"/a/x"}, QStringList{"/c/x"}},
        {"item moved into a folder that then moves", {{"/s/f", "/d/f"}, {"/d", "/e"}}, {"/s/f"}, QStringList{"/e/f"}},
        {"trailing slash on the old path", {{"/a/", "/b/"}}, {"/a/x"}, QStringList{"/b/x"}},
        {"duplicate dropped", {{"/a", "/b"}}, {"/a/x", "/b/x"}, QStringList{"/b/x"}},
        {"nothing changes", {{"/a", "/b"}}, {"/c", "/ab"}, std::nullopt},
        {"only no-op moves", {{"/a", "/a"}}, {"/a"}, std::nullopt},
        {"earlier move does not apply after a later one", {{"/b", "/c"}, {"/a", "/b"}}, {"/a/x"}, QStringList{"/b/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(PathRelocation(c.moves).relocate(c.stored), c.expected);
    }
    EXPECT_TRUE(PathRelocation(QList<PathMove>{{"/a", "/a"}}).isEmpty());
}

TEST(PathRelocationRules, ApplyHandsStoresTheBatchInOrderThenPosts)
{
    // The stores are registered in the opposite order to the one expected at the end, so the
    // result can only come from the order of the RelocationStore values and not from who
    // registered first.
    QObject context;
    QStringList calls;
    PathRelocation::registerStore(RelocationStore::other, &context, [&](const PathRelocation&) { calls << "other"; });
    PathRelocation::registerStore(RelocationStore::copyQueue, &context, [&](const PathRelocation&) { calls << "copy queue"; });
    PathRelocation::registerStore(RelocationStore::shelves, &context, [&](const PathRelocation&) { calls << "shelves"; });
    PathRelocation::registerStore(RelocationStore::collections, &context,
                                  [&](const PathRelocation& r) { calls << "collections:" + r.relocated("/a/x"); });
    // The observer rebuilds the relocation from the notification's user info alone, which checks
    // that the moves survive being packed and unpacked. It has to come last, after the stores have
    // updated their own paths.
    NotificationCenter::shared().addObserver(OperationBroadcasts::pathsRelocated(), &context, [&](const Notification& n) {
        const auto relocation = PathRelocation::fromUserInfo(n.userInfo);
        calls << "posted:" + (relocation ? relocation->relocated("/a") : QString());
    });

    // Calls are collected in one shared list, so this empty batch must be checked before the real
    // one adds its entries.
    PathRelocation::apply({{"/a", "/a"}});
    EXPECT_TRUE(calls.isEmpty()) << "an empty relocation reaches no store and posts nothing";
    PathRelocation::apply({{"/a", "/b"}});
    EXPECT_EQ(calls, (QStringList{"collections:/b/x", "shelves", "copy queue", "other", "posted:/b"}));
}

TEST(PathLivenessRules, PathsOffTheVolumesRootCountAsMounted)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("media"));
    QDir().mkpath(root + QStringLiteral("/Leftover"));
    EXPECT_TRUE(PathLiveness::volumeIsMounted(QStringLiteral("/home/u/x"), root));
    // Neither path below the root has a mounted volume: Disk does not exist, and Leftover is an
    // ordinary folder such as an unmounted disk may leave behind. Existence alone must not count
    // as mounted. The root itself does count.
    EXPECT_FALSE(PathLiveness::volumeIsMounted(root + QStringLiteral("/Disk/x"), root));
    EXPECT_FALSE(PathLiveness::volumeIsMounted(root + QStringLiteral("/Leftover/x"), root));
    EXPECT_TRUE(PathLiveness::volumeIsMounted(root + QStringLiteral("/"), root));
}

TEST(StepRules, TrashFoldersOfEveryKindAreRecognised)
{
    const QString home = Trash::homeTrash();
    // An item is in the trash only when it lies below the files folder, at any depth. The files
    // folder itself and the info entries do not qualify. In the shared .Trash layout the next
    // component must be a numeric user id, so "1000" passes and "abc" does not.
    const struct {
        QString path;
        bool inTrash;
    } cases[] = {
        {home + QStringLiteral("/files/Report.pdf"), true},
        {home + QStringLiteral("/files/folder/inner.txt"), true},
        {QStringLiteral("/media/u/Stick/.Trash-1000/files/a"), true},
        {QStringLiteral("/mnt/disk/.Trash/1000/files/a"), true},
        {home + QStringLiteral("/info/Report.pdf.trashinfo"), false},
        {QStringLiteral("/home/u/files/a"), false},
        {QStringLiteral("/mnt/disk/.Trash/abc/files/a"), false},
        {QStringLiteral("/mnt/disk/.Trash-1000/files"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(StepActions::isInTrash(c.path), c.inTrash);
    }
}

TEST(StepRules, SameLocationResolvesLinkedFolders)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("same"));
    QDir().mkpath(dir + QStringLiteral("/real"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir + QStringLiteral("/real")).constData(),
                        QFile::encodeName(dir + QStringLiteral("/via")).constData()), 0);
    // No item named "a" exists in either folder, so the match has to come from resolving the
    // parent folders through the link. The last component is then compared as written, which is
    // why "A" differs from "a".
    EXPECT_TRUE(StepActions::sameLocation(dir + QStringLiteral("/real/a"), dir + QStringLiteral("/via/a")));
    EXPECT_FALSE(StepActions::sameLocation(dir + QStringLiteral("/real/a"), dir + QStringLiteral("/via/A")));
    EXPECT_FALSE(StepActions::sameLocation(dir + QStringLiteral("/real/a"), dir + QStringLiteral("/a")));
}

TEST(QueuePaths, UniqueURLShortensTheStemToTheLongestNameInBytes)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("longest"));
    const QString e = QString::fromUtf8("\xc3\xa9");           // 2 bytes
    const QString euro = QString::fromUtf8("\xe2\x82\xac");    // 3 bytes
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // 4 bytes, two UTF-16 units
    const auto repeated = [](const QString& s, int n) { return s.repeated(n); };
    // File names are limited to 255 bytes, not characters, and the added " 2" takes two of them.
    // The stem must therefore give way, and only at a whole character.
    struct Case {
        const char* what;
        QString name;      // taken already; 255 bytes or close
        QString expected;  // the first free name
    };
    // The two-byte case has 127 * 2 + 1 = 255 bytes. Of these 253 may stay, which holds 126
    // characters (252 bytes), as half a character cannot be kept. With ".txt" the stem may have
    // 255 - 4 - 2 = 249 bytes: "a" and 82 three-byte characters make 247, and one more would make
    // 250. For the four-byte case, 3 + 62 * 4 = 251 fits and 255 does not. Cutting by UTF-16 units
    // could split a surrogate pair here.
    const QList<Case> cases = {
        {"255 bytes of ASCII, no extension", QString(255, QLatin1Char('a')), QString(253, QLatin1Char('a')) + " 2"},
        {"255 bytes of ASCII with an extension", QString(251, QLatin1Char('a')) + ".txt",
         QString(249, QLatin1Char('a')) + " 2.txt"},
        {"a two-byte character at the cut", repeated(e, 127) + "a", repeated(e, 126) + " 2"},
        {"a three-byte character at the cut, with an extension", "a" + repeated(euro, 83) + ".txt",
         "a" + repeated(euro, 82) + " 2.txt"},
        {"a four-byte character at the cut", "abc" + repeated(smile, 63), "abc" + repeated(smile, 62) + " 2"},
        {"a short name is not cut", QStringLiteral("short.txt"), QStringLiteral("short 2.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.toUtf8().size(), 255);
        // The name has to be taken first, or uniqueURL would hand it back unchanged.
        ASSERT_TRUE(qmtest::writeFile(dir + QLatin1Char('/') + c.name, "x"));
        const QString free = FileOperationQueue::uniqueURL(dir + QLatin1Char('/') + c.name);
        EXPECT_EQ(free, dir + QLatin1Char('/') + c.expected);
        EXPECT_LE(QFileInfo(free).fileName().toUtf8().size(), 255);
        // Creating the file shows that the file system accepts the name, which the length check
        // alone does not.
        ASSERT_TRUE(qmtest::writeFile(free, "y")) << "the name can be made";
    }

    // A name of undecodable bytes: every escaped byte counts as the one byte it stands for.
    const QString odd = NativePath::decode(NativePath::encode(dir) + '/' + QByteArray(254, 'b') + "\xff");
    // The file is created through the native bytes, because the usual Qt encoding would not give
    // back the 0xff byte.
    const int fd = ::open(NativePath::encode(odd).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The name has 254 + 1 = 255 bytes, so 253 may stay and the undecodable byte is cut along with
    // one "b". Counting its escaped form by its length in UTF-8 would cut too much. Both sides are
    // compared as bytes.
    EXPECT_EQ(NativePath::encode(FileOperationQueue::uniqueURL(odd)),
              NativePath::encode(dir) + '/' + QByteArray(253, 'b') + " 2");
}
