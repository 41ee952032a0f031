// The media readers as the window's program reaches them: a module loaded by its path with the first
// media file read, refused when it is not this build's, and reading what the tests' own readers read;
// a damaged media file read by either leaves standard error alone.

#include "Platform/MediaReaders.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>
#include <functional>

#include <dlfcn.h>
#include <unistd.h>

using namespace qm;

namespace {

// The file of a shared library that has no media readers in it: Qt's core library.
QString mediaReadersOtherLibrary()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(&qVersion), &info) || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

// What the process writes to standard error while `run` runs.
QByteArray mediaReadersStandardError(const std::function<void()>& run)
{
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArrayLiteral("<no temporary file>");
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(sink.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}

QStringList mediaReadersMessages;
void mediaReadersKeep(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (qstrcmp(context.category, "quillmoor.media") == 0)
        mediaReadersMessages << text;
}

} // namespace

TEST(MediaReaders, TheFirstPlaceThatHoldsThisBuildsModuleIsLoaded)
{
    const QString folder = qmtest::makeTempDir();
    const QString missing = folder + QStringLiteral("/none/quillmoor-media.so");
    const QString garbage = folder + QStringLiteral("/quillmoor-media.so");
    ASSERT_TRUE(qmtest::writeFile(garbage, QByteArray("not a module, only text\n")));
    const QString module = QStringLiteral(QM_MEDIA_MODULE);
    const QString other = mediaReadersOtherLibrary();
    ASSERT_FALSE(other.isEmpty());
    struct Case {
        const char* trace;
        QStringList places;
        bool loads;
        QString problemNames;   // a part of the reason given when none loads
    };
    const Case cases[] = {
        {"nothing there", {missing}, false, missing},
        {"garbage in its place", {garbage}, false, garbage},
        {"a library without the readers", {other}, false, other},
        {"a folder in its place", {folder}, false, folder},
        {"the module after a missing and a garbage one", {missing, garbage, module}, true, {}},
        {"the module first", {module, garbage}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const MediaReaders::Loaded loaded = MediaReaders::load(c.places);
        EXPECT_EQ(loaded.readers != nullptr, c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded.readers->version, MediaReaders::currentVersion);
            EXPECT_TRUE(loaded.problem.isEmpty());
        } else {
            EXPECT_TRUE(loaded.problem.contains(c.problemNames)) << loaded.problem.toStdString();
        }
    }
}

// The module's readers are the same readers as the tests' own (those of the tests' media module,
// support/MediaWriting.h): the same facts, samples and none for a file that is not media.
TEST(MediaReaders, TheLoadedModuleReadsAsTheLinkedInReaders)
{
    const MediaReaders* linked = MediaReaders::get();
    const MediaReaders* loaded = MediaReaders::load({QStringLiteral(QM_MEDIA_MODULE)}).readers;
    ASSERT_TRUE(linked);
    ASSERT_TRUE(loaded);
    ASSERT_NE(linked, loaded);
    const QString chime = QStringLiteral(QM_PROJECT_SOURCE_DIR "/data/sounds/done.wav");
    for (const MediaReaders* readers : {linked, loaded}) {
        SCOPED_TRACE(readers == linked ? "linked in" : "loaded");
        const auto facts = readers->tags(chime, 5.0);
        ASSERT_TRUE(facts);
        ASSERT_TRUE(facts->audio);
        EXPECT_EQ(facts->audio->codec, linked->tags(chime, 5.0)->audio->codec);
        EXPECT_GT(facts->duration, 0.0);
        const auto samples = readers->samples();
        ASSERT_TRUE(samples->open(chime, 5.0));
        EXPECT_EQ(samples->sampleRate(), facts->sampleRate.value_or(0));
        std::vector<float> read;
        EXPECT_GT(samples->read(read, 1024), 0);
        EXPECT_FALSE(readers->tags(QStringLiteral(QM_PROJECT_SOURCE_DIR "/README.md"), 5.0));
        EXPECT_TRUE(readers->thumbnail(chime, 64, {}, 5.0).isNull());   // no picture in a chime
    }
}

// A file named like a video that is not one: FFmpeg's complaints about it ("moov atom not found")
// never reach standard error, from the linked-in readers or the loaded module; with the program's
// media log turned on they are its debug lines instead.
TEST(MediaReaders, ADamagedMediaFileLeavesStandardErrorAlone)
{
    const QString broken = qmtest::makeTempDir(QStringLiteral("media")) + QStringLiteral("/broken.mp4");
    ASSERT_TRUE(qmtest::writeFile(broken, QByteArray(4096, '\x5a')));
    const MediaReaders* linked = MediaReaders::get();
    const MediaReaders* loaded = MediaReaders::load({QStringLiteral(QM_MEDIA_MODULE)}).readers;
    ASSERT_TRUE(linked);
    ASSERT_TRUE(loaded);
    for (const MediaReaders* readers : {linked, loaded}) {
        SCOPED_TRACE(readers == linked ? "linked in" : "loaded");
        const QByteArray written = mediaReadersStandardError([&] {
            EXPECT_FALSE(readers->tags(broken, 5.0));
            EXPECT_TRUE(readers->thumbnail(broken, 64, {}, 5.0).isNull());
        });
        EXPECT_TRUE(written.isEmpty()) << written.toStdString();
    }

    mediaReadersMessages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("quillmoor.media.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(&mediaReadersKeep);
    EXPECT_FALSE(linked->tags(broken, 5.0));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(mediaReadersMessages.filter(QStringLiteral("moov atom not found")).isEmpty())
        << mediaReadersMessages.join(QLatin1Char('\n')).toStdString();
}
