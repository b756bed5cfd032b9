#pragma once
// The devices of one run and its clock. Each executable's main chooses them and hands them to
// its Application, which owns them for the run; game code reaches them through the runtime's
// static accessors (Screen, Audio::Device(), Haptics::Device(), Prefs::Store()).
//
//   device     what it does                             headless (a new Platform's)
//   window     size, pixel density, pointer events      HeadlessWindow: 720 x 1280 at 326 dpi
//   renderer   draws a scene through a camera           HeadlessRenderer: counts what it would draw
//   audio      plays and stops clips                    HeadlessAudio: silent
//   haptics    pulses                                   HeadlessHaptics: silent
//   store      the persistent key-value store           MemoryStore: empty
//   clock      frame timing                             FrameClock: fixed steps of 1/30 s
//
// A main replaces the devices it has a back end for and leaves the others headless. Replace a
// device between frames only: what the old one was holding goes with it.
//
// Nothing here starts a thread, and only a Real clock with a frame cap blocks (it sleeps out
// the rest of a frame). A browser build brings its own devices and a Hosted clock and calls
// Application::Step from the browser's frame callback.
#include <memory>

#include "runtime/Audio.h"
#include "runtime/FrameClock.h"
#include "runtime/Haptics.h"
#include "runtime/KeyValueStore.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Window.h"

namespace rt {

class Platform {
public:
    // Every device headless.
    explicit Platform(FrameClock clock = FrameClock());
    Platform(Platform&&) noexcept = default;
    Platform& operator=(Platform&&) noexcept = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Window& GetWindow() const { return *window_; }
    Renderer& GetRenderer() const { return *renderer_; }
    AudioDevice& GetAudio() const { return *audio_; }
    HapticDevice& GetHaptics() const { return *haptics_; }
    KeyValueStore& GetStore() const { return *store_; }
    FrameClock& Clock() { return clock_; }
    const FrameClock& Clock() const { return clock_; }

    // Each puts a device in place of the one in use; nullptr puts the headless one back (an
    // empty MemoryStore for the store).
    void SetWindow(std::unique_ptr<Window> window);
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    void SetAudio(std::unique_ptr<AudioDevice> audio);
    void SetHaptics(std::unique_ptr<HapticDevice> haptics);
    void SetStore(std::unique_ptr<KeyValueStore> store);

    // Wraps the audio (haptic) device in use in a recorder that passes every call on to it, and
    // returns the recorder; when the device in use is a recorder already, returns that one.
    AudioRecorder& RecordAudio();
    HapticRecorder& RecordHaptics();

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<HapticDevice> haptics_;
    std::unique_ptr<KeyValueStore> store_;
    FrameClock clock_;
};

}  // namespace rt
