#pragma once

// Moved to the dashboard area, which owns the contract; kept until the index service includes it there.
#include "Core/Dashboard/DashboardHandOff.h"
