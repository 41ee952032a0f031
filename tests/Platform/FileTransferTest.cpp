/*
 * Exercises copying, moving and folder creation against a real temporary directory, checking both
 * the returned result and what is left on disk. A copy or move takes a source and a chooser
 * callback that supplies the destination path, and its result carries a status, an errno value, a
 * message and the path where the item landed. Renames and folder creation return the errno value
 * directly, with 0 for success. Directory listings after an operation matter as much as its
 * result, since they reveal leftover temporaries, truncated names and misplaced output.
 */
#include "Platform/FileTransfer.h"
#include "Platform/NativePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/mount.h>
#include <sys/xattr.h>

#include <cerrno>

using namespace qm;

namespace {

// An unopenable file yields a marker instead of an empty array, so a comparison can tell a missing
// file from an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(FileTransfer, ATakenNameIsNeverReplacedAndTheChooserIsAskedAgain)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("transfer"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/a"), "a"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/taken"), "taken"));
    EXPECT_EQ(FileTransfer::renameNoReplace(dir + QStringLiteral("/a"), dir + QStringLiteral("/taken")), EEXIST);

    // The chooser first names a path that is taken (as if another program made it meanwhile).
    for (const bool copying : {false, true}) {
        SCOPED_TRACE(copying ? "copy" : "move");
        // The list holds exactly two names and takeFirst needs a non-empty list, so the chooser
        // may be called at most twice: "taken" is refused, then "free" is accepted.
        QStringList offered{dir + QStringLiteral("/taken"), dir + QStringLiteral("/free")};
        const auto chooser = [&] { return offered.takeFirst(); };
        const auto result = copying ? FileTransfer::copy(dir + QStringLiteral("/a"), chooser, makeCancelToken())
                                    : FileTransfer::move(dir + QStringLiteral("/a"), chooser, makeCancelToken());
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(result.landed, dir + QStringLiteral("/free"));
        EXPECT_EQ(contents(dir + QStringLiteral("/taken")), "taken");
        EXPECT_EQ(contents(dir + QStringLiteral("/free")), "a");
        // A move has consumed the source, so it is renamed back for the copy round. The remove
        // below then finds nothing after a move, and deletes the duplicate after a copy.
        if (!copying) {
            QFile::rename(dir + QStringLiteral("/free"), dir + QStringLiteral("/a"));
        }
        QFile::remove(dir + QStringLiteral("/free"));
    }
    // Hidden entries are listed too, so a temporary with a leading dot would also fail this
    // comparison.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"a", "taken"}));
}

TEST(FileTransfer, ACancelledCopyReportsCancelledAndLeavesNoTemporary)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("transfer"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/src/tree/one"), QByteArray(1 << 20, 'x')));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/src/tree/two"), QByteArray(1 << 20, 'y')));
    QDir().mkpath(dir + QStringLiteral("/dst"));
    const CancelToken cancel = makeCancelToken();
    // The token is set from inside the progress callback, so cancellation strikes a copy already
    // under way, not one that has yet to start. If progress were never reported, the copy would
    // finish and the status check would fail.
    const auto result = FileTransfer::copy(
        dir + QStringLiteral("/src/tree"), [&] { return dir + QStringLiteral("/dst/tree"); }, cancel,
        [&](std::int64_t) { cancel->cancel(); });
    EXPECT_EQ(result.status, FileTransfer::Result::Status::cancelled);
    EXPECT_TRUE(QDir(dir + QStringLiteral("/dst")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FileTransfer, CopiesKeepExtendedAttributes)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("transfer"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/src/tree/file"), "x"));
    const QByteArray file = QFile::encodeName(dir + QStringLiteral("/src/tree/file"));
    const QByteArray folder = QFile::encodeName(dir + QStringLiteral("/src/tree"));
    // The sizes, 21 and 4, are the string lengths without a terminating NUL, so none is stored and
    // the value must be read back by length. If either call fails the test is skipped, because the
    // copy would have nothing to preserve.
    if (::setxattr(file.constData(), "user.xdg.origin.url", "https://example.org/a", 21, 0) != 0
        || ::setxattr(folder.constData(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    QDir().mkpath(dir + QStringLiteral("/dst"));
    const auto result = FileTransfer::copy(dir + QStringLiteral("/src/tree"), [&] { return dir + QStringLiteral("/dst/tree"); },
                                           makeCancelToken());
    ASSERT_TRUE(result.ok());
    char value[64] = {};
    const QByteArray copied = QFile::encodeName(dir + QStringLiteral("/dst/tree/file"));
    // getxattr returns the size of the value or -1, so this one comparison covers both a missing
    // attribute and a wrong length.
    ASSERT_EQ(::getxattr(copied.constData(), "user.xdg.origin.url", value, sizeof value), 21);
    EXPECT_EQ(QByteArray(value, 21), "https://example.org/a");
    ASSERT_EQ(::getxattr(QFile::encodeName(dir + QStringLiteral("/dst/tree")).constData(), "user.note", value, sizeof value), 4);
}

// A destination inside the tree being copied: the copy's own temporary item lies in the walk's way.
// It is known by what it is (device and inode), so a bind mount of the tree, where no path says
// "inside", is covered as well as a plain subfolder. The copy ends, whole, without itself inside.
TEST(FileTransfer, ACopyIntoItsOwnTreeTakesTheTreeAsItWasNotItsOwnOutput)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("intoself"));
    const QString tree = dir + QStringLiteral("/tree");
    ASSERT_TRUE(qmtest::writeFile(tree + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(qmtest::writeFile(tree + QStringLiteral("/sub/b.txt"), "b"));

    struct Case {
        const char* what;
        QString inside;   // the folder the copy lands in, inside `tree` one way or another
    };
    QList<Case> cases{{"a subfolder", tree + QStringLiteral("/sub")}};
    // The tree mounted again beside itself, where the mount is allowed (root outside a container).
    const QString mounted = dir + QStringLiteral("/mounted");
    QDir().mkpath(mounted);
    // A bind mount ignores the file system type and data, hence the null arguments. Without the
    // privilege to mount, the call fails and only the subfolder case runs.
    const bool bound = ::mount(NativePath::encode(tree).constData(), NativePath::encode(mounted).constData(), nullptr,
                               MS_BIND, nullptr) == 0;
    if (bound)
        cases.append({"the same tree through a bind mount", mounted + QStringLiteral("/sub")});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result =
            FileTransfer::copy(tree, [&] { return c.inside + QStringLiteral("/copy"); }, makeCancelToken());
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        // Both cases are checked through this path, because the mount's "sub" and the tree's "sub"
        // are the same directory.
        const QString copy = tree + QStringLiteral("/sub/copy");
        EXPECT_EQ(qmtest::entryNames(copy), (QStringList{"a.txt", "sub"}));
        EXPECT_EQ(qmtest::entryNames(copy + QStringLiteral("/sub")), QStringList{"b.txt"}) << "nothing of the copy inside it";
        EXPECT_EQ(contents(copy + QStringLiteral("/sub/b.txt")), "b");
        EXPECT_EQ(qmtest::entryNames(tree + QStringLiteral("/sub")), (QStringList{"b.txt", "copy"}));
        // The next case lands under the same name and expects the original tree, so this copy must
        // go first.
        QDir(copy).removeRecursively();
    }
    // MNT_DETACH takes the mount out of the directory tree at once, even if something still holds
    // it busy.
    if (bound)
        ::umount2(NativePath::encode(mounted).constData(), MNT_DETACH);
}

// The system reads a path up to its first NUL: a name holding one must fail, never land cut short.
TEST(FileTransfer, ANameHoldingANulIsRefusedAndNothingLandsUnderTheCutName)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("nul"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/a.txt"), "a"));
    const QString cut = dir + QStringLiteral("/x");
    // Read as a C string, this path ends at "x", so a careless call would create that file and
    // report success.
    const QString withNul = cut + QChar(0) + QStringLiteral("y.txt");
    EXPECT_EQ(FileTransfer::renameNoReplace(dir + QStringLiteral("/a.txt"), withNul), EINVAL);
    for (const bool copying : {false, true}) {
        SCOPED_TRACE(copying ? "copy" : "move");
        // The chooser offers the same bad name every time, so EINVAL has to end the operation;
        // asking again, as for a taken name, would never finish.
        const auto chooser = [&] { return withNul; };
        const auto result = copying ? FileTransfer::copy(dir + QStringLiteral("/a.txt"), chooser, makeCancelToken())
                                    : FileTransfer::move(dir + QStringLiteral("/a.txt"), chooser, makeCancelToken());
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error, EINVAL);
    }
    EXPECT_EQ(FileTransfer::makeFolders(withNul), EINVAL);
    // The source must survive the refused move as well as the refused copy, with neither "x" nor a
    // temporary beside it.
    EXPECT_EQ(qmtest::entryNames(dir), QStringList{"a.txt"});
}

// Folders are made by their own bytes: "d\xff" is made (or found) as itself, never as its sibling
// "d\xef\xbf\xbd", and something other than a folder on the way is an error.
TEST(FileTransfer, FoldersAreMadeByTheirOwnBytes)
{
    const QByteArray dir = NativePath::encode(qmtest::makeTempDir(QStringLiteral("mkfolders")));
    // These three bytes are the UTF-8 form of U+FFFD, the character a lossy decoder substitutes
    // for an invalid byte such as 0xff. Since the sibling is a regular file, confusing the two
    // names would make the first makeFolders call fail with ENOTDIR instead of returning 0.
    const QByteArray sibling = dir + "/d\xef\xbf\xbd";
    ASSERT_TRUE(qmtest::writeNativeFile(sibling, "sibling"));
    EXPECT_EQ(FileTransfer::makeFolders(NativePath::decode(dir + "/d\xff/e\xfe")), 0);
    EXPECT_EQ(FileTransfer::makeFolders(NativePath::decode(dir + "/d\xff/e\xfe")), 0) << "there already";
    EXPECT_EQ(qmtest::nativeEntries(dir), (QList<QByteArray>{"d\xef\xbf\xbd", "d\xff"}));
    EXPECT_EQ(qmtest::nativeEntries(dir + "/d\xff"), QList<QByteArray>{"e\xfe"});
    EXPECT_EQ(FileTransfer::makeFolders(NativePath::decode(sibling + "/x")), ENOTDIR);
    // A file as the last component gives ENOTDIR just as one midway does, so the "there already"
    // success applies to folders only.
    EXPECT_EQ(FileTransfer::makeFolders(NativePath::decode(sibling)), ENOTDIR);
    EXPECT_EQ(qmtest::readFileBytes(NativePath::decode(sibling)), "sibling");
}
