// The media probe: facts of WAV, MP3 and MP4 files made here with FFmpeg's libraries, the tag
// rules, the cache's bounds, joined requests, the gate of two tempo estimations and the re-probe
// when an estimate is now wanted.

#include "MediaFixtures.h"

#include "Core/Media/MediaProbe.h"
#include "Platform/AudioSamples.h"
#include "Platform/MediaFrames.h"
#include "Platform/PropertyList.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qm;

namespace {

using ProbeTags = QList<QPair<QString, QString>>;

std::optional<QString> probeText(const char* s) { return QString::fromUtf8(s); }

// Answers -1 when the file cannot be looked up, which can never equal the aged time the test
// compares with.
qint64 probeAccessSeconds(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_atim.tv_sec) : -1;
}

void probeAgeAccessTime(const QString& path)
{
    // Only the access time moves back; UTIME_OMIT leaves the modification time as it is. On a
    // relatime mount a read refreshes an access time older than the modification time, so after
    // this an ordinary read would show.
    const timespec times[2] = {{1'500'000'000, 0}, {UTIME_OMIT, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

TEST(MediaProbeRead, FactsOfFilesMadeHere)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("probe"));
    const QString wav = dir + "/tagged.wav";
    ASSERT_TRUE(mediatest::write(wav, mediatest::silence(8000, 1.0), std::nullopt,
                                 {{"title", "Night"}, {"artist", "Ann"}, {"album", "Low"}, {"genre", "Ambient"},
                                  {"date", "2021-06-04T10:20:00Z"}}));
    probeAgeAccessTime(wav);
    const std::optional<MediaInfo> w = MediaProbe::read(wav);
    ASSERT_TRUE(w.has_value());
    EXPECT_NEAR(w->duration, 1.0, 0.01);
    EXPECT_EQ(w->sampleRate, 8000.0);
    EXPECT_EQ(w->channels, 1);
    EXPECT_EQ(w->codec, probeText("PCMS16LE"));
    // Plain PCM: 8000 samples a second × 16 bits × 1 channel = 128000.
    EXPECT_EQ(w->bitRate, 128000.0);
    EXPECT_EQ(w->title, probeText("Night"));
    EXPECT_EQ(w->artist, probeText("Ann"));
    EXPECT_EQ(w->album, probeText("Low"));
    EXPECT_EQ(w->genre, probeText("Ambient"));
    EXPECT_EQ(w->year, probeText("2021-06-04"));
    EXPECT_EQ(w->pixelWidth, std::nullopt);
    EXPECT_EQ(probeAccessSeconds(wav), 1'500'000'000) << "our read does not mark the file as used";

    // Tempo tags: 0 and probeText that is no number leave the tempo unknown.
    struct TempoCase {
        const char* tag;
        std::optional<double> bpm;
    };
    // The tag is also part of the file name, so each case reads a file of its own.
    for (const TempoCase& c : {TempoCase{"0", std::nullopt}, TempoCase{"128", 128.0}, TempoCase{"abc", std::nullopt}}) {
        SCOPED_TRACE(c.tag);
        const QString mp3 = dir + "/tempo-" + c.tag + ".mp3";
        // GTEST_SKIP returns from the whole test, so without an MP3 encoder the film and the
        // missing file further down are not looked at either.
        if (!mediatest::write(mp3, mediatest::silence(44100, 1.0), std::nullopt, {{"TBPM", c.tag}}))
            GTEST_SKIP() << "this FFmpeg has no MP3 encoder";
        const std::optional<MediaInfo> m = MediaProbe::read(mp3);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->codec, probeText("MP3"));
        EXPECT_EQ(m->bpm, c.bpm);
        // Wider than for the WAV: MP3 holds whole frames of 1152 samples, about 26 ms at 44100 Hz,
        // and encoders pad the ends.
        EXPECT_NEAR(m->duration, 1.0, 0.1);
    }

    // A portrait film: 1920 x 1080 turned a quarter, with AAC sound.
    const QString mp4 = dir + "/portrait.mp4";
    ASSERT_TRUE(mediatest::write(mp4, mediatest::silence(44100, 0.5), mediatest::Video{1920, 1080, 2, 90}));
    const std::optional<MediaInfo> v = MediaProbe::read(mp4);
    ASSERT_TRUE(v.has_value());
    // The probe gives the size as shown: the quarter turn swaps the coded 1920 x 1080, and the
    // label follows the swapped numbers.
    EXPECT_EQ(v->pixelWidth, 1080);
    EXPECT_EQ(v->pixelHeight, 1920);
    EXPECT_EQ(v->resolutionLabel(), probeText("1080 × 1920"));
    EXPECT_EQ(v->codec, probeText("MPEG4")) << "the film's codec, not the sound's";
    EXPECT_EQ(v->sampleRate, 44100.0) << "the sound's rate";
    EXPECT_EQ(v->frameRate, 25.0);

    // Text named like a song, and a missing file, give none.
    const QString fake = dir + "/notes.mp3";
    ASSERT_TRUE(qmtest::writeFile(fake, "this is not audio at all, only words in a file"));
    EXPECT_EQ(MediaProbe::read(fake), std::nullopt);
    EXPECT_EQ(MediaProbe::read(dir + "/missing.mp3"), std::nullopt);
}

// A playlist or a concatenation list named like a song, whose entry is a FIFO: opening the entry
// would wait for a writer for good. Every reader (the probe's facts, the thumbnailer's frame and
// cover, the tempo's samples) answers none at once instead.
TEST(MediaProbeRead, AListNamedLikeASongWhoseEntryIsAFifoGivesNothingPromptly)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("probe-fifo"));
    const QByteArray pipe = QFile::encodeName(dir + "/segment.ts");
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    struct List {
        const char* name;
        QByteArray text;
    };
    // Both lists name the entry without a folder, so it resolves beside the list, where the FIFO
    // lies. One is an HLS playlist, the other a script for FFmpeg's concat demuxer.
    const List lists[] = {
        {"hls.mp3", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
                    "#EXTINF:10.0,\nsegment.ts\n#EXT-X-ENDLIST\n"},
        {"concat.mp3", "ffconcat version 1.0\nfile 'segment.ts'\nfile 'segment.ts'\n"},
    };
    struct Reader {
        const char* name;
        std::function<bool(const QString&)> readsSomething;
    };
    // Each reader is cut down to one question, whether it got anything, so that the same loop can
    // run all four against both lists.
    const Reader readers[] = {
        {"facts", [](const QString& p) { return MediaProbe::read(p).has_value(); }},
        {"video frame", [](const QString& p) { return !MediaFrames::thumbnail(p, 64).isNull(); }},
        {"cover", [](const QString& p) { return !MediaFrames::attachedPicture(p, 64).isNull(); }},
        {"samples", [](const QString& p) { return AudioSamples().open(p, 8.0); }},
    };
    for (const List& list : lists) {
        const QString path = dir + "/" + list.name;
        ASSERT_TRUE(qmtest::writeFile(path, list.text));
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(list.name) + ", " + reader.name);
            std::atomic<bool> done{false};
            std::atomic<bool> readSomething{false};
            // The reader gets a thread of its own, because a blocked open() cannot be interrupted
            // by a time limit in the calling thread.
            std::thread worker([&] {
                readSomething = reader.readsSomething(path);
                done = true;
            });
            // Must stay an EXPECT: an ASSERT would return here while the thread is still joinable,
            // and destroying such a thread ends the whole test program.
            EXPECT_TRUE(qmtest::waitUntil([&] { return done.load(); }, std::chrono::seconds(60)))
                << "the reader waits in open() on the FIFO";
            // A reader stuck in open() is let go: a writer opening the FIFO releases it.
            while (!done) {
                // With O_NONBLOCK this open fails at once while nobody reads the FIFO, instead of
                // blocking the test as well. The loop goes on until the reader is done, since a
                // list may open its entry more than once.
                const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0)
                    ::close(writer);
                std::this_thread::yield();
            }
            worker.join();
            EXPECT_FALSE(readSomething.load());
        }
    }
}

TEST(MediaProbeRead, TagRules)
{
    struct Case {
        const char* name;
        ProbeTags tags;
        MediaInfo expected;
    };
    // Starts from an empty MediaInfo and sets just the named fields. As whole structs are compared
    // below, a tag that fills a field it should not touch fails the case too.
    const auto facts = [](auto fill) {
        MediaInfo m;
        fill(m);
        return m;
    };
    // The tempo case, step by step: 120 is taken, 1000 is refused, " 98.5 " replaces 120 despite
    // its spaces, and "x" is no number and changes nothing, so 98.5 stays. Titles and artists go
    // the other way: the first one is kept.
    const Case cases[] = {
        {"the first of each wins", {{"title", "A"}, {"TITLE", "B"}, {"artist", "X"}, {"album_artist", "Y"}},
         facts([](MediaInfo& m) { m.title = "A"; m.artist = "X"; })},
        {"an album artist is no album", {{"album_artist", "Y"}, {"album", "Z"}},
         facts([](MediaInfo& m) { m.artist = "Y"; m.album = "Z"; })},
        {"a date gives its first ten characters", {{"date", "2021-06-04T10:20:00Z"}, {"year", "1999"}},
         facts([](MediaInfo& m) { m.year = "2021-06-04"; })},
        {"the last valid tempo wins", {{"TBPM", "120"}, {"bpm", "1000"}, {"tmpo", " 98.5 "}, {"TBPM", "x"}},
         facts([](MediaInfo& m) { m.bpm = 98.5; })},
        {"an empty value is kept", {{"genre", ""}}, facts([](MediaInfo& m) { m.genre = ""; })},
        {"unknown keys do nothing", {{"encoder", "Lavf"}, {"comment", "hi"}}, MediaInfo{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaInfo info;
        MediaProbe::applyTags(c.tags, info);
        EXPECT_EQ(info, c.expected);
    }
    EXPECT_EQ(MediaProbe::codecText("h264"), "H264");
    EXPECT_EQ(MediaProbe::codecText("aac"), "AAC");
}

// Checks that the cache drops the entries stored longest ago, in one large step, and that it keeps
// one version of a path.
TEST(MediaFactsCache, BoundedByStoreOrderAndOneOlderVersionGoes)
{
    MediaFactsCache cache;
    const auto key = [](int i, double modified = 1) {
        return MediaFactsCache::Key{QStringLiteral("/m/%1").arg(i), modified, 10};
    };
    for (int i = 0; i < 6000; ++i)
        cache.remember(key(i), MediaInfo{});
    EXPECT_EQ(cache.size(), 6000);
    ASSERT_NE(cache.find(key(0)), nullptr); // a read does not count as use
    // Entry 6001 goes over the bound and the cache shrinks to 4500, so the 1501 oldest leave: keys
    // 0 to 1500. Key 1501 is the first to survive. Key 0 goes although it was just read.
    cache.remember(key(6000), MediaInfo{});
    EXPECT_EQ(cache.size(), 4500);
    EXPECT_EQ(cache.find(key(0)), nullptr);
    EXPECT_EQ(cache.find(key(1500)), nullptr);
    EXPECT_NE(cache.find(key(1501)), nullptr);
    EXPECT_NE(cache.find(key(6000)), nullptr);

    // A changed file: its older version leaves; storing a known key again moves it to the end.
    cache.remember(key(1501, 2), MediaInfo{});
    // The key differs from the stored one in its modification time alone. The new version takes
    // the place of the old, so the size stays at 4500.
    EXPECT_FALSE(cache.contains(key(1501)));
    EXPECT_TRUE(cache.contains(key(1501, 2)));
    EXPECT_EQ(cache.size(), 4500);
}

namespace {

// A reader and an analyser that wait until released, counting calls and estimations at once.
struct ProbeGatekeeper {
    // Counts the call and wakes the test before it waits, so a test can see that a reading is
    // under way while it is still held. A path with "tagged" in it comes back with a tempo, as if
    // the file had a tag.
    std::optional<MediaInfo> read(const QString& path)
    {
        std::unique_lock lock(m);
        ++reads;
        readPaths << path;
        wake.notify_all();
        wake.wait(lock, [&] { return readsOpen; });
        MediaInfo info;
        info.duration = 3;
        info.sampleRate = 44100;
        if (path.contains(QLatin1String("tagged")))
            info.bpm = 100;
        return info;
    }
    // Held until finish() names this path or analysesOpen lets all go. The wait gives up the
    // mutex, so several calls can be inside at once, and maxRunning keeps the highest number seen.
    std::optional<BPMAnalyzer::Result> analyze(const QString& path)
    {
        std::unique_lock lock(m);
        ++running;
        maxRunning = std::max(maxRunning, running);
        started << path;
        wake.notify_all();
        wake.wait(lock, [&] { return finishing.contains(path) || analysesOpen; });
        --running;
        // The second number decides whether the service keeps the tempo: with 0.05 the tests
        // expect none, with 0.5 they expect 123.4.
        if (path.contains(QLatin1String("weak")))
            return BPMAnalyzer::Result{90, 0.05};
        return BPMAnalyzer::Result{123.4, 0.5};
    }
    // The flag changes under the mutex; otherwise a waiter could test it, miss the wake-up and
    // sleep on. Passing false closes the gate for later calls.
    void open(bool* flag, bool value = true)
    {
        std::lock_guard lock(m);
        *flag = value;
        wake.notify_all();
    }
    void finish(const QString& path)
    {
        std::lock_guard lock(m);
        finishing.insert(path);
        wake.notify_all();
    }
    // The predicate runs with the mutex held. It may read the counters, but must not call open()
    // or finish(), which lock the same mutex. False after 20 seconds.
    template <class P>
    bool waitFor(P predicate)
    {
        std::unique_lock lock(m);
        return wake.wait_for(lock, std::chrono::seconds(20), predicate);
    }

    std::mutex m;
    std::condition_variable wake;
    // By default readings pass straight through and estimations are held; a test changes whichever
    // gate it needs.
    bool readsOpen = true;
    bool analysesOpen = false;
    int reads = 0;
    int running = 0;
    int maxRunning = 0;
    QStringList readPaths, started;
    QSet<QString> finishing;
};

struct ProbeServiceHarness {
    ProbeServiceHarness()
        : probe(MediaProbe::Options{
              .reader = [this](const QString& p) { return keeper.read(p); },
              .analyzer = [this](const QString& p) { return keeper.analyze(p); },
              .tempoAllowed = [this] { return allowed.load(); },
              .probeThreads = 4,
          })
    {
    }
    // Two levels of optional: the outer one says whether an answer came, the inner one is the
    // answer, which may itself be none.
    std::optional<MediaInfo> ask(const QString& path, FileKind kind, bool detect)
    {
        std::optional<std::optional<MediaInfo>> answer;
        probe.info(path, kind, detect, [&](std::optional<MediaInfo> info) { answer = info; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    }
    // Declared before the probe, whose callbacks use the keeper and the flag. Members are
    // destroyed in reverse order, so both outlive the probe.
    ProbeGatekeeper keeper;
    std::atomic<bool> allowed{true};
    MediaProbe probe;
};

} // namespace

TEST(MediaProbeService, JoinedRequestsAndTheReprobeForAnEstimate)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("probe-service"));
    const QString song = dir + "/song.wav";
    ASSERT_TRUE(qmtest::writeFile(song, "x"));
    ProbeServiceHarness h;
    h.keeper.analysesOpen = true;

    // Two requests while the first reading runs: one reading, both answered.
    h.keeper.open(&h.keeper.readsOpen, false);
    int answers = 0;
    for (int i = 0; i < 2; ++i)
        h.probe.info(song, FileKind::audio, false, [&](std::optional<MediaInfo> info) { answers += info ? 1 : 0; });
    ASSERT_TRUE(h.keeper.waitFor([&] { return h.keeper.reads == 1; }));
    h.keeper.open(&h.keeper.readsOpen);
    ASSERT_TRUE(qmtest::waitUntil([&] { return answers == 2; }));
    EXPECT_EQ(h.keeper.reads, 1);
    EXPECT_EQ(h.probe.cache().size(), 1);

    // Read without an estimate: asked with one, read again in full and estimated once.
    std::optional<MediaInfo> estimated = h.ask(song, FileKind::audio, true);
    ASSERT_TRUE(estimated.has_value());
    EXPECT_EQ(h.keeper.reads, 2);
    EXPECT_EQ(estimated->bpm, 123.4);
    EXPECT_TRUE(estimated->bpmIsEstimated);
    EXPECT_TRUE(estimated->bpmAnalysed);
    h.ask(song, FileKind::audio, true);
    EXPECT_EQ(h.keeper.reads, 2) << "an estimated file is answered from the cache";

    struct Case {
        const char* name;
        FileKind kind;
        bool detect;
        bool allowed;
        std::optional<double> bpm;
        bool analysed;
    };
    // bpmAnalysed tells "tried, nothing usable" from "not tried". The weak song was analysed and
    // has no tempo; the tagged song keeps its 100 without analysis; with the setting off, or for a
    // film, no analysis is made.
    for (const Case& c : {Case{"weak", FileKind::audio, true, true, std::nullopt, true},
                          Case{"tagged", FileKind::audio, true, true, 100.0, false},
                          Case{"setting off", FileKind::audio, true, false, std::nullopt, false},
                          Case{"film", FileKind::video, true, true, std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        // The case's name ends up in the path, and the gatekeeper goes by it: "weak" and "tagged"
        // choose its answers. Renaming those cases changes what they test.
        const QString path = dir + "/" + c.name + ".bin";
        ASSERT_TRUE(qmtest::writeFile(path, "x"));
        h.allowed = c.allowed;
        const std::optional<MediaInfo> info = h.ask(path, c.kind, c.detect);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->bpm, c.bpm);
        EXPECT_EQ(info->bpmAnalysed, c.analysed);
        EXPECT_FALSE(info->bpmIsEstimated);
    }
}

TEST(MediaProbeService, AThirdEstimationWaitsItsTurn)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("probe-gate"));
    ProbeServiceHarness h;
    QStringList paths;
    for (const char* name : {"a", "b", "c"}) {
        paths << dir + "/" + name + ".wav";
        ASSERT_TRUE(qmtest::writeFile(paths.last(), name));
    }
    int answers = 0;
    for (const QString& p : paths)
        h.probe.info(p, FileKind::audio, true, [&](std::optional<MediaInfo>) { ++answers; });
    // All three files have been read but only two estimations have begun. With four probe threads
    // for three files, it is the gate that holds the third back, not a lack of threads.
    ASSERT_TRUE(h.keeper.waitFor([&] { return h.keeper.started.size() == 2 && h.keeper.reads == 3; }));
    const QString first = h.keeper.started.first();
    // Which two start first is not fixed, so the one left over is worked out from what has
    // started.
    const QString waiting = [&] {
        for (const QString& p : paths)
            if (!h.keeper.started.contains(p))
                return p;
        return QString();
    }();
    // Ends a single estimation. The third can start only in the place this frees, as the other one
    // is still held.
    h.keeper.finish(first);
    ASSERT_TRUE(h.keeper.waitFor([&] { return h.keeper.started.size() == 3; }));
    EXPECT_EQ(h.keeper.started.last(), waiting);
    h.keeper.open(&h.keeper.analysesOpen);
    ASSERT_TRUE(qmtest::waitUntil([&] { return answers == 3; }));
    // Exactly 2 covers both sides: two did run together, and a third never joined them.
    EXPECT_EQ(h.keeper.maxRunning, 2);
}
