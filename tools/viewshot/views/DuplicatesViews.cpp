// The duplicates review after a scan of a small fixture folder: three groups of identical files (an
// original name and its copy, a photo filed in Pictures and a download of it, and a file whose name
// looks like markup, shown literally), one copy marked; before any scan; after a scan that found
// nothing; and the inspector of a present and of a missing copy.

#include "ViewRegistry.h"

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

using qm::viewshot::View;

namespace {

qm::FileEntry write(const QString& path, const QByteArray& bytes, const QString& kind)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    f.close();
    const QFileInfo info(path);
    return {path, info.size(), qm::DayIndex::referenceSeconds(info.lastModified().toUTC()), 0, kind};
}

void scanAndWait(const QList<qm::FileEntry>& files)
{
    qm::DuplicateScanner& scanner = qm::DuplicateScanner::shared();
    scanner.scan(files);
    QElapsedTimer t;
    t.start();
    while (scanner.isRunning() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qm::DuplicateReview::shared().sync(false);
}

void duplicatesFixture(qm::viewshot::Fixture& f)
{
    const QByteArray report(6'200'000, 'r'), photo(4'800'000, 'p');
    const QList<qm::FileEntry> files = {
        write(f.folder + "/Documents/Quarterly report.pdf", report, "document"),
        write(f.folder + "/Documents/Quarterly report copy.pdf", report, "document"),
        write(f.folder + "/Pictures/Harbour at dusk.jpg", photo, "image"),
        write(f.folder + "/Downloads/IMG_2041.jpg", photo, "image"),
        write(f.folder + "/Downloads/<img src=x>.txt", QByteArray(7'000'000, 'm'), "document"),
        write(f.folder + "/Desktop/<img src=x>.txt", QByteArray(7'000'000, 'm'), "document"),
    };
    scanAndWait(files);
    qm::DuplicateReview& review = qm::DuplicateReview::shared();
    if (const qm::DuplicateRow* row = review.row(review.rows().value(0).id)) {
        for (const qm::DuplicateCopy& copy : row->copies) {
            if (!copy.isKeeper) {
                review.toggle(copy.entry.path, *row);
                break;
            }
        }
    }
}

void cleanFixture(qm::viewshot::Fixture& f)
{
    scanAndWait({write(f.folder + "/a.bin", QByteArray(5'000'000, 'a'), "other"),
                 write(f.folder + "/b.bin", QByteArray(5'000'000, 'b'), "other")});
}

// The first group's second copy is gone from the disk when the inspector opens on it.
void missingFixture(qm::viewshot::Fixture& f)
{
    duplicatesFixture(f);
    const qm::DuplicateRow& row = qm::DuplicateReview::shared().visible().first();
    QFile::remove(row.copies.value(0).entry.path);
}

} // namespace

QM_VIEWSHOT_VIEW(duplicatesPane, {.name = "duplicates.pane",
                                  .description = "The duplicates pane after a scan, one copy marked",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560},
                                  .setup = duplicatesFixture})

QM_VIEWSHOT_VIEW(duplicatesIdle, {.name = "duplicates.idle",
                                  .description = "The duplicates review before any scan",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560}})
QM_VIEWSHOT_VIEW(duplicatesClean, {.name = "duplicates.clean",
                                   .description = "The duplicates review after a scan that found nothing",
                                   .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                   .size = {1000, 560},
                                   .setup = cleanFixture})
QM_VIEWSHOT_VIEW(duplicatesInspector, {.name = "duplicates.inspector",
                                       .description = "The inspector of a copy, opened from the keyboard",
                                       .source = "qrc:/viewshot/views/DuplicatesInspectorFixture.qml",
                                       .size = {900, 600},
                                       .setup = duplicatesFixture})
QM_VIEWSHOT_VIEW(duplicatesInspectorMissing, {.name = "duplicates.inspectorMissing",
                                              .description = "The inspector of a copy gone from the disk",
                                              .source = "qrc:/viewshot/views/DuplicatesInspectorFixture.qml",
                                              .size = {900, 600},
                                              .setup = missingFixture})
