#include "WelcomeFigures.h"

#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/Rename/RenameStep.h"

namespace qm {

int WelcomeFigures::dashboardCards() { return int(DashboardContents::allEntries().size()); }

int WelcomeFigures::renameSteps() { return int(RenameStep::allKinds().size()); }

} // namespace qm

#include "moc_WelcomeFigures.cpp"
