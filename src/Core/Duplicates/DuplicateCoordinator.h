#pragma once

// The one call made whenever the duplicate results change (a scan started, finished or was stopped;
// copies were withdrawn from the review): the remembered stamp follows the live result, and the
// dashboard is asked for a new build. Also the figures a dashboard build reads: the live result when
// the review holds one, else the remembered stamp, else none. Main thread only.

#include "Core/Dashboard/DuplicateFigures.h"
#include "Core/Duplicates/DuplicateScanStamp.h"

#include <optional>

namespace qm {

class DuplicateCoordinator {
public:
    static void resultsChanged();
    // The figures of the given live scan and stamp, with the exclusions the settings hold now.
    static DuplicateFigures figures(const std::optional<LiveDuplicateScan>& live,
                                    const std::optional<DuplicateScanStamp>& stamp);
    // The figures of the shared review and the shared store, for a dashboard build.
    static DuplicateFigures current();
};

} // namespace qm
