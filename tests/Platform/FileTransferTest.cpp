#include "Platform/FileTransfer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/xattr.h>

#include <cerrno>

using namespace qm;

namespace {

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
        QStringList offered{dir + QStringLiteral("/taken"), dir + QStringLiteral("/free")};
        const auto chooser = [&] { return offered.takeFirst(); };
        const auto result = copying ? FileTransfer::copy(dir + QStringLiteral("/a"), chooser, makeCancelToken())
                                    : FileTransfer::move(dir + QStringLiteral("/a"), chooser, makeCancelToken());
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(result.landed, dir + QStringLiteral("/free"));
        EXPECT_EQ(contents(dir + QStringLiteral("/taken")), "taken");
        EXPECT_EQ(contents(dir + QStringLiteral("/free")), "a");
        if (!copying) {
            QFile::rename(dir + QStringLiteral("/free"), dir + QStringLiteral("/a"));
        }
        QFile::remove(dir + QStringLiteral("/free"));
    }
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
    if (::setxattr(file.constData(), "user.xdg.origin.url", "https://example.org/a", 21, 0) != 0
        || ::setxattr(folder.constData(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    QDir().mkpath(dir + QStringLiteral("/dst"));
    const auto result = FileTransfer::copy(dir + QStringLiteral("/src/tree"), [&] { return dir + QStringLiteral("/dst/tree"); },
                                           makeCancelToken());
    ASSERT_TRUE(result.ok());
    char value[64] = {};
    const QByteArray copied = QFile::encodeName(dir + QStringLiteral("/dst/tree/file"));
    ASSERT_EQ(::getxattr(copied.constData(), "user.xdg.origin.url", value, sizeof value), 21);
    EXPECT_EQ(QByteArray(value, 21), "https://example.org/a");
    ASSERT_EQ(::getxattr(QFile::encodeName(dir + QStringLiteral("/dst/tree")).constData(), "user.note", value, sizeof value), 4);
}
