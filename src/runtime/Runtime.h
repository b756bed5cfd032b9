#pragma once
// One run of the runtime: the platform (devices and clock) and the state that belongs to a run.
// Each Application owns one, so a new Application starts from fresh state: no pointer held,
// the generator seeded 0, the shipped asset root with nothing cached, the devices its main
// chose. The runtime's static accessors are thin forwards to Runtime::Current():
//
//   accessor               with an application running       with none
//   Input::*               its PointerInput                  the detached runtime's
//   Screen::*              its platform's window             a headless 720 x 1280 window
//   Random::*              its generator                     a generator seeded 0
//   Assets::*              its AssetLibrary                  the shipped asset root
//   Audio::Device()        its platform's audio device       a silent headless device
//   Haptics::Device()      its platform's haptic device      a silent headless device
//   Prefs::Store()         its platform's store              an in-memory store
//   Application::Current() the application                   nullptr
//
// With several applications alive (tests only) the one made last is current until it goes.
// With none, everything reaches the detached runtime: made on first use, kept until the process
// ends and never reset, so tools and unit tests of the runtime that build scenes without an
// application work as they would inside one (and a test that changes it restores what it
// changed). An application never sees the detached runtime's state.
//
// The log is the one service that stays process-wide: it is the process's single output and may
// be written from any thread. Its diagnostic switch is turned back on by each new application.
//
// All of this is main-thread state except PointerInput's event queue.
#include "runtime/Assets.h"
#include "runtime/Input.h"
#include "runtime/Platform.h"
#include "runtime/Random.h"

namespace rt {

struct Runtime {
    explicit Runtime(Platform platform = Platform());
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Platform platform;
    PointerInput input;
    RandomGenerator random;
    AssetLibrary assets;

    // The current application's runtime, or the detached one when no application runs.
    static Runtime& Current();
    static Runtime& Detached();
};

}  // namespace rt
