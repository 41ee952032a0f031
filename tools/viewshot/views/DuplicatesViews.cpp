// The duplicates review after a scan of a small fixture folder: three groups of identical files (an
// original name and its copy, a photo filed in Pictures and a download of it, and a file whose name
// looks like markup, shown literally), one copy marked; before any scan; after a scan that found
// nothing; and the inspector of a present and of a missing copy. Still frames of passing states hand
// the pane a screen of their own: a scan that stays in its comparing stage, the notices after a move
// (good, and a warning with its failure lines), and the action bar while a move waits in the queue.

#include "ViewRegistry.h"

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Time/DayIndex.h"
#include "Views/Duplicates/DuplicateReviewScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <functional>

using qm::viewshot::View;

namespace {

// Writes the bytes and describes the result by reading it back from the disk. The caller supplies
// the kind, so photos can be told apart from documents; it is passed through unchecked.
qm::FileEntry writeDuplicate(const QString& path, const QByteArray& bytes, const QString& kind)
{
    // A path may name a folder that does not exist yet, such as Documents in a new fixture folder,
    // and opening a file for writing does not create one.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The size below is only complete once the buffered bytes have reached the file.
    f.close();
    const QFileInfo info(path);
    return {path, info.size(), qm::DayIndex::referenceSeconds(info.lastModified().toUTC()), 0, kind};
}

// Starts the shared scanner and returns when it stops or after ten seconds, whichever comes first.
// A timeout is not reported: the review is synced either way, so a slow scan would show up as
// missing groups in the picture.
void scanAndWait(const QList<qm::FileEntry>& files)
{
    qm::DuplicateScanner& scanner = qm::DuplicateScanner::shared();
    scanner.scan(files);
    QElapsedTimer t;
    t.start();
    // The loop keeps this thread's events moving, since anything the scan posts here would
    // otherwise wait until the setup had returned.
    while (scanner.isRunning() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qm::DuplicateReview::shared().sync(false);
}

// Leaves the shared review with three groups and one marked copy. Other setups call it first and
// build on that state.
void duplicatesFixture(qm::viewshot::Fixture& f)
{
    // Each pair has its own size (6,200,000, 4,800,000 and 7,000,000 bytes) and its own fill byte,
    // so a file can match only its partner.
    const QByteArray report(6'200'000, 'r'), photo(4'800'000, 'p');
    const QList<qm::FileEntry> files = {
        writeDuplicate(f.folder + "/Documents/Quarterly report.pdf", report, "document"),
        writeDuplicate(f.folder + "/Documents/Quarterly report copy.pdf", report, "document"),
        writeDuplicate(f.folder + "/Pictures/Harbour at dusk.jpg", photo, "image"),
        writeDuplicate(f.folder + "/Downloads/IMG_2041.jpg", photo, "image"),
        writeDuplicate(f.folder + "/Downloads/<img src=x>.txt", QByteArray(7'000'000, 'm'), "document"),
        writeDuplicate(f.folder + "/Desktop/<img src=x>.txt", QByteArray(7'000'000, 'm'), "document"),
    };
    scanAndWait(files);
    qm::DuplicateReview& review = qm::DuplicateReview::shared();
    // With no rows, value(0) gives a default row instead of failing, and the null check then
    // covers an id the review does not know. Nothing is marked in that case.
    if (const qm::DuplicateRow* row = review.row(review.rows().value(0).id)) {
        for (const qm::DuplicateCopy& copy : row->copies) {
            // The keeper is passed over, so the mark lands on a copy that could be moved away.
            // Stopping at once leaves exactly one mark, and the loop does not go on reading the
            // row after the review has changed.
            if (!copy.isKeeper) {
                review.toggle(copy.entry.path, *row);
                break;
            }
        }
    }
}

// Both files are 5,000,000 bytes long but filled with different letters. Size alone cannot
// separate them, so the empty result has to come from comparing their contents.
void cleanFixture(qm::viewshot::Fixture& f)
{
    scanAndWait({writeDuplicate(f.folder + "/a.bin", QByteArray(5'000'000, 'a'), "other"),
                 writeDuplicate(f.folder + "/b.bin", QByteArray(5'000'000, 'b'), "other")});
}

// The first group's second copy is gone from the disk when the inspector opens on it.
void missingFixture(qm::viewshot::Fixture& f)
{
    // The scan must run while the file still exists, or the copy would never be grouped and there
    // would be no row to open.
    duplicatesFixture(f);
    const qm::DuplicateRow& row = qm::DuplicateReview::shared().visible().first();
    // Deletes the copy at index 0 from the disk only. The review is not synced afterwards, so it
    // goes on listing a path that has no file behind it.
    QFile::remove(row.copies.value(0).entry.path);
}

// Checks the condition before each round of events, so one that already holds costs nothing. It
// gives up after ten seconds without telling the caller, which then carries on in whatever state
// was reached.
void duplicatesViewsSpin(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// A screen over the shared review (and `scanner`, when given), handed to the pane as `given`.
qm::DuplicateReviewScreen* duplicatesViewsScreen(qm::viewshot::Fixture& f, qm::DuplicateScanner* scanner = nullptr)
{
    // Starts from the standard environment and replaces only the scanner. A null `scanner` leaves
    // the standard one in place, which is what the notice fixtures rely on.
    qm::DuplicateReviewScreen::Environment env = qm::DuplicateReviewScreen::Environment::standard();
    if (scanner)
        env.scanner = scanner;
    // The screen gets `f.keep` as its parent and so lives as long as the fixture's kept objects;
    // callers must not delete it.
    auto* screen = new qm::DuplicateReviewScreen(env, f.keep);
    f.properties[QStringLiteral("given")] = QVariant::fromValue<QObject*>(screen);
    return screen;
}

// A scan in its comparing stage, half way, that goes no further until the picture is taken.
void runningFixture(qm::viewshot::Fixture& f)
{
    // The clips are never written to the disk: `resolve` is replaced, and the replacement uses
    // only the number of files it is given. The clock is a constant too, so time does not move on
    // for this scanner.
    qm::DuplicateScanner::Environment env;
    env.floor = [] { return qint64(0); };
    env.now = [] { return 800'000'000.0; };
    env.resolve = [](const QList<qm::FileEntry>& files, const qm::ContentMatcher::Report& report, const qm::CancelToken& cancel) {
        qm::DuplicateProgress p;
        p.stage = qm::DuplicateProgress::Stage::hashing;
        // If all 1284 clips reach this point, half of them is 642, which agrees with the name
        // "clip 642.mov" reported below.
        p.total = files.size();
        p.done = files.size() / 2;
        p.bytesRead = 2'400'000'000;
        p.currentName = QStringLiteral("clip 642.mov");
        p.groupsFound = 3;
        report(p);
        // Holds the stage after a single report, looking for cancellation every 20 ms. This must
        // not run on the setup's own thread, because the loop ends only on a cancel and the setup
        // still has a screen to build.
        while (!qm::isCancelled(cancel))
            QThread::msleep(20);
        return QList<qm::DuplicateGroup>();
    };
    auto* scanner = new qm::DuplicateScanner(env, f.keep);
    QList<qm::FileEntry> files;
    // Integer division gives neighbouring clips the same size: 0 and 1 have 1,000,000 bytes, 2 and
    // 3 have 1,000,001, and 1282 and 1283 have 1,000,641. That makes 642 pairs of equal size and
    // leaves no clip without a partner.
    for (int i = 0; i < 1284; ++i)
        files.append({f.folder + QStringLiteral("/Footage/clip %1.mov").arg(i), 1'000'000 + i / 2, 0, 0, QStringLiteral("video")});
    scanner->scan(files);
    qm::DuplicateReviewScreen* screen = duplicatesViewsScreen(f, scanner);
    // The report has to travel from the scan to the screen first. A fraction above zero shows it
    // has arrived, so the picture does not catch the bar at its start.
    duplicatesViewsSpin([screen] { return screen->progress()->fraction() > 0; });
}

void noticeGoodFixture(qm::viewshot::Fixture& f)
{
    duplicatesFixture(f);
    duplicatesViewsScreen(f)->flow().setNotice(
        qm::DuplicateNotice{qm::DuplicateNotice::Tone::good, QStringLiteral("6.2 MB moved to the Trash."), {}});
}

void noticeWarningFixture(qm::viewshot::Fixture& f)
{
    duplicatesFixture(f);
    // The figures agree with each other: 4.8 MB is one photo of 4,800,000 bytes, and "2 copies"
    // matches the two failure lines. The second line carries a name that looks like markup, so it
    // also shows whether such text is displayed literally.
    duplicatesViewsScreen(f)->flow().setNotice(qm::DuplicateNotice{
        qm::DuplicateNotice::Tone::warning, QStringLiteral("4.8 MB moved to the Trash. 2 copies could not be moved."),
        {QStringLiteral("IMG_2041 copy.jpg: Permission denied"), QStringLiteral("<img src=x>.txt: The file is in use")}});
}

// The marked copy's move confirmed on a queue whose one step waits (until the picture is taken and
// the queue goes): the action bar stays busy. A review, scanner and queue of its own keep the shared
// ones out of it.
void busyFixture(qm::viewshot::Fixture& f)
{
    qm::FileOperationQueue::Environment queueEnv = qm::FileOperationQueue::Environment::standard();
    // Stands in for the real file operation and touches no file. It reports the step as cancelled
    // whether it was stopped or ran out its sixty seconds.
    queueEnv.perform = [](qm::FileOperationKind, const qm::OperationStep&, const qm::CancelToken& cancel,
                          const std::function<void(std::int64_t)>&) {
        QElapsedTimer waited;
        waited.start();
        while (!qm::isCancelled(cancel) && waited.elapsed() < 60000)
            QThread::msleep(20);
        return qm::StepOutcome::cancelled();
    };
    // The queue, scanner, review and screen are created without a parent on purpose. QObject
    // deletes children in the order they were added, and passing `f.keep` to the constructors
    // would put the queue first.
    auto* queue = new qm::FileOperationQueue(queueEnv);
    qm::DuplicateScanner::Environment scanEnv = qm::DuplicateScanner::Environment::standard();
    scanEnv.floor = [] { return qint64(0); };
    // With these three hooks cleared, the scanner tells nobody when it has results. That is why
    // the private review is synced by hand once the scan has ended.
    scanEnv.syncReview = nullptr;
    scanEnv.resultsChanged = nullptr;
    scanEnv.scanEnded = nullptr;
    auto* scanner = new qm::DuplicateScanner(scanEnv);
    qm::DuplicateReview::Environment reviewEnv = qm::DuplicateReview::Environment::standard();
    // The review reaches the scanner and the queue through raw pointers held in these lambdas, so
    // both must outlive it.
    reviewEnv.scanner = [scanner]() -> qm::DuplicateScanner& { return *scanner; };
    reviewEnv.queue = [queue]() -> qm::FileOperationQueue& { return *queue; };
    auto* review = new qm::DuplicateReview(reviewEnv);

    const QByteArray report(6'200'000, 'r'), photo(4'800'000, 'p');
    // Two pairs are enough here. They are real files, because this scanner keeps the standard
    // environment apart from its floor and its hooks.
    scanner->scan({writeDuplicate(f.folder + "/Documents/Quarterly report.pdf", report, "document"),
                   writeDuplicate(f.folder + "/Documents/Quarterly report copy.pdf", report, "document"),
                   writeDuplicate(f.folder + "/Pictures/Harbour at dusk.jpg", photo, "image"),
                   writeDuplicate(f.folder + "/Downloads/IMG_2041.jpg", photo, "image")});
    duplicatesViewsSpin([scanner] { return !scanner->isRunning(); });
    review->sync(false);
    // Marks the first copy that is not the keeper, as duplicatesFixture does, but in the private
    // review. Without a mark there would be nothing for the confirmed move to act on.
    if (const qm::DuplicateRow* row = review->row(review->rows().value(0).id)) {
        for (const qm::DuplicateCopy& copy : row->copies) {
            if (!copy.isKeeper) {
                review->toggle(copy.entry.path, *row);
                break;
            }
        }
    }

    // The screen must be given the same three objects that the review uses. With the standard
    // queue left in, for example, the screen and the review would be looking at different queues.
    qm::DuplicateReviewScreen::Environment env = qm::DuplicateReviewScreen::Environment::standard();
    env.review = review;
    env.scanner = scanner;
    env.queue = queue;
    auto* screen = new qm::DuplicateReviewScreen(env, nullptr);
    // Gone in this order after the picture: the screen, the review, the scanner, the queue last.
    for (QObject* o : std::initializer_list<QObject*>{screen, review, scanner, queue})
        o->setParent(f.keep);
    f.properties[QStringLiteral("given")] = QVariant::fromValue<QObject*>(screen);
    // Each step waits for the one before it: the confirmation has to be showing before it can be
    // accepted, and the job has to be pending before the setup returns. Otherwise the picture
    // could show the action bar before it turns busy.
    screen->beginTrash();
    duplicatesViewsSpin([screen] { return screen->confirming(); });
    screen->confirmTrash();
    duplicatesViewsSpin([review] { return review->hasPendingJob(); });
}

// No scan yet, with large files in the index to compare: the idle view offers its button.
void idleReadyFixture(qm::viewshot::Fixture& f)
{
    // No file is written and no scan is run. The count of 1284 is simply returned, and
    // `followIndex` is emptied so that the standard hook is not there to act on the real index.
    qm::DuplicateReviewScreen::Environment env = qm::DuplicateReviewScreen::Environment::standard();
    env.sizableFiles = [] { return qint64(1284); };
    env.followIndex = {};
    f.properties[QStringLiteral("given")] = QVariant::fromValue<QObject*>(new qm::DuplicateReviewScreen(env, f.keep));
}

} // namespace

// Setups that build their own screen pass it to the pane in the `given` property;
// duplicatesFixture and cleanFixture leave it unset and work through the shared review. The plain
// idle view has no setup at all, so it neither scans nor resets anything. The pane and the first
// inspector view share duplicatesFixture and differ in their QML source.
QM_VIEWSHOT_VIEW(duplicatesIdleReady, {.name = "duplicates.idleReady",
                                       .description = "The duplicates review before any scan, with files to compare",
                                       .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                       .size = {1000, 560},
                                       .setup = idleReadyFixture})
QM_VIEWSHOT_VIEW(duplicatesRunning, {.name = "duplicates.running",
                                     .description = "The duplicates review while a scan compares contents",
                                     .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                     .size = {1000, 560},
                                     .setup = runningFixture,
                                     .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(duplicatesNoticeGood, {.name = "duplicates.noticeGood",
                                        .description = "The review's notice after copies moved to the Trash",
                                        .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                        .size = {1000, 560},
                                        .setup = noticeGoodFixture,
                                        .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(duplicatesNoticeWarning, {.name = "duplicates.noticeWarning",
                                           .description = "The review's warning with the failure lines folded out",
                                           .source = "qrc:/viewshot/views/DuplicatesNoticeFixture.qml",
                                           .size = {1000, 560},
                                           .setup = noticeWarningFixture,
                                           .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(duplicatesBusy, {.name = "duplicates.busy",
                                  .description = "The action bar while the move to the Trash waits in the queue",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560},
                                  .setup = busyFixture,
                                  .settleOnWallClock = true})

QM_VIEWSHOT_VIEW(duplicatesPane, {.name = "duplicates.pane",
                                  .description = "The duplicates pane after a scan, one copy marked",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560},
                                  .setup = duplicatesFixture,
                                  .settleOnWallClock = true})

QM_VIEWSHOT_VIEW(duplicatesIdle, {.name = "duplicates.idle",
                                  .description = "The duplicates review before any scan",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560},
                                  .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(duplicatesClean, {.name = "duplicates.clean",
                                   .description = "The duplicates review after a scan that found nothing",
                                   .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                   .size = {1000, 560},
                                   .setup = cleanFixture})
QM_VIEWSHOT_VIEW(duplicatesInspector, {.name = "duplicates.inspector",
                                       .description = "The inspector of a copy, opened from the keyboard",
                                       .source = "qrc:/viewshot/views/DuplicatesInspectorFixture.qml",
                                       .size = {900, 600},
                                       .setup = duplicatesFixture,
                                       .settleOnWallClock = true})
QM_VIEWSHOT_VIEW(duplicatesInspectorMissing, {.name = "duplicates.inspectorMissing",
                                              .description = "The inspector of a copy gone from the disk",
                                              .source = "qrc:/viewshot/views/DuplicatesInspectorFixture.qml",
                                              .size = {900, 600},
                                              .setup = missingFixture,
                                              .settleOnWallClock = true})
