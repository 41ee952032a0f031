#pragma once

// Warns once when the startup volume's free share falls to the user's threshold, and arms again
// only once the share has climbed more than two points above it. The warning replaces the last one
// on screen and shows even while our window is in front. Main thread only; `alerted` lives for the
// run and is never stored.

#include "Core/Index/VolumeReader.h"

namespace qm {

namespace LowSpaceAlert {

void evaluate(const VolumeInfo& volume);
bool alerted();
// Back to the launch state (tests, and a reset of every setting).
void rearm();
QString body(const VolumeInfo& volume, double share);

} // namespace LowSpaceAlert

} // namespace qm
