#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qm {

// Guesses the tempo of an audio file from its sound: up to two minutes decoded from near its start
// (a tenth of its length, at most 15 s in), mixed to mono at the file's own rate, the energy of
// each block of 512 samples, its rise as onset strength, the lag of the strongest autocorrelation
// (weighted towards 122 BPM and helped by twice and three times the lag), refined to a fraction of
// a block at the 2nd, 4th and 8th multiples, folded into 70...185 BPM, with a confidence from how
// far the best score stands above the rest; a sound with no onsets (a steady tone) has no tempo. Pure: no state, any thread, synchronous (callers run
// it in the background; the media probe runs at most two at once). Anything that cannot be read
// or holds no beat gives none.
namespace BPMAnalyzer {

struct Result {
    double bpm = 0;        // one decimal, 70...185
    double confidence = 0; // 0...1
    bool operator==(const Result&) const = default;
};

std::optional<Result> analyze(const QString& path);

// The steps, for tests and the benchmark.
// The energy envelope of the file's analysed stretch; empty when nothing could be read.
std::vector<float> energyEnvelope(const QString& path, double* framesPerSecond = nullptr);
// None when the envelope holds fewer than four onsets (a steady tone, silence).
std::optional<Result> fromEnvelope(const std::vector<float>& envelope, double framesPerSecond);
// The rises of the envelope's log energy steep enough to be heard as the start of a sound.
int countOnsets(const std::vector<float>& envelope);
std::vector<double> onsetFlux(const std::vector<float>& envelope);
std::optional<Result> dominantLag(const std::vector<double>& flux, double framesPerSecond);
double fractionalRefine(const std::vector<double>& flux, double centre, double span, double step);
double harmonicRefine(const std::vector<double>& flux, int coarseLag);

} // namespace BPMAnalyzer
} // namespace qm
