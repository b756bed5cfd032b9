/*
 * Checks how a platform's devices are chosen, replaced and recorded, and how the static accessors
 * such as Input, Screen and Prefs find them. A platform is filled with devices and moved into an
 * application, whose runtime the accessors then use; without an application they use the detached
 * runtime. Small counting devices and a window that clicks by itself show which object a call
 * arrives at. Further tests cover the fresh state of each application and the order of work within
 * a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Platform.h"
#include "runtime/Random.h"
#include "runtime/Runtime.h"
#include "runtime/Scene.h"

namespace rt {
namespace {

// Counts what reaches it, so a test can tell the device in use from a wrapper around it.
struct CountingAudio : AudioDevice {
    explicit CountingAudio(std::vector<std::string>* calls) : calls(calls) {}
    // Belongs to the test, which can still read it after the device has been handed over to the
    // platform.
    std::vector<std::string>* calls;
    void Play(const std::string& clip) override { calls->push_back("play " + clip); }
    void Stop(const std::string& clip) override { calls->push_back("stop " + clip); }
};

struct CountingHaptics : HapticDevice {
    explicit CountingHaptics(int* pulses) : pulses(pulses) {}
    int* pulses;
    void Pulse(HapticKind) override { ++*pulses; }
};

// A window that has one press waiting for every frame, as a real one would after a click.
struct ClickingWindow : Window {
    int Width() const override { return 400; }
    int Height() const override { return 800; }
    float Dpi() const override { return 160.0f; }
    void Resize(int, int, float) override {}
    // Feeds the input object it is handed, adding a whole click on each pump.
    void PumpEvents(PointerInput& input) override {
        ++pumps;
        input.FeedPointerDown({10, 20});
        input.FeedPointerUp({10, 20});
    }
    bool CloseRequested() const override { return false; }
    int pumps = 0;
};

TEST(PlatformTest, ANewPlatformIsHeadlessAndEmptyDevicesFallBackToHeadless) {
    Platform platform;
    // The casts check the concrete type, which the interface alone would not show.
    EXPECT_NE(dynamic_cast<HeadlessWindow*>(&platform.GetWindow()), nullptr);
    EXPECT_EQ(platform.GetWindow().Width(), 720);
    EXPECT_EQ(platform.GetWindow().Height(), 1280);
    EXPECT_FLOAT_EQ(platform.GetWindow().Dpi(), 326.0f);
    EXPECT_NE(dynamic_cast<HeadlessRenderer*>(&platform.GetRenderer()), nullptr);
    EXPECT_NE(dynamic_cast<HeadlessAudio*>(&platform.GetAudio()), nullptr);
    EXPECT_NE(dynamic_cast<HeadlessHaptics*>(&platform.GetHaptics()), nullptr);
    EXPECT_TRUE(platform.GetStore().All().empty());
    EXPECT_EQ(platform.Clock().GetMode(), FrameClock::Mode::Fixed);
    EXPECT_EQ(platform.Clock().TargetFrameRate(), 30);

    std::vector<std::string> calls;
    platform.SetAudio(std::make_unique<CountingAudio>(&calls));
    platform.GetStore().SetInt("k", 1);
    // Null does not leave a gap: the device is replaced by a headless one and the store by an
    // empty one, so the key set above is gone.
    platform.SetAudio(nullptr);
    platform.SetStore(nullptr);
    EXPECT_NE(dynamic_cast<HeadlessAudio*>(&platform.GetAudio()), nullptr);
    EXPECT_FALSE(platform.GetStore().HasKey("k"));
}

TEST(PlatformTest, RecordersPassEverythingOnToTheDeviceInUse) {
    Platform platform;
    std::vector<std::string> calls;
    int pulses = 0;
    platform.SetAudio(std::make_unique<CountingAudio>(&calls));
    platform.SetHaptics(std::make_unique<CountingHaptics>(&pulses));
    // Recording wraps the device in use, so the counting devices are put in place first.
    AudioRecorder& sounds = platform.RecordAudio();
    HapticRecorder& felt = platform.RecordHaptics();
    EXPECT_EQ(&platform.RecordAudio(), &sounds) << "a second call keeps the one recorder";
    EXPECT_EQ(&platform.RecordHaptics(), &felt);

    platform.GetAudio().Play("flip");
    platform.GetAudio().Stop("flip");
    platform.GetAudio().Play("drop");
    platform.GetHaptics().Pulse(HapticKind::Medium);
    // The recorder notes what was played and leaves stops out, while the device behind it receives
    // both.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"flip", "drop"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"play flip", "stop flip", "play drop"}));
    EXPECT_EQ(felt.pulses, (std::vector<HapticKind>{HapticKind::Medium}));
    EXPECT_EQ(pulses, 1);
}

TEST(PlatformTest, AccessorsReachTheApplicationsDevicesAndState) {
    Platform platform;
    std::vector<std::string> calls;
    platform.SetAudio(std::make_unique<CountingAudio>(&calls));
    auto store = std::make_unique<MemoryStore>();
    // The reference stays valid when the pointer is moved, since ownership changes hands but the
    // object stays where it is.
    MemoryStore& chosen = *store;
    platform.SetStore(std::move(store));
    // The platform is moved from here on, so the devices are reached through the runtime.
    Application app(std::move(platform));
    Runtime& runtime = app.GetRuntime();

    EXPECT_EQ(&Runtime::Current(), &runtime);
    Audio::Device().Play("gift");
    EXPECT_EQ(calls, (std::vector<std::string>{"play gift"}));
    EXPECT_EQ(&Haptics::Device(), &runtime.platform.GetHaptics());
    EXPECT_EQ(&Prefs::Store(), &chosen);
    Screen::Set(1080, 2340, 480.0f);
    EXPECT_EQ(runtime.platform.GetWindow().Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
    Random::Seed(42);
    EXPECT_EQ(runtime.random.CurrentSeed(), 42u);
    Assets::SetRoot("/nowhere");
    EXPECT_EQ(runtime.assets.Root(), "/nowhere");
    Input::FeedPointerDown({5, 6});
    // The frame is begun by hand on the runtime's own input, and the accessor below must see the
    // same press.
    runtime.input.BeginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec3(5, 6, 0));
}

// What one application did to its runtime is gone for the next, and the detached runtime that
// serves code running without an application is left as it was.
TEST(PlatformTest, EveryApplicationStartsFromFreshStateAndLeavesTheDetachedOneAlone) {
    // The detached runtime's values are noted before any application exists, to be compared once
    // one has come and gone.
    Runtime& detached = Runtime::Detached();
    const std::uint64_t detachedSeed = detached.random.CurrentSeed();
    const std::string detachedRoot = detached.assets.Root();
    const int detachedWidth = detached.platform.GetWindow().Width();
    const float firstOfSeedZero = RandomGenerator(0).Value();
    {
        Application first;
        Random::Seed(99);
        Screen::Set(300, 200);
        Assets::SetRoot("/elsewhere");
        Prefs::Store().SetInt("userKeyCount", 3);
        Input::FeedPointerDown({1, 1});
        // The step latches the press fed above, so the button really is held when this application
        // ends.
        first.Step();
        Log::SetEnabled(false);
        EXPECT_TRUE(Input::GetMouseButton(0));
    }
    EXPECT_EQ(&Runtime::Current(), &detached);
    EXPECT_EQ(detached.random.CurrentSeed(), detachedSeed);
    EXPECT_EQ(detached.assets.Root(), detachedRoot);
    EXPECT_EQ(detached.platform.GetWindow().Width(), detachedWidth);

    Application second;
    EXPECT_EQ(Random::CurrentSeed(), 0u);
    // The first draw has to match too; an equal seed alone would not show that no numbers had been
    // used up.
    EXPECT_FLOAT_EQ(Random::Value(), firstOfSeedZero);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Assets::Root(), TRUCKLOAD_DEFAULT_ASSETS);
    EXPECT_FALSE(Prefs::Store().HasKey("userKeyCount"));
    // A press left over from the first application would appear once a frame has begun, so one is
    // run before looking.
    second.Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_TRUE(Log::Enabled());
}

TEST(PlatformTest, WithoutAnApplicationTheAccessorsReachTheDetachedRuntime) {
    // An application still alive would be the one the accessors reach, and the comparisons below
    // would mean nothing.
    ASSERT_EQ(Application::Current(), nullptr);
    Runtime& detached = Runtime::Detached();
    EXPECT_EQ(&Runtime::Current(), &detached);
    EXPECT_EQ(&Prefs::Store(), &detached.platform.GetStore());
    EXPECT_EQ(&Audio::Device(), &detached.platform.GetAudio());
    EXPECT_EQ(Screen::Width(), detached.platform.GetWindow().Width());
    const std::uint64_t seed = Random::CurrentSeed();
    Random::Seed(5);
    EXPECT_EQ(detached.random.CurrentSeed(), 5u);
    // The detached runtime outlives this test, so its seed is set back.
    Random::Seed(seed);
}

TEST(PlatformTest, EachFrameTakesTheWindowsEventsBeforeLatchingInput) {
    Platform platform;
    auto window = std::make_unique<ClickingWindow>();
    ClickingWindow& clicks = *window;
    platform.SetWindow(std::move(window));
    Application app(std::move(platform));
    EXPECT_EQ(Screen::Width(), 400);
    EXPECT_FLOAT_EQ(Screen::Dpi(), 160.0f);
    // One step pumps the window and then latches. In the opposite order the click would stay
    // unseen until the next frame and both button checks would fail.
    app.Step();
    EXPECT_EQ(clicks.pumps, 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), Vec3(10, 20, 0));
}

}  // namespace
}  // namespace rt
