// Tempo estimation on click tracks written here, the edges of the envelope, where the reading
// starts; and the media family of a folder's items.

#include "MediaFixtures.h"

#include "Core/Media/BPMAnalyzer.h"
#include "Core/Media/MediaFamilyAnalyzer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

// A temporary folder takes one 40 s click track for each pairing of two sample rates and four
// tempi, eight files in all. The sample rate has to reach the result through the envelope's frames
// per second: a rate taken as fixed would scale the tempo by 48000/44100, so 120 BPM would come
// out near 110 or 131, well outside the 0.5 BPM allowed below.
TEST(Tempo, ClickTracksAtTwoRates)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("tempo"));
    for (int rate : {44100, 48000}) {
        for (double bpm : {90.0, 120.0, 128.0, 174.0}) {
            SCOPED_TRACE(QStringLiteral("%1 BPM at %2 Hz").arg(bpm).arg(rate).toStdString());
            const QString path = dir + QStringLiteral("/click-%1-%2.wav").arg(bpm).arg(rate);
            ASSERT_TRUE(mediatest::write(path, mediatest::clicks(bpm, rate, 40.0, 2)));
            const std::optional<BPMAnalyzer::Result> result = BPMAnalyzer::analyze(path);
            ASSERT_TRUE(result.has_value());
            EXPECT_NEAR(result->bpm, bpm, 0.5);
            EXPECT_GT(result->confidence, 0.05);
            // Ten times a value with one decimal is a whole number, so rounding must leave it
            // alone. The comparison allows a few units in the last place, because a tempo such as
            // 127.9 has no exact binary form.
            EXPECT_DOUBLE_EQ(result->bpm * 10, std::round(result->bpm * 10)) << "one decimal";
        }
    }
    // Silence and a file that cannot be opened give the same empty result, so a caller cannot tell
    // the two apart from analyze alone.
    const QString quiet = dir + QStringLiteral("/silence.wav");
    ASSERT_TRUE(mediatest::write(quiet, mediatest::silence(44100, 20.0)));
    EXPECT_EQ(BPMAnalyzer::analyze(quiet), std::nullopt);
    EXPECT_EQ(BPMAnalyzer::analyze(dir + QStringLiteral("/missing.wav")), std::nullopt);
}

// A steady tone has no beat: no tempo, however its blocks ripple (440 Hz read as 140 BPM before).
TEST(Tempo, ASteadyToneHasNoTempo)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("tempo-tone"));
    // A block of 512 frames holds about 5.11 periods of 440 Hz at 44100 Hz and about 4.69 at 48000
    // Hz. Neither is whole, so the energy changes a little from block to block, and that regular
    // ripple must not pass for a beat.
    for (int rate : {44100, 48000}) {
        SCOPED_TRACE(rate);
        mediatest::Audio tone{rate, 1, {}};
        tone.samples.resize(size_t(30 * rate));
        for (size_t i = 0; i < tone.samples.size(); ++i)
            tone.samples[i] = float(0.5 * std::sin(2 * M_PI * 440.0 * double(i) / rate));
        const QString path = dir + QStringLiteral("/tone-%1.wav").arg(rate);
        ASSERT_TRUE(mediatest::write(path, tone));
        // The envelope has to exist first. Without this check an unreadable file would also give
        // no tempo, and the next line would pass for the wrong reason.
        ASSERT_FALSE(BPMAnalyzer::energyEnvelope(path).empty());
        EXPECT_EQ(BPMAnalyzer::analyze(path), std::nullopt);
    }
}

TEST(Tempo, EnvelopeEdgesAndWhereTheReadingStarts)
{
    // The reading skips the first tenth of the file and then counts whole blocks only. 36409
    // frames lose 3640 and leave 32769, which is 64 blocks and one frame over; 36978 lose 3697 and
    // leave 33281, which is 65 blocks and one frame over.
    const QString dir = qmtest::makeTempDir(QStringLiteral("tempo-edges"));
    // Frames L with L - L/10 (the start) giving exactly 64 and 65 blocks of 512.
    struct Case {
        qint64 frames;
        size_t values;
        bool goesOn;
    };
    // The pair fixes the shortest envelope that can yield a tempo: 64 values are refused and 65
    // are enough. If the block size or the skipped share changes, both frame counts must be worked
    // out again.
    for (const Case& c : {Case{36409, 64, false}, Case{36978, 65, true}}) {
        SCOPED_TRACE(c.values);
        const QString path = dir + QStringLiteral("/edge-%1.wav").arg(c.values);
        // The file lasts less than a second, so the clicks come at 600 BPM, one every 0.1 s. At an
        // ordinary tempo the part that is read might hold a single click and the longer case would
        // have nothing to measure.
        mediatest::Audio audio = mediatest::clicks(600.0, 44100, double(c.frames) / 44100);
        // Turning frames into seconds and back can lose or add a frame. The resize sets the exact
        // count, on which the block arithmetic above depends.
        audio.samples.resize(size_t(c.frames));
        ASSERT_TRUE(mediatest::write(path, audio));
        double fps = 0;
        const std::vector<float> envelope = BPMAnalyzer::energyEnvelope(path, &fps);
        EXPECT_EQ(envelope.size(), c.values);
        EXPECT_NEAR(fps, 44100.0 / 512, 1e-9);
        // The envelope goes in together with the frame rate that energyEnvelope reported for it,
        // since lags counted in frames mean nothing in BPM without that rate.
        EXPECT_EQ(BPMAnalyzer::fromEnvelope(envelope, fps).has_value(), c.goesOn);
    }
    // A minute is read from its sixth second: 54 s of blocks, not 60.
    const QString minute = dir + QStringLiteral("/minute.wav");
    mediatest::Audio audio = mediatest::clicks(120.0, 44100, 60.0);
    // The first six seconds are loud noise: read from the start, they would show in the envelope.
    for (size_t i = 0; i < size_t(6 * 44100); ++i)
        audio.samples[i] = (i % 7) < 3 ? 0.9f : -0.9f;
    ASSERT_TRUE(mediatest::write(minute, audio));
    const std::vector<float> envelope = BPMAnalyzer::energyEnvelope(minute);
    // A tenth of 2,646,000 frames is 264,600, exactly 6 s. The remaining 2,381,400 frames make
    // 4651 whole blocks of 512, and the integer division here drops the partial one just as the
    // reading does.
    EXPECT_EQ(envelope.size(), size_t(54 * 44100 / 512));
    // An empty vector has no front, so the test must stop here before the next line reads it.
    ASSERT_FALSE(envelope.empty());
    EXPECT_LT(envelope.front(), 0.5f) << "the noise before the start is not read";
}

TEST(Tempo, FoldingAndRefinementRules)
{
    // A flux with beats every 43 frames at 86.13 frames per second: about 120 BPM.
    std::vector<float> envelope(2000, 0.0f);
    // The envelope is all zeros but for a one at frames 0, 43, 86 and so on, which gives 47 beats
    // in 2000 frames, about 23 s.
    for (size_t i = 0; i < envelope.size(); i += 43)
        envelope[i] = 1.0f;
    const std::optional<BPMAnalyzer::Result> r = BPMAnalyzer::fromEnvelope(envelope, 44100.0 / 512);
    ASSERT_TRUE(r.has_value());
    // 86.13 frames per second times 60 is about 5168 frames per minute, and divided by 43 that is
    // 120.19 BPM. The tolerance of 0.2 is tighter than for the click tracks because the beats here
    // fall on exact frames.
    EXPECT_NEAR(r->bpm, 44100.0 / 512 * 60 / 43, 0.2);
    EXPECT_GE(r->bpm, 70.0);
    EXPECT_LE(r->bpm, 185.0);
    // A window below 2 lags gives its centre; a short flux keeps the first candidate.
    const std::vector<double> flat(40, 0.0);
    // Around a centre of 1.0 with 0.5 to either side the window ends at 1.5, below two lags, so
    // the centre comes back unchanged.
    EXPECT_EQ(BPMAnalyzer::fractionalRefine(flat, 1.0, 0.5, 0.02), 1.0);
    // Ten equal values give no lag an advantage, so the answer stays at the window's lower end,
    // 5.0 - 0.5 = 4.5, and not at its centre.
    EXPECT_EQ(BPMAnalyzer::fractionalRefine(std::vector<double>(10, 1.0), 5.0, 0.5, 0.25), 4.5);
}

namespace {

// Sizes are given in decimal megabytes. The kind and the folder flag are set by the caller and not
// derived from the name, so a case can pair a name with whatever kind it needs.
FileItem familyMember(const QString& name, qint64 megabytes, FileKind kind, bool folder = false)
{
    FileItem item;
    item.path = QStringLiteral("/cut/") + name;
    item.name = name;
    item.size = megabytes * 1'000'000;
    item.kind = kind;
    item.isDirectory = folder;
    return item;
}

using FamilyRoles = QList<QPair<QString, MediaRole>>;

// Keeps name and role in the order received, so comparing two of these lists checks the order of
// the family as well as its members.
FamilyRoles familyRolesOf(const QList<MediaRelative>& relatives)
{
    FamilyRoles out;
    for (const MediaRelative& r : relatives)
        out.append({r.item.name, r.role});
    return out;
}

} // namespace

TEST(MediaFamily, FamiliesOfAFolder)
{
    // At 2000 MB a quarter is 500 MB, which is why the 300 MB copy below counts as a proxy and the
    // 600 MB one as an export.
    const FileItem mov = familyMember("shoot.mov", 2000, FileKind::video);
    struct Case {
        const char* name;
        QList<FileItem> items;
        FamilyRoles roles; // of the first item's family
        std::optional<QString> note;
    };
    // The percentage in a note is the size saved: 200 of 2000 MB gives 90%, 300 gives 85% and 100
    // gives 95%. The first case lists the sidecar before everything else yet expects it last, so
    // the order of the roles does not follow the order of the items.
    const Case cases[] = {
        {"original, proxy, still and sidecar",
         {familyMember("shoot.srt", 0, FileKind::document), mov, familyMember("shoot_proxy.mov", 200, FileKind::video),
          familyMember("shoot.jpg", 1, FileKind::image)},
         {{"shoot.mov", MediaRole::original}, {"shoot_proxy.mov", MediaRole::proxy}, {"shoot.jpg", MediaRole::still},
          {"shoot.srt", MediaRole::sidecar}},
         QStringLiteral("The proxy is 90% smaller than the original.")},
        {"a small copy under a quarter is a proxy", {mov, familyMember("shoot-small.mov", 300, FileKind::video)},
         {{"shoot.mov", MediaRole::original}, {"shoot-small.mov", MediaRole::proxy}},
         QStringLiteral("The proxy is 85% smaller than the original.")},
        {"at 600 MB it is an export", {mov, familyMember("shoot-small.mov", 600, FileKind::video)},
         {{"shoot.mov", MediaRole::original}, {"shoot-small.mov", MediaRole::exportFile}}, std::nullopt},
        {"an mp4 is an export whatever its size", {mov, familyMember("shoot-final.mp4", 10, FileKind::video)},
         {{"shoot.mov", MediaRole::original}, {"shoot-final.mp4", MediaRole::exportFile}}, std::nullopt},
        {"a version alone is no evidence", {mov, familyMember("shoot-V2.mov", 10, FileKind::video)}, {}, std::nullopt},
        {"two extensions are", {mov, familyMember("shoot-V2.mp4", 10, FileKind::video)},
         {{"shoot.mov", MediaRole::original}, {"shoot-V2.mp4", MediaRole::exportFile}}, std::nullopt},
        {"a stem under three characters", {familyMember("ab-proxy.mov", 1, FileKind::video), familyMember("ab.mov", 9, FileKind::video)},
         {}, std::nullopt},
        {"no video, no original", {familyMember("song.wav", 50, FileKind::audio), familyMember("song-master.aif", 60, FileKind::audio)},
         {{"song-master.aif", MediaRole::other}, {"song.wav", MediaRole::other}}, std::nullopt},
        {"equal largest videos: the first is the original",
         {familyMember("take.mov", 5, FileKind::video), familyMember("take-final.mov", 5, FileKind::video)},
         {{"take.mov", MediaRole::original}, {"take-final.mov", MediaRole::exportFile}}, std::nullopt},
        {"a folder is never a familyMember", {mov, familyMember("shoot-proxy", 1, FileKind::folder, true),
                                        familyMember("shoot-1080p.mov", 100, FileKind::video)},
         {{"shoot.mov", MediaRole::original}, {"shoot-1080p.mov", MediaRole::proxy}},
         QStringLiteral("The proxy is 95% smaller than the original.")},
        // A proxy by name that is larger than its original saves nothing: no note (not "-20% smaller").
        {"a proxy larger than its original", {mov, familyMember("shoot-proxy.braw", 2400, FileKind::other)},
         {{"shoot.mov", MediaRole::original}, {"shoot-proxy.braw", MediaRole::proxy}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item asked about is also in the list, and it is part of the expected family. An
        // empty result means that the names gave no evidence of a family.
        const QList<MediaRelative> family = MediaFamilyAnalyzer::relatives(c.items.first(), c.items);
        EXPECT_EQ(familyRolesOf(family), c.roles);
        EXPECT_EQ(MediaFamilyAnalyzer::proxyNote(family), c.note);
    }
    // A folder has no family of its own, even when its name matches the stem of a video in the
    // list.
    EXPECT_TRUE(MediaFamilyAnalyzer::relatives(familyMember("shoot", 0, FileKind::folder, true), {mov}).isEmpty());

    struct StemCase {
        const char* name;
        const char* stem;
    };
    // The stem drops the extension, lowers the case, joins words with hyphens and strips known
    // endings one after another: "Clip_01 Final.V2.mov" loses V2, then Final, and leaves
    // "clip-01". Such words go only from the end, so "final-interview" stays whole, and a name
    // that is nothing but "proxy" is kept.
    for (const StemCase& c : {StemCase{"Interview_Proxy.mov", "interview"}, StemCase{"interview-1080p.mp4", "interview"},
                              StemCase{"Interview V3.mov", "interview"}, StemCase{"interview.srt", "interview"},
                              StemCase{"proxy.mov", "proxy"}, StemCase{"final-interview.mov", "final-interview"},
                              StemCase{"Clip_01 Final.V2.mov", "clip-01"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaFamilyAnalyzer::stem(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem));
    }
    EXPECT_EQ(MediaFamilyAnalyzer::label(MediaRole::other), "Related");
    EXPECT_EQ(MediaFamilyAnalyzer::roleFromRaw("export"), MediaRole::exportFile);
    // Raw names match by exact case, and an unknown one gives an empty result with no fallback
    // role.
    EXPECT_EQ(MediaFamilyAnalyzer::roleFromRaw("Export"), std::nullopt);
}
