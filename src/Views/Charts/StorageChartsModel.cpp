#include "StorageChartsModel.h"

#include "Core/Dashboard/DashboardHandOff.h"
#include "Core/Format/ByteFormat.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"
#include "Models/FileKind.h"
#include "Platform/Mailbox.h"
#include "Theme/KindStyle.h"
#include "Views/Chrome/ChromeSources.h"
#include "Views/Chrome/StorageIndicatorModel.h"

#include <QDateTime>
#include <QThreadPool>

#include <algorithm>

namespace qm {

StorageChartsModel::StorageChartsModel(QObject* parent)
    : StorageChartsModel(&ChromeSources::index(), &HistoryStore::shared(), parent)
{
}

StorageChartsModel::StorageChartsModel(StorageIndex* index, HistoryStore* history, QObject* parent)
    : QObject(parent), m_index(index), m_history(history), m_mailbox(std::make_shared<Mailbox>(this))
{
    if (m_index) {
        connect(m_index, &StorageIndex::snapshotChanged, this, &StorageChartsModel::refreshDisk);
        connect(m_index, &StorageIndex::volumesChanged, this, &StorageChartsModel::refreshDisk);
        connect(m_index, &StorageIndex::derivedChanged, this, &StorageChartsModel::refreshActivity);
    }
    if (m_history)
        connect(m_history, &HistoryStore::revisionChanged, this, &StorageChartsModel::refreshHistory);
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &StorageChartsModel::refreshDisk);
    refreshDisk();
    refreshHistory();
    refreshActivity();
}

StorageChartsModel::~StorageChartsModel() { m_mailbox->close(); }

void StorageChartsModel::refreshDisk()
{
    QString name, used, freeText;
    double fraction = 0;
    qint64 total = 0;
    QVariantList segments, slices;
    if (m_index) {
        const VolumeInfo& volume = m_index->volume();
        name = volume.name;
        if (m_index->hasVolumeReading()) {
            total = volume.total;
            const qint64 usedBytes = std::max<qint64>(0, volume.total - volume.free);
            fraction = StorageIndicatorModel::usedFraction(volume);
            used = ByteFormat::string(usedBytes);
            freeText = ByteFormat::string(volume.free);
            const auto categories = StorageIndex::categories(m_index->snapshot().totals(m_index->bootVolume().id));
            for (const auto& [raw, stat] : categories) {
                const auto kind = FileKind::fromRawValue(raw);
                if (!kind || *kind == FileKind::folder || stat.bytes <= 0)
                    continue;
                const quint32 hex = KindStyle::hex(*kind);
                if (segments.size() < 6)
                    segments.append(QVariantMap{{"hex", hex}, {"fraction", double(stat.bytes) / double(std::max<qint64>(usedBytes, 1))},
                                                {"label", kind->label()}, {"bytes", stat.bytes}});
                slices.append(QVariantMap{{"id", raw}, {"label", kind->label()}, {"value", double(stat.bytes)},
                                          {"detail", ByteFormat::string(stat.bytes)}, {"hex", hex}});
            }
        }
    }
    if (name == m_volumeName && used == m_usedText && freeText == m_freeText && fraction == m_fraction
        && total == m_total && segments == m_segments && slices == m_slices)
        return;
    m_volumeName = name;
    m_usedText = used;
    m_freeText = freeText;
    m_fraction = fraction;
    m_total = total;
    m_segments = segments;
    m_slices = slices;
    Q_EMIT diskChanged();
}

QList<LineChartPoint> StorageChartsModel::pointsOf(const QList<StorageDay>& rows)
{
    QList<LineChartPoint> out;
    out.reserve(rows.size());
    qint64 last = 0;
    for (const StorageDay& row : rows) {
        const bool gap = !out.isEmpty() && row.dayIndex - last > 3;
        out.append({row.dayIndex, double(row.dayIndex), double(row.volumeUsed), gap});
        last = row.dayIndex;
    }
    return out;
}

void StorageChartsModel::refreshHistory()
{
    m_today = DayIndex::index(QDateTime::currentDateTime());
    QList<LineChartPoint> points = m_history ? pointsOf(m_history->rows(QString())) : QList<LineChartPoint>{};
    if (points == m_points)
        return;
    m_points = points;
    Q_EMIT historyChanged();
    // Sorting and ticks for every range happen on the pool, before a range is first shown.
    Mailbox::runThenPost<bool>(*QThreadPool::globalInstance(), m_mailbox,
                               [points, windows = windows()] {
                                   LineLayout::prewarm(points, windows);
                                   return true;
                               },
                               [this](bool) { Q_EMIT prewarmed(); });
}

QList<std::optional<XWindow>> StorageChartsModel::windows() const
{
    return {XWindow{double(m_today - 29), double(m_today)}, XWindow{double(m_today - 364), double(m_today)}};
}

QString StorageChartsModel::latestUsedText() const
{
    return m_points.isEmpty() ? QString() : ByteFormat::string(qint64(m_points.last().y));
}

QVariantList StorageChartsModel::points() const
{
    QVariantList out;
    for (const LineChartPoint& p : m_points)
        out.append(QVariantMap{{"id", p.id}, {"x", p.x}, {"y", p.y}, {"breaksBefore", p.breaksBefore}});
    return out;
}

void StorageChartsModel::setRangeDays(int days)
{
    days = days >= 365 ? 365 : 30;
    if (days == m_rangeDays)
        return;
    m_rangeDays = days;
    Q_EMIT rangeChanged();
}

QVariant StorageChartsModel::xWindow() const
{
    return QVariantList{double(m_today - (m_rangeDays - 1)), double(m_today)};
}

void StorageChartsModel::refreshActivity()
{
    QVariantList heat, columns;
    int leading = 0, peak = 1;
    if (m_index) {
        const QList<ActivityDayFigure>& year = m_index->derived().yearActivity;
        const qsizetype from = std::max<qsizetype>(0, year.size() - 26 * 7);
        if (from < year.size())
            leading = DayIndex::weekday(year[from].day);
        for (qsizetype i = from; i < year.size(); ++i) {
            heat.append(year[i].count);
            peak = int(std::max<qint64>(peak, year[i].count));
        }
        qint64 biggest = 1;
        const qsizetype recent = std::max<qsizetype>(0, year.size() - 14);
        for (qsizetype i = recent; i < year.size(); ++i)
            biggest = std::max(biggest, year[i].bytes);
        for (qsizetype i = recent; i < year.size(); ++i)
            columns.append(double(year[i].bytes) / double(biggest));
    }
    if (heat == m_heat && columns == m_columns && leading == m_heatLeading && peak == m_heatPeak)
        return;
    m_heat = heat;
    m_columns = columns;
    m_heatLeading = leading;
    m_heatPeak = peak;
    Q_EMIT activityChanged();
}

} // namespace qm
