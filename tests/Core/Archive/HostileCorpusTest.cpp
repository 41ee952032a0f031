// The hostile corpus: archives built byte by byte that try to write outside the destination, replace
// what is there, lie about their sizes, or exhaust the reader. Each gives its error or its sentence,
// nothing lands outside the sandbox, and the canary beside it stays.

#include "ArchiveFixture.h"

#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;
using Kind = ArchiveError::Kind;

namespace {

// Builds damaged and ill-meant archives, extracts them in a sandbox and checks the error or the
// sentences, the files left and the surroundings. corpus() is the table for the first test; the
// helpers here make its expected sentences and alter one field of an entry at a time. The later
// tests need more than a row: file modes, an oversized directory, a set amount of free space,
// items already in place and a killed process. Sentences are compared in full, so a change of
// wording in the extractor has to be made here too.
QString outside(const QString& name) { return QStringLiteral("\u201c%1\u201d was left out: it points outside the destination folder.").arg(name); }
QString outsideLink(const QString& name) { return QStringLiteral("\u201c%1\u201d was left out: it is a symbolic link pointing outside the destination folder.").arg(name); }
QString damaged(const QString& name) { return name + QStringLiteral(": its data is damaged"); }

// These three take the entry by value and return it, so they can be nested within the table's
// initialiser lists.
Entry withMode(Entry e, std::uint16_t mode) { e.mode = mode; return e; }
Entry withFlags(Entry e, std::uint16_t flags) { e.flags = flags; return e; }
// Changes only the stated size; the data stays as it is, so the two disagree.
Entry declared(Entry e, std::int64_t size) { e.size = size; return e; }

struct Case {
    const char* label;
    ZipWriter zip;
    // When this is set, skipped and tree are not looked at; instead the run must leave no sandbox
    // folder behind.
    std::optional<std::pair<Kind, QString>> error;   // the run's error and its detail
    QStringList skipped;                             // else: the sentences, in order
    QStringList tree;                                // and what the sandbox holds
};

ZipWriter zipOf(QList<Entry> entries) { ZipWriter z; z.entries = std::move(entries); return z; }

QList<Case> corpus()
{
    // A sound entry set beside the bad one. That it still comes out shows that leaving one entry
    // out does not end the run.
    const Entry good = Entry::file("good.txt", "fine");
    QList<Case> cases;
    cases.append({"parent escape", zipOf({Entry::file("../evil", "x"), good}), {}, {outside("../evil")}, {"good.txt"}});
    cases.append({"absolute name", zipOf({Entry::file("/etc/passwd", "x"), good}), {}, {outside("/etc/passwd")}, {"good.txt"}});
    cases.append({"escape mid-name", zipOf({Entry::file("a/../../b", "x"), good}), {}, {outside("a/../../b")}, {"good.txt"}});
    // The explicit length 3 keeps the NUL and the "b"; from a plain literal the name would end
    // after "a".
    cases.append({"NUL in a name", zipOf({Entry::file(QByteArray("a\0b", 3), "x"), good}), {},
                  {outside(QString::fromUtf8(QByteArray("a\0b", 3)))}, {"good.txt"}});
    cases.append({"link to ../..", zipOf({Entry::link("up", "../.."), good}), {}, {outsideLink("up")}, {"good.txt"}});
    // c passes both tests when written (x does not exist yet); once x -> "." exists, c leads out.
    cases.append({"link chain x -> . then c -> x/..", zipOf({Entry::link("c", "x/.."), Entry::link("x", "."), good}), {},
                  {outsideLink("c")}, {"good.txt", "x@"}});
    // The file is written before any link exists, so it lands in a real folder; the link is refused.
    cases.append({"a file through a link entry", zipOf({Entry::link("evil", "/tmp"), Entry::file("evil/pwn", "x")}), {},
                  {outsideLink("evil")}, {"evil/", "evil/pwn"}});
    {
        ZipWriter z = zipOf({Entry::file("first.txt", "one"), Entry::file("second.txt", "one")});
        // The second directory record points at the first entry's local header. Both files hold
        // "one", so the checksum would agree and cannot reveal the sharing.
        z.entries[1].sharesLocalOf = 0;
        cases.append({"two headers on one local header", z, {}, {damaged("second.txt")}, {"first.txt"}});
    }
    // Twelve stored bytes stated as ten, and in the next case eight stated as ten: a mismatch in
    // either direction counts as damage.
    cases.append({"data longer than stated", zipOf({declared(Entry::file("long", "123456789012"), 10), good}), {},
                  {damaged("long")}, {"good.txt"}});
    cases.append({"data shorter than stated", zipOf({declared(Entry::file("short", "12345678"), 10), good}), {},
                  {damaged("short")}, {"good.txt"}});
    {
        Entry bad = Entry::file("bad", "payload");
        bad.crc = 0x12345678;
        // With no other entry to write, the damage becomes the error of the whole run instead of a
        // skipped sentence. The same holds for the ratio case that passes the reader.
        cases.append({"bad CRC alone", zipOf({bad}), std::pair{Kind::corruptedArchive, damaged("bad")}, {}, {}});
    }
    {
        Entry cut = Entry::file("cut", QByteArray(4000, 'z'));
        cut.packed = 4000 + 200; // runs past the local data into the directory and beyond the end
        cases.append({"truncated data", zipOf({good, cut}), {}, {damaged("cut")}, {"good.txt"}});
    }
    {
        ZipWriter z = zipOf({good});
        // The stated count is only held against the limit: 200,000 passes although the archive has
        // one entry, and one more is refused by the reader.
        z.zip64Count = 200000;
        cases.append({"zip64 count 200,000", z, {}, {}, {"good.txt"}});
        z.zip64Count = 200001;
        cases.append({"zip64 count 200,001", z, std::pair{Kind::corruptedArchive, QStringLiteral("archive holds more than 200000 entries")}, {}, {}});
    }
    {
        Entry big = Entry::file("big", {}, 8);
        // These bytes are not a valid deflate stream: the low bits of "q" announce a stored block,
        // whose length then fails its own check. That is why the case which passes the ratio guard
        // still ends as damaged.
        big.payload = QByteArray(1000, 'q');
        // Some 1036 times the 1000 payload bytes, close to the most that deflate can reach, about
        // 1032 to 1.
        big.size = 1036096;
        Entry bigger = big;
        bigger.size = 1036097;
        // Declared 1,036,096 passes the reader (the data is then found damaged); one byte more is refused.
        cases.append({"ratio guard at 1,036,096", zipOf({big}), std::pair{Kind::corruptedArchive, damaged("big")}, {}, {}});
        cases.append({"ratio guard at 1,036,097", zipOf({bigger}),
                      std::pair{Kind::corruptedArchive, QStringLiteral("implausible compression ratio for big")}, {}, {}});
    }
    cases.append({"flag bit 0", zipOf({withFlags(Entry::file("locked", "x"), 1)}), std::pair{Kind::passwordRequired, QString()}, {}, {}});
    {
        Entry aes = Entry::file("aes", "x");
        // Method 99 marks AES encryption in a ZIP. One such entry refuses the whole archive, so
        // good.txt is not extracted either.
        aes.method = 99;
        cases.append({"method 99", zipOf({aes, good}), std::pair{Kind::passwordRequired, QString()}, {}, {}});
    }
    {
        Entry bz = Entry::file("packed.bz", "BZh9....");
        // An unsupported method costs only its own entry, unlike encryption, which stops the run.
        bz.method = 12;
        cases.append({"bzip2", zipOf({bz, good}), {},
                      {QStringLiteral("\u201cpacked.bz\u201d was left out: it uses bzip2 compression.")}, {"good.txt"}});
    }
    // The mode is octal: type 0010000 is a FIFO, with permissions 0644. Entries that are neither
    // file, folder nor link must not create special files.
    cases.append({"FIFO mode", zipOf({withMode(Entry::file("pipe", ""), 010644), good}), {},
                  {QStringLiteral("\u201cpipe\u201d was left out: it isn\u2019t a file or a folder.")}, {"good.txt"}});
    // Here the decoded name is followed all the way to disk: the theta from code page 437, and in
    // the next case the replacement character.
    cases.append({"0xE9 without bit 11", zipOf({Entry::file("caf\xE9.txt", "x")}), {}, {}, {QStringLiteral("caf\u0398.txt")}});
    cases.append({"0xE9 with bit 11", zipOf({withFlags(Entry::file("caf\xE9.txt", "x"), 0x0800)}), {}, {},
                  {QStringLiteral("caf\uFFFD.txt")}});
    {
        ZipWriter z = zipOf({good});
        z.comment = "note";
        // The comment is stated as four bytes, so the extra one keeps the end record from reaching
        // the end of the file, and the archive is not recognised as a ZIP at all.
        z.trailing = "!";
        cases.append({"a byte after the comment", z, std::pair{Kind::invalidArchive, QString()}, {}, {}});
    }
    return cases;
}

} // namespace

TEST(HostileCorpus, EachArchiveGivesItsErrorOrSentenceAndNothingLandsOutside)
{
    for (const Case& c : corpus()) {
        SCOPED_TRACE(c.label);
        // A new sandbox for each row, so the tree shows what this archive alone produced.
        Sandbox box;
        ASSERT_TRUE(box.write(c.zip));
        const auto outcome = box.extract();
        if (c.error) {
            const ArchiveError* error = errorOf(outcome);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->kind, c.error->first);
            // The kind alone would not do: several rows share corruptedArchive and differ only in
            // this detail.
            EXPECT_EQ(error->text, c.error->second);
            // A run that created its root and wrote nothing takes the root away again.
            EXPECT_FALSE(QFileInfo::exists(box.root));
        } else {
            const ExtractionResult& result = resultOf(outcome);
            EXPECT_EQ(result.skipped, c.skipped);
            EXPECT_EQ(box.tree(), c.tree);
        }
        // Checked after failed runs as well, since an error does not prove that nothing was
        // written elsewhere first.
        EXPECT_TRUE(box.outsideUntouched());
    }
}

TEST(HostileCorpus, SetuidAndWritableModesAreTamed)
{
    Sandbox box;
    ASSERT_TRUE(box.write(zipOf({withMode(Entry::file("suid", "x"), 0104755), withMode(Entry::file("open", "x"), 0100666),
                                 withMode(Entry::file("readonly", "x"), 0100444)})));
    resultOf(box.extract());
    // The setuid bit is dropped, 0666 loses write access for group and others, and 0444 gains it
    // for the owner, so that the user can change or replace the file.
    const struct { const char* name; unsigned mode; } expected[] = {{"suid", 0755}, {"open", 0644}, {"readonly", 0644}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(box.root + QLatin1Char('/') + QLatin1String(e.name)).constData(), &st), 0);
        // The mask 07777 includes the setuid, setgid and sticky bits; with 0777 a setuid bit left
        // in place would go unnoticed.
        EXPECT_EQ(st.st_mode & 07777, e.mode);
    }
}

TEST(HostileCorpus, ADirectoryAbove256MiBIsRefusedBeforeItIsRead)
{
    // A sparse file: the end record declares a directory one byte over the limit that fits in the file.
    Sandbox box;
    const std::int64_t size = ZipArchive::largestDirectory + 1;
    QFile f(box.archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Room for the declared directory plus the 22 bytes of the end record, so the directory really
    // fits and only the limit can refuse it.
    ASSERT_TRUE(f.resize(size + 22));
    ASSERT_TRUE(f.seek(size));
    QByteArray end("PK\x05\x06", 4);
    // Both disk numbers and the count of entries on this disk, all zero. The total count of 1
    // follows, low byte first.
    end.append(QByteArray(6, '\0'));
    end.append(char(1)).append(char(0));
    // The directory size as four bytes, lowest first: 0x10000001 is written as 01 00 00 10.
    for (int i = 0; i < 4; ++i)
        end.append(char((size >> (8 * i)) & 0xFF));
    // Directory offset 0 and comment length 0, which complete the record.
    end.append(QByteArray(6, '\0'));
    f.write(end);
    f.close();
    const auto read = ZipArchive::read(box.archive);
    ASSERT_NE(errorOf(read), nullptr);
    EXPECT_EQ(*errorOf(read), ArchiveError::corrupted(QStringLiteral("central directory is implausibly large")));
}

TEST(HostileCorpus, SizesPastTheFreeSpaceStopBeforeAnythingIsCreated)
{
    Sandbox box;
    // Two files of 600 bytes need 1200 in all; the loop offers one byte too few, then exactly
    // enough.
    ASSERT_TRUE(box.write(zipOf({Entry::file("a", QByteArray(600, 'a')), Entry::file("b", QByteArray(600, 'b'))})));
    ZipExtractor::Environment env;
    for (const std::int64_t free : {std::int64_t(1199), std::int64_t(1200)}) {
        SCOPED_TRACE(free);
        // Stands in for the disk's real free space, so the outcome does not depend on the machine.
        env.freeSpace = [free](const QString&) { return std::optional<std::int64_t>(free); };
        const auto outcome = box.extract(env);
        if (free == 1199) {
            ASSERT_NE(errorOf(outcome), nullptr);
            EXPECT_EQ(*errorOf(outcome), ArchiveError::noRoom(1200, 1199));
            // The short run must leave no folder, and the second round then extracts into the same
            // box as if nothing had happened.
            EXPECT_FALSE(QFileInfo::exists(box.root));
        } else {
            EXPECT_EQ(resultOf(outcome).filesWritten, 2); // exactly the room needed is enough
        }
    }
    EXPECT_TRUE(box.outsideUntouched());
}

TEST(HostileCorpus, NothingThereAlreadyChanges)
{
    Sandbox box;
    // The destination exists before the run here, which is why extract is later called with
    // createdDestination false.
    writeFile(box.root + QStringLiteral("/keep.txt"), "mine");
    const QString elsewhere = makeTempDir(QStringLiteral("elsewhere"));
    // A link already in the sandbox that leads elsewhere: the entry out/x must not be written
    // through it.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(box.root + QStringLiteral("/out")).constData()), 0);
    // A link already under a file's name, to a file outside: the entry is left out, not renamed.
    const QString secret = makeTempDir(QStringLiteral("secret")) + QStringLiteral("/secret.txt");
    writeFile(secret, "secret");
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(box.root + QStringLiteral("/leak.txt")).constData()), 0);
    ASSERT_TRUE(box.write(zipOf({Entry::file("keep.txt", "theirs"), Entry::file("out/x", "x"), Entry::link("keep.txt", "out"),
                                 Entry::file("leak.txt", "overwritten")})));
    const auto outcome = box.extract(ZipExtractor::Environment::standard(), makeCancelToken(), false);
    const ExtractionResult& result = resultOf(outcome);
    EXPECT_EQ(readFileBytes(box.root + QStringLiteral("/keep.txt")), "mine");
    // A name taken by an ordinary file gets a number, and the new content goes there while the old
    // file keeps its own.
    EXPECT_EQ(readFileBytes(box.root + QStringLiteral("/keep 2.txt")), "theirs");
    EXPECT_EQ(readFileBytes(secret), "secret");
    EXPECT_FALSE(QFileInfo::exists(box.root + QStringLiteral("/leak 2.txt")));
    EXPECT_EQ(result.skipped, (QStringList{outside("out/x"), outside("leak.txt")}));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // Only what this run made is listed; keep.txt and the links were there before.
    EXPECT_EQ(result.createdTopLevel, QStringList{box.root + QStringLiteral("/keep 2.txt")});
    EXPECT_TRUE(box.outsideUntouched());
}

TEST(HostileCorpus, AKilledExtractionLeavesNothingUnderTheEntrysName)
{
    // 1 GiB of stored zeros in a sparse archive, progress reported after every piece.
    Sandbox box;
    Entry big = Entry::file("big.bin", {});
    big.sparseZeros = std::int64_t(1) << 30;
    ASSERT_TRUE(box.write(zipOf({big})));
    // Read before the fork, so the child has the summary in its copy of the memory and only the
    // extraction itself runs there.
    const auto read = ZipArchive::read(box.archive);
    ASSERT_NE(valueOf(read), nullptr);
    // The folder is made here and createdDestination is false, so an empty tree below means an
    // empty folder and not a missing one.
    QDir().mkpath(box.root);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Dies the moment the first bytes have been written.
        ZipExtractor::Environment env = ZipExtractor::Environment::standard();
        env.progressInterval = std::chrono::milliseconds(0);
        // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child. Whatever
        // is on disk at that moment is what a crash would leave.
        ZipExtractor::extract({box.archive, box.root, {}, false}, valueOf(read)->summary, makeCancelToken(),
                              [](const ExtractionProgress& p) { if (p.bytes > 0) ::kill(::getpid(), SIGKILL); }, env);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that reached _exit would have completed the file, and the checks below would say
    // nothing about an interrupted run.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child finished before it was killed";
    // The listing includes hidden files, so a partial file under a temporary name in the sandbox
    // would fail the test too.
    EXPECT_EQ(box.tree(), QStringList());
    EXPECT_TRUE(box.outsideUntouched());
}
