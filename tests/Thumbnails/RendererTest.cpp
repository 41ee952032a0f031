/*
 * Media files written once to a temporary directory are put through the thumbnail renderer, the
 * video frame reader, the tag reader and the cache. Results are judged by their size and by the
 * colour at chosen points, since lossy formats rule out an exact comparison. The fixtures are
 * built on first use and shared by the tests, which therefore must leave them unchanged. Cache
 * answers arrive through callbacks, so those tests wait for them. The last test works on images in
 * memory and fixes the limit below which a preview counts as blank.
 */
#include "MediaFixtures.h"
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailRenderer.h"
#include "Platform/MediaFrames.h"
#include "Platform/MediaTags.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {

// Channels within a JPEG's tolerance.
void expectColour(const QImage& image, QPoint at, QColor want, const char* where)
{
    SCOPED_TRACE(where);
    // A null image has an empty rectangle, so this also stops before a pixel is read from it. The
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(image.rect().contains(at));
    const QColor got = image.pixelColor(at);
    // For a wanted 255, anything from 231 up passes. Alpha is not compared.
    EXPECT_NEAR(got.red(), want.red(), 24);
    EXPECT_NEAR(got.green(), want.green(), 24);
    EXPECT_NEAR(got.blue(), want.blue(), 24);
}

// Members are initialised in the order declared, so `dir` must stay first: the paths after it are
// built from it.
struct Fixtures {
    QString dir = makeTempDir(QStringLiteral("media"));
    QString jpeg = dir + "/turned.jpg";
    QString png = dir + "/clear.png";
    QString video = dir + "/clip.mp4";
    QString mp3 = dir + "/song.mp3";
    QString bareMp3 = dir + "/bare.mp3";
    QString pdf = dir + "/page.pdf";
    QString corrupt = dir + "/broken.jpg";
    QString truncated = dir + "/cut.mp4";
    QString text = dir + "/notes.txt";
    QString bomb = dir + "/bomb.png";

    Fixtures()
    {
        // A constructor cannot use the fatal ASSERT macros, which return from the function, so a
        // failed write is recorded and building goes on.
        EXPECT_TRUE(writeJpeg(jpeg, 400, 200, Qt::red, Qt::blue, true));
        // Green fills the left half between rows 25 and 74; the rest stays fully transparent, so
        // one picture tests both colour and alpha.
        QImage clear(200, 100, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        for (int y = 25; y < 75; ++y)
            for (int x = 0; x < 100; ++x)
                clear.setPixelColor(x, y, QColor(0, 160, 0));
        EXPECT_TRUE(clear.save(png, "PNG"));
        EXPECT_TRUE(writeVideo(video, 320, 240, 10, Qt::red, QColor(0, 200, 0)));
        EXPECT_TRUE(writeMp3(mp3, jpegBytes(300, 300, QColor(255, 140, 0))));
        EXPECT_TRUE(writeMp3(bareMp3, {}));
        EXPECT_TRUE(writePdf(pdf, QColor(0, 0, 200)));
        // The length is given because the header holds zero bytes, at which a plain C string would
        // end. The file opens like a JPEG but has no decodable picture behind it.
        EXPECT_TRUE(writeFile(corrupt, QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + QByteArray(3000, '\x5a')));
        QFile whole(video);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        EXPECT_TRUE(writeFile(truncated, whole.readAll().left(int(whole.size() * 0.3))));
        EXPECT_TRUE(writeFile(text, "plain words"));
        // A PNG whose header claims 60000 × 60000 pixels (14 GB decoded) over a few bytes of data.
        QByteArray png;
        {
            // The inner block closes the buffer before the bytes are patched. `png` here is the
            // local byte array, which hides the path member of the same name.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            solidImage(1, 1, Qt::red).save(&buffer, "PNG");
        }
        // PNG stores its numbers big-endian; width is at byte 16 and height at byte 20, inside the
        // header chunk.
        const quint32 side = qToBigEndian(quint32(60000));
        png.replace(16, 4, reinterpret_cast<const char*>(&side), 4);
        png.replace(20, 4, reinterpret_cast<const char*>(&side), 4);
        // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from byte 12. Without a
        // new one a decoder could reject the file for its checksum and never reach the huge size.
        const quint32 crc = qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)));
        png.replace(29, 4, reinterpret_cast<const char*>(&crc), 4);
        EXPECT_TRUE(writeFile(bomb, png));
    }
};

const Fixtures& fixtures()
{
    // Built on the first call and kept until the process ends, so the files are encoded only once.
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
    // The longer side is fitted to 128: 400 becomes 128 and 200 becomes 64.
    EXPECT_EQ(turned.size(), QSize(64, 128));
    expectColour(turned, {32, 20}, Qt::red, "top of the turned JPEG");
    expectColour(turned, {32, 108}, Qt::blue, "bottom of the turned JPEG");

    const QImage clear = SystemThumbnailRenderer::renderNow(f.png, 64, none);
    EXPECT_EQ(clear.size(), QSize(64, 32));
    EXPECT_TRUE(clear.hasAlphaChannel());
    // The scale is 64 / 200 = 0.32, so (48, 16) comes from about (150, 50), in the clear half, and
    // (16, 16) from about (50, 50), in the green.
    EXPECT_EQ(clear.pixelColor(48, 16).alpha(), 0);
    expectColour(clear, {16, 16}, QColor(0, 160, 0), "green part of the PNG");

    // A frame near 10 % of ten seconds: past the red opening.
    const QImage frame = SystemThumbnailRenderer::renderNow(f.video, 128, none);
    EXPECT_EQ(frame.size(), QSize(128, 96));
    expectColour(frame, {64, 48}, QColor(0, 200, 0), "video frame");

    const QImage cover = SystemThumbnailRenderer::renderNow(f.mp3, 100, none);
    EXPECT_EQ(cover.size(), QSize(100, 100));
    expectColour(cover, {50, 50}, QColor(255, 140, 0), "MP3 cover");

    const QImage page = SystemThumbnailRenderer::renderNow(f.pdf, 140, none);
    EXPECT_EQ(page.size(), QSize(100, 140));
    expectColour(page, {50, 30}, QColor(0, 0, 200), "top of the PDF page");
    expectColour(page, {50, 110}, Qt::white, "bottom of the PDF page");

    // Broken, cut, artless, unsupported, oversized and missing files must all end in a null image.
    for (const QString& nothing : {f.corrupt, f.truncated, f.bareMp3, f.text, f.bomb, f.dir + "/missing.jpg"}) {
        SCOPED_TRACE(nothing.toStdString());
        EXPECT_TRUE(SystemThumbnailRenderer::renderNow(nothing, 128, none).isNull());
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
        const qsizetype dot = bytes.lastIndexOf('.');
        // The bytes go in before the dot, giving "turned-\xe9\xff.jpg", so the extension still
        // tells the type. The byte 0xff never occurs in valid UTF-8.
        const QByteArray oddBytes = bytes.left(dot) + "-\xe9\xff" + bytes.mid(dot);
        ::unlink(oddBytes.constData());
        // A hard link gives the same content under the odd name without a copy. It fails if the
        // name exists, hence the unlink before it.
        ASSERT_EQ(::link(bytes.constData(), oddBytes.constData()), 0);
        const QString odd = NativePath::decode(oddBytes);
        // Without an escape in the decoded name the rest of the loop would prove nothing.
        ASSERT_TRUE(NativePath::hasEscapes(odd));

        const QImage want = SystemThumbnailRenderer::renderNow(plain, 96, none);
        ASSERT_FALSE(want.isNull());
        EXPECT_EQ(SystemThumbnailRenderer::renderNow(odd, 96, none).size(), want.size());
        // The key ends in the file's size in bytes, which can only be right if the oddly named
        // file was reached.
        EXPECT_TRUE(ThumbnailCache::contentKey(odd).endsWith("|" + QString::number(QFileInfo(plain).size())));
    }
    // Uses the link to the video that the loop above has made, so it must come after it.
    EXPECT_TRUE(MediaTags::read(NativePath::decode(NativePath::encode(f.video).replace("clip", "clip-\xe9\xff")))
                    .has_value());
}

TEST(ThumbnailRenderers, ACancelledDecodeStopsAtOnce)
{
    const Fixtures& f = fixtures();
    EXPECT_TRUE(MediaFrames::videoFrame(f.video, 64, [] { return true; }).isNull());
    EXPECT_TRUE(MediaFrames::videoFrame(f.video, 64, {}, 0.0).isNull()); // no time at all
    // The same call without limits succeeds, so the two null results above come from the
    // cancellation and the time limit, not from the file.
    EXPECT_FALSE(MediaFrames::videoFrame(f.video, 64).isNull());
}

TEST(ThumbnailContent, EmbeddedArtworkAndBlankPreviews)
{
    const Fixtures& f = fixtures();
    CacheRig rig;
    rig.cache.reset();
    ThumbnailEnvironment env = rig.environment();
    // Cover art is decoded by the renderer (the helper process in the program), never by the cache.
    struct Counting : ThumbnailRenderer {
        // Passes requests on to the real renderer and counts them. The counter is atomic so that
        // it may be raised on another thread than the one reading it.
        SystemThumbnailRenderer inner;
        std::atomic<int> renders{0};
        void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override
        {
            ++renders;
            inner.render(path, pixelSide, std::move(cancel), std::move(done));
        }
    };
    auto counting = std::make_shared<Counting>();
    // The counting renderer has to be in the environment before the cache is built from it.
    env.renderer = counting;
    ThumbnailCache cache(env);

    // Turns the callback into a plain result. If no answer comes in time the wait records a
    // failure and false is returned.
    const auto artwork = [&](const QString& path) {
        std::optional<bool> answer;
        cache.hasEmbeddedArtwork(path, nullptr, [&](bool a) { answer = a; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    EXPECT_TRUE(artwork(f.mp3));
    EXPECT_TRUE(artwork(f.mp3));
    // Read before the next files are asked about, as those may add renders of their own.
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
    const QString blank = f.dir + "/blank.png";
    ASSERT_TRUE(solidImage(300, 200, Qt::white).save(blank));
    EXPECT_TRUE(content(f.jpeg));
    EXPECT_TRUE(content(f.pdf));
    // Both answers are false for different reasons: the blank picture has no spread of brightness,
    // the corrupt one gives no picture at all.
    EXPECT_FALSE(content(blank));
    EXPECT_FALSE(content(f.corrupt));
    // The failure is remembered under content and size together, so 74 here must match the size
    // asked for above.
    EXPECT_TRUE(cache.isFailed(ThumbnailCache::Key::make(ThumbnailCache::contentKey(f.corrupt), 74)));
}

TEST(ThumbnailContent, BrightnessSpreadBoundary)
{
    // Black pixels are laid row by row from the top left; with a width of 256, 145 of them fit in
    // the first row.
    const auto withBlack = [](int w, int h, int black) {
        QImage image = solidImage(w, h, Qt::white);
        for (int i = 0; i < black; ++i)
            image.setPixelColor(i % w, i / w, Qt::black);
        return image;
    };
    // The spread is the standard deviation of brightness from 0 to 255. For 145 black among 65536
    // pixels the share p is 0.00221, and 255 × √(p(1 − p)) gives 11.98.
    struct Case {
        const char* name;
        QImage image;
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
        // Must be fatal, since both values are dereferenced below once the first is known to be
        // present.
        ASSERT_EQ(spread.has_value(), c.spread.has_value());
        if (spread) {
            EXPECT_NEAR(*spread, *c.spread, 0.01);
        }
    }
    // A single black pixel decides: 145 stay below the limit, 146 reach it.
    EXPECT_LT(*ThumbnailCache::brightnessSpread(withBlack(256, 256, 145)), ThumbnailCache::kBlankSpread);
    EXPECT_GE(*ThumbnailCache::brightnessSpread(withBlack(256, 256, 146)), ThumbnailCache::kBlankSpread);
}
