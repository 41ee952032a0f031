#include "Platform/Defaults.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/OwnFolder.h"
#include "Platform/Paths.h"
#include "Platform/StoredFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace qm;

namespace {

bool ownFileWriterIsRegular(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names in `folder` other than `keep`: a temporary left behind shows here.
QStringList ownFileWriterOthers(const QString& folder, const QString& keep)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(keep);
    return names;
}

} // namespace

// Whatever is planted at a store's name is replaced as a name: a link's target, a hard link's other
// name and a FIFO's reader never see the write.
TEST(OwnFileWriter, ReplacesWhatIsPlantedAtTheNameAndNeverWritesThroughIt)
{
    const QString outside = qmtest::makeTempDir(QStringLiteral("victims"));
    const QByteArray theirs = "the user's own document\n";
    struct Case {
        const char* name;
        std::function<bool(const QString& path, const QString& victim)> plant;
    };
    const Case cases[] = {
        {"nothing there", [](const QString&, const QString&) { return true; }},
        {"an older store", [](const QString& path, const QString&) { return qmtest::writeFile(path, "old"); }},
        {"a link to a file", [](const QString& path, const QString& victim) { return QFile::link(victim, path); }},
        {"a dangling link", [&](const QString& path, const QString&) { return QFile::link(outside + "/nowhere", path); }},
        {"a hard link to a file",
         [](const QString& path, const QString& victim) {
             return ::link(QFile::encodeName(victim).constData(), QFile::encodeName(path).constData()) == 0;
         }},
        {"a FIFO", [](const QString& path, const QString&) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the program's own folder (walked without following links) and in a folder of the user's.
        for (const QString& folder : {Paths::supportFolder() + QStringLiteral("/writer-%1").arg(n), qmtest::makeTempDir()}) {
            SCOPED_TRACE(folder.toStdString());
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString victim = outside + QStringLiteral("/victim-%1").arg(n++);
            ASSERT_TRUE(qmtest::writeFile(victim, theirs));
            const QString path = folder + QStringLiteral("/store.plist");
            ASSERT_TRUE(c.plant(path, victim));
            QString error;
            ASSERT_TRUE(OwnFileWriter::writeFile(path, "new store", &error)) << error.toStdString();
            EXPECT_EQ(qmtest::readFileBytes(victim), theirs);
            EXPECT_TRUE(ownFileWriterIsRegular(path));
            EXPECT_EQ(qmtest::readFileBytes(path), "new store");
            EXPECT_EQ(ownFileWriterOthers(folder, QStringLiteral("store.plist")), QStringList());
        }
    }
}

// A link in place of one of the program's own folders (or of the program's folder itself) is
// refused, not followed: nothing lands in the folder it names. Folders above the program's own are
// the user's and may be links.
TEST(OwnFileWriter, RefusesALinkInPlaceOfTheProgramsOwnFolders)
{
    const QString outside = qmtest::makeTempDir(QStringLiteral("elsewhere"));
    const QString support = Paths::supportFolder();
    ASSERT_TRUE(QDir().mkpath(support));
    ASSERT_TRUE(QFile::link(outside, support + QStringLiteral("/Covers-linked")));
    QString error;
    EXPECT_FALSE(OwnFileWriter::writeFile(support + QStringLiteral("/Covers-linked/a.png"), "png", &error));
    EXPECT_FALSE(OwnFileWriter::writeFile(support + QStringLiteral("/Covers-linked/deeper/a.png"), "png", &error));
    EXPECT_TRUE(qmtest::entryNames(outside).isEmpty());

    // The data home itself a link (the user's business): followed.
    const QString saved = qEnvironmentVariable("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", saved.toLocal8Bit()); });
    const QString home = qmtest::makeTempDir(QStringLiteral("data"));
    const QString realData = qmtest::makeTempDir(QStringLiteral("real-data"));
    ASSERT_TRUE(QFile::link(realData, home + QStringLiteral("/share")));
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toLocal8Bit());
    ASSERT_TRUE(OwnFileWriter::writeFile(Paths::supportFolder() + QStringLiteral("/Covers/a.png"), "png", &error))
        << error.toStdString();
    EXPECT_EQ(qmtest::readFileBytes(realData + QStringLiteral("/Quillmoor/Covers/a.png")), "png");
}

// The program's top folder kept elsewhere through a link (a dotfiles repository): followed to a real
// folder of the user's, alike for reading, writing and setting aside; anything else is refused alike
// by all three, and said. Links below the top folder stay refused either way.
TEST(OwnFileWriter, ATopFolderLinkedToAFolderOfTheUsersIsUsedAndAnyOtherIsRefusedByEveryPath)
{
    const QString saved = qEnvironmentVariable("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved.toLocal8Bit()); });
    struct Case {
        const char* name;
        // Makes what the link names, in `dotfiles`; answers its path.
        std::function<QString(const QString& dotfiles)> target;
        bool used;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a folder of the user's", [](const QString& d) { QDir().mkpath(d + "/Quillmoor"); return d + "/Quillmoor"; }, true},
        {"a file", [](const QString& d) { qmtest::writeFile(d + "/Quillmoor", "a file"); return d + "/Quillmoor"; }, false},
        {"nothing", [](const QString& d) { return d + "/Quillmoor"; }, false},
        {"another user's folder",
         [](const QString& d) {
             const QString folder = d + "/Quillmoor";
             QDir().mkpath(folder);
             if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                 return QString();
             return folder;
         },
         false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;   // only the superuser can give a folder to another user
        const QString config = qmtest::makeTempDir(QStringLiteral("config-%1").arg(n));
        const QString dotfiles = qmtest::makeTempDir(QStringLiteral("dotfiles-%1").arg(n++));
        const QString target = c.target(dotfiles);
        ASSERT_FALSE(target.isEmpty());
        ASSERT_TRUE(QFile::link(target, config + QStringLiteral("/Quillmoor")));
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        const QString top = Paths::configFolder();
        // A file of the other user's in their folder, and an undecodable store where it is ours.
        const QString store = top + QStringLiteral("/defaults.plist");
        if (QFileInfo(target).isDir()) {
            ASSERT_TRUE(qmtest::writeFile(target + QStringLiteral("/defaults.plist"), "not a property list"));
        }

        EXPECT_EQ(OwnFolder::topFolderProblem(store).isEmpty(), c.used);
        EXPECT_EQ(OwnFolder::topFolderProblem(top).isEmpty(), c.used);
        QString error;
        EXPECT_EQ(OwnFileWriter::writeFile(top + QStringLiteral("/note.plist"), "note", &error), c.used)
            << error.toStdString();
        EXPECT_EQ(StoredFile::read(top + QStringLiteral("/note.plist")).status,
                  c.used ? StoredFile::Status::Opened : StoredFile::Status::Unreadable);
        {
            Defaults defaults(store);
            EXPECT_EQ(defaults.setAsidePath().isEmpty(), !c.used);   // set aside only where it is ours
            defaults.setValue(QStringLiteral("QVR.settings.kept"), 7);
            defaults.flush();
        }
        if (c.used) {
            EXPECT_EQ(Defaults(store).value(QStringLiteral("QVR.settings.kept")).toInt(), 7);
            EXPECT_EQ(qmtest::readFileBytes(target + QStringLiteral("/note.plist")), "note");
            // A link inside the followed folder is still never written through.
            const QString victim = dotfiles + QStringLiteral("/victim.txt");
            ASSERT_TRUE(qmtest::writeFile(victim, "theirs"));
            ASSERT_TRUE(QFile::link(dotfiles, target + QStringLiteral("/Inner")));
            EXPECT_FALSE(OwnFileWriter::writeFile(top + QStringLiteral("/Inner/victim.txt"), "ours", &error));
            EXPECT_EQ(qmtest::readFileBytes(victim), "theirs");
        } else if (QFileInfo(target).isDir()) {
            // Neither read, moved nor replaced.
            EXPECT_EQ(qmtest::readFileBytes(target + QStringLiteral("/defaults.plist")), "not a property list");
            EXPECT_EQ(qmtest::entryNames(target), QStringList{QStringLiteral("defaults.plist")});
        } else if (QFileInfo(target).isFile()) {
            EXPECT_EQ(qmtest::readFileBytes(target), "a file");
        }
    }
}

// Written in pieces of every size (the index streams hundreds of megabytes), the file reads back
// whole; until the commit the old file stays, and a writer dropped uncommitted leaves nothing.
TEST(OwnFileWriter, StreamsPiecesAndKeepsTheOldFileUntilTheCommit)
{
    const QString folder = qmtest::makeTempDir(QStringLiteral("stream"));
    const QString path = folder + QStringLiteral("/index.plist");
    ASSERT_TRUE(qmtest::writeFile(path, "old"));
    QByteArray expected;
    {
        OwnFileWriter file(path);
        ASSERT_TRUE(file.open()) << file.errorString().toStdString();
        for (int i = 0; i < 200; ++i) {
            const QByteArray piece(1 + (i * 7919) % 150'000, char('a' + i % 26));
            ASSERT_EQ(file.write(piece), piece.size());
            expected += piece;
        }
        EXPECT_EQ(qmtest::readFileBytes(path), "old");
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    }
    EXPECT_EQ(qmtest::readFileBytes(path), expected);
    {
        OwnFileWriter dropped(path);
        ASSERT_TRUE(dropped.open());
        ASSERT_EQ(dropped.write(QByteArray(200'000, 'x')), 200'000);
    }
    EXPECT_EQ(qmtest::readFileBytes(path), expected);
    EXPECT_EQ(ownFileWriterOthers(folder, QStringLiteral("index.plist")), QStringList());

    // A first copy is never replaced by a later one.
    const QString first = folder + QStringLiteral("/partial.plist");
    ASSERT_TRUE(OwnFileWriter::writeFile(first, "first", nullptr, OwnFileWriter::Replace::Never));
    EXPECT_FALSE(OwnFileWriter::writeFile(first, "second", nullptr, OwnFileWriter::Replace::Never));
    EXPECT_EQ(qmtest::readFileBytes(first), "first");
    EXPECT_EQ(ownFileWriterOthers(folder, QStringLiteral("index.plist")), QStringList{QStringLiteral("partial.plist")});

    // A folder in the file's place is not replaced, and the failure says so.
    QString error;
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/taken")));
    EXPECT_FALSE(OwnFileWriter::writeFile(folder + QStringLiteral("/taken"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}
