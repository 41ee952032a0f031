/*
 * Checks the icons used where a file has no preview: how the cache keys them, how its icon table
 * fills and empties, which files qualify for a preview at all, and whether names with invalid
 * UTF-8 bytes still get the right icon. The key and preview checks call static functions, the
 * table test works through a CacheRig, and the last test asks FileIcons directly about real files.
 * In the table test the order of calls matters, because each expected count builds on the icons
 * requested before it.
 */
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Thumbnails/FileIcons.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QDir>

#include <sys/stat.h>
#include <cstdio>

using namespace qm;
using namespace qmtest;

TEST(ThumbnailIcons, KeysByTypeOrByFile)
{
    // The type is the lower-cased text after the last dot of the file name, and the side is cut to
    // a whole number, so Photo.JPEG at 32 and x.jpeg at 32.6 share "type:jpeg#32". A name without
    // an extension, a name whose only dot leads it, or a dot that sits in a folder name falls back
    // to the full path.
    struct Case {
        QString path;
        double side;
        bool perFile;
        QString key;
    } cases[] = {
        {"/a/Photo.JPEG", 32, false, "type:jpeg#32"},
        {"/b/x.jpeg", 32.6, false, "type:jpeg#32"},
        {"/a/Photo.JPEG", 32, true, "path:/a/Photo.JPEG#32"},
        {"/src/Makefile", 64, false, "path:/src/Makefile#64"},
        {"/home/u/.profile", 16, false, "path:/home/u/.profile#16"},
        {"/x.d/README", 31.9, false, "path:/x.d/README#31"},
        {"/a#b/c.tar.gz", 48, false, "type:gz#48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(ThumbnailCache::iconKey(c.path, c.side, c.perFile), c.key);
    }
}

TEST(ThumbnailIcons, ThemeIconsAreHeldAndTheTableIsBounded)
{
    // Adwaita, the installed fallback, knows the common content types.
    EXPECT_FALSE(FileIcons::themeIconName("image/jpeg").isEmpty());
    EXPECT_FALSE(FileIcons::themeIconName("application/pdf").isEmpty());

    CacheRig rig;
    ThumbnailCache& cache = *rig.cache;
    // cachedIcon only looks: a miss neither makes an icon nor adds an entry, so the count stays 0
    // until icon is called.
    EXPECT_FALSE(cache.cachedIcon("/a/Photo.JPEG", 32, false));
    EXPECT_EQ(cache.iconCount(), 0);
    const Artwork first = cache.icon("/a/Photo.JPEG", 32, false);
    EXPECT_TRUE(first.isIcon);
    EXPECT_EQ(first.image.size(), QSize(64, 64)); // 32 points at scale 2
    EXPECT_EQ(first.pointSize, QSizeF(32, 32));
    const QImage image = first.image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    // Counts nearly solid pixels; of the 4096 in a 64 × 64 image, more than 1024 must have an
    // alpha above 200.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 200;
    EXPECT_GT(opaque, 64 * 64 / 4); // a picture, not an empty square
    // Equal cache keys mean both QImages share the same pixel data, so the second request was
    // served from the table instead of being drawn again.
    EXPECT_EQ(cache.icon("/b/x.jpeg", 32.6, false).image.cacheKey(), first.image.cacheKey());
    EXPECT_EQ(cache.iconCount(), 1);

    const QString folder = makeTempDir();
    EXPECT_FALSE(cache.icon(folder, 48, true).image.isNull());

    // The names have no extension, so each file gets an entry of its own. The loop runs on the
    // count because the table already holds the jpeg and folder icons.
    for (int i = 0; cache.iconCount() < 801; ++i)
        cache.icon(QString("/f/file%1").arg(i), 16, false);
    EXPECT_EQ(cache.iconCount(), 801);
    // A new icon that finds 801 entries empties the whole table first and is then the only one
    // left.
    cache.icon("/f/one-more", 16, false);
    EXPECT_EQ(cache.iconCount(), 1);
    EXPECT_TRUE(cache.cachedIcon("/f/one-more", 16, false));
}

TEST(ThumbnailIcons, PreviewableKinds)
{
    const QString dir = makeTempDir();
    struct Case {
        const char* name;
        bool previewable;
    } cases[] = {{"a.jpg", true}, {"b.mp4", true}, {"c.mp3", true}, {"d.pdf", true},
                 {"e.zip", false}, {"f.cpp", false}, {"g.bin", false}};
    // Each file holds just the letter x, so the expected answers follow the name and not valid
    // media content.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(writeFile(path, "x"));
        EXPECT_EQ(ThumbnailCache::isPreviewable(*FileItem::make(path)), c.previewable);
    }
    // A folder is refused even when its name ends like a picture's.
    QDir().mkpath(dir + "/pictures.jpg");
    EXPECT_FALSE(ThumbnailCache::isPreviewable(*FileItem::make(dir + "/pictures.jpg")));
    // The same a.jpg passed above, so the package flag alone turns the answer around.
    FileItem package = *FileItem::make(dir + "/a.jpg");
    package.isPackage = true;
    EXPECT_FALSE(ThumbnailCache::isPreviewable(package));
}

// A name that is not UTF-8 gets the icon its kind gets under a plain name: a folder the folder icon
// (not the document's), a text file the text icon; a plain name is the reference for each.
TEST(ThumbnailIcons, NamesThatAreNotUtf8GetTheIconsOfTheirKind)
{
    const QString dir = makeTempDir();
    const QByteArray native = NativePath::encode(dir);
    ASSERT_EQ(::mkdir((native + "/plain").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((native + "/caf\xe9-bytes").constData(), 0700), 0);
    ASSERT_TRUE(writeFile(dir + "/plain.txt", "x"));
    ASSERT_TRUE(writeFile(dir + "/plain.bin", "x"));
    ASSERT_TRUE(writeFile(dir + "/odd", "x"));
    // The byte 0xff never occurs in UTF-8, so the file is written under a plain name first and
    // then renamed through raw bytes.
    ASSERT_EQ(::rename((native + "/odd").constData(), (native + "/n\xff.txt").constData()), 0);
    struct Case {
        QByteArray name;
        const char* like;
    } cases[] = {
        {"caf\xe9-bytes", "plain"},
        {"n\xff.txt", "plain.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.like);
        const QImage icon = FileIcons::forFile(NativePath::decode(native + "/" + c.name), 48);
        EXPECT_EQ(icon, FileIcons::forFile(dir + "/" + c.like, 48));
    }
    // Without this check the comparisons above would also pass if folders and documents shared one
    // icon.
    EXPECT_NE(FileIcons::forFile(dir + "/plain", 48), FileIcons::forFile(dir + "/plain.bin", 48))
        << "the folder icon is not the document's";
}
