#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qmbench {

// Peak resident memory of this process so far, in bytes (from /proc/self/status VmHWM).
qint64 peakRssBytes();

// Resident memory of this process now, in bytes (from /proc/self/status VmRSS).
qint64 rssBytes();

// CPU seconds (user + system) this process has used so far.
double cpuSeconds();

// Runs a program (argument vector, no shell) and returns its wall time in seconds, or nothing when
// the program is missing or failed.
std::optional<double> timeCommand(const QString& program, const QStringList& args);

// Fills `dir` (which must exist) with `count` empty or small files of mixed kinds, named
// "Item <shuffled number>-<i><extension>" so that name order differs from creation order. False when a
// file cannot be written.
bool generateFlatFolder(const QString& dir, int count);

// Prints "label: value unit" lines consistently.
void report(const QString& label, double value, const QString& unit);

} // namespace qmbench
