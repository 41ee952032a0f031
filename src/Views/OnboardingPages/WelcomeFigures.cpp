#include "WelcomeFigures.h"

#include "Core/Rename/RenameStep.h"
#include "Core/Settings/SettingEnums.h"

namespace qm {

// The cards one can switch on or off in the settings, and the disk's hero, which is always there.
int WelcomeFigures::dashboardCards() { return int(allCases<DashboardCard>().size()) + 1; }

int WelcomeFigures::renameSteps() { return int(RenameStep::allKinds().size()); }

} // namespace qm

#include "moc_WelcomeFigures.cpp"
