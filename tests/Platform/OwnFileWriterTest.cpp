#include "Platform/OwnFileWriter.h"
#include "Platform/OwnFolder.h"
#include "Platform/Paths.h"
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

    // The data home itself a link (the user's business), the program's folder in it a link (refused).
    const QString saved = qEnvironmentVariable("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", saved.toLocal8Bit()); });
    const QString home = qmtest::makeTempDir(QStringLiteral("data"));
    const QString realData = qmtest::makeTempDir(QStringLiteral("real-data"));
    ASSERT_TRUE(QFile::link(realData, home + QStringLiteral("/share")));
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toLocal8Bit());
    ASSERT_TRUE(OwnFileWriter::writeFile(Paths::supportFolder() + QStringLiteral("/Covers/a.png"), "png", &error))
        << error.toStdString();
    EXPECT_EQ(qmtest::readFileBytes(realData + QStringLiteral("/Quillmoor/Covers/a.png")), "png");
    ASSERT_TRUE(QDir(realData + QStringLiteral("/Quillmoor")).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, realData + QStringLiteral("/Quillmoor")));
    EXPECT_FALSE(OwnFileWriter::writeFile(Paths::supportFolder() + QStringLiteral("/store.plist"), "x", &error));
    EXPECT_TRUE(qmtest::entryNames(outside).isEmpty());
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
