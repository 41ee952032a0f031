// The player's cover for the desktop: which picture beside a song stands for its folder (names,
// ranks, and entries that are no cover: links, FIFOs, folders, empty files), and the fetch: the
// song's own thumbnail first, else the folder's picture, drawn through the thumbnail port.

#include "Core/Media/NowPlayingCover.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <sys/stat.h>

using namespace qm;

TEST(NowPlayingCover, ThePictureBesideASong)
{
    struct Case {
        const char* what;
        QStringList files;      // regular files, one byte or more
        QStringList links;      // links to a real picture elsewhere
        QStringList others;     // "fifo:name", "dir:name", "empty:name"
        QString chosen;         // empty: none
    };
    const QList<Case> cases = {
        {"any case", {"song.flac", "Cover.JPG"}, {}, {}, "Cover.JPG"},
        {"cover before folder, jpg before png", {"folder.jpg", "cover.png", "cover.jpg"}, {}, {}, "cover.jpg"},
        {"front and albumart last", {"albumart.jpg", "front.png"}, {}, {}, "front.png"},
        {"a link is no cover", {"folder.png"}, {"cover.jpg"}, {}, "folder.png"},
        {"a FIFO, a folder and an empty file are none", {}, {}, {"fifo:cover.jpg", "dir:folder.jpg", "empty:front.jpg"}, ""},
        {"other pictures are not the folder's", {"cover art.jpg", "scan.jpg", "cover.gif"}, {}, {}, ""},
    };
    const QString elsewhere = qmtest::makeTempDir(QStringLiteral("elsewhere")) + QStringLiteral("/real.jpg");
    ASSERT_TRUE(qmtest::writeFile(elsewhere, "jpeg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = qmtest::makeTempDir(QStringLiteral("album"));
        for (const QString& name : c.files)
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "picture"));
        for (const QString& name : c.links)
            ASSERT_TRUE(QFile::link(elsewhere, folder + "/" + name));
        for (const QString& other : c.others) {
            const QString kind = other.section(':', 0, 0), path = folder + "/" + other.section(':', 1);
            if (kind == "fifo")
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            else if (kind == "dir")
                ASSERT_TRUE(QDir().mkpath(path));
            else
                ASSERT_TRUE(qmtest::writeFile(path, QByteArray()));
        }
        const std::optional<QString> found = NowPlayingCover::besideCover(folder + "/song.flac");
        EXPECT_EQ(found.value_or(QString()), c.chosen.isEmpty() ? QString() : folder + "/" + c.chosen);
    }
}

TEST(NowPlayingCover, TheSongsOwnPictureFirstThenItsFolders)
{
    const QString folder = qmtest::makeTempDir(QStringLiteral("album"));
    const QString art = folder + "/art.flac", plain = folder + "/plain.flac", cover = folder + "/folder.jpg";
    ASSERT_TRUE(qmtest::writeFile(cover, "picture"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QHash<QString, QImage> memory;           // the thumbnail memory
    const QSet<QString> drawable = {art, cover};
    QStringList rendered;
    NowPlayingCover::Port port;
    port.cached = [&](const QString& path) { return memory.value(path); };
    port.render = [&](const QString& path, QObject*, std::function<void(bool)> done) {
        rendered.append(path);
        if (drawable.contains(path))
            memory.insert(path, red);
        done(drawable.contains(path));
    };
    NowPlayingCover covers(port);

    // Nothing at hand: the song's own picture is drawn and shown.
    EXPECT_TRUE(covers.png(art).isEmpty());
    int arrivals = 0;
    covers.fetch(art, [&] { ++arrivals; });
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(covers.png(art).isEmpty());
    EXPECT_EQ(rendered, QStringList{art});
    // At hand: nothing is fetched.
    covers.fetch(art, [&] { ++arrivals; });
    EXPECT_EQ(rendered.size(), 1);

    // A song without a picture of its own takes the folder's, looked for on the worker.
    covers.fetch(plain, [&] { ++arrivals; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return arrivals == 2; }));
    EXPECT_EQ(rendered, (QStringList{art, plain, cover}));
    const QByteArray png = covers.png(plain);
    QImage shown;
    ASSERT_TRUE(shown.loadFromData(png, "PNG"));
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
}
