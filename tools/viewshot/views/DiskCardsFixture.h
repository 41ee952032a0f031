#pragma once

// The fixture of the cards at the top of the dashboard, shared by the pictures and the view tests: a
// snapshot with five insights (leading to lists, the Trash and the age card), file ages with a
// not-opened figure, activity for every range, the hours of a day and recent changes (a folder named
// as markup), and a quiet index over a folder that publishes it.

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Settings/SettingEnums.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace qm::viewshot {

std::shared_ptr<const DashboardSnapshot> diskCardsFixtureSnapshot(const VolumeIdentity& volume);
// Resets the shared index over `folder`; with `data` its dashboard build publishes the fixture
// snapshot, else the empty one. Sets the dashboard range. With `disk` (total, free) the startup disk
// reads those figures, else none.
void diskCardsFixtureIndex(const QString& folder, bool data, DashRange range,
                           std::optional<std::pair<qint64, qint64>> disk = std::nullopt);

} // namespace qm::viewshot
