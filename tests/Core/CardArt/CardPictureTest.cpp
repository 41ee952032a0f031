// Card pictures: where they are found (the program's own, then the art folder, then nothing), what
// gives no picture without a crash (text posing as PNG, a header claiming 30000 x 30000 pixels, a
// FIFO, a link, a folder value that is a file or relative), the resize cache's key and eviction, and
// the reduction and hue turn.

#include "Core/CardArt/CardPicture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// The flat colour is encoded through a QBuffer into the returned array, so no file is involved. In
// the lookup test every picture gets its own width, so the width of a loaded image tells which
// file it came from.
QByteArray cardPicturePng(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// CRC-32 as PNG chunks use it, worked bit by bit with the low bit first: the register starts as
// all ones and is complemented at the end.
quint32 cardPictureCrc(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and disturb the upper 24 bits.
        crc ^= quint8(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid 1 x 1 PNG whose header claims `side` x `side` pixels.
QByteArray cardPictureClaiming(int side)
{
    // Starting from a really encoded file keeps all else well formed. The sizes are stored most
    // significant byte first: 30000 is 0x7530 and becomes 00 00 75 30.
    QByteArray bytes = cardPicturePng(1, 1, Qt::red);
    // Signature (8), length (4), "IHDR" (4), width and height at 16 and 20, CRC after 13 data bytes.
    for (int offset : {16, 20})
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = char((side >> (24 - 8 * i)) & 0xFF);
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, but not
    // the length before them. It has to be computed after the size is patched, or a decoder could
    // refuse the file for its checksum rather than for its size.
    const quint32 crc = cardPictureCrc(bytes.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

} // namespace

TEST(CardPicture, LooksInTheProgramThenTheFolderThenNowhere)
{
    const QString bundle = qmtest::makeTempDir(QStringLiteral("bundle"));
    const QString folder = qmtest::makeTempDir(QStringLiteral("art"));
    // The same name has width 4 in the program and 6 in the folder, so a result of 4 proves the
    // order of the search.
    ASSERT_TRUE(qmtest::writeFile(bundle + "/both.png", cardPicturePng(4, 4, Qt::red)));
    ASSERT_TRUE(qmtest::writeFile(folder + "/both.png", cardPicturePng(6, 6, Qt::blue)));
    ASSERT_TRUE(qmtest::writeFile(folder + "/folder-only.png", cardPicturePng(5, 5, Qt::green)));
    // The folder holds a good picture of this name, 7 wide. A result of 0 therefore shows that a
    // failed decode ends the search instead of moving on to the folder.
    ASSERT_TRUE(qmtest::writeFile(bundle + "/broken.png", "not a picture"));
    ASSERT_TRUE(qmtest::writeFile(folder + "/broken.png", cardPicturePng(7, 7, Qt::green)));
    ASSERT_TRUE(qmtest::writeFile(folder + "/text.png", "just some text\n"));
    ASSERT_TRUE(qmtest::writeFile(folder + "/huge.png", cardPictureClaiming(30000)));
    ASSERT_TRUE(qmtest::writeFile(folder + "/target.png", cardPicturePng(3, 3, Qt::red)));
    // The link points at a good picture, so an empty result can only come from its being a link.
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/target.png").constData(), QFile::encodeName(folder + "/link.png").constData()), 0);
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/fifo.png").constData(), 0600), 0);
    const QString notADir = folder + "/plain-file";
    ASSERT_TRUE(qmtest::writeFile(notADir, "x"));

    const CardPicture::Sources both{bundle, folder};
    // One table row per lookup. The relative row names the same folder that holds folder-only.png,
    // so only the form of the path differs from the row that gives 5.
    struct Case {
        const char* what;
        CardPicture::Sources sources;
        const char* name;
        int width; // 0: no picture
    } cases[] = {
        {"the program's own picture wins", both, "both", 4},
        {"the folder when the program has none", both, "folder-only", 5},
        {"an undecodable program picture gives nothing; the folder is not asked", both, "broken", 0},
        {"missing everywhere", both, "absent", 0},
        {"a text file named .png", both, "text", 0},
        {"a header claiming 30000 x 30000", both, "huge", 0},
        {"a link in the folder", both, "link", 0},
        {"a FIFO in the folder", both, "fifo", 0},
        {"a folder value that is a file", {bundle, notADir}, "folder-only", 0},
        {"a relative folder value", {bundle, QDir::current().relativeFilePath(folder)}, "folder-only", 0},
        {"no folder", {bundle, {}}, "folder-only", 0},
        {"a name reaching out of the folder", both, "../art/folder-only", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = CardPicture::load(QString::fromLatin1(c.name), c.sources);
        EXPECT_EQ(image.isNull() ? 0 : image.width(), c.width);
    }
    // The program's own pictures are found where the program keeps them.
    for (const char* name : {"worth-clock-art", "worth-bin-art", "projects-art", "duplicates-art"})
        EXPECT_FALSE(CardPicture::load(QString::fromLatin1(name), {QStringLiteral(":/quillmoor/art"), {}}).isNull()) << name;
}

TEST(CardPicture, WidthsScalesAndHues)
{
    struct Width {
        double points, scale;
        int pixels;
    } widths[] = {{0, 2, 8}, {4, 2, 8}, {91.52, 2, 184}, {91.52, 1, 96}, {100, 1.5, 152}, {-5, 2, 8}, {qInf(), 2, 8}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.points);
        EXPECT_EQ(CardPicture::pixelWidth(w.points, w.scale), w.pixels);
    }
    // An unknown scale counts as 2, and one below 1 is raised to 1.
    EXPECT_EQ(CardPicture::screenScale(std::nullopt), 2);
    EXPECT_EQ(CardPicture::screenScale(0.5), 1);
    EXPECT_EQ(CardPicture::screenScale(1.25), 1.25);
    // The result is the colour's hue less 4 degrees: red 0 gives -4, green 120 gives 116. A grey
    // has no hue and gives 0, not -4.
    EXPECT_NEAR(CardPicture::accentHue(0xFF0000), -4, 1e-9);
    EXPECT_NEAR(CardPicture::accentHue(0x00FF00), 116, 0.5);
    EXPECT_EQ(CardPicture::accentHue(0x808080), 0);
}

TEST(CardPicture, ReducesButNeverEnlarges)
{
    // The pixels are left unset because only the sizes are compared.
    const QImage source = QImage(400, 200, QImage::Format_ARGB32_Premultiplied);
    struct Case {
        int pixels;
        QSize size; // empty: not resized
    } cases[] = {{8, {}}, {4, {}}, {400, {}}, {500, {}}, {16, {16, 8}}, {96, {96, 48}}, {150, {150, 75}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        const QImage out = CardPicture::resized(source, c.pixels);
        // A default QSize is -1 x -1, the same value as the empty braces in the table, so a null
        // result matches those rows.
        EXPECT_EQ(out.isNull() ? QSize() : out.size(), c.size);
    }
}

TEST(CardPicture, TurnsHueAboutTheGreyAxis)
{
    // One pure red pixel and one mid grey: the first shows the turn, the second shows that equal
    // channels stay put.
    QImage red(2, 1, QImage::Format_ARGB32_Premultiplied);
    red.setPixel(0, 0, qRgba(255, 0, 0, 255));
    red.setPixel(1, 0, qRgba(128, 128, 128, 255));
    // A null result means there was nothing to turn; 0.5 itself still counts as no turn, in either
    // direction.
    EXPECT_TRUE(CardPicture::turned(red, 0.5).isNull());
    EXPECT_TRUE(CardPicture::turned(red, -0.4).isNull());
    const QImage green = CardPicture::turned(red, 120);
    ASSERT_FALSE(green.isNull());
    const QColor turned = green.pixelColor(0, 0);
    // The bounds leave room for rounding to 8-bit channels.
    EXPECT_NEAR(turned.hsvHueF() * 360, 120, 2);
    EXPECT_GT(turned.green(), 240);
    EXPECT_LT(turned.red(), 15);
    EXPECT_EQ(green.pixel(1, 0), qRgba(128, 128, 128, 255)); // greys stay
}

TEST(CardPicture, CacheKeysByNameWidthAndHue)
{
    CardPicture::ResizeCache cache;
    QImage a(64, 32, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::red);
    // The hues 40.4 and 39.6 both round to 40, so the two calls share the key a-32-40.
    const QImage first = cache.image(QStringLiteral("a"), a, 32, 40.4);
    const QImage again = cache.image(QStringLiteral("a"), QImage(a), 32, 39.6);
    // Equal pixel addresses show that the second call handed back the stored picture and did not
    // make a new one.
    EXPECT_EQ(first.constBits(), again.constBits());
    EXPECT_EQ(first.width(), 32);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.holds(QStringLiteral("a-32-40")));

    // A picture freed and another made in its place never gets the freed one's entry.
    {
        QImage b(64, 32, QImage::Format_ARGB32_Premultiplied);
        b.fill(Qt::blue);
        const QImage blue = cache.image(QStringLiteral("b"), b, 32, 0);
        EXPECT_EQ(blue.pixelColor(0, 0), QColor(Qt::blue));
    }
    // This has the size and format of the freed blue picture and may land at the same address, so
    // a key built from the address could return blue here.
    QImage c(64, 32, QImage::Format_ARGB32_Premultiplied);
    c.fill(Qt::green);
    EXPECT_EQ(cache.image(QStringLiteral("c"), c, 32, 0).pixelColor(0, 0), QColor(Qt::green));

    // Within 0.5 of no turn the picture is only reduced; its key keeps the rounded hue.
    const QImage kept = cache.image(QStringLiteral("k"), c, 16, 0.4);
    EXPECT_EQ(kept.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(cache.holds(QStringLiteral("k-16-0")));

    // The earlier entries must go first, or the count below would not start from zero.
    cache.clear();
    for (int i = 0; i < 24; ++i)
        cache.image(QStringLiteral("n%1").arg(i), a, 8, 0);
    EXPECT_EQ(cache.count(), 24);
    // The cache holds 24 pictures. A 25th makes room for itself, so the count stays and the newest
    // entry is present; which one left is not checked.
    cache.image(QStringLiteral("n24"), a, 8, 0);
    EXPECT_EQ(cache.count(), 24);
    EXPECT_TRUE(cache.holds(QStringLiteral("n24-8-0")));
}
