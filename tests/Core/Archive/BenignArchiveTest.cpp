// Benign archives come out as unzip gives them: the same names, bytes and modification times, and
// the modes our rule gives (unzip keeps group and other write bits; we never give them).

#include "ArchiveFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;

namespace {

struct Item {
    QString name;
    QByteArray bytes;
    qint64 mtime = 0;
    unsigned mode = 0;
    bool operator==(const Item&) const = default;
};

QList<Item> listing(const QString& root)
{
    QList<Item> out;
    for (const QString& rel : Sandbox::treeOf(root)) {
        const QString path = root + QLatin1Char('/') + (rel.endsWith(QLatin1Char('/')) ? rel.chopped(1) : rel);
        struct stat st;
        ::lstat(QFile::encodeName(path).constData(), &st);
        Item item{rel};
        if (S_ISREG(st.st_mode)) {
            item.bytes = readFileBytes(path);
            item.mtime = st.st_mtim.tv_sec;
            item.mode = st.st_mode & 07777;
        }
        out.append(item);
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << i.name.toStdString() << " (" << i.bytes.size() << " bytes, " << i.mtime << ", " << std::oct << i.mode << std::dec << ")";
}

} // namespace

TEST(BenignArchives, ComeOutAsUnzipGivesThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QByteArray deep = "d";
    for (int i = 0; i < 30; ++i)
        deep += "/level" + QByteArray::number(i);
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    ZipWriter zip;
    zip.entries = {Entry::file("empty.txt", {}), Entry::file("empty-deflated.txt", {}, 8), Entry::folder("d/"),
                   Entry::file(deep + "/bottom.txt", "deep"), Entry::file("Grüße/日本語.txt", "utf-8 names"),
                   Entry::file("stored.txt", text), Entry::file("deflated.txt", text, 8),
                   Entry::file("tool.sh", "#!/bin/sh\n", 8)};
    for (Entry& e : zip.entries)
        e.unixTime = 1600000000 + int(e.name.size());
    zip.entries.last().mode = 0100755;
    Sandbox ours;
    ASSERT_TRUE(ours.write(zip));
    const auto outcome = ours.extract();
    EXPECT_TRUE(resultOf(outcome).skipped.isEmpty());

    const QString theirs = makeTempDir(QStringLiteral("unzip"));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-qq"), ours.archive, QStringLiteral("-d"), theirs});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    const QList<Item> a = listing(ours.root);
    const QList<Item> b = listing(theirs);
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].name.toStdString());
        EXPECT_EQ(a[i], b[i]);
    }
}

TEST(BenignArchives, ASparseZip64EntryOver4GiBComesOutWhole)
{
    // 4 GiB + 1 byte stored, the data a hole in the archive; the extracted file is checked by size and CRC
    // as it is written (the CRC is zlib's, as the writer computed it).
    Sandbox box;
    ZipWriter zip;
    Entry big = Entry::file("huge.bin", "x");
    big.sparseZeros = std::int64_t(4) << 30;
    big.zip64 = true;
    zip.entries = {big};
    zip.zip64Count = 1; // the directory starts past 4 GiB
    ASSERT_TRUE(box.write(zip));
    const auto outcome = box.extract();
    EXPECT_EQ(resultOf(outcome).bytesWritten, (std::int64_t(4) << 30) + 1);
    EXPECT_EQ(QFileInfo(box.root + QStringLiteral("/huge.bin")).size(), (std::int64_t(4) << 30) + 1);
    // The zeros are holes in the extracted file too.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(box.root + QStringLiteral("/huge.bin")).constData(), &st), 0);
    EXPECT_LT(std::int64_t(st.st_blocks) * 512, std::int64_t(1) << 20);
}
