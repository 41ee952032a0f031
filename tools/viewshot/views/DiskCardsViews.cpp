// The cards at the top of the dashboard with a fixture snapshot (insights, file ages, a year of
// activity, the hours of a day, recent changes with a file named as markup) and with the empty one:
// the disk hero, insights, file age, activity at 7, 30, 90 and 365 days, and time of day.

#include "DiskCardsFixture.h"
#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>

using qm::viewshot::View;

namespace qm::viewshot {

// Fills a snapshot by hand, without reading a disk. The figures come from fixed tables and simple
// arithmetic on the loop index, not from random numbers, so they repeat from run to run; the dates
// follow the current day.
std::shared_ptr<const qm::DashboardSnapshot> diskCardsFixtureSnapshot(const qm::VolumeIdentity& volume)
{
    auto s = std::make_shared<qm::DashboardSnapshot>();
    s->volume = volume;
    s->isBuilt = true;
    // Read once and used for all day figures below, so they agree with one another even if
    // midnight passes while the snapshot is built.
    const qint64 today = qm::DayIndex::index(QDateTime::currentDateTime());
    s->today = today;
    const char* sentences[] = {"Build output you can rebuild takes 12.4 GB", "The Trash holds 3.1 GB",
                               "Old downloads you have not opened take 2.2 GB", "Files untouched for two years take 1.8 GB",
                               "14 empty folders"};
    // Runs in step with the sentences above, and the loop counts to five: a new insight needs an
    // entry in both arrays, a higher bound and a place in the target chain.
    const qint64 bytes[] = {12'400'000'000, 3'100'000'000, 2'200'000'000, 1'800'000'000, 0};
    for (int i = 0; i < 5; ++i) {
        qm::Insight insight;
        insight.text = QString::fromLatin1(sentences[i]);
        insight.detail = QStringLiteral("In your home folder");
        insight.bytes = bytes[i];
        // Just the third insight, the old downloads, is an estimate, so both kinds of confidence
        // appear in the picture.
        insight.confidence = i == 2 ? qm::Confidence::estimated : qm::Confidence::exact;
        // Where each leads: a list, the Trash, another card.
        insight.target = i == 0 ? qm::InsightTarget::toList(qm::ListTarget::rebuildable)
                       : i == 1 ? qm::InsightTarget::toList(qm::ListTarget::trash)
                       : i == 2 ? qm::InsightTarget::toList(qm::ListTarget::oldDownloads)
                       : i == 3 ? qm::InsightTarget::toCard(qm::DashboardCard::age)
                                : qm::InsightTarget::toList(qm::ListTarget::emptyFolders);
        s->insights.append(insight);
    }
    s->ageKnown = true;
    // The loop below runs over the snapshot's buckets and indexes this table, so it needs an entry
    // for each bucket.
    const qint64 ageBytes[] = {400'000'000, 1'200'000'000, 3'000'000'000, 6'000'000'000, 4'000'000'000,
                               2'500'000'000, 7'000'000'000, 5'000'000'000, 1'000'000'000};
    // Summed before the buckets are filled, because each share divides by it. The table adds up to
    // 30.1 GB, so the 7 GB entry gets a share of about 0.23.
    qint64 ageTotal = 0;
    for (qint64 b : ageBytes)
        ageTotal += b;
    for (int i = 0; i < s->ageBuckets.size(); ++i) {
        s->ageBuckets[i].stat = {100 + i * 40, ageBytes[i]};
        s->ageBuckets[i].share = double(ageBytes[i]) / double(ageTotal);
        // Index 6 is the 7 GB entry, the largest in the table. The position is written by hand and
        // must move if the figures change.
        s->ageBuckets[i].isLargest = i == 6;
    }
    // Uses the same total as the shares, so the bytes of the whole and of its parts agree.
    s->userContent = {4000, ageTotal};
    s->notOpenedInYear = qm::CategoryStat{120, 9'000'000'000};
    for (qm::DashRange range : {qm::DashRange::week, qm::DashRange::month, qm::DashRange::quarter, qm::DashRange::year}) {
        qm::RangeActivity activity;
        // The enum's value doubles as the number of days in the range.
        const int n = int(range);
        // Starting below zero lets the first day become the peak even with a count of 0, so a
        // range that has days always has a peak day.
        qint64 best = -1, bestDay = 0;
        for (int i = 0; i < n; ++i) {
            // Counts up to today inclusive: with 7 days, i = 0 is today - 6 and i = 6 is today.
            const qint64 day = today - n + 1 + i;
            // A repeatable scatter from 0 to 22, multiplied by four on one day in seven. For i = 1
            // it is 37 % 23 = 14; for i = 2 it is 74 % 23 = 5, times four, so 20.
            const qint64 count = ((i * 37) % 23) * (1 + (i % 7 == 2 ? 3 : 0));
            activity.days.append({day, count, count * 2'000'000});
            activity.createdByDay.insert(day, count / 3);
            activity.filesTouched += count;
            // Adds the same rounded-down third that the day's entry received, so the total equals
            // the sum of the days. Taking a third of the grand total could give a different
            // number.
            activity.created += count / 3;
            activity.bytes += count * 2'000'000;
            // Strictly greater, so the earliest of equal days stays the peak. In the week the
            // counts are 0, 14, 20, 19, 10, 1, 15, and the peak is 20 at today - 4.
            if (count > best) {
                best = count;
                bestDay = day;
            }
        }
        // Cannot go below zero, as each day adds at most a third of its files to created. In the
        // week 79 files are touched and 24 created, which leaves 55.
        activity.modified = activity.filesTouched - activity.created;
        // One bulk operation: an archive unpacked in the home folder.
        qm::BulkEvent bulk;
        bulk.directory = QDir::homePath() + QStringLiteral("/Downloads/photos-2024");
        // Two days back lies inside even the 7-day range, so the event appears in all four ranges.
        bulk.day = today - 2;
        bulk.files = 1240;
        bulk.kind = qm::BulkKind::unpackedArchive;
        activity.bulkEvents.append(bulk);
        // The value matches the one event appended above, not its 1240 files.
        activity.bulkByDay.insert(bulk.day, 1);
        activity.peak = qm::PeakDay{bestDay, best};
        s->activity.insert(range, activity);
    }
    // Hours 8 to 22 get between 20 and 59, the others a flat 2. Hour 8 gives 20 + 104 % 40 = 44.
    for (int h = 0; h < 24; ++h)
        s->hourly.all[h] = h >= 8 && h <= 22 ? 20 + (h * 13) % 40 : 2;
    // Added up from the hours just written, so the total follows any change to the formula.
    s->hourly.total = 0;
    for (qint64 c : s->hourly.all)
        s->hourly.total += c;
    s->hourly.busiestHour = 14;
    s->hourly.hasEnough = true;
    s->hourly.daypart = qm::HourlyFigure::Daypart::weekdays;
    QList<qm::RecentGroup> groups;
    for (int i = 0; i < 6; ++i) {
        qm::RecentGroup g;
        g.folder = QStringLiteral("/home/me/Projects/p%1").arg(i);
        // The first folder's label is written as markup. A view that treats labels as rich text
        // would show a bold x instead of the literal tags.
        g.folderLabel = i == 0 ? QStringLiteral("<b>x</b>") : QStringLiteral("Projects/p%1").arg(i);
        // The second group holds a single file, so singular wording is drawn too; the counts run
        // 12, 1, 10, 9, 8, 7.
        g.count = i == 1 ? 1 : 12 - i;
        // An unclosed tag and a bare ampersand put the same test to the file name. The path is
        // only text; no such file is written.
        g.representative.path = g.folder + QStringLiteral("/<i>x<i> & y.txt");
        g.bytes = 40'000'000 / (i + 1);
        // Each group is an hour older than the one before it, so the list is ordered newest first
        // and spans just five hours, which fits even the one-day list.
        g.newest = qm::DayIndex::referenceSeconds(QDateTime::currentDateTime()) - i * 3600;
        groups.append(g);
    }
    // All three spans share the same groups, so switching between them does not change the rows.
    for (qint64 days : {1, 7, 30})
        s->recentGroups.insert(days, groups);
    // Daily readings of the kinds over 40 days: videos grew, images shrank, audio stood still.
    const std::pair<qm::FileKind, qint64> kinds[] = {{qm::FileKind::video, 40'000}, {qm::FileKind::image, -9'000}, {qm::FileKind::audio, 0}};
    // Each point is 2,000,000 plus a daily step plus a wobble below 50,000. For video, day 9 gives
    // 2,381,271 and day 39 gives 3,568,841; for images the same days give 1,940,271 and 1,657,841.
    for (const auto& [kind, step] : kinds) {
        qm::KindHistory history;
        for (int i = 0; i < 40; ++i)
            history.points.append({today - 39 + i, 2'000'000 + step * i + (i * 7919) % 50'000, std::nullopt});
        history.pointsInRange.insert(qm::DashRange::month, 30);
        qm::StorageDay from, to;
        // Point 9 falls on today - 39 + 9 = today - 30, so its bytes belong to this day. The index
        // and the day must be changed together.
        from.dayIndex = today - 30;
        to.dayIndex = today;
        from.byKind.insert(kind.rawValue(), history.points[9].bytes);
        // With a step of 0 the wobble alone would still differ by 12,430 bytes between the two
        // days. Using the same point at both ends makes the change for audio exactly zero.
        to.byKind.insert(kind.rawValue(), step == 0 ? history.points[9].bytes : history.points.last().bytes);
        history.change30 = qm::KindChange{kind, from, to};
        s->kindHistory.insert(kind, history);
    }
    return s;
}

// Completes the options, resets the shared index with them, then, if data is wanted, writes files
// and waits for their scan, and last rebuilds the derived figures. It blocks in a local event loop
// while waiting.
void diskCardsFixtureIndex(const QString& folder, bool data, qm::DashRange range,
                           std::optional<std::pair<qint64, qint64>> disk)
{
    qm::StorageIndex::Options options;
    // The pair is captured by value because the reader is kept in the options and can be called
    // after this function has returned. It is installed only when there is a pair, so the
    // dereferences inside need no check.
    if (disk)
        options.environment.readVolumes = [disk](const QList<qm::VolumeReader::Target>& targets,
                                                 const qm::IndexEnvironment::Readings&) {
            qm::IndexEnvironment::Readings readings;
            // Each requested target gets the same figures, and an empty request gives an empty
            // answer.
            for (const qm::VolumeReader::Target& target : targets) {
                qm::VolumeReader::Reading reading;
                reading.info = qm::VolumeInfo{QStringLiteral("Home Disk"), disk->first, disk->second};
                reading.cheapFree = disk->second;
                reading.readAt = qm::DayIndex::referenceSeconds(QDateTime::currentDateTime());
                readings.insert(target.id, reading);
            }
            return readings;
        };
    // With self-starting and file events off, the scan further down is the one this fixture counts
    // on, and files changed later do not redraw the cards.
    options.selfStarting = false;
    options.followsFileEvents = false;
    options.storeFile = folder + QStringLiteral("/index/storage-index.plist");
    options.home = folder;
    // Replaces the program's build: apart from the volume, the inputs are ignored, so the
    // dashboard's figures come from the fixture snapshot and not from the small files written
    // below.
    if (data)
        options.environment.buildDashboard = [](const qm::DashboardBuildInputs& inputs, const qm::CancelToken&) {
            qm::IndexDerived derived;
            derived.volume = inputs.volume;
            derived.isBuilt = true;
            derived.dashboard = diskCardsFixtureSnapshot(inputs.volume);
            return derived;
        };
    // The options must be complete by now, since they are handed over here. The reference is taken
    // from the reset, so it refers to the new index.
    qm::StorageIndex& index = qm::StorageIndex::resetShared(options);
    qm::AppSettings::shared().setDashboardRange(range);
    if (data) {
        // A few files of several kinds, indexed, for the breakdown's donut and rows.
        const std::pair<const char*, int> files[] = {{"film.mp4", 900'000}, {"photo.png", 420'000}, {"song.mp3", 260'000},
                                                     {"notes.txt", 90'000}, {"code.cpp", 30'000}, {"pack.zip", 3'000}};
        // The files get a folder of their own beside the index's store, so a scan of it does not
        // count the store file.
        QDir().mkpath(folder + QStringLiteral("/files"));
        for (const auto& [name, bytes] : files) {
            QFile file(folder + QStringLiteral("/files/") + QLatin1String(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(bytes, 'x'));
        }
        QEventLoop loop;
        // Upper limit for the wait. After 30 seconds the loop ends and the function goes on
        // without the scan's answer. The loop is also the timer's context, so a timer still
        // running is dropped with it.
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        // The scan's answer may come after this function gave up waiting: it reaches the loop only
        // while the loop lives.
        const QPointer<QEventLoop> waiting(&loop);
        // The index is captured by reference, the folder and the guarded pointer by value, because
        // this may run later from a signal. The answer must come once the loop is running: a quit
        // before exec has no effect.
        const auto scan = [&index, folder, waiting] {
            index.runScan({qm::IndexRoot{folder + QStringLiteral("/files"), index.bootVolume(), false}}, false, [waiting] {
                if (waiting)
                    waiting->quit();
            });
        };
        // An index that is already loaded may not signal again, so the scan starts directly;
        // otherwise it waits for the signal. The loop is the connection's context, so the
        // connection ends with it, and being single-shot it starts at most one scan.
        if (index.isLoaded()) {
            scan();
        } else {
            QObject::connect(&index, &qm::StorageIndex::loadedChanged, &loop, scan, Qt::SingleShotConnection);
        }
        loop.exec();
    }
    // Comes after the wait, so the rebuild can include the scanned files. It also runs without
    // data, where the index's own dashboard build is left in place.
    qm::StorageIndex::shared().rebuildDerived();
}

} // namespace qm::viewshot

namespace {

// Passes no disk figures, so none of the views below installs a volume reader of its own.
void diskCardsViewsIndex(qm::viewshot::Fixture& f, bool data, qm::DashRange range)
{
    qm::viewshot::diskCardsFixtureIndex(f.folder, data, range);
}

} // namespace

// A setup receives only the fixture, so each view wraps the call in a lambda that fixes its data
// flag and range. The range goes into the shared settings, from which the page has to pick it up;
// the QML source is the same for all five of these card views.
QM_VIEWSHOT_VIEW(diskCardsMonth, {.name = "dashboard.diskcards",
                                  .description = "Disk hero, insights, file age, activity (30 days) and time of day with a fixture",
                                  .source = "qrc:/viewshot/views/DiskCardsFixture.qml",
                                  .size = {1400, 1000},
                                  .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::month); },
                                  .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsWeek, {.name = "dashboard.diskcards.week",
                                 .description = "The same cards with 7 days of activity",
                                 .source = "qrc:/viewshot/views/DiskCardsFixture.qml",
                                 .size = {1400, 1000},
                                 .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::week); },
                                 .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsQuarter, {.name = "dashboard.diskcards.quarter",
                                    .description = "The same cards with 90 days of activity (the heat map)",
                                    .source = "qrc:/viewshot/views/DiskCardsFixture.qml",
                                    .size = {1400, 1000},
                                    .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::quarter); },
                                    .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsYear, {.name = "dashboard.diskcards.year",
                                 .description = "The same cards with a year of activity",
                                 .source = "qrc:/viewshot/views/DiskCardsFixture.qml",
                                 .size = {1400, 1000},
                                 .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::year); },
                                 .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsEmpty, {.name = "dashboard.diskcards.empty",
                                  .description = "The same cards before the first scan",
                                  .source = "qrc:/viewshot/views/DiskCardsFixture.qml",
                                  .size = {1400, 1000},
                                  .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, false, qm::DashRange::month); },
                                  .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskHeroSizes, {.name = "dashboard.diskhero.sizes",
                                 .description = "The disk hero small, medium, wide and short, and large",
                                 .source = "qrc:/viewshot/views/DiskHeroSizesFixture.qml",
                                 .size = {1660, 700},
                                 .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::month); },
                                 .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsBreakdown, {.name = "dashboard.breakdown",
                                      .description = "The breakdown card wide, side by side, stacked and small, with kinds' history",
                                      .source = "qrc:/viewshot/views/BreakdownFixture.qml",
                                      .size = {1300, 760},
                                      .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, true, qm::DashRange::month); },
                                      .settleMs = 1500})
QM_VIEWSHOT_VIEW(diskCardsBreakdownEmpty, {.name = "dashboard.breakdown.empty",
                                           .description = "The breakdown card before the first scan",
                                           .source = "qrc:/viewshot/views/BreakdownFixture.qml",
                                           .size = {1300, 760},
                                           .setup = [](qm::viewshot::Fixture& f) { diskCardsViewsIndex(f, false, qm::DashRange::month); },
                                           .settleMs = 1500})
