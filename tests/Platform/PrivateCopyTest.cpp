#include "Platform/OwnedFd.h"
#include "Platform/PrivateCopy.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <string>

using namespace qm;

namespace {
std::string bytesOf(const PrivateCopy& copy) { return std::string(copy.data(), copy.size()); }
} // namespace

// A copy is written whole and read back as written, leaves no name in its folder, and stands when
// the file it was copied from is cut short or rewritten afterwards (a mapping of that file itself
// would fault on the pages cut off).
TEST(PrivateCopy, HoldsItsBytesWhateverBecomesOfItsSource)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("private"));
    const PrivateCopy written = PrivateCopy::write(dir, {"first ", "", "second"});
    ASSERT_TRUE(written);
    EXPECT_EQ(bytesOf(written), "first second");
    written.release();
    EXPECT_EQ(bytesOf(written), "first second") << "read back after its pages were let go";

    const std::string source(300000, 'q');
    ASSERT_TRUE(qmtest::writeFile(dir + "/source", QByteArray::fromStdString(source)));
    OwnedFd fd(::open(QFile::encodeName(dir + "/source").constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    const PrivateCopy copied = PrivateCopy::copy(dir, fd.fd, source.size());
    ASSERT_TRUE(copied);
    EXPECT_EQ(::lseek(fd.fd, 0, SEEK_CUR), 0) << "the source's own offset stays";
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"source"});
    ASSERT_EQ(::truncate(QFile::encodeName(dir + "/source").constData(), 10), 0);
    copied.release();
    EXPECT_EQ(bytesOf(copied), source);
    const PrivateCopy prefix = PrivateCopy::copy(dir, fd.fd, 4);
    EXPECT_EQ(bytesOf(prefix), "qqqq");
}

TEST(PrivateCopy, RefusesWhatCannotBeCopiedWhole)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("private"));
    ASSERT_TRUE(qmtest::writeFile(dir + "/short", "12345"));
    ASSERT_TRUE(QDir().mkpath(dir + "/real"));
    ASSERT_TRUE(QFile::link(dir + "/real", dir + "/link"));
    OwnedFd fd(::open(QFile::encodeName(dir + "/short").constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    struct Case {
        const char* name;
        QString folder;
        std::uint64_t size;
    };
    for (const Case& c : {Case{"more than the source holds", dir, 6}, Case{"no such folder", dir + "/missing", 5},
                          Case{"a link in the folder's place", dir + "/link", 5}, Case{"nothing", dir, 0}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PrivateCopy::copy(c.folder, fd.fd, c.size));
    }
    EXPECT_FALSE(PrivateCopy::write(dir + "/link", {"bytes"}));
    EXPECT_TRUE(QDir(dir + "/real").isEmpty()) << "nothing left behind";
}

// Bytes written piece by piece, pieces smaller and larger than what the writer gathers at a time
// and padding between them, read back as one copy; a writer with nowhere to write gives none.
TEST(PrivateCopy, AWriterGivesBackItsPiecesInOrder)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("private"));
    const std::string pieces[] = {"a", std::string(3 << 20, 'x'), std::string(700000, 'y'), std::string(400000, 'z'), "end"};
    PrivateCopy::Writer writer(dir);
    std::string expected;
    for (const std::string& piece : pieces) {
        ASSERT_TRUE(writer.append(piece));
        ASSERT_TRUE(writer.pad(8));
        expected += piece;
        expected.append((8 - expected.size() % 8) % 8, '\0');
        EXPECT_EQ(writer.size(), expected.size());
    }
    const PrivateCopy copy = writer.finish();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(bytesOf(copy) == expected);
    EXPECT_TRUE(QDir(dir).isEmpty()) << "no name left behind";

    PrivateCopy::Writer nowhere(dir + "/missing");
    EXPECT_FALSE(nowhere.ok());
    EXPECT_FALSE(nowhere.append("bytes"));
    EXPECT_FALSE(nowhere.finish());
}
