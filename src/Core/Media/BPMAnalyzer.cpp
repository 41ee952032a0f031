/*
 * Estimates the tempo of a sound from the spacing of its sudden rises in energy. analyze() reduces
 * part of the file to one mean energy per block, fromEnvelope() turns away envelopes that are too
 * short or have too few onsets, and onsetFlux() keeps only the rises. dominantLag() then finds the
 * block distance at which the flux best matches itself, refines it to a fraction of a block and
 * converts it to beats per minute. Lags are counted in blocks throughout, so the block rate has to
 * travel with the envelope.
 */
#include "Core/Media/BPMAnalyzer.h"

#include "Platform/AudioSamples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::BPMAnalyzer {

namespace {

constexpr int bpmBlock = 512;
constexpr qint64 bpmReadFrames = 65'536;
// An onset is a block whose log energy rises by more than this over the one before (about an eighth
// more energy). The flux is scaled to its own spread before the search, so a steady tone, whose
// blocks differ by a few hundredths only from cutting its periods unevenly, would otherwise show
// that ripple as a beat (a 440 Hz tone read as 140 BPM). Fewer onsets than this: no tempo.
constexpr double bpmOnsetRise = 0.12;
constexpr int bpmFewestOnsets = 4;

// The best lag of the window [start, c + s] by the mean interpolated product, as fractionalRefine.
double bpmSearchWindow(const std::vector<double>& flux, double centre, double span, double step)
{
    const qsizetype n = qsizetype(flux.size());
    double start = centre - span;
    if (start < 2) {
        if (centre + span < 2)
            return centre;
        start = 2;
    }
    if (start > centre + span)
        return centre;
    double bestLag = centre;
    double bestValue = -std::numeric_limits<double>::infinity();
    for (double x = start; x <= centre + span; x += step) {
        // The room left for `j + 1`: with i at most m - 1, the interpolation below reads no
        // further than flux[n - 1]. A lag of 43.06 mixes 0.94 of flux[43] with 0.06 of flux[44] at
        // i = 0.
        const qsizetype m = n - qsizetype(std::ceil(x)) - 1;
        if (m >= 9) {
            double sum = 0;
            for (qsizetype i = 0; i < m; ++i) {
                const double at = x + double(i);
                const qsizetype j = qsizetype(at);
                const double f = at - double(j);
                sum += flux[size_t(i)] * ((1 - f) * flux[size_t(j)] + f * flux[size_t(j + 1)]);
            }
            const double value = sum / double(m);
            if (value > bestValue) {
                bestValue = value;
                bestLag = x;
            }
        } else if (bestValue < 0) {
            // With fewer than 9 products a lag counts as 0, so it wins only over negative values.
            bestLag = x;
            bestValue = 0;
        }
    }
    return bestLag;
}

} // namespace

double fractionalRefine(const std::vector<double>& flux, double centre, double span, double step)
{
    return bpmSearchWindow(flux, centre, span, step);
}

// Sharpens a whole-block lag, since at 44,100 Hz lags 43 and 44 are already 120.2 and 117.5 BPM.
// Each pass searches near a multiple of the lag and divides the result by k, so the 0.02 step
// becomes 0.0025 of a block at k = 8. Multiples that reach a third of the flux are skipped, as too
// few products would remain.
double harmonicRefine(const std::vector<double>& flux, int coarseLag)
{
    double r = fractionalRefine(flux, coarseLag, 0.7, 0.02);
    const double third = double(flux.size()) / 3.0;
    for (int k : {2, 4, 8}) {
        if (!(third > double(coarseLag) * k))
            break;
        r = bpmSearchWindow(flux, r * k, 0.9, 0.02) / k;
    }
    return r;
}

// Takes the log energy's rises, with falls as 0, then shifts and scales them to mean 0 and RMS 1.
// The first entry has no predecessor and starts as 0; the 1e-9 floor keeps a flat envelope from
// dividing by zero.
std::vector<double> onsetFlux(const std::vector<float>& envelope)
{
    const size_t n = envelope.size();
    std::vector<double> flux(n, 0.0);
    double previous = n ? std::log(1.0 + 1000.0 * double(envelope[0])) : 0;
    for (size_t i = 1; i < n; ++i) {
        const double now = std::log(1.0 + 1000.0 * double(envelope[i]));
        flux[i] = std::max(0.0, now - previous);
        previous = now;
    }
    double mean = 0;
    for (double v : flux)
        mean += v;
    mean = n ? mean / double(n) : 0;
    double squares = 0;
    for (double& v : flux) {
        v -= mean;
        squares += v * v;
    }
    const double rms = n ? std::sqrt(squares / double(n)) : 0;
    const double divisor = rms > 1e-9 ? rms : 1e-9;
    for (double& v : flux)
        v /= divisor;
    return flux;
}

std::optional<Result> dominantLag(const std::vector<double>& flux, double framesPerSecond)
{
    const qsizetype n = qsizetype(flux.size());
    const double perMinute = framesPerSecond * 60.0;
    // Lags for 200 down to 60 BPM: at 44,100 Hz there are 86.13 blocks a second, which gives 26 to
    // 86. A short flux lowers the upper end to n / 2.
    const qsizetype shortest = std::max<qsizetype>(2, qsizetype(std::round(perMinute / 200.0)));
    const qsizetype longest = std::min<qsizetype>(n / 2, qsizetype(std::round(perMinute / 60.0)));
    if (!(shortest + 2 < longest))
        return std::nullopt;
    std::vector<double> ac(size_t(longest + 1), 0.0);
    for (qsizetype lag = shortest; lag <= longest; ++lag) {
        double sum = 0;
        for (qsizetype k = 0; k < n - lag; ++k)
            sum += flux[size_t(k)] * flux[size_t(k + lag)];
        // Divided by the number of products, so long lags are not marked down for overlapping
        // less.
        ac[size_t(lag)] = sum / double(n - lag);
    }
    std::vector<double> scores;
    scores.reserve(size_t(longest - shortest + 1));
    qsizetype best = shortest;
    double bestScore = -std::numeric_limits<double>::infinity();
    for (qsizetype lag = shortest; lag <= longest; ++lag) {
        const double tempo = perMinute / double(lag);
        // A bell curve over the log of the tempo, highest at 122 BPM; half or double that tempo
        // weighs about 0.45. It helps choose between a beat and its multiples.
        const double z = std::log(tempo / 122.0) / 0.55;
        const double weight = std::exp(-0.5 * z * z);
        double harmonic = ac[size_t(lag)];
        if (2 * lag <= longest)
            harmonic += 0.6 * ac[size_t(2 * lag)];
        if (3 * lag <= longest)
            harmonic += 0.3 * ac[size_t(3 * lag)];
        const double score = weight * harmonic;
        scores.push_back(score);
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    if (!(bestScore > 0))
        return std::nullopt;
    double tempo = perMinute / harmonicRefine(flux, int(best));
    if (!std::isfinite(tempo) || !(tempo > 0))
        return std::nullopt;
    // Folds octaves into 70 to 185 BPM: 65 becomes 130, 190 becomes 95. Doubling a value below 70
    // stays under 140, so the two loops cannot undo each other.
    while (tempo < 70)
        tempo *= 2;
    while (tempo > 185)
        tempo /= 2;
    double mean = 0;
    for (double s : scores)
        mean += s;
    mean /= double(scores.size());
    double spread = 0;
    for (double s : scores)
        spread += (s - mean) * (s - mean);
    const double sd = std::sqrt(spread / double(scores.size()));
    // How far the best score stands above the mean, in standard deviations over 6: three
    // deviations give 0.5, six or more give 1.
    const double confidence = std::clamp((bestScore - mean) / std::max(sd, 1e-9) / 6.0, 0.0, 1.0);
    return Result{std::round(tempo * 10.0) / 10.0, confidence};
}

std::vector<float> energyEnvelope(const QString& path, double* framesPerSecond)
{
    AudioSamples audio;
    if (!audio.open(path))
        return {};
    const double rate = audio.sampleRate();
    const qint64 length = audio.lengthFrames();
    if (!(rate > 0) || length < 1)
        return {};
    if (framesPerSecond)
        *framesPerSecond = rate / bpmBlock;
    const qint64 budget = std::min<qint64>(qint64(rate * 120.0), length);
    // Skips up to 15 s of the opening, but no more than a tenth of the sound: a 60 s file starts
    // at 6 s and simply runs out before its budget.
    const qint64 start = std::min<qint64>(qint64(rate * 15.0), length / 10);
    std::vector<float> envelope;
    if (budget < 1)
        return envelope;
    envelope.reserve(size_t(budget / bpmBlock + 8));
    audio.seek(start);
    std::vector<float> pending;
    qint64 readFrames = 0;
    while (readFrames < budget) {
        const qint64 got = audio.read(pending, bpmReadFrames);
        if (got <= 0)
            break;
        size_t at = 0;
        while (pending.size() - at >= size_t(bpmBlock)) {
            double sum = 0;
            for (int i = 0; i < bpmBlock; ++i)
                sum += double(pending[at + size_t(i)]) * double(pending[at + size_t(i)]);
            envelope.push_back(float(sum / bpmBlock));
            at += bpmBlock;
        }
        // Frames short of a whole block stay in front for the next read, which adds to `pending`;
        // a remainder at the end is dropped.
        pending.erase(pending.begin(), pending.begin() + qsizetype(at));
        readFrames += got;
    }
    return envelope;
}

std::optional<Result> fromEnvelope(const std::vector<float>& envelope, double framesPerSecond)
{
    // Onsets are counted on the raw envelope, because the scaling in onsetFlux() would make a
    // faint ripple as large as a beat.
    if (envelope.size() <= 64 || countOnsets(envelope) < bpmFewestOnsets)
        return std::nullopt;
    return dominantLag(onsetFlux(envelope), framesPerSecond);
}

int countOnsets(const std::vector<float>& envelope)
{
    int onsets = 0;
    bool rising = false;
    for (size_t i = 1; i < envelope.size(); ++i) {
        const double rise = std::log(1.0 + 1000.0 * double(envelope[i])) - std::log(1.0 + 1000.0 * double(envelope[i - 1]));
        const bool now = rise > bpmOnsetRise;
        // Only the start of a rise counts, so an attack spread over several blocks is one onset.
        if (now && !rising)
            ++onsets;
        rising = now;
    }
    return onsets;
}

std::optional<Result> analyze(const QString& path)
{
    double fps = 0;
    const std::vector<float> envelope = energyEnvelope(path, &fps);
    if (envelope.empty())
        return std::nullopt;
    return fromEnvelope(envelope, fps);
}

} // namespace qm::BPMAnalyzer
