/*
 * Tests take the sample index from twoVolumeIndex(), or one of their own, and pass it to
 * buildFor() together with boot() or external(), which runs the real dashboard build on it. The
 * index, its day keys and the build all take their time from fixedNow(), so ages and day counts
 * come out the same on every run. A test that edits the folder records afterwards calls
 * rebuildTotals() again before it builds, because twoVolumeIndex() has already computed the totals
 * once.
 */
#pragma once

// A small index on two volumes, built in memory, for the dashboard build tests.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Time/DayIndex.h"

#include <QTimeZone>

namespace dashtest {

using namespace qm;

inline const VolumeIdentity& boot()
{
    // The path "/" is also a prefix of external()'s path, so a prefix test against this volume
    // alone cannot tell the two apart.
    static const VolumeIdentity v{QStringLiteral("boot-uuid"), QStringLiteral("System"), QStringLiteral("/"), true, true};
    return v;
}

inline const VolumeIdentity& external()
{
    static const VolumeIdentity v{QStringLiteral("ext-uuid"), QStringLiteral("Archive"),
                                  QStringLiteral("/media/u/Archive"), false, true};
    return v;
}

// Noon of a fixed local day, so that day numbers do not depend on the hour the tests run.
inline Instant fixedNow()
{
    return DayIndex::referenceSeconds(DayIndex::date(9000));
}

inline qint64 fixedToday()
{
    // Derived from fixedNow() through the system time zone, so the day keys and the instant given
    // to the build cannot drift apart.
    return DayIndex::index(fixedNow(), QTimeZone::systemTimeZone());
}

// Writes the same figures under the kind and under "kind|ext", which keeps both tallies in
// agreement: "document" and "docx" go to byKind["document"] and byExtension["document|docx"].
// Ages, touches and recent files are left alone, so a test that needs them sets them itself.
inline void addFiles(DirectoryAggregate& d, const char* kind, const char* ext, qint64 count, qint64 bytes)
{
    const QString k = QString::fromLatin1(kind);
    d.byKind[k].add(count, bytes);
    d.byExtension[k + QLatin1Char('|') + QString::fromLatin1(ext)].add(count, bytes);
}

// With the default arrival the file counts as having come long ago. A test about bursts passes a
// real arrival time, and must then name the kind too.
inline FileEntry file(const QString& path, qint64 bytes, Instant modified, const char* kind = "other",
                      Instant arrived = distantPast)
{
    FileEntry e;
    e.path = path;
    e.bytes = bytes;
    e.modified = modified;
    e.arrived = arrived;
    e.kind = QString::fromLatin1(kind);
    return e;
}

// Fourteen folders on the startup volume (two of them outside every root), five on the external one.
inline StorageSnapshot twoVolumeIndex()
{
    const qint64 today = fixedToday();
    StorageSnapshot s;
    s.version = 8;
    s.complete = true;
    s.roots = {IndexRoot{QStringLiteral("/home/me"), boot(), false},
               IndexRoot{QStringLiteral("/media/u/Archive"), external(), false}};
    // Each record below is filled before the next one is looked up, so no reference has to outlive
    // an insertion into the container.
    auto& d = s.directories;
    auto& home = d[QStringLiteral("/home/me")];
    addFiles(home, "document", "pdf", 2, 200);
    // Subfolders are bare names, not paths. "Empty" is listed here but gets no record of its own.
    home.subfolders = {QStringLiteral("Documents"), QStringLiteral("Pictures"), QStringLiteral("Music"),
                       QStringLiteral("Videos"),    QStringLiteral("Downloads"), QStringLiteral(".cache"),
                       QStringLiteral("Projects"),  QStringLiteral("Empty")};
    auto& docs = d[QStringLiteral("/home/me/Documents")];
    addFiles(docs, "document", "pdf", 3, 3000);
    addFiles(docs, "document", "docx", 1, 1000);
    docs.subfolders = {QStringLiteral("Old")};
    auto& old = d[QStringLiteral("/home/me/Documents/Old")];
    addFiles(old, "document", "pdf", 1, 500);
    old.ageBeyondWindow[QStringLiteral("older")].add(1, 500);
    auto& pics = d[QStringLiteral("/home/me/Pictures")];
    addFiles(pics, "image", "jpg", 10, 20000);
    addFiles(pics, "image", "PNG", 2, 6000);
    pics.subfolders = {QStringLiteral("2024")};
    auto& pics24 = d[QStringLiteral("/home/me/Pictures/2024")];
    addFiles(pics24, "image", "jpg", 5, 10000);
    pics24.ageByDay[today].add(5, 10000);
    auto& music = d[QStringLiteral("/home/me/Music")];
    addFiles(music, "audio", "mp3", 4, 8000);
    // Keys the pass cannot read are dropped without harm.
    music.byExtension[QStringLiteral("bogus|xyz")].add(9, 9);
    // This key has one separator too many, the next an empty extension. They go into byExtension
    // only, so byKind still says 4 audio files and 8,000 bytes.
    music.byExtension[QStringLiteral("audio|mp3|x")].add(9, 9);
    music.byExtension[QStringLiteral("audio|")].add(9, 9);
    addFiles(d[QStringLiteral("/home/me/Videos")], "video", "mov", 1, 50000);
    addFiles(d[QStringLiteral("/home/me/Downloads")], "archive", "zip", 2, 7000);
    auto& cache = d[QStringLiteral("/home/me/.cache")];
    addFiles(cache, "other", "bin", 3, 900);
    // Repeats the count and bytes added above, so the whole folder is excluded; change both
    // together.
    cache.excluded = {3, 900};
    cache.scope = ScopeMark::excluded(IndexScope::Rule::library);
    d[QStringLiteral("/home/me/Projects")].subfolders = {QStringLiteral("app")};
    auto& app = d[QStringLiteral("/home/me/Projects/app")];
    addFiles(app, "code", "cpp", 6, 600);
    app.subfolders = {QStringLiteral("build")};
    auto& build = d[QStringLiteral("/home/me/Projects/app/build")];
    addFiles(build, "other", "o", 4, 4000);
    build.rebuildable = true;
    build.scope = ScopeMark::build(QStringLiteral("/home/me/Projects/app/build"));
    auto& tools = d[QStringLiteral("/opt/tools")];
    addFiles(tools, "other", "bin", 1, 1234);
    tools.ageBeyondWindow[QStringLiteral("nonsense")].add(1, 7);   // no such bucket: counts as older
    addFiles(d[QStringLiteral("/media/u/Other/x")], "other", "dat", 1, 10);

    auto& archive = d[QStringLiteral("/media/u/Archive")];
    addFiles(archive, "other", "iso", 1, 100000);
    archive.subfolders = {QStringLiteral("Photos"), QStringLiteral("Movies"), QStringLiteral("Backup")};
    // Photos has 300,000 bytes directly and 800,000 with its subfolder, still below the 900,000 of
    // Movies.
    auto& photos = d[QStringLiteral("/media/u/Archive/Photos")];
    addFiles(photos, "image", "jpg", 100, 300000);
    photos.subfolders = {QStringLiteral("2019")};
    addFiles(d[QStringLiteral("/media/u/Archive/Photos/2019")], "image", "tif", 10, 500000);
    addFiles(d[QStringLiteral("/media/u/Archive/Movies")], "video", "avi", 2, 900000);
    addFiles(d[QStringLiteral("/media/u/Archive/Backup")], "archive", "zip", 1, 5);
    // By kind, the startup volume now holds 46 files and 112,444 bytes, the external one 114 files
    // and 1,800,005 bytes.
    s.rebuildTotals();
    return s;
}

inline DashboardSources homeSources()
{
    DashboardSources sources;
    sources.home = QStringLiteral("/home/me");
    return sources;
}

// The result is empty when the cancel check stops the build, so tests assert it before reading it.
inline std::optional<DashboardSnapshot> buildFor(const StorageSnapshot& index, const VolumeIdentity& volume,
                                                 const DashboardSources& sources = homeSources(),
                                                 const QList<BulkEvent>& kept = {},
                                                 const IntelligenceThresholds& thresholds = {},
                                                 const DashboardSnapshot::CancelCheck& cancel = {})
{
    return DashboardSnapshot::build(index, volume, thresholds, VolumeInfo{volume.name, 1'000'000, 500'000}, std::nullopt,
                                    kept, sources, fixedNow(), cancel);
}

} // namespace dashtest
