/*
 * Fills the device slots of a run and swaps their contents. Each setter goes through Put, which
 * turns null into the headless device, and the constructor calls all of them with null, so the
 * getters can dereference without a check. Wrap puts a recorder around the device in a slot.
 */
#include "runtime/Platform.h"

namespace rt {
namespace {

template <class Headless, class Device>
void Put(std::unique_ptr<Device>& slot, std::unique_ptr<Device> device) {
    slot = device ? std::move(device) : std::make_unique<Headless>();
}

template <class Recorder, class Device>
Recorder& Wrap(std::unique_ptr<Device>& slot) {
    // Looks at the outermost device only, so repeated calls return the same recorder instead of
    // nesting another.
    if (auto* recorder = dynamic_cast<Recorder*>(slot.get())) return *recorder;
    // The recorder takes over the old device, leaving the slot empty until the recorder is stored
    // in it. The returned reference lasts until that slot is replaced.
    auto recorder = std::make_unique<Recorder>(std::move(slot));
    Recorder& out = *recorder;
    slot = std::move(recorder);
    return out;
}

}  // namespace

Platform::Platform(FrameClock clock) : clock_(std::move(clock)) {
    SetWindow(nullptr);
    SetRenderer(nullptr);
    SetAudio(nullptr);
    SetHaptics(nullptr);
    SetStore(nullptr);
}

void Platform::SetWindow(std::unique_ptr<Window> window) {
    Put<HeadlessWindow>(window_, std::move(window));
}

void Platform::SetRenderer(std::unique_ptr<Renderer> renderer) {
    Put<HeadlessRenderer>(renderer_, std::move(renderer));
}

void Platform::SetAudio(std::unique_ptr<AudioDevice> audio) {
    Put<HeadlessAudio>(audio_, std::move(audio));
}

void Platform::SetHaptics(std::unique_ptr<HapticDevice> haptics) {
    Put<HeadlessHaptics>(haptics_, std::move(haptics));
}

void Platform::SetStore(std::unique_ptr<KeyValueStore> store) {
    Put<MemoryStore>(store_, std::move(store));
}

AudioRecorder& Platform::RecordAudio() {
    return Wrap<AudioRecorder>(audio_);
}

HapticRecorder& Platform::RecordHaptics() {
    return Wrap<HapticRecorder>(haptics_);
}

}  // namespace rt
