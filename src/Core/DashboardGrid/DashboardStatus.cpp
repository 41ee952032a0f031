/*
 * Computes display values for indexing progress and volumes from the arguments alone, keeping no
 * state. Totals below 1 are caught before each division.
 */
#include "Core/DashboardGrid/DashboardStatus.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

std::optional<double> DashboardStatus::reindexFraction(qint64 progress, qint64 totalFiles)
{
    if (totalFiles < 1)
        return std::nullopt;
    // 50 of 200 gives 0.25, while 300 of 200 is held at 0.97, so the ring never closes by count
    // alone.
    return std::min(double(progress) / double(totalFiles), 0.97);
}

QList<VolumeIdentity> DashboardStatus::volumeChoices(const QList<VolumeIdentity>& volumes)
{
    QList<VolumeIdentity> out;
    // Two passes over the same list keep the given order within each group.
    std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(out), [](const auto& v) { return v.isMounted; });
    std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(out), [](const auto& v) { return !v.isMounted; });
    return out;
}

QString DashboardStatus::volumeTitle(const VolumeIdentity& volume)
{
    if (volume.isMounted)
        return volume.name;
    return QCoreApplication::translate("DashboardStatus", "%1 — Not connected").arg(volume.name);
}

bool DashboardStatus::volumeChoosable(const VolumeIdentity& volume, const QString& selectedId)
{
    // The selected volume stays choosable after it is unplugged.
    return volume.isMounted || volume.id == selectedId;
}

double DashboardStatus::usageWidth(qint64 used, qint64 total, double width)
{
    if (total < 1)
        return 3;
    // At width 80, 25 of 100 gives 20, while 1 of 100 gives 0.8 and is raised to 3.
    return std::max(double(std::max<qint64>(used, 0)) / double(total) * width, 3.0);
}

} // namespace qm
