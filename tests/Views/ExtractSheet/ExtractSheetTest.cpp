// The extract sheet's derived state over a private archive service: the wrap option, the landing
// line, the notes, the figures and when Extract is possible; Extract hands the archives on.

#include "Core/Archive/ArchiveService.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "ExtractSheet/ExtractSheetModel.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;
using Entry = qmtest::ZipWriter::Entry;

namespace {

// The member order matters: the service is built with the queue's address and the model is given
// the service, so they are declared in that order and destroyed in reverse.
struct SheetFixture {
    FileOperationQueue queue;
    // Free bytes reported for every folder. While it is nullopt the space is unknown, which does
    // not hold Extract back.
    std::optional<std::int64_t> free;
    ArchiveService service{[this] {
        ArchiveService::Environment env = ArchiveService::Environment::standard();
        env.queue = &queue;
        // Reads the field at each call, so a test can change the free space after the service has
        // been built.
        env.volumes.freeSpace = [this](const QString&) { return free; };
        return env;
    }()};
    // The canonical form has no symbolic links in it, and the folder must already exist, or Qt
    // returns an empty path.
    QString folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("sheet"))).canonicalFilePath();
    ExtractSheetModel model;

    SheetFixture() { model.setServiceObject(&service); }

    QString archive(const QString& name, QList<Entry> entries) const
    {
        qmtest::ZipWriter zip;
        zip.entries = std::move(entries);
        zip.write(folder + QLatin1Char('/') + name);
        return folder + QLatin1Char('/') + name;
    }
    // Opens the sheet on `archives` and waits for its inspection.
    void open(const QStringList& archives)
    {
        // The archives are presented before the sheet becomes active. The wait ends on a failed
        // inspection as well as a loaded one, so callers check the phase they need.
        service.present(archives);
        model.setActive(true);
        ASSERT_TRUE(qmtest::waitUntil([&] { return model.phase() != QLatin1String("reading"); }));
    }
};

} // namespace

TEST(ExtractSheet, WrapLandingAndFiguresFollowTheArchive)
{
    // The settings are shared by the whole process, so both are set here and not left to whatever
    // ran earlier.
    AppSettings::shared().setExtractLocation(ExtractLocation::beside);
    AppSettings::shared().setExtractWrap(true);
    const struct Case {
        const char* label;
        QList<Entry> entries;
        bool wrap;
        // The option is offered only for several loose items. Hidden does not mean without effect:
        // a single loose file still lands in Pack when wrapping is on, while a lone top-level
        // folder lands as itself either way.
        bool wrapShown;
        QString landing; // with %1 the folder's name
        QString figures;
    } cases[] = {
        {"one top-level folder", {Entry::folder("src/"), Entry::file("src/a.c", "a"), Entry::file("src/b.c", "b")}, true, false,
         "Lands in %1/src", "2 files"},
        {"one loose file, wrapped", {Entry::file("only.txt", "x")}, true, false, "Lands in %1/Pack", "1 files"},
        {"one loose file, not wrapped", {Entry::file("only.txt", "x")}, false, false, "Lands in %1/only.txt", "1 files"},
        {"several loose items", {Entry::file("a.txt", "a"), Entry::file("b.txt", "b")}, false, true, "Lands loose in %1", "2 files"},
        {"empty files", {Entry::file("a.txt", {}), Entry::file("b.txt", {})}, true, true, "Lands in %1/Pack", "2 files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SheetFixture f;
        f.open({f.archive(QStringLiteral("Pack.zip"), c.entries)});
        ASSERT_EQ(f.model.phase(), QStringLiteral("loaded"));
        f.model.setWrap(c.wrap);
        EXPECT_EQ(f.model.wrapShown(), c.wrapShown);
        // The line names just the last part of the folder's path, so that name fills the
        // placeholder.
        EXPECT_EQ(f.model.landingLine(), c.landing.arg(QFileInfo(f.folder).fileName()));
        // The model gives the bare number and the test adds the word, hence "1 files". Folder
        // entries are not counted: src/ with two files inside gives 2.
        EXPECT_EQ(f.model.fileCountText() + " files", c.figures);
        EXPECT_TRUE(f.model.canExtract());
        // With nothing but empty files, each of the two size figures shows a dash in place of a
        // zero.
        if (QLatin1String(c.label) == QLatin1String("empty files")) {
            EXPECT_EQ(f.model.compressedText() + f.model.extractedText(), QStringLiteral("\u2014\u2014"));
        }
    }
}

TEST(ExtractSheet, NotesRoomAndFailures)
{
    SheetFixture f;
    Entry bz = Entry::file("c.bz", "BZh9");
    // ZIP method numbers: 12 is bzip2 and, below, 14 is LZMA. They make these two entries the ones
    // the second note lists.
    bz.method = 12;
    Entry lzma = Entry::file("d.xz", "xz");
    lzma.method = 14;
    const QString pack = f.archive(QStringLiteral("Pack.zip"), {Entry::file("a.txt", "a"), Entry::file("b.txt", "b"), bz, lzma});
    f.open({pack});
    // Without the wrapping folder the items land directly in the destination, where they can meet
    // files of the same name.
    f.model.setWrap(false);
    // LZMA is named first although the bzip2 entry comes first in the archive, so the note does
    // not follow the entry order.
    EXPECT_EQ(f.model.secondNote(), QStringLiteral("Some items use compression Quillmoor doesn\u2019t read (LZMA, bzip2). They will be left out."));
    EXPECT_TRUE(f.model.firstNote().isEmpty());
    qmtest::writeFile(f.folder + "/a.txt", "mine");
    f.model.setWrap(true);
    f.model.setWrap(false); // asked afresh: the plan now meets a.txt
    EXPECT_EQ(f.model.firstNote(), QStringLiteral("\u201ca.txt\u201d is already there. Quillmoor will ask what to do with it."));
    qmtest::writeFile(f.folder + "/b.txt", "mine");
    // The same folder is chosen again, so the two files written there are what the new plan meets;
    // two conflicts switch the note from the file's name to a count.
    f.model.choose(QUrl::fromLocalFile(f.folder));
    f.model.setWrap(true);
    f.model.setWrap(false);
    EXPECT_EQ(f.model.firstNote(), QStringLiteral("2 items are already there. Quillmoor will ask what to do with them."));
    // Conflicts alone do not block Extract, since the user is asked about them later.
    EXPECT_TRUE(f.model.canExtract());

    // No room: the space note replaces the conflict note and Extract waits for another folder.
    f.free = 1000;
    // Changing the free space announces nothing by itself; the switch makes the model ask again.
    // 1000 bytes is refused though the contents are a few bytes, so some room is kept in reserve.
    f.model.setWrap(true);
    EXPECT_TRUE(f.model.firstNoteIsSpace());
    EXPECT_FALSE(f.model.canExtract());
    // 2 to the power of 40 bytes, or 1 TiB. The cast comes before the shift because a 32-bit int
    // could not hold the result.
    f.free = std::int64_t(1) << 40;
    f.model.choose(QUrl::fromLocalFile(qmtest::makeTempDir(QStringLiteral("elsewhere"))));
    EXPECT_TRUE(f.model.canExtract());

    // A failed first archive with others: the message shows, Extract sends only the others.
    SheetFixture g;
    qmtest::writeFile(g.folder + "/Broken.zip", "no archive here");
    const QString good = g.archive(QStringLiteral("Good.zip"), {Entry::file("g.txt", "g")});
    // The broken archive goes first, as the phase and the message follow the first one.
    g.open({g.folder + "/Broken.zip", good});
    EXPECT_EQ(g.model.phase(), QStringLiteral("failed"));
    EXPECT_EQ(g.model.failureMessage(), ArchiveError::invalid().message());
    // The count includes the archive that failed.
    EXPECT_EQ(g.model.archiveCountText(), QStringLiteral("2 archives"));
    EXPECT_TRUE(g.model.destinationShown());
    ASSERT_TRUE(g.model.canExtract());
    g.model.extract();
    // The request is cleared at once, while the extraction may still be running.
    EXPECT_FALSE(g.service.picking().has_value());
    // The file can appear before its job has ended, so the wait also asks for an idle queue.
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(g.folder + "/Good/g.txt") && !g.queue.hasActive(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(QFileInfo::exists(g.folder + "/Broken"));

    // A password-protected archive alone: the lock, no Extract.
    SheetFixture h;
    Entry locked = Entry::file("s.txt", "s");
    // Bit 0 of a ZIP entry's flags marks it as encrypted; the content itself stays plain.
    locked.flags = 1;
    h.open({h.archive(QStringLiteral("Secret.zip"), {locked})});
    EXPECT_TRUE(h.model.failureIsPassword());
    EXPECT_FALSE(h.model.canExtract());
    // With no other archive to extract there is no destination to pick, unlike the broken archive
    // above that had a good one beside it.
    EXPECT_FALSE(h.model.destinationShown());
}
