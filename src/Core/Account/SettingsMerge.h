#pragma once

// The two pure steps of a sync run between fetching the row and writing it back: cleaning what the
// backend holds (times clamped into [0, now + 1 day], over-long texts dropped, lists cut to 100
// items), and merging it with this computer's entries: per name the later change wins, a tie goes
// to the backend, and names either side alone holds are kept. Never fails; any thread.

#include "Core/Account/SyncPayload.h"

namespace qm::SettingsMerge {

// The longest text a synced value may hold, in user-perceived characters, and the most items of a list.
inline constexpr int kMaximumTextLength = 128;
inline constexpr int kMaximumListItems = 100;
// How far into the future a change time may lie, in seconds.
inline constexpr double kFutureAllowance = 86'400;

SyncEntries sanitised(const SyncEntries& entries, double now);
// One change time cleaned as `sanitised` cleans those of the backend: not finite or not above 0
// gives 0, beyond now + 1 day gives now + 1 day. The engine cleans its own stored stamps so.
double sanitisedTime(double seconds, double now);
SyncEntries merge(const SyncEntries& local, const SyncEntries& remote);

} // namespace qm::SettingsMerge
