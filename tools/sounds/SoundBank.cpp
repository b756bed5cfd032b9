/*
 * Writes recipes as WAV files and checks a folder of WAV files against the recipes. Both
 * directions use the same Render and ToPcm16 steps and the same SoundPath naming, so a check
 * compares a file with what a write would produce. Writing stops at the first error, while
 * checking gathers a line for each problem and goes on.
 */
#include "SoundBank.h"

#include <cstdlib>
#include <filesystem>

#include "Synth.h"
#include "Wav.h"

namespace sounds {
namespace {

namespace fs = std::filesystem;

// Why `wav` is not what `recipe` renders to, or "" when it is.
std::string Difference(const Recipe& recipe, int rate, const WavFile& wav) {
    // Comes before rendering, because samples at another rate or channel count cannot be compared
    // one by one.
    if (wav.channels != 1 || wav.rate != rate)
        return "is " + std::to_string(wav.channels) + " channel(s) at " + std::to_string(wav.rate) +
               " Hz, not mono at " + std::to_string(rate) + " Hz";
    const std::vector<std::int16_t> expected = ToPcm16(Render(recipe, rate));
    if (expected.size() != wav.samples.size())
        return "has " + std::to_string(wav.samples.size()) + " samples, its recipe " +
               std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The 16-bit values are subtracted as int, so even 32767 - (-32768) does not overflow.
        if (std::abs(expected[i] - wav.samples[i]) > kShippedTolerance)
            return "differs from its recipe at sample " + std::to_string(i);
    }
    return {};
}

}  // namespace

std::string SoundPath(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / (name + ".wav")).string();
}

std::vector<WrittenSound> WriteSounds(const RecipeBook& book, const std::string& folder,
                                      const std::vector<std::string>& names) {
    std::vector<const Recipe*> chosen;
    for (const std::string& name : names) {
        // All names are looked up before the folder is touched, so an unknown name throws without
        // writing anything. The pointers refer into `book`.
        const Recipe* recipe = book.Find(name);
        if (!recipe) throw RecipeError("no recipe named \"" + name + "\"");
        chosen.push_back(recipe);
    }
    if (names.empty()) {
        for (const Recipe& recipe : book.recipes) chosen.push_back(&recipe);
    }
    fs::create_directories(folder);
    std::vector<WrittenSound> written;
    for (const Recipe* recipe : chosen) {
        const std::vector<float> samples = Render(*recipe, book.rate);
        const std::vector<std::int16_t> pcm = ToPcm16(samples);
        // The statistics are measured on the rounded 16-bit samples that go into the file, not on
        // the float render. The size stays 0 until the file exists.
        WrittenSound sound{recipe->name, SoundPath(folder, recipe->name), 0,
                           Measure(ToFloat(pcm), book.rate)};
        WriteWav(sound.path, pcm, book.rate);
        sound.bytes = static_cast<std::size_t>(fs::file_size(sound.path));
        written.push_back(sound);
    }
    return written;
}

std::vector<std::string> CheckSounds(const RecipeBook& book, const std::string& folder) {
    std::vector<std::string> problems;
    for (const Recipe& recipe : book.recipes) {
        const std::string path = SoundPath(folder, recipe.name);
        // Caught per recipe, so one bad file or recipe does not hide the problems of the others.
        try {
            if (std::string problem = Difference(recipe, book.rate, ReadWav(path)); !problem.empty())
                problems.push_back(path + " " + problem);
        } catch (const WavError& error) {
            problems.push_back(error.what());
        } catch (const RecipeError& error) {
            problems.push_back(error.what());
        }
    }
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".wav" && !book.Find(entry.path().stem().string()))
            problems.push_back(entry.path().string() + " is made by no recipe");
    }
    return problems;
}

}  // namespace sounds
