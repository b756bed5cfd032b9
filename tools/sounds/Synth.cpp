/*
 * Turns a recipe into finished samples. Render sizes a buffer for the longest layer plus echo and
 * tail, has one Voice per instance add itself to it, then filters, echoes and removes DC in double
 * precision before converting to float, levelling and fading. The order matters: loudness is
 * measured on the processed mix, and the peak is checked last, on exactly the samples that are
 * returned. A Voice carries oscillator phases and filter memory from sample to sample, so it has
 * to be stepped in order from zero.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Biquad.h"
#include "SoundStats.h"
#include "Xorshift.h"

namespace sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kFadeIn = 0.002;
constexpr double kFadeOut = 0.010;
constexpr double kDcCorner = 15.0;       // Hz
constexpr double kEchoDamping = 4000.0;  // Hz, the lowpass inside the echo's loop
constexpr double kPeakLimitDb = -1.0;
constexpr int kFilterUpdate = 8;  // samples between coefficient updates of a sweeping filter

// Softens the step of a naive saw or square wave so it does not alias.
double PolyBlep(double phase, double step) {
    // Here phase lies in [0, 1) and step is the phase covered per sample, so just the samples next
    // to a wrap are changed. After the wrap the correction climbs from -1 to 0.
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    // Before the wrap it climbs from 0 to 1. A saw, which subtracts it, thus reaches 0 from both
    // sides instead of jumping from 1 to -1.
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap(double phase) {
    return phase - std::floor(phase);
}

// One oscillator that is not a sum of partials: triangle, square, saw or noise.
double Oscillator(Wave wave, double phase, double step, Xorshift& noise) {
    switch (wave) {
        case Wave::Triangle:
            // The quarter shift makes the triangle start at zero and rise like a sine: phase 0
            // gives 0, 0.25 gives 1 and 0.75 gives -1.
            return 1.0 - 4.0 * std::fabs(Wrap(phase + 0.25) - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, step);
        case Wave::Square:
            // A square has two steps per cycle, up at phase 0 and down at 0.5. The second
            // correction is therefore shifted by half a cycle and has the opposite sign.
            return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, step) - PolyBlep(Wrap(phase + 0.5), step);
        case Wave::Noise:
            return noise.Uniform();
        case Wave::Sine:
            break;
    }
    return std::sin(kTwoPi * phase);
}

// The running state of one playing of a layer.
class Voice {
public:
    Voice(const Layer& layer, double ratio, std::uint32_t seed, int rate)
        : layer_(layer), ratio_(ratio), rate_(rate), noise_(seed) {
        // A layer without partials gets one default partial with ratio, amplitude and decay scale
        // 1, so a plain sine needs no path of its own.
        partials_ = layer.partials.empty() ? std::vector<Partial>{Partial{}} : layer.partials;
        phases_.assign(partials_.size(), 0.0);
        // Next recomputes coefficients just for a sweeping filter, so a fixed one gets its only
        // setting here.
        UpdateFilter(0.0);
    }

    // Call with i = 0, 1, 2 and so on without gaps. Phases are accumulated rather than computed
    // from t, which keeps the wave continuous while its frequency moves. Sine partials apply the
    // envelope themselves because each may decay at its own speed.
    double Next(std::size_t i) {
        const double t = static_cast<double>(i) / rate_;
        const double freq = Frequency(t);
        const double step = freq / rate_;
        double x = layer_.wave == Wave::Sine
                       ? Partials(t, freq)
                       : Oscillator(layer_.wave, phase_, step, noise_) * layer_.env.At(t);
        phase_ = Wrap(phase_ + step);
        // The factor starts at 1, so the attack keeps its full level, and dips to 1 - depth half a
        // tremolo period later.
        if (layer_.tremoloRate > 0.0)
            x *= 1.0 - layer_.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer_.tremoloRate * t));
        if (layer_.filter.type != FilterType::None) {
            if (i % kFilterUpdate == 0 && layer_.filter.freq.from != layer_.filter.freq.to) UpdateFilter(t);
            x = filter_.Process(x);
        }
        // Dividing by tanh(drive) keeps an input of 1 at 1 while lifting quieter values: with
        // drive 2, 0.5 becomes about 0.79.
        if (layer_.drive > 0.0) x = std::tanh(layer_.drive * x) / std::tanh(layer_.drive);
        return x;
    }

private:
    double Frequency(double t) const {
        double freq = layer_.freq.At(t) * ratio_;
        if (layer_.vibratoRate > 0.0)
            freq *= std::pow(2.0, layer_.vibratoDepth / 12.0 * std::sin(kTwoPi * layer_.vibratoRate * t));
        return freq;
    }

    // A sum of sine partials, each with its own decay, optionally frequency-modulated.
    double Partials(double t, double freq) {
        double fm = 0.0;
        if (layer_.fmIndex > 0.0) {
            const double index =
                layer_.fmDecay > 0.0 ? layer_.fmIndex * std::exp(-t / layer_.fmDecay) : layer_.fmIndex;
            fm = index * std::sin(kTwoPi * fmPhase_);
            fmPhase_ = Wrap(fmPhase_ + freq * layer_.fmRatio / rate_);
        }
        double sum = 0.0;
        for (std::size_t k = 0; k < partials_.size(); ++k) {
            const Partial& p = partials_[k];
            const double partialFreq = freq * p.ratio;
            // A partial close to or above half the sample rate would alias, so it is left out from
            // 21600 Hz at a rate of 48000. Its phase still advances, so it comes back in step if a
            // sweep brings it down again.
            if (partialFreq < 0.45 * rate_)
                sum += p.amp * layer_.env.At(t, p.decay) * std::sin(kTwoPi * phases_[k] + fm);
            phases_[k] = Wrap(phases_[k] + partialFreq / rate_);
        }
        return sum;
    }

    void UpdateFilter(double t) {
        if (layer_.filter.type == FilterType::None) return;
        // The cutoff follows the instance's pitch ratio, so a transposed sound keeps its tone
        // colour.
        filter_.Set(layer_.filter.type, layer_.filter.freq.At(t) * ratio_, layer_.filter.q, rate_);
    }

    const Layer& layer_;
    double ratio_;
    int rate_;
    Xorshift noise_;
    std::vector<Partial> partials_;
    std::vector<double> phases_;
    double phase_ = 0.0;
    double fmPhase_ = 0.0;
    Biquad filter_;
};

double EchoTail(const Recipe& recipe) {
    if (recipe.echoDelay <= 0.0 || recipe.echoMix <= 0.0) return 0.0;
    if (recipe.echoFeedback <= 0.0) return recipe.echoDelay;
    // Repeats go on until they are 60 dB below the dry sound.
    const double repeats = std::max(0.0, std::log(0.001 / recipe.echoMix) / std::log(recipe.echoFeedback));
    return std::min(2.0, recipe.echoDelay * (repeats + 1.0));
}

double Length(const Recipe& recipe) {
    double end = 0.0;
    for (const Layer& layer : recipe.layers) {
        for (const Instance& instance : layer.instances)
            end = std::max(end, instance.at + layer.env.Length());
    }
    return end + EchoTail(recipe) + recipe.tail + kFadeOut;
}

void MixLayers(const Recipe& recipe, int rate, std::vector<double>& mix) {
    const double transpose = std::pow(2.0, recipe.transpose / 12.0);
    for (const Layer& layer : recipe.layers) {
        const std::size_t length = static_cast<std::size_t>(std::ceil(layer.env.Length() * rate));
        for (std::size_t k = 0; k < layer.instances.size(); ++k) {
            const Instance& instance = layer.instances[k];
            // Each instance gets its own noise sequence, and the first uses the layer's seed
            // unchanged. The unsigned arithmetic wraps without error.
            Voice voice(layer, instance.ratio * transpose, layer.seed + 7919u * static_cast<std::uint32_t>(k),
                        rate);
            const std::size_t start = static_cast<std::size_t>(std::lround(instance.at * rate));
            const double gain = layer.gain * instance.gain;
            for (std::size_t i = 0; i < length && start + i < mix.size(); ++i)
                mix[start + i] += gain * voice.Next(i);
        }
    }
}

void Lowpass(std::vector<double>& mix, double freq, int rate) {
    Biquad filter;
    filter.Set(FilterType::Lowpass, freq, 0.707, rate);
    for (double& x : mix) x = filter.Process(x);
}

void Echo(std::vector<double>& mix, const Recipe& recipe, int rate) {
    const std::size_t delay =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(recipe.echoDelay * rate)));
    // A ring buffer holding one delay of sound. Its length is at least 1, because the index below
    // is taken modulo that length.
    std::vector<double> line(delay, 0.0);
    const double damping = 1.0 - std::exp(-kTwoPi * kEchoDamping / rate);
    double smoothed = 0.0;
    std::size_t at = 0;
    for (double& x : mix) {
        const double delayed = line[at];
        smoothed += damping * (delayed - smoothed);
        // The slot is read before it is overwritten, so it holds the value from one delay ago.
        // Damping acts on the fed-back part alone: the first repeat is as bright as the input and
        // later ones grow duller.
        line[at] = x + recipe.echoFeedback * smoothed;
        x += recipe.echoMix * delayed;
        at = (at + 1) % delay;
    }
}

void RemoveDc(std::vector<double>& mix, int rate) {
    const double r = 1.0 - kTwoPi * kDcCorner / rate;
    double previousIn = 0.0, previousOut = 0.0;
    for (double& x : mix) {
        // A constant input cancels in the difference, and what remains in the output shrinks by r
        // per sample, about 0.998 at 48000 Hz.
        const double y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
}

void FadeEdges(std::vector<float>& samples, int rate) {
    const std::size_t in = std::min(samples.size(), static_cast<std::size_t>(kFadeIn * rate));
    const std::size_t out = std::min(samples.size(), static_cast<std::size_t>(kFadeOut * rate));
    // The squared sine starts at exactly 0, so the first and last samples become silent. A fade of
    // zero samples skips its loop and never divides.
    for (std::size_t i = 0; i < in; ++i) {
        const double s = std::sin(0.5 * kPi * static_cast<double>(i) / in);
        samples[i] = static_cast<float>(samples[i] * s * s);
    }
    for (std::size_t i = 0; i < out; ++i) {
        const double s = std::sin(0.5 * kPi * static_cast<double>(i) / out);
        samples[samples.size() - 1 - i] = static_cast<float>(samples[samples.size() - 1 - i] * s * s);
    }
}

}  // namespace

std::vector<float> Render(const Recipe& recipe, int rate) {
    std::vector<double> mix(static_cast<std::size_t>(std::ceil(Length(recipe) * rate)), 0.0);
    MixLayers(recipe, rate, mix);
    if (recipe.lowpass > 0.0) Lowpass(mix, recipe.lowpass, rate);
    if (recipe.echoDelay > 0.0 && recipe.echoMix > 0.0) Echo(mix, recipe, rate);
    RemoveDc(mix, rate);

    std::vector<float> samples(mix.begin(), mix.end());
    const double loudness = Loudness(samples, rate);
    // This must come before the division below, which has no meaning for a silent mix.
    if (loudness <= 0.0) throw RecipeError("sound \"" + recipe.name + "\" is silent");
    // For level -18 the target amplitude is about 0.126, so a measured loudness of 0.25 gives a
    // gain of about 0.5.
    const double gain = std::pow(10.0, recipe.level / 20.0) / loudness;
    for (float& s : samples) s = static_cast<float>(s * gain);
    FadeEdges(samples, rate);

    const double peak = Measure(samples, rate).peakDb;
    if (peak > kPeakLimitDb) {
        std::ostringstream message;
        message.precision(3);
        message << "sound \"" << recipe.name << "\" peaks at " << peak << " dBFS at level " << recipe.level
                << ": lower its level or soften its attack";
        throw RecipeError(message.str());
    }
    return samples;
}

}  // namespace sounds
