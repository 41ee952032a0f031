#pragma once

// Media files the tests write with FFmpeg's encoders (the media and thumbnail fixtures use these).
//
// FFmpeg's libraries and the some eighty libraries they bring take a third of a CPU-second to load
// and relocate, and the suite starts some seven hundred test processes, most of which never touch a
// media file. So no test program links them: the encoders here and the media readers the tests use
// are a module of the tests' own (qm_test_media, see tests/CMakeLists.txt), loaded by the first
// media file a test process writes or reads (TestMain.cpp hands its readers to MediaReaders).
//
// Any thread; the module is loaded once, by the first caller. When it cannot be loaded, the reason
// is written to standard error and every write fails (returns false).

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace mediatest {

struct Audio {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples; // interleaved, -1...1
};

struct Video {
    int width = 1920;
    int height = 1080;
    int frames = 2;
    int rotation = 0; // degrees, counter-clockwise, as the display matrix stores it
};

} // namespace mediatest

namespace qmtest {

struct MediaWriters {
    // See mediatest::write (tests/Core/Media/MediaFixtures.h).
    bool (*write)(const QString& path, const std::optional<mediatest::Audio>& audio,
                  const std::optional<mediatest::Video>& video, const QList<QPair<QString, QString>>& tags) = nullptr;
    // See qmtest::writeVideo (tests/Core/Thumbnails/MediaFixtures.h).
    bool (*video)(const QString& path, int w, int h, int seconds, QColor early, QColor later) = nullptr;
};

// The encoders of the tests' media module, loaded by the first call; null when it cannot be loaded.
const MediaWriters* mediaWriters();

// The tests' media module's file (the build's own, by its path), loaded (RTLD_LOCAL) by the first
// call and kept for the rest of the run; null when it cannot be, the reason said once on stderr.
void* testMediaModule();

} // namespace qmtest

// The writers' entry, looked up in the module by this name.
extern "C" const qmtest::MediaWriters* qmtest_media_writers();
