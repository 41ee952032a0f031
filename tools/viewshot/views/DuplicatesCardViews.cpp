// The dashboard's duplicates card in each phase the shared duplicate finder can stand in (nothing
// yet, a remembered scan, copies found, nothing found), its scan field as still frames, and the card
// lifted over the dashboard.

#include "ViewRegistry.h"

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using qm::viewshot::View;

namespace {

// Returns an entry measured from the file just written: size and modification time come from
// QFileInfo, not from the bytes passed in, so the entry agrees with the disk. The kind is
// "document" for each file here, photos included.
qm::FileEntry duplicatesCardWrite(const QString& path, const QByteArray& bytes)
{
    // QFile creates a missing file but not a missing folder, so the parent has to exist before the
    // open.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // Closing flushes the write buffer. The size read below could come out short if the file were
    // still open.
    f.close();
    const QFileInfo info(path);
    return {path, info.size(), qm::DayIndex::referenceSeconds(info.lastModified().toUTC()), 0, "document"};
}

// The scanner, the stamp store and the review are shared by the whole process, so a state left by
// one setup would show up in the next. Cancelling comes first, before the stored summary and the
// review are reset.
void duplicatesCardReset()
{
    qm::DuplicateScanner::shared().cancel();
    qm::DuplicateScanStampStore::shared().clear();
    qm::DuplicateReview::shared().sync(true);
}

// Runs a real scan over four files. With `copies` they form two pairs, of 6,200,000 and 4,800,000
// bytes. Without it, one byte is appended to the second file of each pair, giving 6,200,001 and
// 4,800,001: four different sizes, so no two files can be identical.
void duplicatesCardScan(const qm::viewshot::Fixture& f, bool copies)
{
    duplicatesCardReset();
    const QByteArray report(6'200'000, 'r'), photo(4'800'000, 'p');
    const QList<qm::FileEntry> files = {
        duplicatesCardWrite(f.folder + "/Documents/Quarterly report.pdf", report),
        duplicatesCardWrite(f.folder + "/Documents/Quarterly report copy.pdf", copies ? report : report + "x"),
        duplicatesCardWrite(f.folder + "/Pictures/Harbour at dusk.jpg", photo),
        duplicatesCardWrite(f.folder + "/Downloads/IMG_2041.jpg", copies ? photo : photo + "y"),
    };
    qm::DuplicateScanner& scanner = qm::DuplicateScanner::shared();
    scanner.scan(files);
    QElapsedTimer t;
    t.start();
    // Pumps events instead of blocking, so that work posted to this thread can still be delivered.
    // After ten seconds the loop gives up and the setup carries on with whatever the scan has
    // reached.
    while (scanner.isRunning() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Has to follow the wait: the review is synced with the results of a finished scan.
    qm::DuplicateReview::shared().sync(false);
}

// Stores a summary without running a scan. The reset must come first, because it clears the stamp
// store and would wipe the stamp recorded at the end.
void duplicatesCardRemembered(qm::viewshot::Fixture&)
{
    duplicatesCardReset();
    qm::DuplicateScanStamp stamp;
    // Counted back from the present, so the stamp is three days old on whatever day the picture is
    // taken.
    stamp.finishedAt = qm::DayIndex::referenceSeconds(QDateTime::currentDateTimeUtc().addDays(-3));
    stamp.reclaimable = 2'400'000'000;
    stamp.groupCount = 37;
    stamp.candidates = 5120;
    qm::DuplicateScanStampStore::shared().record(stamp);
}

} // namespace

// The four card views share one QML source and one size and differ only in the state their setup
// leaves behind. Designated initializers must follow the order in which the fields are declared,
// so a new field cannot be put just anywhere in these lists.
QM_VIEWSHOT_VIEW(duplicatesCardIdle, {.name = "dashboard.duplicates-card.idle",
                                      .description = "The duplicates card before any scan, large and small",
                                      .source = "qrc:/viewshot/views/DuplicatesCardFixture.qml",
                                      .size = {1262, 432},
                                      .setup = [](qm::viewshot::Fixture&) { duplicatesCardReset(); }})
QM_VIEWSHOT_VIEW(duplicatesCardRemembered, {.name = "dashboard.duplicates-card.remembered",
                                            .description = "The duplicates card showing the stored summary of the last scan",
                                            .source = "qrc:/viewshot/views/DuplicatesCardFixture.qml",
                                            .size = {1262, 432},
                                            .setup = duplicatesCardRemembered})
QM_VIEWSHOT_VIEW(duplicatesCardFound, {.name = "dashboard.duplicates-card.found",
                                       .description = "The duplicates card after a scan that found two groups",
                                       .source = "qrc:/viewshot/views/DuplicatesCardFixture.qml",
                                       .size = {1262, 432},
                                       .setup = [](qm::viewshot::Fixture& f) { duplicatesCardScan(f, true); }})
QM_VIEWSHOT_VIEW(duplicatesCardClean, {.name = "dashboard.duplicates-card.clean",
                                       .description = "The duplicates card after a scan that found nothing",
                                       .source = "qrc:/viewshot/views/DuplicatesCardFixture.qml",
                                       .size = {1262, 432},
                                       .setup = [](qm::viewshot::Fixture& f) { duplicatesCardScan(f, false); }})
QM_VIEWSHOT_VIEW(duplicatesScanField, {.name = "dashboard.duplicates-scanfield",
                                       .description = "The scan field's still frames: sizing, sampling, compare with every group confirmed",
                                       .source = "qrc:/viewshot/views/DuplicatesScanFieldFixture.qml",
                                       .size = {792, 776}})
QM_VIEWSHOT_VIEW(duplicatesLift, {.name = "dashboard.duplicates-lift",
                                  .description = "The duplicates card lifted over the dimmed dashboard",
                                  .source = "qrc:/viewshot/views/DuplicateLiftFixture.qml",
                                  .size = {1200, 560},
                                  .setup = [](qm::viewshot::Fixture&) { duplicatesCardReset(); },
                                  .settleOnWallClock = true})
