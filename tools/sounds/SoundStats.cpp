/*
 * Measures mono samples: length, peak, mean and edge levels straight from the data, and loudness
 * after two filters that lift the treble and cut the bass. Measure gathers the figures and turns
 * amplitudes into decibels with ToDb, while Loudness can also be called alone and returns a plain
 * amplitude. No state outlives a call, since Loudness builds its own filters each time.
 */
#include "SoundStats.h"

#include <algorithm>
#include <cmath>

#include "Biquad.h"

namespace sounds {

double ToDb(double amplitude) {
    // The floor avoids the logarithm of zero and meets the curve, as 20 * log10(1e-6) is -120. An
    // amplitude of 0.5 gives about -6 dB.
    return amplitude > 1e-6 ? 20.0 * std::log10(amplitude) : -120.0;
}

namespace {

constexpr double kLoudnessWindow = 0.1;
// Phones, the game's first home, hardly play anything below this: bass alone must not make a
// sound count as loud.
constexpr double kSpeakerCut = 150.0;

double LoudestWindowRms(const std::vector<double>& samples, int rate, double windowSeconds) {
    const std::size_t window = std::max<std::size_t>(1, static_cast<std::size_t>(windowSeconds * rate));
    const std::size_t hop = std::max<std::size_t>(1, window / 10);
    if (samples.size() <= window) {
        double sum = 0.0;
        for (double s : samples) sum += s * s;
        // Dividing by the full window, not the sample count, treats a short sound as padded with
        // silence: 1200 samples of 0.5 in a 4800-sample window give 0.25.
        return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(window));
    }
    double best = 0.0;
    for (std::size_t start = 0; start + window <= samples.size(); start += hop) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) sum += samples[i] * samples[i];
        // All windows have the same length, so comparing plain sums is enough and one root at the
        // end will do.
        best = std::max(best, sum);
    }
    return std::sqrt(best / static_cast<double>(window));
}

}  // namespace

double Loudness(const std::vector<float>& samples, int rate) {
    Biquad shelf, highpass;
    shelf.Set(FilterType::HighShelf, 1681.0, 0.7071, rate, 4.0);
    highpass.Set(FilterType::Highpass, kSpeakerCut, 0.7071, rate);
    std::vector<double> weighted;
    weighted.reserve(samples.size());
    for (float s : samples) weighted.push_back(highpass.Process(shelf.Process(s)));
    return LoudestWindowRms(weighted, rate, kLoudnessWindow);
}

SoundStats Measure(const std::vector<float>& samples, int rate) {
    SoundStats stats;
    if (samples.empty() || rate <= 0) return stats;
    stats.seconds = static_cast<double>(samples.size()) / rate;
    double peak = 0.0;
    double sum = 0.0;
    for (float s : samples) {
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
        sum += s;
    }
    stats.peakDb = ToDb(peak);
    stats.dcOffset = sum / static_cast<double>(samples.size());
    stats.loudnessDb = ToDb(Loudness(samples, rate));
    // An attack may be quick but never a step; a tail must have died away.
    const std::size_t start = std::min(samples.size(), static_cast<std::size_t>(rate / 4000));
    // At 48000 Hz the integer divisions give 12 samples for the start and 48 for the end.
    const std::size_t end = std::min(samples.size(), static_cast<std::size_t>(rate / 1000));
    for (std::size_t i = 0; i < start; ++i)
        stats.edgeStart = std::max(stats.edgeStart, static_cast<double>(std::fabs(samples[i])));
    for (std::size_t i = 0; i < end; ++i)
        stats.edgeEnd =
            std::max(stats.edgeEnd, static_cast<double>(std::fabs(samples[samples.size() - 1 - i])));
    return stats;
}

}  // namespace sounds
