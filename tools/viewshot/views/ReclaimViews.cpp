// The reclaimable space and largest files cards in their five variants, the file-list sheet with a
// long list (500 of 1,204 old downloads, three of them gone since, one named in markup), the
// empty-the-Trash sheet in its states, and the treemap's list of a merged block, over a dashboard
// whose figures are made here, and the cards over an empty one.

#include "QuietIndex.h"
#include "ReclaimFixture.h"
#include "ViewRegistry.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Dashboard/TreemapBuilder.h"
#include "Core/FileLists/ReclaimLists.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Time/DayIndex.h"
#include "Core/Trash/TrashEmptying.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using qm::viewshot::View;

namespace {

// Makes up a dashboard snapshot in memory and a Trash on disk, and registers the views that
// picture them. A view's setup goes through `reclaimViewsIndex` to `reclaimFixtureIndex`, which
// returns once the shared index has published the snapshot or its wait has run out. The Trash
// setups then write files under the fixture's folder, point the shared `TrashEmptying` at them and
// leave a `step` property for the QML. The index, the reclaim lists and the emptying are shared by
// the whole process, so hiding paths or replacing the emptier has to come after the step that
// publishes or resets them.
QString reclaimViewsHome() { return QDir::homePath(); }

// The count and the bytes are stated by the caller and not worked out from `items`, which stay as
// `plain` left them. So a row can stand for more files than it lists, as the old downloads do with
// 1,204 against 500.
qm::ReclaimRow reclaimViewsRow(qm::ReclaimCategory category, qint64 count, qint64 bytes, qm::Confidence confidence)
{
    qm::ReclaimRow row = qm::ReclaimRow::plain(category, qm::ReclaimStatus::measured);
    row.stat = {count, bytes};
    row.confidence = confidence;
    return row;
}

qm::ReclaimItem reclaimViewsItem(const QString& path, qint64 bytes, bool folder = false)
{
    qm::ReclaimItem item;
    item.path = path;
    item.bytes = bytes;
    item.isFolder = folder;
    // Ninety days are 86,400 × 90 = 7,776,000 seconds. Counting back from the present clock keeps
    // the item the same age on whatever day the view runs.
    item.touched = qm::DayIndex::referenceSeconds(QDateTime::currentDateTime()) - 86'400.0 * 90;
    return item;
}

// Nothing is summed from the children: the caller's `bytes` and `files` must already include them.
// Videos shows the rule, with 41 GB = 26 + 15 and 320 files = 40 + 280.
qm::FolderNode reclaimViewsFolder(const QString& path, qint64 bytes, qint64 files, QList<qm::FolderNode> children = {})
{
    qm::FolderNode node;
    node.path = path;
    // Takes the text after the last slash, so a path must not end in one, or the name would be
    // empty.
    node.name = path.section(QLatin1Char('/'), -1);
    // Depth is the number of slashes in the absolute path: /home/ada gives 2 and /home/ada/Videos
    // gives 3, one level below it.
    node.depth = int(path.count(QLatin1Char('/')));
    node.files = files;
    node.bytes = bytes;
    node.children = std::move(children);
    return node;
}

// A home of five large folders and 24 small ones (gathered into one block by the treemap build).
qm::TreemapData reclaimViewsTreemap(const QString& home, const qm::IntelligenceThresholds& thresholds)
{
    QList<qm::FolderNode> top = {
        reclaimViewsFolder(home + "/Videos", 41'000'000'000, 320,
                           {reclaimViewsFolder(home + "/Videos/Exports", 26'000'000'000, 40),
                            reclaimViewsFolder(home + "/Videos/Holiday 2025", 15'000'000'000, 280)}),
        reclaimViewsFolder(home + "/Music", 12'000'000'000, 4200),
        reclaimViewsFolder(home + "/Pictures", 8'500'000'000, 9100),
        reclaimViewsFolder(home + "/Documents", 5'200'000'000, 3100),
        reclaimViewsFolder(home + "/Code", 3'300'000'000, 88'000),
    };
    // A name's place in this list sets its size and file count in the loop below, so moving a name
    // changes its figures.
    const char* small[] = {"Zines", "Taxes 2019", "Recipes", "Postcards", "Scans", "Letters", "Fonts", "Wallpapers",
                           "Backups of the old laptop before it was wiped", "Maps", "Notes", "<b>Keys<i>", "Receipts",
                           "Sketches", "Podcasts", "Screenshots", "Templates", "Slides", "Patterns", "Manuals",
                           "Games", "Invoices", "Drafts", "Stickers"};
    qint64 step = 0;
    for (const char* name : small) {
        // The first name gets 90,000,000 bytes and 40 files, the 24th (step 23) 21,000,000 bytes
        // and 201 files. The size would reach zero at step 30, which limits how far the list can
        // grow with this formula.
        top.append(reclaimViewsFolder(home + QLatin1Char('/') + QString::fromUtf8(name), 90'000'000 - step * 3'000'000, 40 + step * 7));
        ++step;
    }
    // The root's totals come from the top level alone, because each folder's figures already hold
    // those of its children; adding Exports and Holiday 2025 as well would count them twice. The
    // sums are 71,332,000,000 bytes and 107,612 files.
    qint64 bytes = 0, files = 0;
    for (const qm::FolderNode& n : top) {
        bytes += n.bytes;
        files += n.files;
    }
    qm::FolderNode root = reclaimViewsFolder(home, bytes, files, top);
    // Puts the largest folder first and leaves equal sizes in their listed order. The figures
    // above already run downwards, so this matters once one of them is changed.
    root.children.stableSort([](const qm::FolderNode& a, const qm::FolderNode& b) { return a.bytes > b.bytes; });
    return qm::TreemapBuilder::build(root, home, {}, thresholds);
}

// The paths are only text under the home folder's path; no file is created for them here. Sizes
// and counts are fixed, while the dates are set back from the present moment.
qm::DashboardSnapshot reclaimViewsSnapshot()
{
    const QString home = reclaimViewsHome();
    // One reading of the clock serves `builtAt`, `scannedAt` and `lastOpened`, so the distances
    // between them are exact.
    const double now = qm::DayIndex::referenceSeconds(QDateTime::currentDateTime());
    qm::DashboardSnapshot s;
    s.builtAt = now;
    s.volume.name = QStringLiteral("Home Disk");
    s.onDisk = {QStringLiteral("Home Disk"), 500'000'000'000, 180'000'000'000};
    s.userContent = {160'000, 70'000'000'000};

    qm::ReclaimRow duplicates = reclaimViewsRow(qm::ReclaimCategory::duplicates, 42, 3'100'000'000, qm::Confidence::exact);
    duplicates.scannedAt = now - 86'400.0 * 3;
    // The two numbers add up to the row's count, 40 + 2 = 42; change them together.
    duplicates.notes = {qm::ReclaimNote::matched(40, 2)};
    qm::ReclaimRow rebuildable = reclaimViewsRow(qm::ReclaimCategory::rebuildable, 12, 4'200'000'000, qm::Confidence::exact);
    // Three folders of 1.4 GB make up the row's 4.2 GB. The evidence is set on each item because
    // `reclaimViewsItem` does not fill it in.
    for (const char* p : {"Code/atlas/node_modules", "Code/atlas/build", "Code/quill/target"}) {
        qm::ReclaimItem item = reclaimViewsItem(home + QLatin1Char('/') + QLatin1String(p), 1'400'000'000, true);
        item.evidence = qm::ReclaimEvidence::buildOutput(qm::RebuildableKind::other);
        rebuildable.items.append(item);
    }
    // Only a figure, with no items. Its 230 does not depend on the files `reclaimViewsTrash`
    // writes, so the card and the sheet can show different numbers.
    qm::ReclaimRow trash = reclaimViewsRow(qm::ReclaimCategory::trash, 230, 1'400'000'000, qm::Confidence::exact);
    // 1,204 old downloads, the 500 largest listed; one named in markup.
    qm::ReclaimRow downloads = reclaimViewsRow(qm::ReclaimCategory::oldDownloads, 1204, 6'800'000'000, qm::Confidence::exact);
    // The 500 here has to agree with the number of turns in the loop below.
    downloads.notes = {qm::ReclaimNote::largestListed(500)};
    // Each item is 1,500,000 bytes smaller than the one before, from 900,000,000 at 0 down to
    // 151,500,000 at 499, so the list runs largest first without a sort.
    for (int i = 0; i < 500; ++i) {
        // Numbers are padded to three digits, as in download-007.zip. The markup name takes the
        // place of number 1, so there is no download-001.zip, and `reclaimFixtureHideMoved` passes
        // over that number.
        const QString name = i == 1 ? QStringLiteral("<b>x<i>.txt") : QStringLiteral("download-%1.zip").arg(i, 3, 10, QLatin1Char('0'));
        downloads.items.append(reclaimViewsItem(home + "/Downloads/" + name, 900'000'000 - qint64(i) * 1'500'000));
    }
    qm::ReclaimRow installers = reclaimViewsRow(qm::ReclaimCategory::installers, 3, 900'000'000, qm::Confidence::inferred);
    installers.items = {reclaimViewsItem(home + "/Downloads/setup-tool.AppImage", 600'000'000),
                        reclaimViewsItem(home + "/Downloads/driver.deb", 300'000'000)};
    // Built with `plain` directly, since `reclaimViewsRow` marks every row as measured and this
    // one has to ask for access.
    qm::ReclaimRow recordings = qm::ReclaimRow::plain(qm::ReclaimCategory::screenRecordings, qm::ReclaimStatus::needsAccess);
    qm::ReclaimRow empty = reclaimViewsRow(qm::ReclaimCategory::emptyItems, 0, 0, qm::Confidence::exact);
    // The order here is the order of the rows in the snapshot. The six measured rows add 1,491
    // items and 16.4 GB to the total.
    s.reclaimable.rows = {duplicates, rebuildable, trash, downloads, installers, recordings, empty};
    for (const qm::ReclaimRow& r : s.reclaimable.rows)
        s.reclaimable.total.add(r.stat);
    // Set by hand to match the installers row, the only one whose confidence is inferred. It does
    // not follow when a row's confidence changes.
    s.reclaimable.weakest = qm::Confidence::inferred;

    // Twelve ranked files with tags and a last-opened date; one named in markup.
    qm::LargestFilesFigure& largest = s.largestFilesFigure;
    // Listed largest first, and nothing sorts them later. The tags below go by position, so a file
    // inserted or moved here shifts them to other files.
    const struct { const char* path; qint64 bytes; const char* kind; } files[] = {
        {"Videos/Exports/final cut master.mov", 14'200'000'000, "video"}, {"Downloads/ubuntu-24.04-desktop-amd64.iso", 6'100'000'000, "archive"},
        {"Videos/Holiday 2025/<b>x<i>.mkv", 4'800'000'000, "video"}, {"Music/Sessions/live set.wav", 2'300'000'000, "audio"},
        {"Code/atlas/data/tiles.sqlite", 1'900'000'000, "code"}, {"Pictures/Raw/IMG_0042.dng", 1'100'000'000, "image"},
        {"Documents/Thesis/thesis scans.pdf", 950'000'000, "document"}, {"Videos/screen recording 3.webm", 870'000'000, "video"},
        {"Music/Podcasts/episode 12.mp3", 640'000'000, "audio"}, {"Downloads/fonts.tar.xz", 610'000'000, "archive"},
        {"Pictures/panorama.tiff", 580'000'000, "image"}, {"Code/quill/target/debug/quill", 540'000'000, "code"}};
    for (const auto& f : files) {
        qm::LargestFile file;
        file.entry.path = home + QLatin1Char('/') + QString::fromUtf8(f.path);
        file.entry.bytes = f.bytes;
        file.entry.kind = QString::fromLatin1(f.kind);
        file.canTrash = true;
        largest.files.append(file);
    }
    // Index 1 is the disk image in Downloads, 7 the screen recording and 3 the live set.
    largest.files[1].tags = {qm::LargestFileTag::inDownloads};
    largest.files[1].lastOpened = now - 86'400.0 * 200;
    largest.files[7].tags = {qm::LargestFileTag::screenRecording};
    largest.files[3].tags = {qm::LargestFileTag::notOpenedInAYear, qm::LargestFileTag::sameNameAndSize};
    // The twelve sizes add up to 34.59 GB, given here as 34.6. Divided by the 70 GB of
    // `userContent` that is about 0.49, and 160,000 is the file count given there. Changing a size
    // above calls for new figures here.
    largest.concentration = qm::ConcentrationFigure{34'600'000'000, 0.49, 160'000};
    largest.floor = 4'194'304;
    largest.confidence = qm::Confidence::observed;

    // Uses the snapshot's own thresholds, so the treemap is built by the same limits the snapshot
    // carries.
    s.treemap = reclaimViewsTreemap(home, s.thresholds);
    return s;
}

void reclaimViewsIndex(qm::viewshot::Fixture& f, bool filled) { qm::viewshot::reclaimFixtureIndex(f.folder, filled); }
// A view's setup receives nothing but the fixture, so each value of `filled` has a function of its
// own.
void reclaimViewsFilled(qm::viewshot::Fixture& f) { reclaimViewsIndex(f, true); }
void reclaimViewsEmpty(qm::viewshot::Fixture& f) { reclaimViewsIndex(f, false); }

void reclaimViewsLongList(qm::viewshot::Fixture& f)
{
    // The snapshot has to be published first: the hiding below looks up the index's current
    // dashboard.
    reclaimViewsIndex(f, true);
    qm::viewshot::reclaimFixtureHideMoved();
}

// A freedesktop Trash in the fixture's data folder holding `items` files; `linked` puts them in
// another folder and makes the Trash a link to it (which the emptying refuses to go through).
void reclaimViewsTrash(qm::viewshot::Fixture& f, int items, bool linked)
{
    // Publishing also resets the shared index over the fixture's folder, so the Trash views do not
    // keep the index of a view set up before them.
    reclaimViewsIndex(f, true);
    const QString data = f.folder + QStringLiteral("/data");
    const QString trash = data + (linked ? QStringLiteral("/Elsewhere") : QStringLiteral("/Trash"));
    // A freedesktop Trash keeps an item in `files` and its record in `info`, so both folders are
    // needed, even with no items.
    QDir().mkpath(trash + "/files");
    QDir().mkpath(trash + "/info");
    if (linked)
        QFile::link(trash, data + QStringLiteral("/Trash"));
    // Sizes differ by one byte: three items hold 1000 + 1001 + 1002 = 3,003 bytes.
    for (int i = 0; i < items; ++i) {
        const QString name = QStringLiteral("old-%1.txt").arg(i);
        QFile file(trash + "/files/" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1000 + i, 'x'));
        // The record must carry the item's full name plus .trashinfo, as old-0.txt.trashinfo does
        // for old-0.txt; that name is what ties the two together.
        QFile info(trash + "/info/" + name + ".trashinfo");
        if (info.open(QIODevice::WriteOnly))
            info.write("[Trash Info]\nPath=/tmp/" + name.toUtf8() + "\nDeletionDate=2026-01-02T03:04:05\n");
    }
    // The reset comes before the setters, so an emptier put in by an earlier view does not carry
    // over. Setting the data home is what aims the emptying at the fixture's Trash and not at the
    // user's own, and the empty volume list adds no other drives.
    qm::TrashEmptying::resetShared();
    qm::TrashEmptying::shared().setDataHome(data);
    qm::TrashEmptying::shared().setVolumesSource([] { return QList<qm::VolumeIdentity>(); });
    // An empty step leaves the sheet at rest. The setups that want another state assign it after
    // this function returns, or it would be cleared again here.
    f.properties[QStringLiteral("step")] = QString();
}

void reclaimViewsTrashConfirm(qm::viewshot::Fixture& f)
{
    reclaimViewsTrash(f, 3, false);
    f.properties[QStringLiteral("step")] = QStringLiteral("ask");
}
void reclaimViewsTrashRunning(qm::viewshot::Fixture& f)
{
    // With 8,000 files the emptying should still be under way when the picture is taken; the view
    // settles for only 100 ms, measured on the wall clock. A small number could be finished by
    // then.
    reclaimViewsTrash(f, 8000, false);
    f.properties[QStringLiteral("step")] = QStringLiteral("empty");
}
void reclaimViewsTrashDone(qm::viewshot::Fixture& f)
{
    reclaimViewsTrash(f, 3, false);
    f.properties[QStringLiteral("step")] = QStringLiteral("emptied");
}
void reclaimViewsTrashFailed(qm::viewshot::Fixture& f)
{
    // The link makes the emptying refuse, so the same `emptied` step as in the successful case
    // ends in a failure.
    reclaimViewsTrash(f, 3, true);
    f.properties[QStringLiteral("step")] = QStringLiteral("emptied");
}
// This machine runs as root, which no folder keeps out: the refusal is a fixed outcome.
void reclaimViewsTrashDenied(qm::viewshot::Fixture& f)
{
    reclaimViewsTrash(f, 3, false);
    // Has to follow `reclaimViewsTrash`, which resets the shared emptying. The replacement ignores
    // its arguments and removes nothing, so the three files stay on disk.
    qm::TrashEmptying::shared().setEmptier([](const QString&, const QStringList&, const std::optional<QSet<QByteArray>>&) {
        qm::TrashEmptyResult refused;
        refused.denied = true;
        return refused;
    });
    f.properties[QStringLiteral("step")] = QStringLiteral("emptied");
}

} // namespace

void qm::viewshot::reclaimFixtureIndex(const QString& folder, bool filled)
{
    // The empty case takes the same path with a default snapshot, so both wait for a published
    // dashboard. The snapshot is complete before the index is reset.
    publishingIndex(folder, std::make_shared<const qm::DashboardSnapshot>(filled ? reclaimViewsSnapshot() : qm::DashboardSnapshot()));
}

void qm::viewshot::reclaimFixtureHideMoved()
{
    // The dashboard may be null if the index has published nothing; the empty snapshot then stands
    // in below.
    const auto snapshot = qm::StorageIndex::shared().derived().dashboard;
    qm::ReclaimLists& lists = qm::ReclaimLists::shared();
    // Comes before `hide`, so that paths hidden for an older snapshot are dealt with first and the
    // three new ones are added for the current one.
    lists.forgetHiddenIfStale(snapshot ? *snapshot : qm::DashboardSnapshot::empty());
    const QString downloads = reclaimViewsHome() + "/Downloads/";
    // The paths must match the listed items letter for letter. Three fewer turn 500 listed of
    // 1,204 into 497 of 1,201.
    lists.hide({downloads + "download-000.zip", downloads + "download-002.zip", downloads + "download-003.zip"});
}

QM_VIEWSHOT_VIEW(reclaimCards, {.name = "filelists.reclaim",
                                .description = "You can free up and Largest files in their five variants",
                                .source = "qrc:/viewshot/views/ReclaimCardsFixture.qml",
                                .size = {1500, 2260},
                                .setup = reclaimViewsFilled,
                                .settleMs = 600})
QM_VIEWSHOT_VIEW(reclaimCardsEmpty, {.name = "filelists.reclaim.empty",
                                     .description = "The same cards over an empty snapshot",
                                     .source = "qrc:/viewshot/views/ReclaimCardsFixture.qml",
                                     .size = {1500, 2260},
                                     .setup = reclaimViewsEmpty,
                                     .settleMs = 600})
QM_VIEWSHOT_VIEW(fileListLongSheet, {.name = "filelists.sheet",
                                     .description = "The old downloads in the file-list sheet: 497 of 1,201 shown, one named in markup",
                                     .source = "qrc:/viewshot/views/FileListSheetFixture.qml",
                                     .size = {520, 640},
                                     .setup = reclaimViewsLongList,
                                     .settleMs = 600})
QM_VIEWSHOT_VIEW(emptyTrashIdle, {.name = "filelists.trash",
                                  .description = "The empty-the-Trash sheet at rest",
                                  .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                  .size = {460, 320},
                                  .setup = [](qm::viewshot::Fixture& f) { reclaimViewsTrash(f, 3, false); },
                                  .settleMs = 400})
QM_VIEWSHOT_VIEW(emptyTrashConfirm, {.name = "filelists.trash.confirm",
                                     .description = "The empty-the-Trash sheet asking, with the Trash measured afresh",
                                     .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                     .size = {460, 320},
                                     .setup = reclaimViewsTrashConfirm,
                                     .settleMs = 1500})
QM_VIEWSHOT_VIEW(emptyTrashRunning, {.name = "filelists.trash.running",
                                     .description = "The empty-the-Trash sheet while a large Trash is emptied",
                                     .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                     .size = {460, 320},
                                     .setup = reclaimViewsTrashRunning,
                                     .settleMs = 100,
                                     .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(emptyTrashDone, {.name = "filelists.trash.done",
                                  .description = "The empty-the-Trash sheet after emptying three items",
                                  .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                  .size = {460, 320},
                                  .setup = reclaimViewsTrashDone,
                                  .settleMs = 1500})
QM_VIEWSHOT_VIEW(emptyTrashFailed, {.name = "filelists.trash.failed",
                                    .description = "The empty-the-Trash sheet after an emptying refused (the Trash folder is a link)",
                                    .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                    .size = {460, 320},
                                    .setup = reclaimViewsTrashFailed,
                                    .settleMs = 1500})
QM_VIEWSHOT_VIEW(emptyTrashDenied, {.name = "filelists.trash.denied",
                                    .description = "The empty-the-Trash sheet after the Trash folder refused entry",
                                    .source = "qrc:/viewshot/views/EmptyTrashFixture.qml",
                                    .size = {460, 320},
                                    .setup = reclaimViewsTrashDenied,
                                    .settleMs = 1500})
QM_VIEWSHOT_VIEW(treemapOtherList, {.name = "filelists.treemap.other",
                                    .description = "Where the space goes with its merged block's list of folders open",
                                    .source = "qrc:/viewshot/views/TreemapOtherFixture.qml",
                                    .size = {760, 620},
                                    .setup = reclaimViewsFilled,
                                    .settleMs = 600})
