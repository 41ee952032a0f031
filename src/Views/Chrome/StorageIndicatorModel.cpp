/*
 * Gathers the disk card's values from the index, the gated scan count and the browser. Signals
 * from these and from the size-unit setting lead to refresh, which builds a full set in locals and
 * stores and emits it only if something differs. The static helpers hold the arithmetic: segments
 * turns byte totals per kind into shares, and wholePercent formats the share in use. The stored
 * segments are turned into QML values only when segmentList is read.
 */
#include "StorageIndicatorModel.h"

#include "ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Index/VolumeFigures.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Models/FileKind.h"
#include "Theme/KindStyle.h"

#include <QColor>
#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace qm {

StorageIndicatorModel::StorageIndicatorModel(QObject* parent)
    : StorageIndicatorModel(&ChromeSources::browser(), &ChromeSources::index(), &ScanProgress::monotonicMs, parent)
{
}

StorageIndicatorModel::StorageIndicatorModel(Browser* browser, StorageIndex* index, ProgressGate::Clock clock,
                                             QObject* parent)
    : QObject(parent), m_browser(browser), m_index(index), m_scanProgress(index, std::move(clock))
{
    const auto update = [this] { refresh(); };
    if (m_browser)
        connect(m_browser, &Browser::showStorageChanged, this, update);
    if (m_index) {
        connect(m_index, &StorageIndex::snapshotChanged, this, update);
        connect(m_index, &StorageIndex::volumesChanged, this, update);
    }
    connect(&m_scanProgress, &ScanProgress::changed, this, update);
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, update);
    refresh();
}

QVariantList StorageIndicatorModel::segmentList() const
{
    QVariantList list;
    // fromRgb ignores the alpha bits, so a plain 0xRRGGBB value gives an opaque colour. The clamp
    // is needed because segments doesn't limit its shares: indexed bytes can add up to more than
    // the used bytes.
    for (const Segment& s : m_segments)
        list.append(QVariantMap{{"color", QColor::fromRgb(QRgb(s.hex))}, {"hex", s.hex},
                                {"fraction", std::clamp(s.fraction, 0.0, 1.0)}});
    return list;
}

void StorageIndicatorModel::showDashboard()
{
    if (m_browser)
        m_browser->showDashboard();
}

double StorageIndicatorModel::usedFraction(const VolumeInfo& volume)
{
    return VolumeFigures::of(volume).usedShare;
}

QList<StorageIndicatorModel::Segment> StorageIndicatorModel::segments(
    const QList<QPair<QString, CategoryStat>>& categories, qint64 usedBytes)
{
    QList<Segment> list;
    // At least 1, so that an empty volume doesn't divide by zero. A kind with 50 bytes out of 200
    // used gets 0.25.
    const double used = double(std::max<qint64>(usedBytes, 1));
    // The list is taken in the order given and not sorted here, so "largest first" depends on the
    // caller passing it that way.
    for (const auto& [raw, stat] : categories) {
        if (list.size() == 6)
            break;
        // Raw values that name no known kind, and folders, are passed over without using up one of
        // the six places.
        const auto kind = FileKind::fromRawValue(raw);
        if (!kind || *kind == FileKind::folder)
            continue;
        list.append({KindStyle::hex(*kind), double(stat.bytes) / used});
    }
    return list;
}

QString StorageIndicatorModel::wholePercent(double fraction)
{
    // NaN would pass through clamp unchanged and has no meaningful lround result, hence the finite
    // test first. 0.374 becomes 37, and 1.2 is held at 100.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return QLocale().toString(std::lround(clamped * 100)) + QLocale().percent();
}

void StorageIndicatorModel::refresh()
{
    QString name, percent, used, freeText, scan;
    double fraction = 0;
    QList<Segment> segs;
    if (m_index) {
        const VolumeInfo& volume = m_index->volume();
        name = volume.name;
        // Before the volume is read the card shows its name and an empty meter, no false zeros.
        if (m_index->hasVolumeReading()) {
            const VolumeFigures figures = VolumeFigures::of(volume);
            fraction = figures.usedShare;
            percent = wholePercent(fraction);
            used = ByteFormat::string(figures.used);
            freeText = ByteFormat::string(figures.free);
            // Dividing by the same used figure that the card prints keeps the segments in step
            // with its text and percentage.
            segs = segments(StorageIndex::categories(m_index->snapshot().totals(m_index->bootVolume().id)), figures.used);
        }
        // This stands outside the volume test, so the scan count shows even before the volume has
        // been read.
        if (m_scanProgress.isScanning())
            scan = countText(m_scanProgress.scanned(), QCoreApplication::translate("StorageIndicator", "Analysing · %n file"),
                             QCoreApplication::translate("StorageIndicator", "Analysing · %n files"));
    }
    // Read outside the index block, so the card still follows the browser when there is no index.
    const bool storage = m_browser && m_browser->showStorage();
    if (name == m_name && percent == m_percent && used == m_used && freeText == m_free && scan == m_scan
        && fraction == m_fraction && segs == m_segments && storage == m_showStorage)
        return;
    m_name = name;
    m_percent = percent;
    m_used = used;
    m_free = freeText;
    m_scan = scan;
    m_fraction = fraction;
    m_segments = segs;
    m_showStorage = storage;
    Q_EMIT changed();
}

} // namespace qm

#include "moc_StorageIndicatorModel.cpp"
