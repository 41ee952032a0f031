/*
 * Checks the Trash code against real files, links and permissions in temporary folders, from
 * choosing a Trash folder through moving, reading, restoring, sweeping and erasing items. An item
 * in a Trash is a pair: the item itself under "files" and a record named after it with
 * ".trashinfo" added under "info". The tests build or damage either half and then look at what is
 * left on disk. The home Trash is shared by several tests, so those look up their own items by
 * path or name and do not count entries. The last tests exchange items with the trash-cli commands
 * and are skipped where these are not installed.
 */
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// Uses lstat, so a link counts as present even when its target is gone. With a check that follows
// links, a dangling link would look removed while it is still in the folder.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The user id as it appears in volume Trash names: for id 1000 the folder is ".Trash-1000" or
// ".Trash/1000".
QString uidText()
{
    return QString::number(Trash::realUid());
}

} // namespace

// Two files of the same name from different folders go into one Trash, so the second needs a new
// name while its record must still lead back to its own folder.
TEST(Trash, MovesToHomeTrashWithInfoAndKeepsNamesApart)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("move"));
    // The space and the percent sign both need escaping in the record: the name is stored as
    // "report%20100%25.pdf". A percent sign written as it is would be misread when decoded.
    const QString a = dir + QStringLiteral("/report 100%.pdf");
    const QString sub = dir + QStringLiteral("/sub");
    const QString b = sub + QStringLiteral("/report 100%.pdf");
    ASSERT_TRUE(qmtest::writeFile(a, "one"));
    ASSERT_TRUE(qmtest::writeFile(b, "two"));

    // A fixed time passed to both moves, so the whole info file can be compared byte for byte
    // below.
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 0, 0));
    // An empty top folder marks the home Trash, whose records hold absolute paths.
    const Trash::Target home{Trash::homeTrash(), QString()};
    EXPECT_EQ(home.trashDir, Paths::dataHome() + QStringLiteral("/Trash"));
    QString error;
    const auto first = Trash::moveToTrash(a, home, &error, when);
    ASSERT_TRUE(first) << error.toStdString();
    const auto second = Trash::moveToTrash(b, home, &error, when);
    ASSERT_TRUE(second) << error.toStdString();

    EXPECT_FALSE(exists(a));
    EXPECT_EQ(first->trashedPath, home.trashDir + QStringLiteral("/files/report 100%.pdf"));
    // The number goes before the extension, so the second file is still a .pdf. The original name
    // survives only in the Path line of the record.
    EXPECT_EQ(second->trashedPath, home.trashDir + QStringLiteral("/files/report 100%.2.pdf"));
    EXPECT_EQ(qmtest::readFile(second->trashedPath), "two");
    // The slash is excluded from the percent encoding, so the separators stay readable in the
    // stored path.
    EXPECT_EQ(qmtest::readFile(first->infoPath),
              "[Trash Info]\nPath=" + QFile::encodeName(a).toPercentEncoding("/") + "\nDeletionDate=2024-05-01T10:00:00\n");

    // The record is looked up by the name inside the Trash, yet gives back the path the file had
    // before it was renamed.
    const auto info = Trash::readInfo(home.trashDir, QStringLiteral("report 100%.2.pdf"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, b);
    EXPECT_EQ(info->deletionDate, when);

    // Putting back goes to the recorded place, and refuses to overwrite what is there now.
    ASSERT_TRUE(qmtest::writeFile(a, "newcomer"));
    // The first file's old place is occupied again, so its restore must fail; the second file's
    // place is still free and its restore goes through.
    EXPECT_FALSE(Trash::restore(home.trashDir, QStringLiteral("report 100%.pdf"), &error));
    EXPECT_EQ(qmtest::readFile(a), "newcomer");
    const auto back = Trash::restore(home.trashDir, QStringLiteral("report 100%.2.pdf"), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(qmtest::readFile(b), "two");
    // A successful restore also removes the record; otherwise it would stay behind without an
    // item.
    EXPECT_FALSE(exists(second->infoPath));
}

// A volume has two possible places: a folder named by user id inside a shared ".Trash", or a
// private ".Trash-" folder with the id added. The shared one is chosen only if it is a real
// folder, has the sticky bit and already holds the user's folder.
TEST(Trash, VolumeTrashFolderChoice)
{
    struct Case {
        const char* label;
        bool sharedFolder;
        bool sticky;
        bool sharedIsLink;
        bool ownFolder;
        bool expectShared;
    };
    // Each refused case with a ".Trash" breaks a single condition and meets the others, so a
    // failure points at the check that was lost.
    const Case cases[] = {
        {"no .Trash", false, false, false, false, false},
        {"sticky .Trash with own folder", true, true, false, true, true},
        {"sticky .Trash without own folder", true, true, false, false, false},
        {".Trash not sticky", true, false, false, true, false},
        {".Trash is a link", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
        const QString shared = top + QStringLiteral("/.Trash");
        if (c.sharedFolder) {
            // For the link case the real folder is made elsewhere with the right mode and own
            // folder inside. Being a link is then the only reason left to refuse it.
            const QString real = c.sharedIsLink ? qmtest::makeTempDir(QStringLiteral("elsewhere")) : shared;
            if (!c.sharedIsLink) {
                ASSERT_TRUE(QDir().mkpath(real));
            }
            ::chmod(QFile::encodeName(real).constData(), c.sticky ? 01777 : 0777);
            if (c.ownFolder) {
                ASSERT_TRUE(QDir().mkpath(real + QLatin1Char('/') + uidText()));
            }
            if (c.sharedIsLink) {
                ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(shared).constData()), 0);
            }
        }
        const QString expected = c.expectShared ? shared + QLatin1Char('/') + uidText()
                                                : top + QStringLiteral("/.Trash-") + uidText();
        EXPECT_EQ(Trash::topdirTrash(top, Trash::realUid()), expected);
        // A trailing slash on the top folder must not end up as a double slash in the result.
        EXPECT_EQ(Trash::topdirTrash(top + QLatin1Char('/'), Trash::realUid()), expected);
        // The way back works for both layouts: the top folder is found again from the Trash path
        // and the user id alone.
        EXPECT_EQ(Trash::topdirOf(expected, Trash::realUid()), top);
    }
    // The home Trash belongs to no volume top, which is reported as an empty path.
    EXPECT_TRUE(Trash::topdirOf(Trash::homeTrash(), Trash::realUid()).isEmpty());
}

TEST(Trash, VolumeTrashStoresRelativePathsAndRestores)
{
    const QString top = qmtest::makeTempDir(QStringLiteral("vol"));
    const QString item = top + QStringLiteral("/Photos/holiday.jpg");
    ASSERT_TRUE(qmtest::writeFile(item, "jpeg"));
    const Trash::Target target{Trash::topdirTrash(top, Trash::realUid()), top};
    QString error;
    const auto moved = Trash::moveToTrash(item, target, &error);
    ASSERT_TRUE(moved) << error.toStdString();
    // The path is stored relative to the top of the volume, so the record still holds when the
    // volume is mounted somewhere else. The newlines on both sides make the match cover the whole
    // line.
    EXPECT_TRUE(qmtest::readFile(moved->infoPath).contains("\nPath=Photos/holiday.jpg\n"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target.trashDir).constData(), &st), 0);
    // The move had to create the Trash folder, and only its owner may enter it. The mask leaves
    // out the sticky and set-id bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Only the Trash folder is passed in, so the relative "Photos/holiday.jpg" has to be joined to
    // the top folder derived from it.
    const auto info = Trash::readInfo(target.trashDir, QStringLiteral("holiday.jpg"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->path, item);
    ASSERT_TRUE(Trash::restore(target.trashDir, QStringLiteral("holiday.jpg"), &error)) << error.toStdString();
    EXPECT_EQ(qmtest::readFile(item), "jpeg");
}

// A record needs the [Trash Info] group and a Path to be accepted. A missing or unreadable date
// does not reject it; the date is then just invalid.
TEST(Trash, ParsesInfoFilesLeniently)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        bool parsed;
        const char* path;
        bool dateValid;
    };
    // Order of the keys does not matter, and comments may come before the group. The relative
    // "docs/x" is joined to the top folder passed below, giving "/media/usb/docs/x". The junk case
    // passes its length because its first byte is zero and would otherwise end the string.
    const Case cases[] = {
        {"plain", "[Trash Info]\nPath=/home/u/a%20b\nDeletionDate=2024-01-02T03:04:05\n", true, "/home/u/a b", true},
        {"comments and blank lines", "# x\n\n[Trash Info]\nDeletionDate=2024-01-02T03:04:05\nPath=/x\n", true, "/x", true},
        {"relative under the top folder", "[Trash Info]\nPath=docs/x\nDeletionDate=2024-01-02T03:04:05\n", true,
         "/media/usb/docs/x", true},
        {"garbled date", "[Trash Info]\nPath=/x\nDeletionDate=yesterday\n", true, "/x", false},
        {"date without time", "[Trash Info]\nPath=/x\nDeletionDate=2024-01-02\n", true, "/x", false},
        {"no date", "[Trash Info]\nPath=/x\n", true, "/x", false},
        {"no group", "Path=/x\nDeletionDate=2024-01-02T03:04:05\n", false, "", false},
        {"other group", "[Desktop Entry]\nPath=/x\n", false, "", false},
        {"no path", "[Trash Info]\nDeletionDate=2024-01-02T03:04:05\n", false, "", false},
        {"binary junk", QByteArray("\x00\xff\xfe[", 4), false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto info = Trash::parseInfo(c.bytes, QStringLiteral("/media/usb"));
        ASSERT_EQ(bool(info), c.parsed);
        if (!info)
            continue;
        EXPECT_EQ(info->path, QString::fromUtf8(c.path));
        EXPECT_EQ(info->deletionDate.isValid(), c.dateValid);
    }
}

// Records can be written by any program, so a restore must not act on whatever they hold: a path
// containing "..", an oversized record and an entry name that climbs out of its folder are each
// turned down.
TEST(Trash, RestoreRefusesForeignPaths)
{
    const QString trash = qmtest::makeTempDir(QStringLiteral("trash"));
    // The ".." sits in the middle of an absolute path, so a check of the beginning alone would
    // miss it.
    const QString victim = qmtest::makeTempDir(QStringLiteral("victim")) + QStringLiteral("/x/../target");
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/files/evil"), "payload"));
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/info/evil.trashinfo"),
                                  "[Trash Info]\nPath=" + QFile::encodeName(victim) + "\nDeletionDate=2024-01-02T03:04:05\n"));
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/files/big"), "x"));
    // The two lines before the filler are valid, and the filler itself starts with "#" like a
    // comment. The 27 bytes of those lines put the file just over the size limit, so its size is
    // what gets it refused.
    ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/info/big.trashinfo"),
                                  "[Trash Info]\nPath=/tmp/big\n" + QByteArray(int(Trash::maxInfoBytes), '#')));
    QString error;
    EXPECT_FALSE(Trash::restore(trash, QStringLiteral("evil"), &error));
    // A refused restore leaves the item in the Trash.
    EXPECT_TRUE(exists(trash + QStringLiteral("/files/evil")));
    EXPECT_FALSE(Trash::readInfo(trash, QStringLiteral("big")));
    EXPECT_FALSE(Trash::restore(trash, QStringLiteral("../files/evil"), &error));
}

// A run killed between writing an info file and moving its item leaves the info file alone in the
// Trash: swept once it is older than another program's move could take, and nothing else is touched.
TEST(Trash, InfoFilesLeftWithoutTheirItemAreSweptOnceOld)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("orphans"));
    const QString outside = qmtest::makeTempDir(QStringLiteral("orphans-outside"));
    const QString trash = dir + QStringLiteral("/.Trash-") + uidText();
    const Trash::Target target{trash, dir};
    const auto info = [&](const QString& name) { return trash + QStringLiteral("/info/") + name; };
    QString error;
    // Moved whole: its info file and its item.
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/kept.txt"), "kept"));
    ASSERT_TRUE(Trash::moveToTrash(dir + QStringLiteral("/kept.txt"), target, &error)) << error.toStdString();
    // Killed halfway: the info file written, the item never moved.
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/half.txt"), "half"));
    // Reserving writes the record without moving the item, which is the state a run leaves when it
    // is killed between the two steps.
    const auto half = Trash::reserve(dir + QStringLiteral("/half.txt"), target, true, &error);
    ASSERT_TRUE(half) << error.toStdString();
    // An item that is a dangling link still counts as the item.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(trash + QStringLiteral("/files/dangling")).constData()), 0);
    ASSERT_TRUE(qmtest::writeFile(info(QStringLiteral("dangling.trashinfo")), "[Trash Info]\nPath=dangling\n"));
    // Not info files of ours to judge: a link to a file elsewhere, a folder, another name.
    ASSERT_TRUE(qmtest::writeFile(outside + QStringLiteral("/victim.trashinfo"), "precious"));
    // No item called "link" or "folder" exists under "files", so these two entries look orphaned
    // by name. They stay because they are not regular files.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/victim.trashinfo")).constData(),
                        QFile::encodeName(info(QStringLiteral("link.trashinfo"))).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(info(QStringLiteral("folder.trashinfo"))));
    ASSERT_TRUE(qmtest::writeFile(info(QStringLiteral("notes.txt")), "notes"));
    // Without the suffix the name is empty, so there is no item it could belong to.
    ASSERT_TRUE(qmtest::writeFile(info(QStringLiteral(".trashinfo")), "no name"));

    // The sweep takes the current time as an argument, so the test can age the files by passing a
    // later time and need not wait.
    const QDateTime now = QDateTime::currentDateTime();
    // Young: perhaps another program's move under way.
    EXPECT_EQ(Trash::sweepOrphanInfo(trash, now), 0);
    EXPECT_TRUE(exists(info(QStringLiteral("half.txt.trashinfo"))));
    // The same folder seen from past the grace period: only the record of half.txt is both old and
    // without an item, hence exactly one removal.
    EXPECT_EQ(Trash::sweepOrphanInfo(trash, now.addSecs(Trash::orphanGraceSeconds + 60)), 1);
    EXPECT_FALSE(exists(info(QStringLiteral("half.txt.trashinfo"))));
    // The file was never moved, so it must still be in its original place after its record is
    // swept.
    EXPECT_TRUE(exists(dir + QStringLiteral("/half.txt")));
    for (const char* stays : {"kept.txt.trashinfo", "dangling.trashinfo", "link.trashinfo", "folder.trashinfo",
                              "notes.txt", ".trashinfo"}) {
        SCOPED_TRACE(stays);
        EXPECT_TRUE(exists(info(QString::fromLatin1(stays))));
    }
    EXPECT_EQ(qmtest::readFile(outside + QStringLiteral("/victim.trashinfo")), "precious");

    // A Trash whose "info" or "files" is a link is not read at all.
    for (const char* linked : {"info", "files"}) {
        SCOPED_TRACE(linked);
        const QString other = qmtest::makeTempDir(QStringLiteral("orphans-linked"));
        const QString otherTrash = other + QStringLiteral("/.Trash-") + uidText();
        ASSERT_TRUE(QDir().mkpath(otherTrash + QStringLiteral("/info")));
        ASSERT_TRUE(QDir().mkpath(otherTrash + QStringLiteral("/files")));
        const QString place = otherTrash + QLatin1Char('/') + QLatin1String(linked);
        const QString elsewhere = qmtest::makeTempDir(QStringLiteral("orphans-elsewhere"));
        // The folder just made has to go first, because a link cannot be created over an existing
        // name.
        ASSERT_TRUE(QDir(place).removeRecursively());
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(place).constData()), 0);
        // With "info" linked, the lone record lies in the folder behind the link. With "files"
        // linked, it lies in the real "info", and the empty folder behind the link would make its
        // item look missing.
        const QString lone = (QLatin1String(linked) == QLatin1String("info") ? elsewhere : otherTrash + QStringLiteral("/info"))
                             + QStringLiteral("/lone.trashinfo");
        ASSERT_TRUE(qmtest::writeFile(lone, "[Trash Info]\nPath=lone\n"));
        // The time passed is beyond the grace period, so age does not protect the record. The
        // record was written after "now" was taken, and the extra 60 seconds cover that gap.
        EXPECT_EQ(Trash::sweepOrphanInfo(otherTrash, now.addSecs(Trash::orphanGraceSeconds + 60)), 0);
        EXPECT_TRUE(exists(lone));
    }
}

TEST(Trash, RemovalAndWalksNeverFollowLinks)
{
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    ASSERT_TRUE(qmtest::writeFile(outside + QStringLiteral("/keep.txt"), "precious"));
    const QString root = qmtest::makeTempDir(QStringLiteral("tree"));
    const QString item = root + QStringLiteral("/item");
    ASSERT_TRUE(qmtest::writeFile(item + QStringLiteral("/a.bin"), QByteArray(1000, 'a')));
    ASSERT_TRUE(qmtest::writeFile(item + QStringLiteral("/deep/b.bin"), QByteArray(24, 'b')));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(item + QStringLiteral("/link")).constData()), 0);
    // A read-only folder inside still goes.
    ::chmod(QFile::encodeName(item + QStringLiteral("/deep")).constData(), 0500);

    TrashFolder folder = TrashFolder::open(root);
    ASSERT_TRUE(folder.isOpen());
    // 1000 + 24 bytes from the two files. Following the link would add the 8 bytes of keep.txt and
    // give 1032.
    EXPECT_EQ(Trash::sizeAt(folder, "item"), 1024);
    int links = 0;
    // The walk reports the link as an entry of its own, marked as a link.
    Trash::walkAt(folder, "item", [&](const Trash::Entry& e) { links += e.isLink ? 1 : 0; return true; }, {});
    EXPECT_EQ(links, 1);

    int error = 0;
    // Emptying "deep" needs write permission on it, which mode 0500 withholds from an ordinary
    // user, so the removal has to get past that itself.
    EXPECT_TRUE(Trash::removeTreeAt(folder, "item", &error)) << error;
    EXPECT_FALSE(exists(item));
    EXPECT_EQ(qmtest::readFile(outside + QStringLiteral("/keep.txt")), "precious");

    // A link given as the folder itself is refused.
    const QString linked = root + QStringLiteral("/linked");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linked).constData()), 0);
    EXPECT_FALSE(TrashFolder::open(linked).isOpen());
}

// Deleting an item of a Trash for good takes its record with it, in the home Trash and in a
// volume's; a link inside goes as a link, and a Trash whose "files" was swapped for a link is
// refused with everything left as it was.
TEST(Trash, EraseTakesTheItemAndItsRecordNeverThroughALink)
{
    const QString outside = qmtest::makeTempDir(QStringLiteral("outside"));
    ASSERT_TRUE(qmtest::writeFile(outside + QStringLiteral("/keep.txt"), "precious"));
    const QString volume = qmtest::makeTempDir(QStringLiteral("volume")) + QStringLiteral("/.Trash-") + uidText();
    const QString home = Trash::homeTrash();
    // Both kinds of Trash get the same content: a folder to erase, and a neighbour whose record
    // must survive.
    for (const QString& trash : {home, volume}) {
        SCOPED_TRACE(trash.toStdString());
        ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/files/folder/a.txt"), "a"));
        ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                            QFile::encodeName(trash + QStringLiteral("/files/folder/link")).constData()), 0);
        ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/info/folder.trashinfo"), "[Trash Info]\nPath=/x/folder\n"));
        ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/files/other.txt"), "o"));
        ASSERT_TRUE(qmtest::writeFile(trash + QStringLiteral("/info/other.txt.trashinfo"), "[Trash Info]\nPath=/x/other.txt\n"));

        // The place of a path is its Trash folder plus the name directly below "files", which is
        // also the name its record goes by.
        const auto place = Trash::placeOf(trash + QStringLiteral("/files/folder"));
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->trashDir, trash);
        EXPECT_EQ(place->name, QStringLiteral("folder"));
        EXPECT_TRUE(place->isEntry);
        // A path deeper inside still yields the name of the entry that holds it, with isEntry
        // false, so a caller can tell it from the entry itself.
        const auto inner = Trash::placeOf(trash + QStringLiteral("/files/folder/a.txt"));
        ASSERT_TRUE(inner.has_value());
        EXPECT_EQ(inner->name, QStringLiteral("folder"));
        EXPECT_FALSE(inner->isEntry);
        // "files" itself is part of the Trash and not an item in it.
        EXPECT_FALSE(Trash::placeOf(trash + QStringLiteral("/files")).has_value());

        QString error;
        EXPECT_TRUE(Trash::erase(place->trashDir, place->name, &error)) << error.toStdString();
        EXPECT_FALSE(exists(trash + QStringLiteral("/files/folder")));
        EXPECT_FALSE(exists(trash + QStringLiteral("/info/folder.trashinfo")));
        EXPECT_TRUE(exists(trash + QStringLiteral("/info/other.txt.trashinfo")));
        EXPECT_EQ(qmtest::readFile(outside + QStringLiteral("/keep.txt")), "precious");
    }

    // "files" swapped for a link to a folder holding an item of that name: refused, both kept.
    const QString swapped = qmtest::makeTempDir(QStringLiteral("swapped")) + QStringLiteral("/.Trash-") + uidText();
    ASSERT_TRUE(QDir().mkpath(swapped + QStringLiteral("/info")));
    ASSERT_TRUE(qmtest::writeFile(swapped + QStringLiteral("/info/keep.txt.trashinfo"), "[Trash Info]\nPath=/x/keep.txt\n"));
    // The outside folder really holds a keep.txt, so an erase that followed the link would find a
    // file to delete.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(swapped + QStringLiteral("/files")).constData()), 0);
    QString error;
    EXPECT_FALSE(Trash::erase(swapped, QStringLiteral("keep.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(qmtest::readFile(outside + QStringLiteral("/keep.txt")), "precious");
    // The record is still there as well, so a refused erase must not have dropped it.
    EXPECT_TRUE(exists(swapped + QStringLiteral("/info/keep.txt.trashinfo")));
}

// Interoperability with Debian's trash-cli: each side reads what the other wrote.
class TrashInterop : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests need no check of their own.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
            GTEST_SKIP() << "trash-cli is not installed";
    }
    // Runs a program to its end and returns its standard output only. The exit code is not looked
    // at, and a program that fails to start gives an empty string, so callers check the files or
    // the listing afterwards.
    static QString run(const QString& program, const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setWorkingDirectory(QDir::homePath());
        p.start();
        if (!input.isEmpty())
            p.write(input);
        // Closing the input lets a program that reads until the end finish instead of waiting out
        // the timeout. Input already written is still delivered first.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// A data folder not made yet still takes the items of its file system: they went to the Trash at the
// top of that file system before.
TEST(Trash, AMissingDataFolderStillTakesItsFileSystemsItems)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("fresh"));
    // A null value means the variable was not set, which differs from set but empty; the restoring
    // below relies on that.
    const QByteArray was = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + QStringLiteral("/not/made/yet")));
    const QString item = dir + QStringLiteral("/item.txt");
    ASSERT_TRUE(qmtest::writeFile(item, "x"));
    const auto target = Trash::targetFor(item);
    // The variable is put back before the first assertion after the change, since a failing ASSERT
    // returns at once and would leave the altered value to later tests.
    if (was.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", was);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->trashDir, dir + QStringLiteral("/not/made/yet/Trash"));
    // An empty top folder shows that the home Trash was chosen and not one at the top of the file
    // system.
    EXPECT_TRUE(target->topdir.isEmpty());
}

TEST_F(TrashInterop, TrashCliListsAndRestoresOurItems)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("interop"));
    // The accented letter and the space are stored percent-encoded, so trash-cli has to decode our
    // record to show the same path.
    const QString item = dir + QStringLiteral("/ours é.txt");
    ASSERT_TRUE(qmtest::writeFile(item, "ours"));
    // On the XDG data folder's file system the item goes to the home Trash.
    const auto target = Trash::targetFor(item);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->trashDir, Trash::homeTrash());
    EXPECT_TRUE(target->topdir.isEmpty());
    QString error;
    ASSERT_TRUE(Trash::moveToTrash(item, &error)) << error.toStdString();

    const QString listing = run(QStringLiteral("trash-list"), {});
    EXPECT_TRUE(listing.contains(item)) << listing.toStdString();

    // The folder argument limits the offered items to those that came from this temporary folder.
    // Ours is the only one, so answering 0 picks it whatever else the home Trash holds.
    run(QStringLiteral("trash-restore"), {dir}, "0\n");
    EXPECT_EQ(qmtest::readFile(item), "ours");
}

TEST_F(TrashInterop, ReadsItemsTrashCliTrashed)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("interop"));
    const QString item = dir + QStringLiteral("/theirs.txt");
    ASSERT_TRUE(qmtest::writeFile(item, "theirs"));
    run(QStringLiteral("trash-put"), {item});
    ASSERT_FALSE(exists(item));

    TrashFolder info = TrashFolder::open(Trash::homeTrash()).child("info");
    bool ok = false;
    bool found = false;
    for (const QByteArray& name : info.names(&ok)) {
        if (!name.endsWith(".trashinfo"))
            continue;
        // The suffix ".trashinfo" has 10 characters, so "theirs.txt.trashinfo" becomes
        // "theirs.txt". The top folder is empty because records in the home Trash hold absolute
        // paths.
        const auto record = Trash::readInfoAt(info, name.chopped(10), QString());
        if (record && record->path == item) {
            found = true;
            EXPECT_TRUE(record->deletionDate.isValid());
            // The date is written as local time without a zone. Reading it in another zone would
            // usually shift it by an hour or more, well outside these 300 seconds.
            EXPECT_LE(qAbs(record->deletionDate.secsTo(QDateTime::currentDateTime())), 300);
            EXPECT_EQ(qmtest::readFile(Trash::homeTrash() + QStringLiteral("/files/") + QFile::decodeName(name.chopped(10))),
                      "theirs");
        }
    }
    EXPECT_TRUE(ok);
    // The checks in the loop run only for a matching record, so without this one a Trash with no
    // match would pass.
    EXPECT_TRUE(found);
}
