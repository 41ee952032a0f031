/*
 * Turns the storage index's volume reading and its totals per kind into the values that the meter
 * and the donut draw. A new snapshot, a change of volumes and a change of size units all lead to
 * refreshDisk(), which rebuilds the figures in locals, compares them with the stored ones and
 * emits a single diskChanged() if they differ.
 */
#include "StorageChartsModel.h"

#include "Core/Format/ByteFormat.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Models/FileKind.h"
#include "Theme/KindStyle.h"
#include "Views/Chrome/ChromeSources.h"
#include "Views/Chrome/StorageIndicatorModel.h"

#include <algorithm>

namespace qm {

StorageChartsModel::StorageChartsModel(QObject* parent)
    : StorageChartsModel(&ChromeSources::index(), parent)
{
}

StorageChartsModel::StorageChartsModel(StorageIndex* index, QObject* parent) : QObject(parent), m_index(index)
{
    if (m_index) {
        connect(m_index, &StorageIndex::snapshotChanged, this, &StorageChartsModel::refreshDisk);
        connect(m_index, &StorageIndex::volumesChanged, this, &StorageChartsModel::refreshDisk);
    }
    // The texts are stored already formatted, so a change of units must rebuild them even when no
    // byte count moved.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &StorageChartsModel::refreshDisk);
    refreshDisk();
}

void StorageChartsModel::refreshDisk()
{
    QString name, used, freeText;
    double fraction = 0;
    qint64 total = 0;
    QVariantList segments, slices;
    // The pointer is a QPointer and reads null once the index is destroyed; a later refresh then
    // empties the figures.
    if (m_index) {
        const VolumeInfo& volume = m_index->volume();
        name = volume.name;
        // Without a reading only the name is filled in; the texts and lists stay empty.
        if (m_index->hasVolumeReading()) {
            total = volume.total;
            const qint64 usedBytes = volume.used();
            fraction = StorageIndicatorModel::usedFraction(volume);
            used = ByteFormat::string(usedBytes);
            freeText = ByteFormat::string(volume.free);
            const auto categories = StorageIndex::categories(m_index->snapshot().totals(m_index->bootVolume().id));
            for (const auto& [raw, stat] : categories) {
                const auto kind = FileKind::fromRawValue(raw);
                if (!kind || *kind == FileKind::folder || stat.bytes <= 0)
                    continue;
                const quint32 hex = KindStyle::hex(*kind);
                // The meter takes the first six accepted kinds, the donut takes them all: eight
                // kinds give six segments and eight slices. A fraction is a share of the used
                // space, not of the capacity, so 20 GB out of 80 GB used gives 0.25. The lower
                // bound of 1 avoids a division by zero.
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
    // All fields are stored before the signal, so a listener never reads a mix of old and new
    // figures.
    m_volumeName = name;
    m_usedText = used;
    m_freeText = freeText;
    m_fraction = fraction;
    m_total = total;
    m_segments = segments;
    m_slices = slices;
    Q_EMIT diskChanged();
}

} // namespace qm

#include "moc_StorageChartsModel.cpp"
