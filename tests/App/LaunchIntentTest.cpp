/*
 * Checks the two stages of a launch request: LaunchArguments::parse turns an argument vector, a
 * working directory and a home folder into plain fields, and LaunchIntent holds a request until
 * consume acts on it through the callbacks of a LaunchTarget. The table test compares parsed
 * fields alone. The fixture tests fill the shared intent through apply, open or its setters,
 * consume it, and compare the log their callbacks wrote, so both the calls and their order count.
 * The intent is one shared object, hence the reset around each fixture test.
 */
#include "App/LaunchIntent.h"
#include "Platform/NativePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {
const QString kCwd = QStringLiteral("/work/here");
const QString kHome = QStringLiteral("/home/ann");
} // namespace

TEST(LaunchArguments, TableOfArgumentVectors)
{
    struct Case {
        const char* name;
        QStringList args;
        // Empty when the flag is absent or stands last with no value after it; a flag-like word
        // that follows is still a value.
        std::optional<QString> collection;
        bool storage;
        std::optional<QString> play;
        QStringList open;
        // The last three have defaults so that a row may stop after `open`; such a row also
        // demands that no unknown option is reported.
        bool settings = false;
        bool menubar = false;
        QString unknown = {};
    };
    const QString q = QStringLiteral("quillmoor");
    // A value and a flag can be the same word: in `--collection --storage` the second word is the
    // collection's name and still sets storage. In `--collection --collection X` the second word
    // is the first one's value, so X is left over as a path and becomes /work/here/X. Of several
    // unknown options the first is reported, and none turns into a path.
    const std::vector<Case> cases = {
        {"first of collection and playlist wins", {q, "--collection", "A", "--playlist", "B"}, "A", false, {}, {}},
        {"playlist before collection", {q, "--playlist", "B", "--collection", "A"}, "B", false, {}, {}},
        {"value taken verbatim even as a flag", {q, "--collection", "--storage"}, "--storage", true, {}, {}},
        {"flag last has no value", {q, "--collection"}, std::nullopt, false, {}, {}},
        {"later occurrence is not looked at", {q, "--collection", "--collection", "X"}, "--collection", false, {}, {"/work/here/X"}},
        {"tilde expanded for play", {q, "--play", "~/Music/a.mp3"}, {}, false, "/home/ann/Music/a.mp3", {}},
        {"bare tilde is home", {q, "--play", "~"}, {}, false, "/home/ann", {}},
        {"relative play path", {q, "--play", "clips/b.mov"}, {}, false, "/work/here/clips/b.mov", {}},
        {"play value verbatim", {q, "--play", "--storage"}, {}, true, "/work/here/--storage", {}},
        {"play last", {q, "--play"}, {}, false, {}, {}},
        {"paths without a flag", {q, "/some/folder", "rel", "~/x"}, {}, false, {}, {"/some/folder", "/work/here/rel", "/home/ann/x"}},
        {"file URL", {q, "file:///tmp/a%20b"}, {}, false, {}, {"/tmp/a b"}},
        {"timed flags anywhere", {q, "/a", "--settings", "--menubar", "--storage"}, {}, true, {}, {"/a"}, true, true},
        {"flags compared exactly", {q, "--Storage", "--storage=1", "-storage"}, {}, false, {}, {}, false, false, "--Storage"},
        {"unknown option after a path", {q, "/a", "--bogus", "-x"}, {}, false, {}, {"/a"}, false, false, "--bogus"},
        {"a flag's value is no option", {q, "--collection", "-odd"}, "-odd", false, {}, {}},
        {"double dash ends the options", {q, "--", "-name", "--storage"}, {}, false, {}, {"/work/here/-name", "/work/here/--storage"}},
        {"program path is not a request", {q}, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchArguments a = LaunchArguments::parse(c.args, kCwd, kHome);
        EXPECT_EQ(a.collection, c.collection);
        EXPECT_EQ(a.storage, c.storage);
        EXPECT_EQ(a.play, c.play);
        EXPECT_EQ(a.openPaths, c.open);
        EXPECT_EQ(a.settings, c.settings);
        EXPECT_EQ(a.menubar, c.menubar);
        EXPECT_EQ(a.unknownOption, c.unknown);
    }
}

class LaunchIntentConsume : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared intent outlives a test, so a request left in it would be carried out by the
        // next consume.
        LaunchIntent::resetShared();
        // Real entries on disk, because the outcome depends on the path being a folder, a file or
        // missing.
        root = qmtest::makeTempDir(QStringLiteral("intent"));
        QDir().mkpath(root + "/Folder");
        qmtest::writeFile(root + "/song.mp3", "x");
        qmtest::writeFile(root + "/notes.txt", "x");
        target.showStorage = [this] { calls << "storage"; };
        // Two collections share the name "Road", to show which id a repeated name picks.
        target.collections = [] {
            return std::vector<std::pair<QString, QString>>{{"id1", "Mix"}, {"id2", "Road"}, {"id3", "Road"}};
        };
        target.showCollection = [this](const QString& id) { calls << "collection:" + id; };
        target.navigate = [this](const QString& p) { calls << "navigate:" + p; };
        // True lets playback follow; AddressKinds swaps in a version returning false.
        target.revealInApp = [this](const QString& p) {
            calls << "reveal:" + p;
            return true;
        };
        // Goes by the ending alone, so a one-byte song.mp3 counts as playable.
        target.isPlayable = [](const QString& p) { return p.endsWith(".mp3"); };
        target.play = [this](const QString& p) { calls << "play:" + p; };
    }
    void TearDown() override { LaunchIntent::resetShared(); }

    QString root;
    QStringList calls;
    LaunchTarget target;
};

TEST_F(LaunchIntentConsume, AppliesStorageThenCollectionThenAddressAndClears)
{
    auto& intent = LaunchIntent::shared();
    intent.apply(LaunchArguments::parse({"q", "--storage", "--collection", "Road", "--play", root + "/song.mp3"}, root, root));
    intent.consume(target);
    // "Road" fits id2 and id3, and the first in the list is shown. The file is revealed before it
    // is played.
    EXPECT_EQ(calls, QStringList({"storage", "collection:id2", "reveal:" + root + "/song.mp3", "play:" + root + "/song.mp3"}));
    EXPECT_FALSE(intent.opensStorage());
    EXPECT_FALSE(intent.opensCollection().has_value());
    EXPECT_TRUE(intent.pending().isEmpty());
    // Emptied so that the second consume is judged alone: the first has used up the request.
    calls.clear();
    intent.consume(target);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(LaunchIntentConsume, AddressKinds)
{
    struct Case {
        QString path;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {root + "/Folder", {"navigate:" + root + "/Folder"}},
        {root + "/notes.txt", {"reveal:" + root + "/notes.txt"}},   // not playable: no playback
        {root + "/missing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        calls.clear();
        // Two addresses are given, but only the first is acted on: song.mp3 appears in no expected
        // list.
        LaunchIntent::shared().open({QUrl::fromLocalFile(c.path), QUrl::fromLocalFile(root + "/song.mp3")});
        LaunchIntent::shared().consume(target);
        EXPECT_EQ(calls, c.expected);
        EXPECT_TRUE(LaunchIntent::shared().pending().isEmpty());
    }
    // A file without a record stops before playback.
    calls.clear();
    // This version logs nothing, so an empty log means that play was not called either.
    target.revealInApp = [](const QString&) { return false; };
    LaunchIntent::shared().open({QUrl::fromLocalFile(root + "/song.mp3")});
    LaunchIntent::shared().consume(target);
    EXPECT_TRUE(calls.isEmpty());
}

// A path whose name is not UTF-8, given as an argument or a file URL, reaches its file or folder.
TEST_F(LaunchIntentConsume, NamesThatAreNotUTF8AreOpened)
{
    // The names are joined as bytes: 0xE9 followed by a dot and 0xFF are both invalid in UTF-8.
    // The space after \xff also ends the escape, which would otherwise take in the "f" of
    // "folder".
    const QByteArray base = NativePath::encode(root);
    const QString oddFile = NativePath::decode(base + "/caf\xe9.txt");
    const QString oddFolder = NativePath::decode(base + "/\xff folder");
    ASSERT_EQ(::mkdir(NativePath::encode(oddFolder).constData(), 0755), 0);
    const int fd = ::open(NativePath::encode(oddFile).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct Case {
        const char* trace;
        QString argument;
        QString expected;
    };
    // The encoded URL is plain ASCII, so fromLatin1 loses nothing. The relative row resolves
    // against root, passed below as the working directory.
    const std::vector<Case> cases = {
        {"a file", oddFile, "reveal:" + oddFile},
        {"a folder", oddFolder, "navigate:" + oddFolder},
        {"a file URL", QString::fromLatin1(NativePath::fileUrl(oddFile).toEncoded()), "reveal:" + oddFile},
        {"relative", NativePath::decode("caf\xe9.txt"), "reveal:" + oddFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        calls.clear();
        LaunchIntent::shared().apply(LaunchArguments::parse({"q", c.argument}, root, root));
        LaunchIntent::shared().consume(target);
        EXPECT_EQ(calls, QStringList{c.expected});
    }
}

TEST_F(LaunchIntentConsume, UnknownCollectionAndRepeatedAssignments)
{
    auto& intent = LaunchIntent::shared();
    // Has to be listening before the first assignment; the second, with an equal URL, must not
    // signal again.
    QSignalSpy pendingSpy(&intent, &LaunchIntent::pendingChanged);
    const QUrl url = QUrl::fromLocalFile(root + "/Folder");
    intent.setPending(url);
    intent.setPending(url);
    EXPECT_EQ(pendingSpy.count(), 1);
    // An empty list leaves the pending address as it was.
    intent.open({});
    EXPECT_EQ(intent.pending(), url);

    intent.setOpensCollection(QStringLiteral("road"));   // names compare exactly
    intent.consume(target);
    // A name without a match is dropped and does not hold up the address.
    EXPECT_EQ(calls, QStringList({"navigate:" + root + "/Folder"}));
    EXPECT_FALSE(intent.opensCollection().has_value());
}
