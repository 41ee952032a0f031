/*
 * Checks what a file record holds and the texts shown for it. Tests on make() create real files,
 * folders and links in a temporary folder; the others fill a record in memory, so they touch no
 * disk. Three settings are shared by the whole process: whether extensions are shown, the size
 * units and the default locale. A test that depends on one sets it before checking texts. The byte
 * formatter beneath the size labels is tested on its own at the end.
 */
#include "Core/Format/ByteFormat.h"
#include "Models/FileItem.h"
#include "Platform/NativePath.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using qm::FileItem;
using qm::FileKind;

namespace {

// Sets the process-wide switch for one scope. The destructor always goes back to true, not to the
// earlier value, so guards must follow one another and not be nested.
struct ExtensionsShown {
    explicit ExtensionsShown(bool shown) { FileItem::setShowsExtensions(shown); }
    ~ExtensionsShown() { FileItem::setShowsExtensions(true); }
};

FileItem record(const QString& path, bool isDirectory = false)
{
    FileItem item;
    item.path = path;
    // Takes what follows the last slash. Without a slash lastIndexOf gives -1, and mid(0) is the
    // whole path.
    item.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    item.isDirectory = isDirectory;
    return item;
}

} // namespace

TEST(FileItem, BuildsFromTheFileSystem)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("item"));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/song.mp3"), QByteArray(1234, 'x')));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Photos")));
    ASSERT_TRUE(qmtest::writeFile(dir + QStringLiteral("/.secret"), "s"));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/Photos"), dir + QStringLiteral("/link-to-photos")));
    // The target is never created, so the link exists while what it points to does not.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/gone"), dir + QStringLiteral("/dangling")));

    const auto song = FileItem::make(dir + QStringLiteral("/song.mp3"));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->name, QStringLiteral("song.mp3"));
    EXPECT_EQ(song->size, 1234);
    EXPECT_EQ(song->kind, FileKind::audio);
    EXPECT_EQ(song->type, QStringLiteral("audio/mpeg"));
    EXPECT_FALSE(song->isDirectory || song->isPackage || song->isHidden);
    // "Date Added" is the birth time where the file system records one, else absent.
    struct statx birth {};
    // NOFOLLOW reads the entry itself. The call succeeds even where no birth time is kept; only
    // the bit in stx_mask tells whether stx_btime holds a value, so it is tested before use.
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(song->path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &birth), 0);
    if (birth.stx_mask & STATX_BTIME) {
        ASSERT_TRUE(song->added);
        EXPECT_EQ(song->added->toSecsSinceEpoch(), qint64(birth.stx_btime.tv_sec));
        EXPECT_EQ(*song->added, song->created);
    } else {
        EXPECT_FALSE(song->added);
    }
    EXPECT_TRUE(song->created.isValid());
    EXPECT_FALSE(song->childCount);
    EXPECT_EQ(song->displayIndex, 0);

    const auto folder = FileItem::make(dir + QStringLiteral("/Photos"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDirectory);
    // Not the size the file system reports for the directory itself.
    EXPECT_EQ(folder->size, 0);
    EXPECT_EQ(folder->kind, FileKind::folder);

    const auto hidden = FileItem::make(dir + QStringLiteral("/.secret"));
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->isHidden);

    // A link shows its target, keeps its own address, and a dangling one is still listed.
    const auto link = FileItem::make(dir + QStringLiteral("/link-to-photos"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isDirectory);
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_EQ(link->path, dir + QStringLiteral("/link-to-photos"));
    const auto dangling = FileItem::make(dir + QStringLiteral("/dangling"));
    ASSERT_TRUE(dangling);
    // With no target to ask, the link cannot count as a folder and gets the fallback kind.
    EXPECT_FALSE(dangling->isDirectory);
    EXPECT_EQ(dangling->kind, FileKind::other);

    // Unlike the dangling link, there is no entry of this name at all, so nothing is returned.
    EXPECT_FALSE(FileItem::make(dir + QStringLiteral("/missing.txt")));
    EXPECT_FALSE(FileItem::make(QString()));
}

// A record of a name that is not UTF-8 reaches its file and gives a URL that names the same bytes.
TEST(FileItem, ANameThatIsNotUTF8KeepsItsBytesInPathAndUrl)
{
    const QByteArray dir = qm::NativePath::encode(qmtest::makeTempDir(QStringLiteral("odd")));
    // A lone 0xE9 byte followed by an ASCII character is not valid UTF-8. The space and the # are
    // there for the URL, where a bare # would start the fragment and cut the name short.
    const QByteArray bytes = dir + "/r\xe9sum\xe9 #1.txt";
    // Created through the system call, so the name reaches the disk byte for byte without passing
    // through a QString.
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);

    const auto item = FileItem::make(qm::NativePath::decode(bytes));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size, 3);
    const QUrl url = item->url();
    EXPECT_TRUE(url.toEncoded().endsWith("/r%E9sum%E9%20%231.txt")) << url.toEncoded().toStdString();
    // The full circle from URL to path to bytes has to end at the name the file was created with.
    EXPECT_EQ(qm::NativePath::encode(qm::NativePath::localPath(url)), bytes);
    EXPECT_EQ(qm::NativePath::localPath(url), item->path);
    ::unlink(bytes.constData());

    const auto plain = FileItem::make(qm::NativePath::decode(dir));
    ASSERT_TRUE(plain);
    // For a path that is valid UTF-8, url() agrees with Qt's own conversion.
    EXPECT_EQ(plain->url(), QUrl::fromLocalFile(plain->path));
}

TEST(FileItem, DisplayNameWithAndWithoutExtensions)
{
    // Only the last extension goes, so archive.tar.gz becomes archive.tar. A leading dot does not
    // start an extension, which keeps .hidden from ending up empty.
    const struct {
        const char* path;
        bool isDirectory;
        const char* shown;
        const char* hidden;
    } cases[] = {
        {"/d/report.pdf", false, "report.pdf", "report"},
        {"/d/archive.tar.gz", false, "archive.tar.gz", "archive.tar"},
        {"/d/.hidden", false, ".hidden", ".hidden"},
        {"/d/Makefile", false, "Makefile", "Makefile"},
        {"/d/photos.v2", true, "photos.v2", "photos.v2"}, // folders keep their names
        {"/d/Mail.app", false, "Mail.app", "Mail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileItem item = record(QString::fromUtf8(c.path), c.isDirectory);
        {
            // The inner block ends this guard before the next one is made; otherwise its
            // destructor would run last.
            ExtensionsShown shown(true);
            EXPECT_EQ(item.displayName(), QString::fromUtf8(c.shown));
        }
        ExtensionsShown hidden(false);
        EXPECT_EQ(item.displayName(), QString::fromUtf8(c.hidden));
    }
}

TEST(FileItem, TypeTexts)
{
    FileItem pdf = record(QStringLiteral("/d/a.pdf"));
    pdf.type = QStringLiteral("application/pdf");
    EXPECT_EQ(pdf.typeLabel(), QStringLiteral("PDF"));
    EXPECT_FALSE(pdf.typeDescription().isEmpty());

    EXPECT_EQ(record(QStringLiteral("/d/Stuff"), true).typeLabel(), QStringLiteral("Folder"));
    EXPECT_EQ(record(QStringLiteral("/d/Stuff"), true).typeDescription(), QStringLiteral("Folder"));

    FileItem bare = record(QStringLiteral("/d/README"));
    EXPECT_EQ(bare.typeDescription(), QString());
    EXPECT_EQ(bare.typeLabel(), QStringLiteral("Other")); // no extension, no type: the kind's label
}

TEST(FileItem, EqualityAndHashing)
{
    FileItem a = record(QStringLiteral("/d/x.txt"));
    FileItem renamed = a;
    renamed.name = QStringLiteral("other");
    renamed.kind = FileKind::code;
    // Equality leaves out name and kind, yet takes in the display index and the child count.
    EXPECT_EQ(a, renamed);
    FileItem renumbered = a;
    renumbered.displayIndex = 3;
    EXPECT_NE(a, renumbered);
    // Unequal records may share a hash; only equal ones must. The hash can therefore leave the
    // display index out.
    EXPECT_EQ(qHash(a), qHash(renumbered));
    FileItem counted = a;
    // A count of zero is not the same as no count.
    counted.childCount = 0;
    EXPECT_NE(a, counted);
}

TEST(FileItem, SizeLabels)
{
    // Sets the decimal point and the thousands separator that the expected texts contain.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qm::setCurrentSizeUnits(qm::SizeUnits::decimal);
    const QString dash(QChar(0x2014));

    FileItem folder = record(QStringLiteral("/d/f"), true);
    // A dash means the count is not known yet; a known zero reads "0 items".
    EXPECT_EQ(qm::sizeLabel(folder), dash);
    folder.childCount = 0;
    EXPECT_EQ(qm::sizeLabel(folder), QStringLiteral("0 items"));
    folder.childCount = 12;
    EXPECT_EQ(qm::sizeLabel(folder), QStringLiteral("12 items"));
    folder.childCount = 1;
    EXPECT_EQ(qm::sizeLabel(folder), QStringLiteral("1 item"));

    FileItem file = record(QStringLiteral("/d/a.bin"));
    // A size of 0 also shows as a dash here, although the formatter alone would say "0 bytes".
    EXPECT_EQ(qm::sizeLabel(file), dash);
    file.size = 1'500'000;
    EXPECT_EQ(qm::sizeLabel(file), QStringLiteral("1.5 MB"));
    FileItem package = file;
    package.isPackage = true;
    package.size = 0;
    EXPECT_EQ(qm::sizeLabel(package), dash);
}

TEST(ByteFormat, DecimalAndBinaryTexts)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    using qm::SizeUnits;
    // KB takes no decimals, so 1499 gives 1 KB, and trailing zeros are dropped. 999,999 would
    // round to 1000 KB and moves up to 1 MB instead. In binary units 1000 is still below the first
    // step of 1024 and stays in bytes.
    const struct {
        qint64 bytes;
        SizeUnits units;
        const char* expected;
    } cases[] = {
        {0, SizeUnits::decimal, "0 bytes"},         {1, SizeUnits::decimal, "1 byte"},
        {999, SizeUnits::decimal, "999 bytes"},     {1000, SizeUnits::decimal, "1 KB"},
        {1499, SizeUnits::decimal, "1 KB"},         {1'500'000, SizeUnits::decimal, "1.5 MB"},
        {2'000'000, SizeUnits::decimal, "2 MB"},    {999'999, SizeUnits::decimal, "1 MB"},
        {1'234'567'890, SizeUnits::decimal, "1.23 GB"}, {5'000'000'000'000, SizeUnits::decimal, "5 TB"},
        {1000, SizeUnits::binary, "1,000 bytes"},   {1024, SizeUnits::binary, "1 KB"},
        {1'572'864, SizeUnits::binary, "1.5 MB"},   {-2'000'000, SizeUnits::decimal, "-2 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(qm::ByteFormat::string(c.bytes, c.units), QString::fromLatin1(c.expected));
    }
    // Without a units argument the formatter uses the process-wide setting.
    qm::setCurrentSizeUnits(SizeUnits::binary);
    EXPECT_EQ(qm::ByteFormat::string(1024), QStringLiteral("1 KB"));
    qm::setCurrentSizeUnits(SizeUnits::decimal);
    EXPECT_EQ(qm::ByteFormat::string(1024), QStringLiteral("1 KB"));
    // 1024 reads "1 KB" in both systems; 1000 does so only in decimal.
    EXPECT_EQ(qm::ByteFormat::string(1000), QStringLiteral("1 KB"));
}
