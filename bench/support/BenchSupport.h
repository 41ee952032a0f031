#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
QString loadAverage();

// The median of `values` (-1 when there are none).
double median(std::vector<double> values);

// Runs each of `count` contestants once per round for `rounds` rounds, the order turned by one place
// each round (so that none always runs first or last); `run(i)` runs contestant i and gives its
// figure, or nothing when it failed. Prints each round's order and load under `title`. Returns the
// figures by round, then contestant.
std::vector<std::vector<std::optional<double>>> inTurns(const QString& title, const QStringList& labels, int rounds,
                                                        const std::function<std::optional<double>(int)>& run);

// Prints the median of each contestant's figures and, for each other contestant, the median of the
// first one's ratios to it within a round.
void reportTurns(const QString& title, const QStringList& labels,
                 const std::vector<std::vector<std::optional<double>>>& byRound, const QString& unit);

} // namespace qmbench
