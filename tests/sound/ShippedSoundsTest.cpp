/*
 * Checks the shipped sound files against limits for format, loudness and length, and against a
 * fresh rendering of the recipes they are made from. The remaining tests feed small recipes and
 * WAV byte strings to the same tools and look for the reason in the error text. Recipes go from
 * text to a book, from the book to samples, and from there to files that can be compared again.
 * Tests that write files do so in a scratch folder, so the shipped sounds are only read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameClips.h"
#include "SoundBank.h"
#include "SoundRecipe.h"
#include "SoundStats.h"
#include "Synth.h"
#include "Wav.h"

namespace {

namespace fs = std::filesystem;

const std::string kSoundDir = std::string(TRUCKLOAD_TEST_ASSETS) + "/Sounds";

// Gives the message of the exception, or an empty string when nothing is thrown. Callers search it
// for a non-empty text, so an action that wrongly succeeds fails the test too.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Wraps one layer in a book with the single sound "tap". The layer {"freq": 440} becomes
// {"sounds": {"tap": {"level": -20, "layers": [{"freq": 440}]}}}. The sound fields are pasted in
// before a comma, so they must not be empty.
std::string Recipes(const std::string& layer, const std::string& sound = "\"level\": -20") {
    return R"({"sounds": {"tap": {)" + sound + R"(, "layers": [)" + layer + "]}}}";
}

// The process id and test name keep folders apart when tests run at the same time.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("truckload_sounds_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

}  // namespace

TEST(ShippedSounds, AreMono16BitCleanQuietAtTheEdgesAndShort) {
    for (const auto& [clip, maxSeconds] : kGameClips) {
        SCOPED_TRACE(clip);
        const sounds::WavFile wav = sounds::ReadWav(kSoundDir + "/" + clip + ".wav");
        EXPECT_EQ(wav.channels, 1);
        // The same rate the mixer test expects the output to open at.
        EXPECT_EQ(wav.rate, 48000);
        const sounds::SoundStats stats = sounds::Measure(sounds::ToFloat(wav.samples), wav.rate);
        EXPECT_LE(stats.peakDb, -1.0) << "clips";
        EXPECT_LT(std::fabs(stats.dcOffset), 0.001);
        // A clip that begins and ends on exact zero joins the silence around it without a jump.
        EXPECT_EQ(wav.samples.front(), 0);
        EXPECT_EQ(wav.samples.back(), 0);
        // The start may be much steeper than the end, which leaves room for sounds with a sharp
        // attack.
        EXPECT_LT(stats.edgeStart, 0.03) << "starts with a click";
        EXPECT_LT(stats.edgeEnd, 0.002) << "ends with a click";
        EXPECT_GT(stats.seconds, 0.05);
        EXPECT_LE(stats.seconds, maxSeconds);
        // Both bounds together keep the clips within 11 dB of each other.
        EXPECT_GE(stats.loudnessDb, -26.0);
        EXPECT_LE(stats.loudnessDb, -15.0);
    }
}

TEST(ShippedSounds, AreWhatTheirRecipesRenderTo) {
    const sounds::RecipeBook book = sounds::LoadRecipes(TRUCKLOAD_SOUND_RECIPES);
    // Each variant counts as a recipe of its own, so gem0 to gem3 make four, as they do in the
    // clip list.
    EXPECT_EQ(book.recipes.size(), kGameClips.size());
    const std::vector<std::string> problems = sounds::CheckSounds(book, kSoundDir);
    // The message is only built when the expectation fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front() << "\nregenerate: cmake --build build --target sounds";
    const sounds::Recipe& flip = *book.Find("flip");
    // Rendering has to be repeatable, noise included where a recipe uses it, or comparing files
    // with a new rendering would report differences at random.
    EXPECT_EQ(sounds::Render(flip, book.rate), sounds::Render(flip, book.rate));
}

TEST(ShippedSounds, VariantsShiftTheirPitch) {
    const sounds::RecipeBook book = sounds::LoadRecipes(TRUCKLOAD_SOUND_RECIPES);
    EXPECT_EQ(book.Find("gem0")->transpose, 0.0);
    EXPECT_EQ(book.Find("gem3")->transpose, 7.0);
    EXPECT_EQ(book.Find("gem"), nullptr) << "a sound with variants is only its variants";
}

TEST_F(ScratchFolder, CheckFindsStaleMissingAndStrayFiles) {
    const sounds::RecipeBook book =
        sounds::ParseRecipes(Recipes(R"({"freq": "A5", "env": [0.002, 0.1]})"), "test.json");
    sounds::WriteSounds(book, dir_.string());
    // Files just written must pass, which shows that the problems found below come from the
    // changes made to them.
    EXPECT_TRUE(sounds::CheckSounds(book, dir_.string()).empty());

    sounds::WavFile wav = sounds::ReadWav((dir_ / "tap.wav").string());
    // A change of 3 steps in a single 16-bit sample must already be reported.
    wav.samples[wav.samples.size() / 3] += 3;
    sounds::WriteWav((dir_ / "tap.wav").string(), wav.samples, wav.rate);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // check. Its content is no valid WAV, yet it is reported as a stray and not as unreadable.
    std::ofstream((dir_ / "old.wav").string()) << "RIFF";
    auto problems = sounds::CheckSounds(book, dir_.string());
    // The indexing below relies on this count and on recipe problems coming before stray files.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("tap.wav differs from its recipe at sample"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("old.wav is made by no recipe"), std::string::npos) << problems[1];

    fs::remove(dir_ / "tap.wav");
    problems = sounds::CheckSounds(book, dir_.string());
    // The stray file is still in the folder, so only the first entry, the missing file, is looked
    // at.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("cannot read"), std::string::npos) << problems[0];
}

TEST(SoundRecipes, FaultsNameTheSoundLayerAndField) {
    // Each text carries a fault that its expected fragment names. Layers are counted from 1 in the
    // messages, and for broken JSON the parser's own message follows the file name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Recipes(R"({"freq": "H4", "env": [0.01, 0.1]})"),
         "sound \"tap\" layer 1: \"freq\" \"H4\" is not a note"},
        {Recipes(R"({"freq": 440, "env": [0.01, 0.1], "gian": 1})"),
         "layer 1: \"gian\" is not a layer field"},
        {Recipes(R"({"freq": 440})"), "layer 1: \"env\" is missing"},
        {Recipes(R"({"wave": "pulse", "freq": 440, "env": [0.01, 0.1]})"), "\"wave\" must be one of"},
        {Recipes(R"({"wave": "noise", "partials": [[1, 1]], "env": [0.01, 0.1]})"),
         "\"partials\" only shape a sine"},
        {Recipes(R"({"freq": 440, "env": [0.01, 0.1]})", "\"level\": 0"),
         "\"level\" must be between -60 and -3"},
        {Recipes(R"({"freq": 440, "env": [0.01, 0.1], "filter": {"type": "comb", "freq": 1}})"),
         "\"filter\" needs a \"type\""},
        {R"({"sounds": {"../tap": {"layers": [{"freq": 440, "env": [0.01, 0.1]}]}}})", "is not a clip name"},
        {R"({"sounds": {"tap": {"layers": []}}})", "\"layers\" must be a non-empty list"},
        {R"({"sounds": {)", "test.json: [json.exception.parse_error"},
    };
    for (const auto& entry : cases) {
        // A plain reference can be captured by the lambda below; in C++17 a structured binding
        // cannot.
        const std::string& text = entry.first;
        const std::string& expected = entry.second;
        const std::string error = ErrorOf([&text] { sounds::ParseRecipes(text, "test.json"); });
        EXPECT_NE(error.find(expected), std::string::npos) << text << "\n  gave: " << error;
    }
}

TEST(SoundRecipes, ASoundThatWouldClipIsRefused) {
    // A 3 ms tick levelled to -3 dB would need a peak far above full scale.
    const auto book = sounds::ParseRecipes(
        Recipes(R"({"freq": 2000, "env": [0.0005, 0.003]})", "\"level\": -3"), "test.json");
    // Parsing accepts the recipe because -3 is the top of the allowed range. The peak is known
    // only once the samples exist, so the refusal comes from Render.
    const std::string error = ErrorOf([&book] { sounds::Render(book.recipes[0], book.rate); });
    EXPECT_NE(error.find("sound \"tap\" peaks at"), std::string::npos) << error;
}

TEST(SoundRecipes, NotesAreNamedInEqualTemperament) {
    EXPECT_DOUBLE_EQ(sounds::NoteFrequency("A4"), 440.0);
    // C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.626. C sharp and D flat are the same
    // key, four semitones above A4.
    EXPECT_NEAR(sounds::NoteFrequency("C4"), 261.626, 0.001);
    EXPECT_NEAR(sounds::NoteFrequency("C#5"), sounds::NoteFrequency("Db5"), 1e-9);
    EXPECT_DOUBLE_EQ(sounds::NoteFrequency("A5"), 880.0);
}

TEST(WavFiles, BrokenFilesAreRefusedWithTheReason) {
    const std::string good = sounds::EncodeWav({0, 100, -100, 0}, 48000);
    std::string eightBit = good;
    // Byte 34 is the low byte of the bits-per-sample field, so 16 becomes 8 and the rest stays
    // valid.
    eightBit[34] = 8;
    // The good file has a 44-byte header and 8 bytes of samples. Cut at 46, it keeps 2 of the 8
    // bytes its data chunk announces; cut at 36, it ends right before that chunk.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not a RIFF WAVE file"},
        {good.substr(0, 46), "chunk \"data\" runs past the end"},
        {good.substr(0, 36), "no \"data\" chunk"},
        {eightBit, "8-bit samples, not 16-bit"},
    };
    for (const auto& entry : cases) {
        const std::string& bytes = entry.first;
        const std::string& expected = entry.second;
        const std::string error = ErrorOf([&bytes] { sounds::DecodeWav(bytes, "x.wav"); });
        EXPECT_NE(error.find("x.wav: " + expected), std::string::npos) << error;
    }
    // The uncut bytes still decode to the samples they were made from, so the refusals above are
    // due to the damage alone.
    EXPECT_EQ(sounds::DecodeWav(good, "x.wav").samples, (std::vector<std::int16_t>{0, 100, -100, 0}));
}
