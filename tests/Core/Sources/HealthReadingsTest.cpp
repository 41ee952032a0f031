/*
 * Feeds made-up file entries to RawReadings::compute and checks which of them land in each
 * reading. The folder, the catalogue, the thresholds, the present moment and the list limit are
 * all passed in, so the results depend on neither the disk nor the clock. One helper builds an
 * entry from its age in days, the other reduces a reading to its paths in the order it holds them.
 */
#include "Core/Sources/HealthReadings.h"
#include "Core/Time/DayIndex.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Ages are counted back from this one moment, and compute() is given the same one, so an entry
// exactly 30 days old really sits on the boundary.
const Instant kNow = DayIndex::referenceSeconds(QDateTime(QDate(2026, 6, 15), QTime(12, 0, 0)));

// A negative arrivedDaysAgo means that the arrival equals the modification time. An age of 40 puts
// `modified` 3,456,000 seconds before kNow. The fixed size of 10 bytes makes a total ten times the
// number of files.
FileEntry entry(const char* path, double daysAgo, const char* kind = "document", double arrivedDaysAgo = -1)
{
    FileEntry e;
    e.path = QString::fromUtf8(path);
    e.bytes = 10;
    e.modified = kNow - daysAgo * 86400.0;
    e.arrived = arrivedDaysAgo < 0 ? e.modified : kNow - arrivedDaysAgo * 86400.0;
    e.kind = QString::fromUtf8(kind);
    return e;
}

QStringList paths(const RawReadings::Reading& r)
{
    QStringList out;
    for (const FileEntry& e : r.entries)
        out.append(e.path);
    return out;
}

} // namespace

TEST(HealthReadings, OldDownloadsRecordingsAndInstalledInstallers)
{
    // Entries come in pairs around a rule. Ages of 30 and 14 days are old enough, 29 and 13 are
    // not. Subfolders of Downloads count, but "DownloadsOld" merely shares the beginning of the
    // path. A recording needs both the kind "video" and a name that starts in a known way. An
    // installer needs a matching application as well as its extension, whose case does not matter.
    const QList<FileEntry> files{
        entry("/h/Downloads/old.pdf", 40),
        entry("/h/Downloads/sub/edge.pdf", 30),
        entry("/h/Downloads/new.pdf", 29),
        entry("/h/Downloads/back-again.pdf", 100, "document", 1),   // judged by its arrival
        entry("/h/DownloadsOld/x.pdf", 400),
        entry("/h/Videos/Screen Recording 2024-05-01 at 10.00.00.mov", 14, "video"),
        entry("/h/Videos/Screen Recording 2024-05-02 at 10.00.00.mov", 13, "video"),
        entry("/h/Videos/Screen Recording 2024-05-03.mov", 100, "other"),
        entry("/h/Videos/My screen recording.mov", 100, "video"),
        entry("/h/Videos/Screencast from 2024-05-01 10-00-00.webm", 20, "video"),
        entry("/h/Downloads/Foo-2.1.DMG", 2),
        entry("/h/Downloads/Unknown.dmg", 2),
        entry("/h/Downloads/foo-notes.txt", 2),
    };
    const InstalledAppsCatalog apps({InstalledApp{"/a/foo.desktop", "foo", QStringLiteral("Foo"), {}, {}}}, {});
    const IntelligenceThresholds thresholds;   // 30 and 14 days

    const RawReadings r = RawReadings::compute(files, QStringLiteral("/h/Downloads"), &apps, thresholds, kNow, 300);
    EXPECT_EQ(paths(r.oldDownloads), (QStringList{"/h/Downloads/old.pdf", "/h/Downloads/sub/edge.pdf"}));
    // Two files of 10 bytes.
    EXPECT_EQ(r.oldDownloads.stat, (CategoryStat{2, 20}));
    EXPECT_EQ(paths(r.screenRecordings),
              (QStringList{"/h/Videos/Screen Recording 2024-05-01 at 10.00.00.mov",
                           "/h/Videos/Screencast from 2024-05-01 10-00-00.webm"}));
    EXPECT_EQ(paths(r.installers), (QStringList{"/h/Downloads/Foo-2.1.DMG"}));
    EXPECT_TRUE(r.installersGuessed());

    // Without a Downloads folder or a catalogue those readings stay empty.
    const RawReadings bare = RawReadings::compute(files, std::nullopt, nullptr, thresholds, kNow, 300);
    EXPECT_EQ(bare.oldDownloads, RawReadings::Reading{});
    EXPECT_EQ(bare.installers, RawReadings::Reading{});
    EXPECT_FALSE(bare.installersGuessed());
    // Recordings are found by name, kind and age alone, so they do not depend on the folder or the
    // catalogue.
    EXPECT_EQ(bare.screenRecordings.stat.count, 2);
}

// The limit of 300 cuts the list of entries but not the totals: 400 files of 10 bytes still give
// 4000. The entries kept are the first ones in input order, hence f299 at the end.
TEST(HealthReadings, ListsStopAtTheLimitWhileCountsGoOn)
{
    QList<FileEntry> files;
    for (int i = 0; i < 400; ++i)
        files.append(entry(QStringLiteral("/h/Downloads/f%1").arg(i).toUtf8().constData(), 60));
    const RawReadings r = RawReadings::compute(files, QStringLiteral("/h/Downloads"), nullptr, {}, kNow, 300);
    EXPECT_EQ(r.oldDownloads.stat, (CategoryStat{400, 4000}));
    ASSERT_EQ(r.oldDownloads.entries.size(), 300);
    EXPECT_EQ(r.oldDownloads.entries.last().path, QStringLiteral("/h/Downloads/f299"));
}
