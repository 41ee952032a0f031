// The Details section's decisions as tables: the information rows of files, folders and media, the
// tempo source line, the compact arrangement's threshold, the actions by kind, the family block and
// the project lines.
#include "DetailsSection/DetailsRules.h"
#include "Core/Format/ByteFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Builds a document item from its path alone. The name is what follows the last slash, and a path
// without one is its own name, since lastIndexOf then gives -1 and mid starts at 0. No date added
// is set, which the plain file test relies on for its dash.
FileItem detailsFile(const QString& path, qint64 size = 2048)
{
    FileItem item;
    item.path = path;
    item.name = path.mid(path.lastIndexOf('/') + 1);
    item.kind = FileKind::document;
    item.size = size;
    item.modified = QDateTime(QDate(2024, 3, 4), QTime(10, 0));
    item.created = item.modified;
    return item;
}

// Keeps the rows' order, so comparing the result with a list checks the order of the rows as well
// as their presence.
QStringList labelsOf(const DetailGroup& group)
{
    QStringList out;
    for (const DetailRow& row : group)
        out.append(row.label);
    return out;
}

// The value of `label` in `groups`; "<absent>" when no row has it.
QString valueOf(const QList<DetailGroup>& groups, const QString& label)
{
    // The first row with the label wins, so a second one in a later group would go unnoticed here.
    for (const DetailGroup& group : groups)
        for (const DetailRow& row : group)
            if (row.label == label)
                return row.value;
    // A marker instead of an empty string keeps a missing row apart from a row whose value is
    // empty; the codec and artist cases of the media test need that difference.
    return QStringLiteral("<absent>");
}

// Number formats keep a full stop whatever the locale.
class DetailsLocale : public ::testing::Test {
protected:
    // German writes the decimal sign as a comma, so a format that followed the default locale
    // would give "44,1 kHz" and fail the table.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The default locale belongs to the whole process. It is set to C here, not to whatever it was
    // before SetUp, so tests that run later see C.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(DetailsRules, APlainFileHasThreeGroupsEndingWithItsFolder)
{
    const QList<DetailGroup> groups = DetailsRules::detailGroups(detailsFile("/home/ann/Music/notes.txt"));
    // Stops the test on a wrong count, because the groups are indexed right below.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(labelsOf(groups[0]), QStringList({"Name", "Kind", "Size"}));
    EXPECT_EQ(labelsOf(groups[1]), QStringList({"Date Added", "Modified", "Created"}));
    EXPECT_EQ(labelsOf(groups[2]), QStringList({"Path"}));
    EXPECT_EQ(groups[2][0].value, "/home/ann/Music");
    EXPECT_EQ(valueOf(groups, "Date Added"), QString::fromUtf8("—"));
    EXPECT_EQ(valueOf(groups, "Path"), "/home/ann/Music");
    // For a file directly under the root nothing stands before the last slash, yet the row must
    // read "/" and not be empty.
    EXPECT_EQ(valueOf(DetailsRules::detailGroups(detailsFile("/top.txt")), "Path"), "/");
}

TEST(DetailsRules, SizeOfFoldersAndEmptyFiles)
{
    // An absent child count means not yet counted and differs from a count of 0: the first shows a
    // dash even though the folder has 4096 bytes, the second shows the text for no items.
    struct Case {
        const char* name;
        bool folder;
        std::optional<qint64> children;
        qint64 bytes;
        QString expected;
    };
    const QList<Case> cases{
        {"folder of 12", true, 12, 0, itemCountText(12)},
        {"empty folder", true, 0, 0, itemCountText(0)},
        {"folder not yet counted", true, std::nullopt, 4096, QString::fromUtf8("—")},
        {"file of 0 bytes", false, std::nullopt, 0, ByteFormat::string(0)},
        {"package counts its bytes", false, 3, 5'000'000, ByteFormat::string(5'000'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileItem item = detailsFile("/data/x", c.bytes);
        item.isDirectory = c.folder;
        // The package flag is derived from the table: a case that is no folder but has a child
        // count. Only the last row meets both, with 3 children, and it must show its 5,000,000
        // bytes and not "3 items".
        item.isPackage = !c.folder && c.children;
        item.childCount = c.children;
        EXPECT_EQ(valueOf(DetailsRules::detailGroups(item), "Size"), c.expected);
    }
    // The table takes its expected texts from the same helpers, so these two lines pin the wording
    // itself: zero bytes must not look like an unknown size, and 12 must read "12 items".
    EXPECT_NE(ByteFormat::string(0), QString::fromUtf8("—"));
    EXPECT_EQ(itemCountText(12), "12 items");
}

TEST_F(DetailsLocale, MediaFactsReadWithoutALocale)
{
    struct Case {
        const char* name;
        MediaInfo media;
        const char* label;
        QString expected;
    };
    // Sets just the named facts on otherwise default media, so a row comes from the case's own
    // fact. The empty codec case adds an album because it would otherwise leave no media row, and
    // every case expects a fourth group.
    const auto with = [](auto set) { MediaInfo m; set(m); return m; };
    const QList<Case> cases{
        {"44100 Hz", with([](MediaInfo& m) { m.sampleRate = 44100; }), "Sample rate", "44.1 kHz"},
        {"48000 Hz", with([](MediaInfo& m) { m.sampleRate = 48000; }), "Sample rate", "48.0 kHz"},
        {"320 kbit/s", with([](MediaInfo& m) { m.bitRate = 320000; }), "Bit rate", "320 kbit/s"},
        {"23.976 fps", with([](MediaInfo& m) { m.frameRate = 23.976; }), "Frame rate", "23.98 fps"},
        {"mono", with([](MediaInfo& m) { m.channels = 1; }), "Channels", "Mono"},
        {"stereo", with([](MediaInfo& m) { m.channels = 2; }), "Channels", "Stereo"},
        {"six channels", with([](MediaInfo& m) { m.channels = 6; }), "Channels", "6 channels"},
        {"no channels", with([](MediaInfo& m) { m.channels = 0; }), "Channels", "0 channels"},
        {"empty codec: no row", with([](MediaInfo& m) { m.codec = QString(); m.album = "A"; }), "Codec", "<absent>"},
        {"empty artist: a row", with([](MediaInfo& m) { m.artist = QString(); }), "Artist", ""},
        {"duration", with([](MediaInfo& m) { m.duration = 125; }), "Duration", "2:05"},
    };
    // The three groups of a plain file plus one for media make four. As worked values, 125 seconds
    // are 2 minutes and 5 seconds, "2:05", and 23.976 rounds to "23.98" in the row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileItem item = detailsFile("/m/song.flac");
        item.media = c.media;
        const QList<DetailGroup> groups = DetailsRules::detailGroups(item);
        EXPECT_EQ(groups.size(), 4);
        EXPECT_EQ(valueOf(groups, c.label), c.expected);
    }
    // Facts of a zero duration and nothing else make no media group.
    FileItem silent = detailsFile("/m/empty.wav");
    silent.media = MediaInfo{};
    EXPECT_EQ(DetailsRules::detailGroups(silent).size(), 3);
    // The chip's frame rate has no decimals.
    FileItem clip = detailsFile("/v/clip.mov");
    clip.media = with([](MediaInfo& m) { m.frameRate = 23.976; m.pixelWidth = 1920; m.pixelHeight = 1080; });
    // The frame rate is read as the second chip, so the count must hold before it is indexed.
    ASSERT_EQ(DetailsRules::factChips(clip).size(), 2);
    EXPECT_EQ(DetailsRules::factChips(clip)[1], "24 fps");
}

TEST(DetailsRules, TempoSourceLine)
{
    struct Case {
        const char* name;
        std::optional<MediaInfo> media;
        QString figure;
        QString source;
    };
    // Separates the three inputs that decide the line: whether there is a tempo, whether it was
    // estimated, and whether the analysis has run. No tempo reads "No steady tempo found" after
    // the analysis and "Analysing…" before it.
    const auto tempo = [](std::optional<double> bpm, bool estimated, bool analysed) {
        MediaInfo m;
        m.bpm = bpm;
        m.bpmIsEstimated = estimated;
        m.bpmAnalysed = analysed;
        return m;
    };
    const QString dash = QString::fromUtf8("—");
    const QList<Case> cases{
        {"no facts", std::nullopt, dash, QString::fromUtf8("Analysing…")},
        {"tag", tempo(120, false, false), "120", QString::fromUtf8("From the file’s tags")},
        {"estimated", tempo(121.4, true, true), "121", "Estimated from the audio"},
        {"analysed, none", tempo(std::nullopt, false, true), dash, "No steady tempo found"},
        {"not analysed yet", tempo(std::nullopt, false, false), dash, QString::fromUtf8("Analysing…")},
        {"tag out of range", tempo(1200, false, false), dash, QString::fromUtf8("From the file’s tags")},
    };
    // Figure and source are decided apart: a tag of 1200 is refused as a figure and shows the
    // dash, while its source line still names the tags. An estimate of 121.4 shows as 121.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetailsRules::tempoFigure(c.media), c.figure);
        EXPECT_EQ(DetailsRules::tempoSource(c.media), c.source);
    }
}

TEST(DetailsRules, CompactBelow430AndActionsByKind)
{
    // The limit itself is not compact. 429.9 shows that the width is not rounded first, as 430
    // would give the other answer.
    EXPECT_TRUE(DetailsRules::compact(429));
    EXPECT_TRUE(DetailsRules::compact(429.9));
    EXPECT_FALSE(DetailsRules::compact(430));

    struct Case {
        FileKind kind;
        bool player;
        bool play;
    };
    // Play needs both a playable kind and a player: a folder or document fails on the first, the
    // last audio case on the second. The other three actions are expected in every case.
    const QList<Case> cases{{FileKind::audio, true, true}, {FileKind::video, true, true}, {FileKind::folder, true, false},
                            {FileKind::document, true, false}, {FileKind::audio, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.rawValue().toStdString() + (c.player ? " with a player" : " without a player"));
        const DetailActions actions = DetailsRules::actions(c.kind, c.player);
        EXPECT_EQ(actions.play, c.play);
        EXPECT_TRUE(actions.preview && actions.favourite && actions.reveal);
    }
}

TEST(DetailsRules, FamilyShowsOnlyWithTheShownFileAmongTwoOrMore)
{
    const auto relative = [](const QString& path, MediaRole role) { return MediaRelative{detailsFile(path), role}; };
    // One file in each of three roles. The sidecar is asked for as well as the original, so the
    // block does not depend on which member is shown.
    const QList<MediaRelative> three{relative("/v/a.mov", MediaRole::original), relative("/v/a_proxy.mov", MediaRole::proxy),
                                     relative("/v/a.srt", MediaRole::sidecar)};
    EXPECT_TRUE(DetailsRules::familyShown(three, "/v/a.mov"));
    EXPECT_TRUE(DetailsRules::familyShown(three, "/v/a.srt"));
    EXPECT_FALSE(DetailsRules::familyShown(three, "/v/b.mov"));   // a list left from the last file
    // Cut to its first entry, the list holds only the shown file, which has no relative to show.
    EXPECT_FALSE(DetailsRules::familyShown(three.mid(0, 1), "/v/a.mov"));
    EXPECT_FALSE(DetailsRules::familyShown({}, "/v/a.mov"));
}

TEST(DetailsRules, ProjectLines)
{
    DetectedProject project;
    project.path = "/home/ann/code/quill";
    project.name = "quill";
    project.kind = "code";
    project.bytes = 12'400'000;
    project.lastActivityDay = 9000;
    project.signals = {"package.json", ".git"};
    // The current day is passed in, so the result does not depend on the clock: 9000 against a
    // last activity on day 9000 is a difference of 0, "active today".
    EXPECT_EQ(DetailsRules::projectSummary(project, 9000),
              ProjectKinds::label("code") + QString::fromUtf8(" · ") + ByteFormat::string(12'400'000) + QString::fromUtf8(" · active today"));
    EXPECT_EQ(DetailsRules::projectSignals(project), "Detected from package.json, .git.");
    project.signals.clear();
    EXPECT_EQ(DetailsRules::projectSignals(project), std::nullopt);   // never "Detected from ."
    EXPECT_EQ(DetailsRules::projectSymbol("code"), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(DetailsRules::projectTone("audio"), 0xFF453A);

    // The innermost project holding a path; a sibling whose name starts alike is not inside.
    const QList<DetectedProject> byDepth{{.path = "/w/app/web", .name = "web"}, {.path = "/w/app", .name = "app"}};
    // Turns the null result for a path outside every project into "none", so all three lookups
    // compare as names.
    const auto nameAt = [&](const QString& path) {
        const DetectedProject* found = ProjectAnalyzer::containing(path, byDepth);
        return found ? found->name : QString("none");
    };
    // This path lies in both projects, and the deeper one, listed first, must win.
    EXPECT_EQ(nameAt("/w/app/web/index.html"), "web");
    EXPECT_EQ(nameAt("/w/app/readme.md"), "app");
    EXPECT_EQ(nameAt("/w/apple/readme.md"), "none");
}
