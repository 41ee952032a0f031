/*
 * Rebuilds the whole set of status texts in one function, refresh, whatever has changed. The
 * constructor connects the signals of the browser, index, queue, scan count and size units to it,
 * along with a repeating 15 second timer. refresh works in locals, compares them with the stored
 * members and stores and emits only on a difference, so views read one consistent set after a
 * single signal. A source that is null, or has since been destroyed, leaves its part at the
 * default.
 */
#include "StatusBarModel.h"

#include "ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Index/VolumeFigures.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"

#include <QCoreApplication>
#include <QLocale>

namespace qm {

StatusBarModel::StatusBarModel(QObject* parent)
    : StatusBarModel(&ChromeSources::browser(), &ChromeSources::index(), &ChromeSources::queue(), &ScanProgress::monotonicMs,
                     parent)
{
}

StatusBarModel::StatusBarModel(Browser* browser, StorageIndex* index, FileOperationQueue* queue,
                               ProgressGate::Clock clock, QObject* parent)
    : QObject(parent), m_browser(browser), m_index(index), m_queue(queue), m_scan(index, std::move(clock))
{
    const auto update = [this] { refresh(); };
    if (m_browser)
        connect(m_browser, &Browser::isLoadingChanged, this, update);
    if (m_index) {
        connect(m_index, &StorageIndex::snapshotChanged, this, update);
        connect(m_index, &StorageIndex::heldChanged, this, update);
        connect(m_index, &StorageIndex::volumesChanged, this, update);
        connect(m_index, &StorageIndex::lastIndexedChanged, this, update);
    }
    // Scan start, end and count arrive through m_scan alone. Connecting to the index's own
    // progress signal here would bypass the gate and refresh on every count.
    connect(&m_scan, &ScanProgress::changed, this, update);
    if (m_queue)
        connect(m_queue, &FileOperationQueue::jobsChanged, this, update);
    // Used and free bytes are kept as finished strings, so a change of units has to format them
    // again.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, update);
    // The age of the last index moves on with the clock.
    m_ageTimer.setInterval(15000);
    connect(&m_ageTimer, &QTimer::timeout, this, update);
    m_ageTimer.start();
    refresh();
}

void StatusBarModel::revealOperations()
{
    ControlPanelStore::shared().reveal(ControlPanelStore::Section::operations);
}

QString StatusBarModel::activityText(bool isScanning, qint64 scanned, bool isLoading)
{
    if (isScanning)
        return countText(scanned, QCoreApplication::translate("StatusBar", "Indexing %n file…"),
                         QCoreApplication::translate("StatusBar", "Indexing %n files…"));
    if (isLoading)
        return QCoreApplication::translate("StatusBar", "Reading folder…");
    return {};
}

QString StatusBarModel::operationText(FileOperationKind kind, qint64 completed, qint64 total)
{
    // Each arg call fills the lowest-numbered marker left, so the order verb, completed, total has
    // to match %1 %2/%3.
    return QCoreApplication::translate("StatusBar", "%1 %2/%3").arg(verb(kind)).arg(completed).arg(total);
}

qint64 StatusBarModel::usedBytes(const VolumeInfo& volume)
{
    return VolumeFigures::of(volume).used;
}

QString StatusBarModel::filesNoun(std::optional<qint64> count)
{
    // With no count the plural stands alone. refresh starts from that form and keeps it when there
    // is no index.
    const QString many = QCoreApplication::translate("StatusBar", "files");
    return count ? countText(*count, QCoreApplication::translate("StatusBar", "file"), many) : many;
}

void StatusBarModel::refresh()
{
    QString files, used, freeText, activity, operation, lastIndexed;
    QString filesLabel = filesNoun(std::nullopt);
    double fraction = 0;
    if (m_index) {
        // The files as the index knows them now: a result held back from the hidden dashboard counts.
        const qint64 total = m_index->working().totalFiles();
        files = QLocale().toString(total);
        filesLabel = filesNoun(total);
        // No figure before the volume is read: a zero there would be false.
        if (m_index->hasVolumeReading()) {
            const VolumeFigures figures = VolumeFigures::of(m_index->volume());
            used = ByteFormat::string(figures.used);
            freeText = ByteFormat::string(figures.free);
        }
        lastIndexed = QCoreApplication::translate("StatusBar", "Last indexed: ") + m_index->lastIndexedLabel();
    }
    activity = activityText(m_scan.isScanning(), m_scan.scanned(), m_browser && m_browser->isLoading());
    if (m_queue) {
        // Without a running job the text stays empty and the fraction 0, which clears the figures
        // of the job that ran before.
        if (const auto job = m_queue->running()) {
            operation = operationText(job->kind, job->completed, job->total());
            fraction = job->fraction();
        }
    }
    // A new field must be added to this comparison as well as to the assignments below, or a
    // change in it alone would be dropped without a signal. The early return also keeps timer
    // ticks that alter no text from redrawing the bar.
    if (files == m_files && filesLabel == m_filesLabel && used == m_used && freeText == m_free && activity == m_activity && operation == m_operation
        && lastIndexed == m_lastIndexed && fraction == m_fraction)
        return;
    m_files = files;
    m_filesLabel = filesLabel;
    m_used = used;
    m_free = freeText;
    m_activity = activity;
    m_operation = operation;
    m_lastIndexed = lastIndexed;
    m_fraction = fraction;
    Q_EMIT changed();
}

} // namespace qm

#include "moc_StatusBarModel.cpp"
