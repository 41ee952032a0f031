/*
 * Renders media files written on the spot and compares the size and colours of each thumbnail with
 * what went into the file. The shared files are built once, on the first call of fixtures(), and
 * the tests read them through SystemThumbnailRenderer, MediaFrames or a ThumbnailCache wrapped
 * round a counting renderer. The last test builds its own PNGs byte by byte and a PDF, then
 * measures how far each thumbnail lies from the picture decoded whole, once in this process and
 * once through the helper program. Answers that come through a callback are awaited with waitUntil
 * before they are read.
 */
#include "MediaFixtures.h"
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Platform/MediaFrames.h"
#include "Platform/MediaTags.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QtEndian>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

using namespace qm;
using namespace qmtest;

namespace {

// Channels within a JPEG's tolerance.
void expectColour(const QImage& image, QPoint at, QColor want, const char* where)
{
    SCOPED_TRACE(where);
    // This assertion leaves just this helper; the calling test goes on. A null image has an empty
    // rect, so it fails here before any pixel is read.
    ASSERT_TRUE(image.rect().contains(at));
    const QColor got = image.pixelColor(at);
    // On the scale of 0..255 a wanted 200 accepts 176 to 224, which still tells the fixtures'
    // colours apart.
    EXPECT_NEAR(got.red(), want.red(), 24);
    EXPECT_NEAR(got.green(), want.green(), 24);
    EXPECT_NEAR(got.blue(), want.blue(), 24);
}

struct Fixtures {
    // Members are initialised in the order they are declared, so the folder has to stay first: the
    // paths below are built from it.
    QString dir = makeTempDir(QStringLiteral("media"));
    QString jpeg = dir + "/turned.jpg";
    QString png = dir + "/clear.png";
    QString video = dir + "/clip.mp4";
    QString mp3 = dir + "/song.mp3";
    QString bareMp3 = dir + "/bare.mp3";
    QString hugeCoverMp3 = dir + "/huge-cover.mp3";
    QString pdf = dir + "/page.pdf";
    QString corrupt = dir + "/broken.jpg";
    QString truncated = dir + "/cut.mp4";
    QString text = dir + "/notes.txt";
    QString bomb = dir + "/bomb.png";

    // Uses EXPECT throughout, since an ASSERT contains a return that a constructor cannot compile.
    // A file that fails to be written is reported here, and the tests still run.
    Fixtures()
    {
        EXPECT_TRUE(writeJpeg(jpeg, 400, 200, Qt::red, Qt::blue, true));
        QImage clear(200, 100, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // Green fills columns 0..99 of rows 25..74, and the rest stays clear. In a thumbnail 64
        // wide the scale is 0.32, so (16, 16) falls on about (50, 50) in the green and (48, 16) on
        // about (150, 50) in the clear half.
        for (int y = 25; y < 75; ++y)
            for (int x = 0; x < 100; ++x)
                clear.setPixelColor(x, y, QColor(0, 160, 0));
        EXPECT_TRUE(clear.save(png, "PNG"));
        EXPECT_TRUE(writeVideo(video, 320, 240, 10, Qt::red, QColor(0, 200, 0)));
        EXPECT_TRUE(writeMp3(mp3, jpegBytes(300, 300, QColor(255, 140, 0))));
        EXPECT_TRUE(writeMp3(bareMp3, {}));
        // A cover of 6000 × 6000 (36 megapixels, as a scan of an album sleeve may be): whole, it
        // is beyond what Qt's image readers allocate at once.
        EXPECT_TRUE(writeMp3(hugeCoverMp3, jpegBytes(6000, 6000, QColor(30, 90, 220))));
        EXPECT_TRUE(writePdf(pdf, QColor(0, 0, 200)));
        // The length is given because the literal holds zero bytes: without the 11 the array would
        // end at the first of them.
        EXPECT_TRUE(writeFile(corrupt, QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + QByteArray(3000, '\x5a')));
        // Cuts the video written above to its first 30 %, so this has to come after writeVideo.
        QFile whole(video);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_TRUE(writeFile(truncated, whole.readAll().left(int(whole.size() * 0.3))));
        EXPECT_TRUE(writeFile(text, "plain words"));
        // A PNG whose header claims 60000 × 60000 pixels (14 GB decoded) over a few bytes of data.
        QByteArray png;
        {
            // The buffer's scope ends before the bytes are patched. This local `png` hides the
            // member of the same name, whose file is already written.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            solidImage(1, 1, Qt::red).save(&buffer, "PNG");
        }
        // PNG stores its numbers with the highest byte first, so the value is swapped before its
        // bytes are copied in.
        const quint32 side = qToBigEndian(quint32(60000));
        // The width sits at offset 16, after 8 bytes of signature, 4 of chunk length and 4 of
        // chunk type; the height follows at 20.
        png.replace(16, 4, reinterpret_cast<const char*>(&side), 4);
        png.replace(20, 4, reinterpret_cast<const char*>(&side), 4);
        // The checksum covers the chunk type and its 13 bytes of data, 17 bytes from offset 12,
        // and is stored right behind them at 29. It has to be computed after both sides are
        // patched, or a reader could turn the file down for its checksum and the claimed size
        // would go untested.
        const quint32 crc = qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)));
        png.replace(29, 4, reinterpret_cast<const char*>(&crc), 4);
        EXPECT_TRUE(writeFile(bomb, png));
    }
};

// The static is built on the first call and then shared by the tests of this process. A test may
// add files beside the shared ones or reset their times, but changing their contents would upset
// the tests that follow.
const Fixtures& fixtures()
{
    static const Fixtures f;
    return f;
}

} // namespace

TEST(ThumbnailRenderers, EachFixtureGivesTheRightPicture)
{
    const Fixtures& f = fixtures();
    const CancelToken none = makeCancelToken();

    // EXIF orientation 6: the 400 × 200 picture shows as 200 × 400, its left (red) half on top.
    const QImage turned = SystemThumbnailRenderer::renderNow(f.jpeg, 128, none);
    // Fitting 200 × 400 into 128 gives a scale of 0.32, hence 64 × 128. The colours meet at row
    // 64, so rows 20 and 108 lie well away from the edge.
    EXPECT_EQ(turned.size(), QSize(64, 128));
    expectColour(turned, {32, 20}, Qt::red, "top of the turned JPEG");
    expectColour(turned, {32, 108}, Qt::blue, "bottom of the turned JPEG");

    const QImage clear = SystemThumbnailRenderer::renderNow(f.png, 64, none);
    // The long side of 200 becomes 64 and the 100 becomes 32. Transparency has to survive as alpha
    // 0 and not be flattened onto a background.
    EXPECT_EQ(clear.size(), QSize(64, 32));
    EXPECT_TRUE(clear.hasAlphaChannel());
    EXPECT_EQ(clear.pixelColor(48, 16).alpha(), 0);
    expectColour(clear, {16, 16}, QColor(0, 160, 0), "green part of the PNG");

    // A frame near 10 % of ten seconds: past the red opening.
    const QImage frame = SystemThumbnailRenderer::renderNow(f.video, 128, none);
    // The scale is 128 / 320 = 0.4, so 240 rows become 96.
    EXPECT_EQ(frame.size(), QSize(128, 96));
    expectColour(frame, {64, 48}, QColor(0, 200, 0), "video frame");

    const QImage cover = SystemThumbnailRenderer::renderNow(f.mp3, 100, none);
    EXPECT_EQ(cover.size(), QSize(100, 100));
    expectColour(cover, {50, 50}, QColor(255, 140, 0), "MP3 cover");
    const QImage hugeCover = SystemThumbnailRenderer::renderNow(f.hugeCoverMp3, 100, none);
    EXPECT_EQ(hugeCover.size(), QSize(100, 100));
    expectColour(hugeCover, {50, 50}, QColor(30, 90, 220), "huge MP3 cover");

    const QImage page = SystemThumbnailRenderer::renderNow(f.pdf, 140, none);
    // The two colour checks below sit near opposite ends of the page, so a page rendered upside
    // down would fail them.
    EXPECT_EQ(page.size(), QSize(100, 140));
    expectColour(page, {50, 30}, QColor(0, 0, 200), "top of the PDF page");
    expectColour(page, {50, 110}, Qt::white, "bottom of the PDF page");

    // Input that gives no picture has to come back as a null image, not as a partial or grey one.
    // The last path was never written, so it covers a missing file.
    for (const QString& nothing : {f.corrupt, f.truncated, f.bareMp3, f.text, f.bomb, f.dir + "/missing.jpg"}) {
        SCOPED_TRACE(nothing.toStdString());
        EXPECT_TRUE(SystemThumbnailRenderer::renderNow(nothing, 128, none).isNull());
    }
}

// Our reads are not the user's: rendering a picture, a film frame or a cover leaves the file's access
// time where it was, so the last-used dates stay true (under relatime a plain read would move it).
TEST(ThumbnailRenderers, RenderingKeepsTheAccessTime)
{
    const Fixtures& f = fixtures();
    // Returns -1 when stat fails, which cannot be mistaken for the planted time. Whole seconds are
    // enough, as that time is years back.
    const auto atime = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_atim.tv_sec) : qint64(-1);
    };
    const auto age = [](const QString& path) {
        // The first entry is the access time. UTIME_OMIT leaves the modification time alone, so
        // the access time ends up older than it, which is the condition under which relatime
        // records a read.
        const timespec times[2] = {{1'500'000'000, 0}, {UTIME_OMIT, UTIME_OMIT}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
    };
    // Where a plain read moves nothing (a noatime mount) the test shows nothing.
    const QString probe = f.dir + "/plain-read.txt";
    ASSERT_TRUE(writeFile(probe, "x"));
    ASSERT_TRUE(age(probe));
    {
        QFile plain(probe);
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        plain.readAll();
    }
    if (atime(probe) == 1'500'000'000)
        GTEST_SKIP() << "this file system does not record access times";
    for (const QString& path : {f.jpeg, f.video, f.mp3, f.pdf}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(age(path));
        // The render has to succeed, or an unmoved access time would prove nothing: a file that
        // was never opened keeps its time too.
        EXPECT_FALSE(SystemThumbnailRenderer::renderNow(path, 64, makeCancelToken()).isNull());
        EXPECT_EQ(atime(path), 1'500'000'000);
    }
}

// A listing hands such names out with each invalid byte escaped; the file must still be reached.
TEST(ThumbnailRenderers, NamesThatAreNotUTF8GiveThePictureToo)
{
    const Fixtures& f = fixtures();
    const CancelToken none = makeCancelToken();
    for (const QString& plain : {f.jpeg, f.png, f.video, f.mp3, f.pdf}) {
        SCOPED_TRACE(plain.toStdString());
        const QByteArray bytes = NativePath::encode(plain);
        // The odd bytes go in front of the last dot, so "turned.jpg" becomes "turned-", two bytes
        // that are not valid UTF-8, and ".jpg". The extension stays intact for code that goes by
        // it.
        const qsizetype dot = bytes.lastIndexOf('.');
        const QByteArray oddBytes = bytes.left(dot) + "-\xe9\xff" + bytes.mid(dot);
        ::unlink(oddBytes.constData());
        // A hard link gives the same file a second name without copying it. link() fails when the
        // name exists, which it does if the test is repeated in one process, hence the unlink
        // before it.
        ASSERT_EQ(::link(bytes.constData(), oddBytes.constData()), 0);
        const QString odd = NativePath::decode(oddBytes);
        // Makes sure that the decoded name really carries escapes; otherwise the checks below
        // would pass on an ordinary name.
        ASSERT_TRUE(NativePath::hasEscapes(odd));

        const QImage want = SystemThumbnailRenderer::renderNow(plain, 96, none);
        ASSERT_FALSE(want.isNull());
        EXPECT_EQ(SystemThumbnailRenderer::renderNow(odd, 96, none).size(), want.size());
        // The key ends with the file's size in bytes, so a match shows that the file behind the
        // escaped name was found and measured.
        EXPECT_TRUE(ThumbnailCache::contentKey(odd).endsWith("|" + QString::number(QFileInfo(plain).size())));
    }
    // Relies on the link the loop made for the video: "clip.mp4" is turned into the same odd name
    // here.
    EXPECT_TRUE(MediaTags::read(NativePath::decode(NativePath::encode(f.video).replace("clip", "clip-\xe9\xff")))
                    .has_value());
}

TEST(ThumbnailRenderers, ACancelledDecodeStopsAtOnce)
{
    const Fixtures& f = fixtures();
    // The callback asks for a stop the first time it is consulted.
    EXPECT_TRUE(MediaFrames::videoFrame(f.video, 64, [] { return true; }).isNull());
    EXPECT_TRUE(MediaFrames::videoFrame(f.video, 64, {}, 0.0).isNull()); // no time at all
    // The control for the two lines above: with the same file and size but no cancel and the
    // default time, a frame does come, so the null results are due to the cancel and the time
    // limit.
    EXPECT_FALSE(MediaFrames::videoFrame(f.video, 64).isNull());
}

TEST(ThumbnailContent, EmbeddedArtworkAndBlankPreviews)
{
    const Fixtures& f = fixtures();
    CacheRig rig;
    // Lets go of the rig's own cache before the test builds one from the same environment with
    // another renderer.
    rig.cache.reset();
    ThumbnailEnvironment env = rig.environment();
    // Cover art is decoded by the renderer (the helper process in the program), never by the cache.
    struct Counting : ThumbnailRenderer {
        SystemThumbnailRenderer inner;
        // Atomic, so the count holds whichever thread calls render().
        std::atomic<int> renders{0};
        void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override
        {
            // Counted before the work is passed on, so a render that fails or is cancelled counts
            // as well.
            ++renders;
            inner.render(path, pixelSide, std::move(cancel), std::move(done));
        }
    };
    auto counting = std::make_shared<Counting>();
    // The environment is handed to the cache's constructor below, so the renderer has to be
    // swapped before that.
    env.renderer = counting;
    ThumbnailCache cache(env);

    const auto artwork = [&](const QString& path) {
        // The optional keeps "no answer yet" apart from "answered no". When the wait runs out, the
        // expectation fails and the helper returns false.
        std::optional<bool> answer;
        cache.hasEmbeddedArtwork(path, nullptr, [&](bool a) { answer = a; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    EXPECT_TRUE(artwork(f.mp3));
    EXPECT_TRUE(artwork(f.mp3));
    EXPECT_EQ(counting->renders.load(), 1); // the renderer decoded it; the second answer came from the memo
    EXPECT_FALSE(artwork(f.bareMp3));
    EXPECT_FALSE(artwork(f.text));
    EXPECT_FALSE(artwork(f.truncated));

    const auto content = [&](const QString& path) {
        std::optional<bool> answer;
        cache.previewHasContent(path, 74, nullptr, [&](bool a) { answer = a; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
        return answer.value_or(false);
    };
    // A valid picture with nothing on it: it decodes, yet its brightness does not vary, so it has
    // to count as having no content. The corrupt file below gives the same answer for another
    // reason, as it does not decode at all.
    const QString blank = f.dir + "/blank.png";
    ASSERT_TRUE(solidImage(300, 200, Qt::white).save(blank));
    EXPECT_TRUE(content(f.jpeg));
    EXPECT_TRUE(content(f.pdf));
    EXPECT_FALSE(content(blank));
    EXPECT_FALSE(content(f.corrupt));
    // The key is made with the same 74 that content() asked for, since the size is part of what
    // Key::make takes.
    EXPECT_TRUE(cache.isFailed(ThumbnailCache::Key::make(ThumbnailCache::contentKey(f.corrupt), 74)));
}

// The expected numbers match the standard deviation of brightness on a scale of 0..255. With 145
// black pixels among 65536 the share p is 0.00221, and 255 × sqrt(p × (1 − p)) gives 11.98; one
// more black pixel gives 12.02.
TEST(ThumbnailContent, BrightnessSpreadBoundary)
{
    const auto withBlack = [](int w, int h, int black) {
        QImage image = solidImage(w, h, Qt::white);
        // Blackens pixels row by row from the top left, so 145 of them in a picture 256 wide all
        // lie in row 0. `black` may not exceed w × h.
        for (int i = 0; i < black; ++i)
            image.setPixelColor(i % w, i / w, Qt::black);
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
        // Empty where no spread can be given, as for a null image or one a single pixel wide; that
        // differs from 0.0, which means an even picture.
        std::optional<double> spread;
    } cases[] = {
        {"145 black pixels", withBlack(256, 256, 145), 11.98},
        {"146 black pixels", withBlack(256, 256, 146), 12.02},
        {"all white", solidImage(64, 64, Qt::white), 0.0},
        {"transparent counts as white", solidImage(64, 64, Qt::transparent, QImage::Format_ARGB32), 0.0},
        {"one pixel wide", solidImage(1, 300, Qt::black), std::nullopt},
        {"null", QImage(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto spread = ThumbnailCache::brightnessSpread(c.image);
        // Stops the test unless both optionals are filled or both are empty, so the dereferences
        // below have a value.
        ASSERT_EQ(spread.has_value(), c.spread.has_value());
        if (spread) {
            EXPECT_NEAR(*spread, *c.spread, 0.01);
        }
    }
    // Pins kBlankSpread between the two cases: a picture counts as blank strictly below it, and a
    // single pixel out of 65536 tips the answer.
    EXPECT_LT(*ThumbnailCache::brightnessSpread(withBlack(256, 256, 145)), ThumbnailCache::kBlankSpread);
    EXPECT_GE(*ThumbnailCache::brightnessSpread(withBlack(256, 256, 146)), ThumbnailCache::kBlankSpread);
}

namespace {

// Builds one chunk as length, type, data and checksum. The length counts the data alone, while the
// checksum covers type and data. `type` has to be four characters long; empty data is fine and
// gives a length of 0, as for IEND.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const quint32 length = qToBigEndian(quint32(data.size()));
    out.append(reinterpret_cast<const char*>(&length), 4);
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    const quint32 crc = qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    out.append(reinterpret_cast<const char*>(&crc), 4);
    return out;
}

// A PNG of the given bit depth and colour type (0 grey, 3 palette, 4 grey and alpha), written byte by
// byte since Qt writes none of these kinds; `row` gives each row's packed samples.
QByteArray pngBytes(int w, int h, int depth, int type, const QByteArray& palette, const std::function<QByteArray(int)>& row)
{
    QByteArray header;
    for (const quint32 v : {quint32(w), quint32(h)}) {
        const quint32 big = qToBigEndian(v);
        header.append(reinterpret_cast<const char*>(&big), 4);
    }
    // Depth, colour type and three zero bytes for compression, filter and interlace complete the
    // 13 bytes of IHDR.
    header.append(char(depth)).append(char(type)).append(3, '\0');
    QByteArray raw;
    // Every row starts with filter byte 0, meaning its samples are stored as they are. A 1-bit
    // picture of 320 × 240 thus gives 240 × (1 + 40) = 9840 bytes.
    for (int y = 0; y < h; ++y)
        raw.append('\0').append(row(y));
    // compressBound gives the largest size the result can take, so compress() has room enough. It
    // then writes the real size into `length`, and the resize cuts off the unused rest.
    uLongf length = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(length), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    packed.resize(qsizetype(length));
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    out += pngChunk("IHDR", header);
    // The palette has to stand before the image data, and the grey colour types may not have one,
    // so an empty palette writes no chunk.
    if (!palette.isEmpty())
        out += pngChunk("PLTE", palette);
    return out + pngChunk("IDAT", packed) + pngChunk("IEND", {});
}

// The mean difference per channel (0..255) between a thumbnail and the whole picture averaged down
// to the thumbnail's size.
double meanDifference(const QImage& thumbnail, const QImage& whole)
{
    // The thumbnail must not be null, since its area is the divisor at the end; the test asserts
    // that before each call.
    const QImage a = thumbnail.convertToFormat(QImage::Format_ARGB32);
    // The aspect ratio is ignored so that both images have exactly the same size, even where the
    // thumbnail's short side was rounded.
    const QImage b = whole.convertToFormat(QImage::Format_ARGB32).scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            total += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue())
                     + std::abs(p.alpha() - q.alpha());
        }
    // Averages over pixels and four channels, so one channel that is off by 8 everywhere gives 2.
    return total / (double(a.width()) * a.height() * 4);
}

} // namespace

// Fine detail (dither, line art, text) must come out as the picture looks when decoded whole and
// averaged down, never as noise or a blank page, in this process and in the helper alike.
TEST(ThumbnailRenderers, SmallThumbnailsLookLikeThePictureDecodedWhole)
{
    const QString dir = makeTempDir("fidelity");
    // A width divisible by 8 lets 1-bit rows fill whole bytes (40 of them) and 4-bit rows hold two
    // pixels in each byte (160).
    constexpr int w = 320, h = 240;
    struct Case {
        const char* name;
        QString path;
        QImage whole;
    };
    std::vector<Case> cases;
    const auto addPng = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir + "/" + name + ".png";
        ASSERT_TRUE(writeFile(path, bytes));
        // Decodes the bytes at full size as the reference. The assertion below it also proves that
        // the PNG put together by hand is a valid one.
        cases.push_back({name, path, QImage::fromData(bytes, "PNG")});
        ASSERT_FALSE(cases.back().whole.isNull());
    };
    // 1-bit: a one-pixel checker (grey when averaged).
    addPng("1-bit", pngBytes(w, h, 1, 0, {}, [](int y) { return QByteArray(w / 8, y % 2 ? '\xaa' : '\x55'); }));
    // 4-bit palette: two far-apart colours in a checker, and a band of a third.
    QByteArray palette;
    // Entry i is (16i, 255 − 16i, 53i mod 256): entry 0 is pure green (0, 255, 0) and entry 15 is
    // (240, 15, 27). Averaging palette indices instead of colours would therefore give a visibly
    // wrong result.
    for (int i = 0; i < 16; ++i)
        palette.append(char(i * 16)).append(char(255 - i * 16)).append(char((i * 53) % 256));
    addPng("4-bit palette", pngBytes(w, h, 4, 3, palette, [](int y) {
               QByteArray row;
               // One byte holds two pixels, hence the step of 2. Rows 0..39 use entry 7 alone;
               // below them entries 0 and 15 alternate and swap places from row to row.
               for (int x = 0; x < w; x += 2)
                   row.append(char(y < 40 ? 0x77 : (y % 2 ? 0x0f : 0xf0)));
               return row;
           }));
    // Grey and alpha: a checker fading in from left to right.
    addPng("grey-alpha", pngBytes(w, h, 8, 4, {}, [](int y) {
               QByteArray row;
               // Two bytes per pixel, grey then alpha. The alpha runs from 40 at x = 0 to 239 at x
               // = 319, so no column is fully clear or fully opaque.
               for (int x = 0; x < w; ++x)
                   row.append(char(((x + y) % 2) * 255)).append(char(40 + x * 200 / w));
               return row;
           }));
    // A page of writing, and the page drawn whole (large) for comparison.
    {
        const QString pdf = dir + "/letter.pdf";
        {
            // Painter and writer live in their own scope because the PDF is finished when they are
            // destroyed, and it is read back right after. Page size and resolution are set before
            // the painter starts; at 72 dots per inch one unit is one point.
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(72);
            QPainter painter(&writer);
            QFont font;
            font.setPointSize(11);
            painter.setFont(font);
            painter.drawText(QRect(50, 50, writer.width() - 100, writer.height() - 100), Qt::TextWordWrap,
                             QString("The quick brown fox jumps over the lazy dog. ").repeated(120));
        }
        // Declared before the document, so it outlives it: QPdfDocument reads from the open device
        // while it renders.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QPdfDocument document;
        document.load(&file);
        ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
        // Page 0 fitted into a square of 2048; an A4 page comes out about 1447 × 2048.
        const QImage page = document.render(0, document.pagePointSize(0).scaled(2048, 2048, Qt::KeepAspectRatio).toSize());
        // The page is laid over white, so that places it leaves transparent compare as paper. The
        // painter is a temporary and ends with its statement, before `paper` is stored.
        QImage paper(page.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, page);
        cases.push_back({"text PDF", pdf, paper});
    }

    ProcessThumbnailRenderer helper(QStringLiteral(QM_THUMBNAILER), 2);
    const CancelToken none = makeCancelToken();
    for (const Case& c : cases)
        for (const int side : {48, 72, 128}) {   // list and grid sizes
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(side));
            const QImage here = SystemThumbnailRenderer::renderNow(c.path, side, none);
            ASSERT_FALSE(here.isNull());
            // The pictures are larger than the sizes asked for, so the long side has to be met
            // exactly: 320 × 240 at 48 gives 48 × 36.
            EXPECT_EQ(std::max(here.width(), here.height()), side);
            // For scale: a blank white thumbnail of the black and white checker would be off by
            // about 128 in three channels of four, a mean of 96.
            EXPECT_LE(meanDifference(here, c.whole), 6.0);

            std::optional<QImage> there;
            helper.render(c.path, side, makeCancelToken(), [&](QImage image) { there = std::move(image); });
            // An ASSERT, as the next line dereferences the answer. The callback writes into
            // `there` by reference, so the wait has to come before this round of the loop ends.
            ASSERT_TRUE(waitUntil([&] { return there.has_value(); }, std::chrono::seconds(20)));
            ASSERT_FALSE(there->isNull());
            EXPECT_LE(meanDifference(*there, c.whole), 6.0);
        }
}
