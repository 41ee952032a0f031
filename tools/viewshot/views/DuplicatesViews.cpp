// The duplicates pane after a scan of a small fixture folder: two groups of identical files (one
// with an original name and its copy, one photo filed in Pictures and a download of it), one copy
// marked.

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

void duplicatesFixture(qm::viewshot::Fixture& f)
{
    const QByteArray report(6'200'000, 'r'), photo(4'800'000, 'p');
    const QList<qm::FileEntry> files = {
        write(f.folder + "/Documents/Quarterly report.pdf", report, "document"),
        write(f.folder + "/Documents/Quarterly report copy.pdf", report, "document"),
        write(f.folder + "/Pictures/Harbour at dusk.jpg", photo, "image"),
        write(f.folder + "/Downloads/IMG_2041.jpg", photo, "image"),
    };
    qm::DuplicateScanner& scanner = qm::DuplicateScanner::shared();
    scanner.scan(files);
    QElapsedTimer t;
    t.start();
    while (scanner.isRunning() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qm::DuplicateReview& review = qm::DuplicateReview::shared();
    review.sync(false);
    if (const qm::DuplicateRow* row = review.row(review.rows().value(0).id)) {
        for (const qm::DuplicateCopy& copy : row->copies) {
            if (!copy.isKeeper) {
                review.toggle(copy.entry.path, *row);
                break;
            }
        }
    }
}

} // namespace

QM_VIEWSHOT_VIEW(duplicatesPane, {.name = "duplicates.pane",
                                  .description = "The duplicates pane after a scan, one copy marked",
                                  .source = "qrc:/viewshot/views/DuplicatesFixture.qml",
                                  .size = {1000, 560},
                                  .setup = duplicatesFixture})
