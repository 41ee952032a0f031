// The "Growing fastest" and "Projects" cards in their five variants, over a dashboard whose figures
// are made here (five growing folders, one named in markup, one with new files and bulk operations
// listed, per-day lines for the panel; four projects, one named in markup) and over an empty one.

#include "GrowingFastestFixture.h"
#include "QuietIndex.h"
#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardPublication.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

using qm::viewshot::View;

namespace {

// Makes up a dashboard snapshot and registers the growing-folder and project cards over it, each
// once filled and once empty. The entry helper builds one folder's figures, the snapshot function
// assembles five of them with four projects, and growingFastestFixtureIndex hands the result, or a
// default snapshot, to publishingIndex. Both kinds of card read from the same snapshot, so they
// share the two setup functions. Nothing is measured: the paths lie below the home directory but
// are not created here.
qm::GrowingFastestEntry growingFastestViewsEntry(const QString& home, const QString& relative, qint64 bytes, qint64 files)
{
    qm::GrowingFastestEntry e;
    e.path = home + QLatin1Char('/') + relative;
    e.name = relative.section(QLatin1Char('/'), -1);
    e.bytes = bytes;
    e.newFiles = files;
    // Gives an uneven but repeatable line: a base of a sixtieth of the bytes plus zero to four
    // quarters of a fortieth. For Downloads (9 characters, 640,000,000 bytes) day 0 has remainder
    // 4 and gets 10,666,666 + 16,000,000 = 26,666,666; day 1 has remainder 1 and gets 14,666,666.
    // The remainders repeat every five days, so thirty days add up to about seven eighths of the
    // entry's bytes, not to all of them.
    for (int day = 0; day < 30; ++day)
        e.dailyBytes.append(bytes / 60 + (bytes / 40) * ((day * 7 + relative.size()) % 5) / 4);
    return e;
}

qm::DashboardSnapshot growingFastestViewsSnapshot(const QString& home)
{
    qm::DashboardSnapshot s;
    s.userContent = {4000, 60'000'000'000};
    qm::GrowingFastestFigure f;
    f.range = qm::DashRange::month;
    f.confidence = qm::Confidence::observed;
    // The order counts: entries[0], Videos/Exports, is the one that gets the new files and bulk
    // operations below.
    f.entries = {growingFastestViewsEntry(home, "Videos/Exports", 3'400'000'000, 42),
                 growingFastestViewsEntry(home, "Code/atlas/build", 1'150'000'000, 9120),
                 growingFastestViewsEntry(home, "Downloads", 640'000'000, 37),
                 growingFastestViewsEntry(home, "Pictures/<img src=x>", 210'000'000, 260),
                 growingFastestViewsEntry(home, "Music/Sessions", 48'000'000, 6)};
    qm::FileEntry clip;
    clip.path = f.entries[0].path + "/final cut.mov";
    clip.bytes = 2'100'000'000;
    clip.kind = QStringLiteral("video");
    qm::FileEntry odd;
    odd.path = f.entries[0].path + "/<b>notes<i>.txt";
    odd.bytes = 12'000;
    // A kind outside the usual names, to show how the card draws a file it cannot classify.
    odd.kind = QStringLiteral("no such kind");
    f.entries[0].topNewFiles = {clip, odd};
    qm::BulkEvent unpacked;
    unpacked.directory = home + "/Videos/Exports/unpacked";
    unpacked.files = 1400;
    qm::BulkEvent copied;
    // This directory lies outside both the home folder and the entry's own folder, unlike the
    // unpacked one, so the panel has to present both sorts of path.
    copied.directory = "/media/card/DCIM";
    copied.files = 312;
    f.entries[0].bulkEvents = {unpacked, copied};
    // The total is summed from the entries so that the shares agree with it: 5,448,000,000 bytes
    // for the five folders.
    for (const auto& e : f.entries)
        f.total += e.bytes;
    // Projects for the projects card's pages, one named in markup.
    const struct { const char* name; const char* kind; qint64 bytes; qint64 rebuildable; int age; } projects[] = {
        {"atlas", "code", 2'400'000'000, 1'300'000'000, 1}, {"Summer Film", "video", 18'000'000'000, 0, 12},
        {"<img src=x>", "design", 640'000'000, 0, 60}, {"Demo Tapes", "audio", 3'100'000'000, 0, 200}};
    // Set before the loop, which counts each project's last activity back from it: 1, 12, 60 and
    // 200 days ago, whatever day the picture is taken.
    s.today = qm::DayIndex::index(QDateTime::currentDateTime());
    for (const auto& p : projects) {
        qm::DetectedProject project;
        project.path = home + "/Projects/" + QString::fromUtf8(p.name);
        project.name = QString::fromUtf8(p.name);
        project.kind = QString::fromLatin1(p.kind);
        // Qt defines signals as a macro unless its keywords are turned off, so this member name
        // needs a build with QT_NO_KEYWORDS or the like.
        project.signals = {QStringLiteral("git")};
        project.files = 1200;
        project.bytes = p.bytes;
        project.lastActivityDay = s.today - p.age;
        project.rebuildable = {400, p.rebuildable};
        s.projects.append(project);
    }
    // The insert stores a copy of f, so everything else in the figure must be complete by now. All
    // four ranges carry the same entries and the same thirty daily values; only the range itself
    // differs, replacing the month set above.
    for (qm::DashRange range : {qm::DashRange::week, qm::DashRange::month, qm::DashRange::quarter, qm::DashRange::year}) {
        f.range = range;
        s.growingFastest.insert(range, f);
    }
    return s;
}

void growingFastestViewsFilled(qm::viewshot::Fixture& f) { qm::viewshot::growingFastestFixtureIndex(f.folder, true); }
void growingFastestViewsEmpty(qm::viewshot::Fixture& f) { qm::viewshot::growingFastestFixtureIndex(f.folder, false); }

} // namespace

// The folder is what the index is set up over, while the snapshot's paths start at the home
// directory. The snapshot is shared as const, so it cannot be changed through this pointer once
// handed over.
void qm::viewshot::growingFastestFixtureIndex(const QString& folder, bool filled)
{
    publishingIndex(folder, std::make_shared<const qm::DashboardSnapshot>(filled ? growingFastestViewsSnapshot(QDir::homePath())
                                                                                  : qm::DashboardSnapshot()));
}

// The filled and the empty view of a card use the same scene and size, so the two pictures can be
// laid side by side.
QM_VIEWSHOT_VIEW(growingFastestCards, {.name = "dashboard.growingfastest",
                                       .description = "Growing fastest in its five variants, the first row opened",
                                       .source = "qrc:/viewshot/views/GrowingFastestFixture.qml",
                                       .size = {1500, 1820},
                                       .setup = growingFastestViewsFilled,
                                       .settleMs = 600,
                                       .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(growingFastestCardsEmpty, {.name = "dashboard.growingfastest.empty",
                                            .description = "Growing fastest in its five variants without any figure",
                                            .source = "qrc:/viewshot/views/GrowingFastestFixture.qml",
                                            .size = {1500, 1820},
                                            .setup = growingFastestViewsEmpty,
                                            .settleMs = 600,
                                            .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(projectsCards, {.name = "dashboard.projects",
                                 .description = "Projects in its five variants, with its picture and branches",
                                 .source = "qrc:/viewshot/views/ProjectsCardsFixture.qml",
                                 .size = {1500, 1460},
                                 .setup = growingFastestViewsFilled,
                                 .settleMs = 600})
QM_VIEWSHOT_VIEW(projectsCardsEmpty, {.name = "dashboard.projects.empty",
                                      .description = "Projects in its five variants without any project",
                                      .source = "qrc:/viewshot/views/ProjectsCardsFixture.qml",
                                      .size = {1500, 1460},
                                      .setup = growingFastestViewsEmpty,
                                      .settleMs = 600})
