#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameClips.h"
#include "Wav.h"
#include "runtime/Assets.h"
#include "runtime/Log.h"
#include "runtime/MixerAudio.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kBufferFrames = 512;
// A play lands at the start of the next buffer the mixer fills after it, or the one after
// when a buffer was being filled at that moment.
constexpr std::int64_t kOnsetSlack = 2 * kBufferFrames;

std::atomic<std::int64_t> mixedBytes{0};

void CountMixed(void*, Uint8*, int length) {
    mixedBytes += length;
}

// Set before the output opens, so that it counts from the first buffer on.
void CountMixedOutput() {
    mixedBytes = 0;
    Mix_SetPostMix(CountMixed, nullptr);
}

// Frames the mixer has produced so far: the position in the output file.
std::int64_t MixedFrames() {
    return mixedBytes.load() / 4;
}

// False when the output stops moving.
bool WaitUntilMixed(std::int64_t frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (MixedFrames() < frame) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct Played {
    std::string clip;
    std::int64_t frame;  // output position when Play was called
};

class LogCapture {
public:
    LogCapture() {
        rt::Log::SetSink([this](rt::LogLevel level, std::string_view message) {
            if (level == rt::LogLevel::Error) errors.emplace_back(message);
        });
    }
    ~LogCapture() { rt::Log::SetSink(nullptr); }
    std::vector<std::string> errors;
};

// The output driver of a test, and a scratch folder for what it writes.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
        dir_ = fs::temp_directory_path() / ("truckload_sound_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        Mix_SetPostMix(nullptr, nullptr);
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"})
            ::unsetenv(name);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The disk driver writes the mixed output to a file; a delay of 1 ms per buffer runs it
    // about ten times faster than real time.
    void UseDiskOutput(bool fast) {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", OutputFile().c_str(), 1);
        if (fast) ::setenv("SDL_DISKAUDIODELAY", "1", 1);
    }

    std::string OutputFile() const { return (dir_ / "output.raw").string(); }

    // Interleaved stereo frames as written by the disk driver.
    std::vector<std::int16_t> ReadOutput() const {
        std::ifstream in(OutputFile(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    fs::path dir_;
};

std::vector<std::int16_t> Clip(const std::string& name) {
    return sounds::ReadWav(std::string(TRUCKLOAD_TEST_ASSETS) + "/Sounds/" + name + ".wav").samples;
}

// Largest difference between both channels of the output and the clip started at `onset`,
// over the clip's samples [from, to).
int Mismatch(const std::vector<std::int16_t>& output, std::int64_t onset,
             const std::vector<std::int16_t>& clip, std::size_t from, std::size_t to) {
    int worst = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::size_t at = 2 * (static_cast<std::size_t>(onset) + i);
        if (at + 1 >= output.size()) return 65536;
        worst = std::max({worst, std::abs(output[at] - clip[i]), std::abs(output[at + 1] - clip[i])});
    }
    return worst;
}

int Mismatch(const std::vector<std::int16_t>& output, std::int64_t onset,
             const std::vector<std::int16_t>& clip) {
    return Mismatch(output, onset, clip, 0, clip.size());
}

// Where in the output the clip played at `played` starts, judged by its samples from `from` on
// (where nothing else sounds).
std::int64_t FindOnset(const std::vector<std::int16_t>& output, std::int64_t played,
                       const std::vector<std::int16_t>& clip, std::size_t from = 0) {
    const std::size_t to = std::min<std::size_t>(clip.size(), from + kRate / 20);
    std::int64_t best = played;
    int bestMismatch = 65536;
    for (std::int64_t onset = played; onset <= played + kOnsetSlack; ++onset) {
        const int mismatch = Mismatch(output, onset, clip, from, to);
        if (mismatch < bestMismatch) bestMismatch = mismatch, best = onset;
    }
    return best;
}

double RmsDb(const std::vector<std::int16_t>& output, std::int64_t from, std::int64_t to) {
    double sum = 0.0;
    for (std::int64_t i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(output[i]) * output[i];
    return 20.0 * std::log10(std::sqrt(sum / static_cast<double>(2 * (to - from))) / 32768.0 + 1e-12);
}

}  // namespace

// The sounds of a level-1 run in their order: boxes land, the winning flip, the truck stops
// and loads the pile, three doors shut, it drives off, the level-complete page, its button and
// six coins 0.12 s apart on the four coin sources.
TEST_F(AudioOutput, ALevelRunComesOutWholeWhileItsSoundsPlayAndSilentBetween) {
    UseDiskOutput(true);
    rt::MixerAudio audio;
    audio.Play("next");  // before the output opens: nothing, and nothing later either
    CountMixedOutput();
    ASSERT_TRUE(audio.Open()) << audio.Notice();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(rate, kRate);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(format, AUDIO_S16SYS);

    // Seconds after the previous sound, so that a slow moment of the test cannot make two meet.
    const std::vector<std::pair<double, std::string>> script = {
        {0.10, "next"},      {1.30, "flip"},   {1.00, "brake"}, {0.50, "drop"},
        {0.70, "close"},     {0.40, "close"},  {0.40, "close"}, {0.70, "depart"},
        {1.90, "completed"}, {2.00, "button"}, {0.30, "gem0"},  {0.12, "gem1"},
        {0.12, "gem2"},      {0.12, "gem3"},   {0.12, "gem0"},  {0.12, "gem1"}};
    std::vector<Played> played;
    std::int64_t previous = 0;
    for (const auto& [gap, clip] : script) {
        ASSERT_TRUE(WaitUntilMixed(previous + static_cast<std::int64_t>(gap * kRate)));
        previous = MixedFrames();
        played.push_back({clip, previous});
        audio.Play(clip);
    }
    ASSERT_TRUE(WaitUntilMixed(previous + kRate));
    audio.Close();

    const std::vector<std::int16_t> output = ReadOutput();
    const auto frames = static_cast<std::int64_t>(output.size() / 2);
    ASSERT_GE(frames, previous + kRate);
    std::vector<bool> sounding(static_cast<std::size_t>(frames), false);
    for (const Played& play : played) {
        const std::vector<std::int16_t> clip = Clip(play.clip);
        const auto end = std::min(frames, play.frame + kOnsetSlack + static_cast<std::int64_t>(clip.size()));
        std::fill(sounding.begin() + play.frame, sounding.begin() + end, true);
        if (play.clip.rfind("gem", 0) == 0) continue;  // the coins overlap: checked together below
        const std::int64_t onset = FindOnset(output, play.frame, clip);
        EXPECT_LE(Mismatch(output, onset, clip), 2) << play.clip << " at frame " << play.frame;
        EXPECT_GT(RmsDb(output, onset, onset + static_cast<std::int64_t>(clip.size())), -40.0) << play.clip;
    }
    const std::int64_t coins = played[10].frame;
    EXPECT_GT(RmsDb(output, coins, coins + kRate * 3 / 4), -40.0);
    const auto [low, high] = std::minmax_element(output.begin(), output.end());
    EXPECT_TRUE(*low > -32768 && *high < 32767) << "the mix clips";

    std::int64_t stray = -1;
    for (std::int64_t frame = 0; frame < frames && stray < 0; ++frame) {
        if (!sounding[frame] && (output[2 * frame] != 0 || output[2 * frame + 1] != 0)) stray = frame;
    }
    EXPECT_EQ(stray, -1) << "sound where nothing plays, at " << static_cast<double>(stray) / kRate << " s";
}

TEST_F(AudioOutput, StopFadesOutThatClipOnly) {
    UseDiskOutput(false);
    rt::MixerAudio audio;
    CountMixedOutput();
    ASSERT_TRUE(audio.Open()) << audio.Notice();
    ASSERT_TRUE(WaitUntilMixed(kRate / 20));
    const std::int64_t start = MixedFrames();
    audio.Play("completed");
    audio.Play("depart");
    ASSERT_TRUE(WaitUntilMixed(start + kRate * 3 / 10));
    const std::int64_t stop = MixedFrames();
    audio.Stop("completed");
    audio.Stop("gift");  // not playing: nothing happens
    ASSERT_TRUE(WaitUntilMixed(stop + kRate * 3 / 10));
    EXPECT_EQ(Mix_Playing(-1), 1) << "depart plays on";
    audio.Close();

    const std::vector<std::int16_t> output = ReadOutput();
    const std::vector<std::int16_t> depart = Clip("depart");
    // From a little after the stop only depart is left, unchanged; before it, completed as well.
    const auto after = static_cast<std::size_t>(stop + kRate / 10 - start);
    const std::int64_t onset = FindOnset(output, start, depart, after);
    EXPECT_LE(Mismatch(output, onset, depart, after, after + kRate / 10), 2);
    EXPECT_GT(Mismatch(output, onset, depart, 0, static_cast<std::size_t>(stop - start)), 1000);
}

TEST_F(AudioOutput, OpenLoadsEveryShippedClipOfTheGame) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rt::MixerAudio audio;
    ASSERT_TRUE(audio.Open()) << audio.Notice();
    std::vector<std::string> expected;
    for (const GameClip& clip : kGameClips) expected.push_back(clip.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(audio.LoadedClips(), expected);
    EXPECT_GT(audio.LoadTime().count(), 0);
    EXPECT_TRUE(audio.Notice().empty());
}

TEST_F(AudioOutput, WithoutAnOutputTheGameRunsSilentlyWithOneNotice) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    rt::MixerAudio audio;
    EXPECT_TRUE(audio.Notice().empty());
    EXPECT_FALSE(audio.Open());
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_NE(audio.Notice().find("no audio output"), std::string::npos) << audio.Notice();
    EXPECT_NE(audio.Notice().find("without sound"), std::string::npos) << audio.Notice();
    for (const GameClip& clip : kGameClips) audio.Play(clip.name);
    audio.Stop("flip");
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_FALSE(audio.Open()) << "a later try fails the same way";

    // The browser case: the output becomes available later and opens then.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio.Open());
    EXPECT_TRUE(audio.Notice().empty());
    audio.Play("flip");
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(AudioOutput, AClipWithoutAFileIsReportedOnceAndOthersStillPlay) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        ::setenv("SDL_AUDIODRIVER", driver, 1);
        LogCapture log;
        rt::MixerAudio audio;
        const bool open = audio.Open();
        for (int i = 0; i < 3; ++i) {
            audio.Play("gem9");
            audio.Play("../GameData/Level");
        }
        audio.Stop("gem9");
        ASSERT_EQ(log.errors.size(), 2u);
        EXPECT_NE(log.errors[0].find("\"gem9\" has no file"), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[0].find("Sounds/gem9.wav"), std::string::npos) << log.errors[0];
        EXPECT_NE(log.errors[1].find("is not a clip name"), std::string::npos) << log.errors[1];
        audio.Play("flip");
        if (open) {
            EXPECT_EQ(Mix_Playing(-1), 1);
        }
    }
}

TEST_F(AudioOutput, WithEveryChannelBusyTheOldestPlayGivesWay) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    rt::MixerAudio audio(rt::MixerAudioSettings{kRate, kBufferFrames, 3});
    ASSERT_TRUE(audio.Open());
    for (const char* clip : {"completed", "gift", "gift02", "depart"}) {
        audio.Play(clip);
        SDL_Delay(2);  // apart in start time
    }
    EXPECT_EQ(Mix_Playing(-1), 3);
    audio.Stop("completed");
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(Mix_FadingChannel(channel), MIX_NO_FADING) << channel;
    audio.Stop("depart");
    EXPECT_EQ(Mix_FadingChannel(0), MIX_FADING_OUT) << "depart took the channel completed started on";
}
