#pragma once
// The recipes the game's sounds are synthesised from, read from a JSON file (comments allowed):
//
//   { "rate": 48000,
//     "sounds": {
//       "tick": { "level": -22,
//                 "layers": [ { "wave": "sine", "freq": [1100, 700], "glide": 0.03,
//                               "env": [0.001, 0.06], "gain": 1 } ] } } }
//
// A sound is a sum of layers, levelled so that its Loudness (SoundStats.h) is "level" dB.
// A layer is one voice: a waveform at a frequency (Hz or a note name such as "E5"; a pair
// [from, to] sweeps over "glide" seconds, exponentially unless "glide_curve" is "linear"),
// shaped by an envelope [attack, decay] or [attack, hold, decay] whose decay falls as
// (1 - t/decay)^"curve" to exactly zero. Optional per layer: "partials" [[ratio, amp, decay
// scale], ...] (sine only), "fm" [ratio, index, decay s], "vibrato" [Hz, semitones], "tremolo"
// [Hz, depth 0..1], "filter" {"type": lowpass|highpass|bandpass, "freq": Hz or [from, to] swept
// like the pitch, "q"}, "drive" (soft saturation), "at" (start, s), "gain". A layer plays once,
// or once per entry of "notes" (note names, "every" s apart, or [note, at, gain] triples), or
// "repeat" times ("every" s apart, "jitter" as a fraction of that, "fall" gain per repeat,
// "spread" random detune in semitones); "seed" fixes its noise and randomness.
// Per sound: "echo" [delay s, feedback, mix], "lowpass" (Hz), "tail" (s of silence kept after
// the last layer), and "variants" {"name": semitones, ...}: one file per variant, transposed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Biquad.h"

namespace sounds {

class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// A value moving from `from` to `to` over `time` seconds, then holding `to`.
struct Sweep {
    double from = 0.0;
    double to = 0.0;
    double time = 0.0;
    bool exponential = true;
    double At(double t) const;
};

// Smooth rise over `attack`, flat for `hold`, then (1 - u)^curve down to exactly zero.
struct Envelope {
    double attack = 0.002;
    double hold = 0.0;
    double decay = 0.2;
    double curve = 3.0;
    double Length() const { return attack + hold + decay; }
    // `decayScale` shortens or lengthens the decay (partials that die away faster).
    double At(double t, double decayScale = 1.0) const;
};

struct Partial {
    double ratio = 1.0;
    double amp = 1.0;
    double decay = 1.0;
};

struct Filter {
    FilterType type = FilterType::None;
    Sweep freq;
    double q = 0.707;
};

// One playing of a layer: its start, pitch ratio and gain.
struct Instance {
    double at = 0.0;
    double ratio = 1.0;
    double gain = 1.0;
};

struct Layer {
    Wave wave = Wave::Sine;
    Sweep freq{440.0, 440.0, 0.0, true};
    std::vector<Partial> partials;
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmDecay = 0.0;
    double vibratoRate = 0.0;
    double vibratoDepth = 0.0;  // semitones
    double tremoloRate = 0.0;
    double tremoloDepth = 0.0;
    Filter filter;
    double drive = 0.0;
    Envelope env;
    double gain = 1.0;
    std::vector<Instance> instances;
    std::uint32_t seed = 1;
};

struct Recipe {
    std::string name;  // the clip name, and the file name without ".wav"
    double level = -18.0;
    double transpose = 0.0;  // semitones
    double echoDelay = 0.0;
    double echoFeedback = 0.0;
    double echoMix = 0.0;
    double lowpass = 0.0;
    double tail = 0.02;
    std::vector<Layer> layers;
};

struct RecipeBook {
    int rate = 48000;
    std::vector<Recipe> recipes;  // sorted by name, variants expanded
    const Recipe* Find(const std::string& name) const;
};

// Throws RecipeError naming `source`, the sound, the layer and the field at fault.
RecipeBook ParseRecipes(const std::string& text, const std::string& source);
RecipeBook LoadRecipes(const std::string& path);

// "A4" is 440 Hz; "C#5", "Bb3" and so on. Throws RecipeError on anything else.
double NoteFrequency(const std::string& note);

}  // namespace sounds
