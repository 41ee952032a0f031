#pragma once

// Which part of the index a volume's dashboard reads, and how the history keys that volume. Pure
// functions, callable on any thread.

#include "Core/Index/IndexRecords.h"
#include "Core/Index/IndexScope.h"

#include <QString>
#include <QStringView>

namespace qm {

namespace DashboardScope {
// The folder records of one volume: the startup volume keeps folders outside every root, any other
// volume only folders under its own roots.
StorageSnapshot restricted(const StorageSnapshot& snapshot, const VolumeIdentity& volume);
// Whether a file name counts as the user's own file under `configuration`.
bool isUserFile(QStringView name, const IndexScope::Configuration& configuration);
// The volume key of the history: empty for the startup volume, else the identifier.
QString volumeKey(const VolumeIdentity& volume);
} // namespace DashboardScope

} // namespace qm
