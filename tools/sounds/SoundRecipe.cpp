/*
 * Turns the JSON description of sounds into a RecipeBook, and evaluates the sweeps and envelopes
 * it holds. LoadRecipes reads the text, ParseRecipes walks the sounds, ReadRecipe and ReadLayer
 * build each one from small field readers, and AddRecipe checks the name before storing it. A
 * Where travels down with the readers so that an error names the sound, layer and field. The first
 * error throws a RecipeError and no partial book is returned.
 */
#include "SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "FileBytes.h"
#include "Xorshift.h"

namespace sounds {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;

// Where a field sits, for error messages: "Sounds.json: sound "flip" layer 2".
struct Where {
    std::string text;
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw RecipeError(text + ": \"" + field + "\" " + problem);
    }
};

// FNV-1a over the bytes of the name, with one more round for the layer; unsigned overflow wraps,
// as the hash needs. The seed depends on name and position, so renaming a sound or reordering its
// layers changes the random values of layers without their own "seed".
std::uint32_t NameSeed(const std::string& name, std::size_t layer) {
    std::uint32_t hash = 2166136261u;
    // An unsigned char keeps bytes above 127 from being sign-extended into the hash.
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return (hash ^ static_cast<std::uint32_t>(layer + 1)) * 16777619u;
}

double Number(const json& value, const Where& where, const std::string& field, double min, double max) {
    if (!value.is_number()) where.Fail(field, "must be a number");
    const double number = value.get<double>();
    // Both limits are allowed values. NaN would pass the two comparisons, so it needs the isfinite
    // test.
    if (!std::isfinite(number) || number < min || number > max) {
        std::ostringstream range;
        range << "must be between " << min << " and " << max;
        where.Fail(field, range.str());
    }
    return number;
}

double Optional(const json& object, const char* field, double fallback, const Where& where, double min,
                double max) {
    const auto it = object.find(field);
    // The fallback is returned without a range check. A key that is present but null is not a
    // missing key and fails in Number.
    return it == object.end() ? fallback : Number(*it, where, field, min, max);
}

double Frequency(const json& value, const Where& where, const std::string& field) {
    // A string is taken as a note name, so "A4" and 440 mean the same. The inner error is thrown
    // again with the sound and layer added.
    if (value.is_string()) {
        try {
            return NoteFrequency(value.get<std::string>());
        } catch (const RecipeError& error) {
            where.Fail(field, error.what());
        }
    }
    return Number(value, where, field, 1.0, 24000.0);
}

// A number or note name, or a pair [from, to].
Sweep ReadSweep(const json& value, const Where& where, const std::string& field) {
    if (value.is_array()) {
        if (value.size() != 2) where.Fail(field, "must be one value or a pair [from, to]");
        // The time of 0 is a placeholder in both returns; ReadLayer sets the real glide time once
        // the envelope is known.
        return {Frequency(value[0], where, field), Frequency(value[1], where, field), 0.0, true};
    }
    const double f = Frequency(value, where, field);
    // Equal ends make Sweep::At return a constant.
    return {f, f, 0.0, true};
}

Wave ReadWave(const json& layer, const Where& where) {
    static const std::map<std::string, Wave> waves = {{"sine", Wave::Sine},
                                                      {"triangle", Wave::Triangle},
                                                      {"square", Wave::Square},
                                                      {"saw", Wave::Saw},
                                                      {"noise", Wave::Noise}};
    const auto it = layer.find("wave");
    if (it == layer.end()) return Wave::Sine;
    // A value that is not a string and an unknown name both fall through to the same message.
    if (it->is_string()) {
        if (auto found = waves.find(it->get<std::string>()); found != waves.end()) return found->second;
    }
    where.Fail("wave", "must be one of sine, triangle, square, saw, noise");
}

Envelope ReadEnvelope(const json& layer, const Where& where) {
    Envelope env;
    const auto it = layer.find("env");
    if (it == layer.end()) where.Fail("env", "is missing: every layer needs [attack, decay]");
    if (!it->is_array() || it->size() < 2 || it->size() > 3)
        where.Fail("env", "must be [attack, decay] or [attack, hold, decay] in seconds");
    const json& e = *it;
    env.attack = Number(e[0], where, "env", 0.0005, 5.0);
    // Decay is the last entry in either form: [0.01, 0.3] decays for 0.3 s, and [0.01, 0.1, 0.3]
    // holds for 0.1 s before doing the same.
    if (e.size() == 3) env.hold = Number(e[1], where, "env", 0.0, 10.0);
    // The lower limit keeps the division by the decay in Envelope::At away from zero.
    env.decay = Number(e[e.size() - 1], where, "env", 0.001, 10.0);
    env.curve = Optional(layer, "curve", 3.0, where, 0.25, 12.0);
    return env;
}

std::vector<Partial> ReadPartials(const json& layer, Wave wave, const Where& where) {
    std::vector<Partial> partials;
    const auto it = layer.find("partials");
    if (it == layer.end()) return partials;
    if (wave != Wave::Sine) where.Fail("partials", "only shape a sine layer");
    if (!it->is_array() || it->empty())
        where.Fail("partials", "must be a list of [ratio, amp] or [ratio, amp, decay]");
    for (const json& p : *it) {
        if (!p.is_array() || p.size() < 2 || p.size() > 3)
            where.Fail("partials", "entries must be [ratio, amp] or [ratio, amp, decay scale]");
        // A partial without a third number gets a decay scale of 1, which leaves the layer's decay
        // as it is.
        partials.push_back({Number(p[0], where, "partials", 0.01, 64.0),
                            Number(p[1], where, "partials", 0.0, 4.0),
                            p.size() == 3 ? Number(p[2], where, "partials", 0.01, 8.0) : 1.0});
    }
    return partials;
}

// [a, b] or [a, b, c] of numbers within the given limits.
std::vector<double> Tuple(const json& layer, const char* field, std::size_t minSize, std::size_t maxSize,
                          const Where& where, double min, double max) {
    const auto it = layer.find(field);
    // An empty result means the field is missing. Callers can rely on that because they ask for at
    // least two numbers.
    if (it == layer.end()) return {};
    // One pair of limits covers all the numbers of a tuple, so callers that need a tighter limit
    // on one of them apply it themselves.
    if (!it->is_array() || it->size() < minSize || it->size() > maxSize)
        where.Fail(field, "must be a list of " + std::to_string(minSize) + " to " + std::to_string(maxSize) +
                              " numbers");
    std::vector<double> values;
    for (const json& v : *it) values.push_back(Number(v, where, field, min, max));
    return values;
}

Filter ReadFilter(const json& layer, const Where& where) {
    Filter filter;
    const auto it = layer.find("filter");
    if (it == layer.end()) return filter;
    if (!it->is_object()) where.Fail("filter", "must be an object {\"type\", \"freq\", \"q\"}");
    // HighShelf exists in FilterType but cannot be chosen from a recipe.
    static const std::map<std::string, FilterType> types = {{"lowpass", FilterType::Lowpass},
                                                            {"highpass", FilterType::Highpass},
                                                            {"bandpass", FilterType::Bandpass}};
    const auto type = it->find("type");
    if (type == it->end() || !type->is_string() || !types.count(type->get<std::string>()))
        where.Fail("filter", "needs a \"type\": lowpass, highpass or bandpass");
    filter.type = types.at(type->get<std::string>());
    const auto freq = it->find("freq");
    if (freq == it->end()) where.Fail("filter", "needs a \"freq\"");
    // Only the two ends matter here; ReadLayer overwrites the time and the curve afterwards.
    filter.freq = ReadSweep(*freq, where, "filter freq");
    // Set divides by q, so the lower limit must stay above zero.
    filter.q = Optional(*it, "q", 0.707, where, 0.1, 30.0);
    return filter;
}

// The playings of a layer: one at "at", one per note, or "repeat" of them.
std::vector<Instance> ReadInstances(const json& layer, const Layer& voice, const Where& where) {
    const double at = Optional(layer, "at", 0.0, where, 0.0, 10.0);
    const double every = Optional(layer, "every", 0.1, where, 0.0, 5.0);
    std::vector<Instance> instances;
    // Notes take precedence: "repeat", "jitter", "fall" and "spread" are then accepted but not
    // read.
    if (const auto notes = layer.find("notes"); notes != layer.end()) {
        if (!notes->is_array() || notes->empty()) where.Fail("notes", "must be a list of notes");
        for (std::size_t i = 0; i < notes->size(); ++i) {
            const json& note = (*notes)[i];
            if (note.is_array()) {
                if (note.size() < 2 || note.size() > 3)
                    where.Fail("notes", "entries must be [note, at] or [note, at, gain]");
                // An entry with its own time is placed relative to "at" and ignores "every". Pitch
                // is stored as a ratio to the start of the layer's sweep: with "freq" 440, the
                // note A5 at 880 Hz gives 2.
                instances.push_back({at + Number(note[1], where, "notes", 0.0, 10.0),
                                     Frequency(note[0], where, "notes") / voice.freq.from,
                                     note.size() == 3 ? Number(note[2], where, "notes", 0.0, 4.0) : 1.0});
            } else {
                // Timing follows the index in the list: with "at" 0.5 and "every" 0.1, the third
                // note starts at 0.7.
                instances.push_back({at + every * static_cast<double>(i),
                                     Frequency(note, where, "notes") / voice.freq.from, 1.0});
            }
        }
        return instances;
    }
    // The cast drops a fraction, so 2.9 plays twice.
    const int repeat = static_cast<int>(Optional(layer, "repeat", 1, where, 1, 64));
    const double jitter = Optional(layer, "jitter", 0.0, where, 0.0, 1.0);
    const double fall = Optional(layer, "fall", 1.0, where, 0.0, 4.0);
    const double spread = Optional(layer, "spread", 0.0, where, 0.0, 24.0);
    // The seed is altered so that these draws do not repeat a sequence started from voice.seed
    // itself.
    Xorshift random(voice.seed ^ 0x5bd1e995u);
    double gain = 1.0;
    for (int i = 0; i < repeat; ++i) {
        double start = at + every * i;
        // The first playing is not shifted, so the layer begins exactly at "at". The draw happens
        // even with a jitter of 0, so changing "jitter" leaves the pitches from "spread" alone;
        // adding or reordering draws would change the sounds.
        if (i > 0) start += jitter * every * 0.5 * random.Uniform();
        // "spread" is in semitones: 12 with a draw of 0.5 gives 2^0.5, about 1.41 times the pitch.
        // The limit at 0 keeps a shifted start from falling before the sound.
        instances.push_back({std::max(0.0, start), std::pow(2.0, spread * random.Uniform() / 12.0), gain});
        // With "fall" 0.5 the gains run 1, 0.5, 0.25.
        gain *= fall;
    }
    return instances;
}

// The order of reading matters: the wave decides whether "freq" and "partials" are valid, the
// envelope gives the default glide time, and ReadInstances needs the finished seed and frequency.
Layer ReadLayer(const json& layer, const Where& where, std::uint32_t defaultSeed) {
    if (!layer.is_object()) throw RecipeError(where.text + ": a layer must be an object");
    static const std::set<std::string> known = {
        "wave",    "freq",   "glide",  "glide_curve", "partials", "fm",     "vibrato",
        "tremolo", "filter", "drive",  "env",         "curve",    "gain",   "at",
        "notes",   "every",  "repeat", "jitter",      "fall",     "spread", "seed"};
    // A misspelled field would otherwise silently leave its default in place.
    for (const auto& [key, value] : layer.items()) {
        if (!known.count(key)) where.Fail(key, "is not a layer field");
    }
    Layer voice;
    voice.wave = ReadWave(layer, where);
    // A double holds every 32-bit integer exactly, so no seed is rounded on the way through
    // Optional.
    voice.seed = static_cast<std::uint32_t>(Optional(layer, "seed", defaultSeed, where, 0, 4294967295.0));
    if (const auto freq = layer.find("freq"); freq != layer.end()) {
        // ReadSweep replaces the whole sweep, so the time and curve must be set after this.
        voice.freq = ReadSweep(*freq, where, "freq");
    } else if (voice.wave != Wave::Noise && !layer.contains("notes")) {
        where.Fail("freq", "is missing");
    }
    voice.env = ReadEnvelope(layer, where);
    // Without "glide" the pitch moves over the envelope's length.
    voice.freq.time = Optional(layer, "glide", voice.env.Length(), where, 0.001, 10.0);
    if (const auto curve = layer.find("glide_curve"); curve != layer.end()) {
        // A value that is not a string equals neither name, so it is refused here too.
        if (*curve != "exp" && *curve != "linear") where.Fail("glide_curve", "must be \"exp\" or \"linear\"");
        voice.freq.exponential = *curve == "exp";
    }
    voice.partials = ReadPartials(layer, voice.wave, where);
    if (auto fm = Tuple(layer, "fm", 2, 3, where, 0.0, 64.0); !fm.empty()) {
        voice.fmRatio = fm[0];
        voice.fmIndex = fm[1];
        voice.fmDecay = fm.size() == 3 ? fm[2] : 0.0;
    }
    if (auto vibrato = Tuple(layer, "vibrato", 2, 2, where, 0.0, 100.0); !vibrato.empty()) {
        voice.vibratoRate = vibrato[0];
        voice.vibratoDepth = vibrato[1];
    }
    if (auto tremolo = Tuple(layer, "tremolo", 2, 2, where, 0.0, 200.0); !tremolo.empty()) {
        voice.tremoloRate = tremolo[0];
        // The tuple's limit of 200 is there for the rate; the depth stops at 1.
        voice.tremoloDepth = std::min(tremolo[1], 1.0);
    }
    voice.filter = ReadFilter(layer, where);
    // The filter moves over the same time as the pitch but always exponentially; "glide_curve" has
    // no effect on it.
    voice.filter.freq.time = voice.freq.time;
    voice.filter.freq.exponential = true;
    voice.drive = Optional(layer, "drive", 0.0, where, 0.0, 20.0);
    voice.gain = Optional(layer, "gain", 1.0, where, 0.0, 8.0);
    voice.instances = ReadInstances(layer, voice, where);
    return voice;
}

// "variants" is accepted as a field here, but ParseRecipes reads it.
Recipe ReadRecipe(const std::string& name, const json& sound, const std::string& source) {
    const Where where{source + ": sound \"" + name + "\""};
    if (!sound.is_object()) throw RecipeError(where.text + " must be an object");
    static const std::set<std::string> known = {"level", "layers", "echo", "lowpass", "tail", "variants"};
    for (const auto& [key, value] : sound.items()) {
        if (!known.count(key)) where.Fail(key, "is not a sound field");
    }
    Recipe recipe;
    recipe.name = name;
    recipe.level = Optional(sound, "level", -18.0, where, -60.0, -3.0);
    recipe.lowpass = Optional(sound, "lowpass", 0.0, where, 0.0, 24000.0);
    recipe.tail = Optional(sound, "tail", 0.02, where, 0.0, 5.0);
    if (auto echo = Tuple(sound, "echo", 3, 3, where, 0.0, 2.0); !echo.empty()) {
        recipe.echoDelay = echo[0];
        // A feedback below 1 makes each echo weaker than the one before, so the echoes die out.
        recipe.echoFeedback = std::min(echo[1], 0.9);
        recipe.echoMix = echo[2];
    }
    const auto layers = sound.find("layers");
    if (layers == sound.end() || !layers->is_array() || layers->empty())
        where.Fail("layers", "must be a non-empty list");
    for (std::size_t i = 0; i < layers->size(); ++i) {
        // Messages count layers from 1, while the seed uses the index from 0.
        const Where layerWhere{where.text + " layer " + std::to_string(i + 1)};
        recipe.layers.push_back(ReadLayer((*layers)[i], layerWhere, NameSeed(name, i)));
    }
    return recipe;
}

// SoundPath turns the name into a file name, so a slash or a dot would change which file is meant.
// An empty name is refused.
bool IsClipName(const std::string& name) {
    // Passing a negative char to isalnum is undefined, hence the unsigned parameter.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

void AddRecipe(RecipeBook& book, Recipe recipe, const std::string& source) {
    if (!IsClipName(recipe.name))
        throw RecipeError(source + ": \"" + recipe.name +
                          "\" is not a clip name (letters, digits, '_' and '-')");
    // Catches a variant that has the same name as another sound or as a variant of another sound.
    if (book.Find(recipe.name))
        throw RecipeError(source + ": sound \"" + recipe.name + "\" is defined twice");
    book.recipes.push_back(std::move(recipe));
}

}  // namespace

double Sweep::At(double t) const {
    if (from == to || t <= 0.0) return from;
    // Past its time the sweep stays at `to`, and with a time of 0 it jumps there at once. Halfway
    // from 200 to 800 the exponential form gives 200 * 4^0.5 = 400, the linear one 500. The
    // exponential form needs `from` above zero, which Frequency ensures for values that are read.
    const double u = time > 0.0 ? std::min(t / time, 1.0) : 1.0;
    return exponential ? from * std::pow(to / from, u) : from + (to - from) * u;
}

double Envelope::At(double t, double decayScale) const {
    if (t < 0.0) return 0.0;
    if (t < attack) {
        // The squared sine rises from 0 to 1 with a flat start and end; halfway through the attack
        // it is 0.5.
        const double s = std::sin(0.5 * kPi * t / attack);
        return s * s;
    }
    t -= attack;
    if (t < hold) return 1.0;
    // `decayScale` stretches only the decay, not the attack or hold. With a curve of 3 the level
    // halfway through is 0.5^3 = 0.125, and it reaches exactly 0 at the end.
    const double u = (t - hold) / (decay * decayScale);
    return u >= 1.0 ? 0.0 : std::pow(1.0 - u, curve);
}

// The pointer refers into `recipes`, so adding to or sorting that vector makes it stale.
const Recipe* RecipeBook::Find(const std::string& name) const {
    for (const Recipe& recipe : recipes) {
        if (recipe.name == name) return &recipe;
    }
    return nullptr;
}

double NoteFrequency(const std::string& note) {
    // Semitones from the A of the same octave. Octaves change at C, so C lies 9 below A and B lies
    // 2 above.
    static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                              {'G', -2}, {'A', 0},  {'B', 2}};
    const auto bad = [&note]() {
        return RecipeError("\"" + note + "\" is not a note such as A4, C#5 or Bb3");
    };
    if (note.size() < 2 || note.size() > 3 || !steps.count(note[0])) throw bad();
    int semitones = steps.at(note[0]);
    std::size_t pos = 1;
    if (note[pos] == '#')
        ++semitones, ++pos;
    else if (note[pos] == 'b')
        --semitones, ++pos;
    // Exactly one octave digit must remain. The length test comes first and also stops "A#", which
    // has no digit to read.
    if (pos + 1 != note.size() || note[pos] < '0' || note[pos] > '8') throw bad();
    // C#5 gives -9 + 1 + 12 = 4 semitones above A4, about 554.4 Hz. Cb4 gives -10, the same as B3.
    semitones += (note[pos] - '4') * 12;
    return 440.0 * std::pow(2.0, semitones / 12.0);
}

RecipeBook ParseRecipes(const std::string& text, const std::string& source) {
    json root;
    try {
        // The last argument lets recipe files contain comments; the one before it makes syntax
        // errors throw.
        root = json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& error) {
        throw RecipeError(source + ": " + error.what());
    }
    if (!root.is_object())
        throw RecipeError(source + ": the recipes must be an object {\"rate\", \"sounds\"}");
    RecipeBook book;
    const Where where{source};
    book.rate = static_cast<int>(Optional(root, "rate", 48000, where, 8000, 96000));
    const auto sounds = root.find("sounds");
    if (sounds == root.end() || !sounds->is_object() || sounds->empty())
        where.Fail("sounds", "must be an object of named sounds");
    for (const auto& [name, sound] : sounds->items()) {
        Recipe recipe = ReadRecipe(name, sound, source);
        const auto variants = sound.find("variants");
        // A sound with "variants" is stored only under the variant names, not under its own.
        if (variants == sound.end()) {
            AddRecipe(book, std::move(recipe), source);
            continue;
        }
        if (!variants->is_object() || variants->empty())
            throw RecipeError(source + ": sound \"" + name + "\" \"variants\" must map names to semitones");
        for (const auto& [variant, semitones] : variants->items()) {
            // The copy keeps the layers and their seeds, so variants of a sound share their random
            // values and differ in name and transposition only.
            Recipe copy = recipe;
            copy.name = variant;
            copy.transpose =
                Number(semitones, Where{source + ": sound \"" + name + "\""}, "variants", -24, 24);
            AddRecipe(book, std::move(copy), source);
        }
    }
    // AddRecipe keeps names unique, so the order is fully determined and does not depend on which
    // sound a variant came from.
    std::sort(book.recipes.begin(), book.recipes.end(),
              [](const Recipe& a, const Recipe& b) { return a.name < b.name; });
    return book;
}

RecipeBook LoadRecipes(const std::string& path) {
    const std::optional<std::string> text = ReadFileBytes(path);
    if (!text) throw RecipeError("cannot read the sound recipes " + path);
    // The path becomes the source shown at the start of error messages.
    return ParseRecipes(*text, path);
}

}  // namespace sounds
