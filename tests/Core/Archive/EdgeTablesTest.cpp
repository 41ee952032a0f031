// The edge cases of the reader's pieces, safe paths, claimed ranges and archive errors, as tables.

#include "ArchiveFixture.h"

#include "Core/Archive/SafePath.h"
#include "Core/Settings/AppSettings.h"

using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;

// Runs small inputs through the archive code's building blocks and compares each answer with a
// table: path rules, claimed byte ranges, name and date decoding, archive summaries and error
// texts. Most rows stand alone and are named by SCOPED_TRACE when they fail. The claimed ranges
// are the exception, as each row depends on those accepted before it. The summary test writes real
// archives, while the path test places real links on disk. The error test changes the shared size
// unit setting and leaves it at decimal.
TEST(SafePaths, NamesSplitAndRefuseAsTheRulesSay)
{
    // Empty and "." parts are dropped, and a name with nothing left is refused. Any ".." refuses
    // the name, even in "a/../b", which would resolve inside. A backslash and a drive letter are
    // ordinary characters here.
    const struct { const char* name; std::optional<QStringList> safe; } cases[] = {
        {"docs/./a.txt", QStringList{"docs", "a.txt"}}, {"docs//a.txt", QStringList{"docs", "a.txt"}},
        {"/etc/passwd", std::nullopt}, {"../x", std::nullopt}, {"a/../b", std::nullopt}, {"./", std::nullopt},
        {"", std::nullopt}, {"a\\b.txt", QStringList{"a\\b.txt"}}, {"C:/x", QStringList{"C:", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafePath::safeComponents(QString::fromUtf8(c.name)), c.safe);
    }
    // Built from parts because a C string in the table would end at the NUL, and the test would
    // then see only "a".
    EXPECT_EQ(SafePath::safeComponents(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), std::nullopt);
}

TEST(SafePaths, ContainmentAndLinkTargets)
{
    const QString root = makeTempDir(QStringLiteral("dest"));
    // The third candidate begins with the same characters as root but is a sibling folder, so a
    // plain prefix comparison would wrongly accept it. The fourth begins with root and a slash yet
    // climbs out through "..".
    const struct { QString candidate; bool inside; } contains[] = {
        {root, true}, {root + QStringLiteral("/a"), true}, {root + QStringLiteral("ination"), false},
        {root + QStringLiteral("/../x"), false},
    };
    for (const auto& c : contains) {
        SCOPED_TRACE(c.candidate.toStdString());
        EXPECT_EQ(SafePath::contains(root, c.candidate), c.inside);
    }
    // The parts are the link's own path, and its target is followed from the folder that holds it.
    // From "sub", the target "sub/../../.." goes to depth 2, 1, 0 and then above the root, so it
    // is refused; ".." stops on the root itself and is allowed. Empty and absolute targets are
    // refused.
    const struct { const char* target; QStringList parts; bool inside; } links[] = {
        {"../x", {"link"}, false}, {"../x", {"sub", "link"}, true}, {"sub/../../..", {"sub", "link"}, false},
        {"", {"link"}, false}, {"/tmp", {"link"}, false}, {"..", {"sub", "link"}, true},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.target);
        EXPECT_EQ(SafePath::linkTargetStaysInside(QString::fromUtf8(l.target), l.parts), l.inside);
    }
    // A cycle stops after 40 hops and counts as outside; a chain through an outside link is caught on disk.
    ::symlink("b", QFile::encodeName(root + QStringLiteral("/a")).constData());
    ::symlink("a", QFile::encodeName(root + QStringLiteral("/b")).constData());
    EXPECT_FALSE(SafePath::linkResolvesInside(root + QStringLiteral("/a"), root));
    ::symlink("..", QFile::encodeName(root + QStringLiteral("/out")).constData());
    ::symlink("out/x", QFile::encodeName(root + QStringLiteral("/via")).constData());
    // The text "out/x" looks harmless; only following "out" on disk shows that it leads to the
    // parent.
    EXPECT_FALSE(SafePath::linkResolvesInside(root + QStringLiteral("/via"), root));
}

TEST(ClaimedRangesTest, OverlapsAreRefusedTouchingRangesAccepted)
{
    ClaimedRanges claims;
    // The end is exclusive, so 200-300 may follow 100-200, while 50-101 overlaps by the single
    // byte 100. A refused range must not be recorded: 300-400 is accepted although 299-400 was
    // refused just before.
    const struct { std::int64_t start, end; bool accepted; } steps[] = {
        {100, 200, true}, {200, 300, true}, {150, 250, false}, {50, 101, false}, {0, 100, true}, {10, 10, false},
        {299, 400, false}, {300, 400, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.start << "-" << s.end);
        EXPECT_EQ(claims.claim(s.start, s.end), s.accepted);
    }
}

TEST(ZipReaderPieces, NamesDatesAndTheEndRecord)
{
    // The second argument says whether the entry declares its name as UTF-8. Undeclared, byte 0xE9
    // is read as code page 437, where it is a theta; declared, it is invalid and becomes U+FFFD.
    EXPECT_EQ(ZipArchive::decodeName("caf\xE9.txt", false), QStringLiteral("caf\u0398.txt"));
    EXPECT_EQ(ZipArchive::decodeName("caf\xE9.txt", true), QStringLiteral("caf\uFFFD.txt"));
    // Bytes that form valid UTF-8 are read as such even when the entry does not declare it.
    EXPECT_EQ(ZipArchive::decodeName("Gr\xC3\xBC\xC3\x9F" "e", false), QStringLiteral("Grüße"));
    EXPECT_EQ(ZipArchive::decodeName("\xFF", false), QStringLiteral("\u00A0"));
    // A zero date has month 0 and day 0, which no calendar has.
    EXPECT_FALSE(ZipArchive::dosDate(0, 0));
    EXPECT_FALSE(ZipArchive::dosDate((45 << 9) | (13 << 5) | 1, 0)); // month 13
    // Years count from 1980, so 45 gives 2025. Seconds are stored in units of two, so 5 gives 10.
    const auto date = ZipArchive::dosDate((45 << 9) | (1 << 5) | 1, (13 << 11) | (30 << 5) | 5);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2025-01-01 13:30:10"));

    // Signature, 16 zero bytes and, added in each row, a two-byte comment length: 22 bytes, the
    // smallest end record. It counts only if its comment ends exactly at the end of the data, so
    // length 1 needs one more byte. 21 bytes are too few for any record.
    QByteArray end("PK\x05\x06", 4);
    end.append(QByteArray(16, '\0'));
    const struct { QByteArray bytes; std::optional<qsizetype> found; } tails[] = {
        {end + QByteArray("\0\0", 2), 0}, {end + QByteArray("\x01\0", 2), std::nullopt},
        {end + QByteArray("\x01\0", 2) + "x", 0}, {QByteArray(21, 'x'), std::nullopt},
    };
    for (const auto& t : tails) {
        SCOPED_TRACE(t.bytes.size());
        EXPECT_EQ(ZipArchive::findEndOfCentralDirectory(t.bytes), t.found);
    }
}

TEST(ZipReaderPieces, SummariesCountTopLevelNamesAndMethods)
{
    const auto summary = [](QList<Entry> entries) {
        ZipWriter z;
        z.entries = std::move(entries);
        Sandbox box;
        box.write(z);
        const auto read = ZipArchive::read(box.archive);
        // The summary is returned as a copy because the archive and the read result go away with
        // the lambda's locals.
        return valueOf(read) ? valueOf(read)->summary : ZipSummary{};
    };
    Entry bz = Entry::file("x.bz", "data");
    bz.method = 12;
    // An entry without data needs no decompression, so its method is not reported as unsupported.
    Entry emptyLzma = Entry::file("y.xz", {});
    emptyLzma.method = 14;
    Entry lockedDir = Entry::folder("secret/");
    lockedDir.flags = 1;
    // A lone "a/b/" does not count as a single top folder until "a/" has an entry too, whereas the
    // file "app/a" is enough to make "app" one. Names under __MACOSX are left out of the top level
    // but still counted as files.
    const struct { const char* label; QList<Entry> entries; QStringList top; bool single; QStringList methods; bool encrypted; std::int64_t files; } cases[] = {
        {"__MACOSX and a folder", {Entry::file("__MACOSX/._a", "x"), Entry::file("app/a", "x")}, {"app"}, true, {}, false, 2},
        {"only a/b/", {Entry::folder("a/b/")}, {"a"}, false, {}, false, 0},
        {"a/b/ and a/", {Entry::folder("a/b/"), Entry::folder("a/")}, {"a"}, true, {}, false, 0},
        {"../x counts but names nothing", {Entry::file("../x", "x")}, {}, false, {}, false, 1},
        {"bzip2 listed, empty LZMA not", {bz, emptyLzma}, {"x.bz", "y.xz"}, false, {"bzip2"}, false, 2},
        {"an encrypted folder", {lockedDir}, {"secret"}, true, {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ZipSummary s = summary(c.entries);
        EXPECT_EQ(s.topLevelNames, c.top);
        EXPECT_EQ(s.hasSingleTopLevelDirectory, c.single);
        EXPECT_EQ(s.unsupportedMethods, c.methods);
        EXPECT_EQ(s.isEncrypted, c.encrypted);
        EXPECT_EQ(s.fileCount, c.files);
    }
}

TEST(ArchiveErrors, MessagesAndEquality)
{
    // The detail is kept out of the message shown to the user but takes part in equality, so tests
    // and callers can still tell two kinds of damage apart.
    EXPECT_EQ(ArchiveError::corrupted("checksum mismatch").message(), ArchiveError::corrupted("deflate stream error").message());
    EXPECT_NE(ArchiveError::corrupted("checksum mismatch"), ArchiveError::corrupted("deflate stream error"));
    EXPECT_EQ(ArchiveError::permission(QStringLiteral("/home/u/Projects")).message(),
              QStringLiteral("Quillmoor doesn\u2019t have permission to access \u201cProjects\u201d."));
    EXPECT_TRUE(ArchiveError::unsupported(QStringLiteral("LZMA")).message().endsWith(QStringLiteral("(LZMA).")));
    EXPECT_EQ(ArchiveError::conflict({}).message(), QStringLiteral("\u201c\u201d already exists."));
    AppSettings::shared().setSizeUnits(SizeUnits::decimal);
    const ArchiveError room = ArchiveError::noRoom(3000000000, 1000000000);
    const QString decimal = room.message();
    // The room needed must be named before the room there is, hence the comparison of positions.
    EXPECT_TRUE(decimal.contains(QStringLiteral("3 GB")) && decimal.indexOf(QStringLiteral("3 GB")) < decimal.indexOf(QStringLiteral("1 GB")))
        << decimal.toStdString();
    AppSettings::shared().setSizeUnits(SizeUnits::binary);
    // The same error object gives a new text, so sizes are formatted when message() is called and
    // not when the error is made.
    EXPECT_NE(room.message(), decimal);
    AppSettings::shared().setSizeUnits(SizeUnits::decimal);
}
