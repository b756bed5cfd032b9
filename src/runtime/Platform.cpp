#include "runtime/Platform.h"

namespace rt {

Platform::Platform(FrameClock clock) : clock_(std::move(clock)) {
    SetWindow(nullptr);
    SetRenderer(nullptr);
    SetAudio(nullptr);
    SetHaptics(nullptr);
    SetStore(nullptr);
}

void Platform::SetWindow(std::unique_ptr<Window> window) {
    window_ = window ? std::move(window) : std::make_unique<HeadlessWindow>();
}

void Platform::SetRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = renderer ? std::move(renderer) : std::make_unique<HeadlessRenderer>();
}

void Platform::SetAudio(std::unique_ptr<AudioDevice> audio) {
    audio_ = audio ? std::move(audio) : std::make_unique<HeadlessAudio>();
}

void Platform::SetHaptics(std::unique_ptr<HapticDevice> haptics) {
    haptics_ = haptics ? std::move(haptics) : std::make_unique<HeadlessHaptics>();
}

void Platform::SetStore(std::unique_ptr<KeyValueStore> store) {
    store_ = store ? std::move(store) : std::make_unique<MemoryStore>();
}

AudioRecorder& Platform::RecordAudio() {
    if (auto* recorder = dynamic_cast<AudioRecorder*>(audio_.get())) return *recorder;
    auto recorder = std::make_unique<AudioRecorder>(std::move(audio_));
    AudioRecorder& out = *recorder;
    audio_ = std::move(recorder);
    return out;
}

HapticRecorder& Platform::RecordHaptics() {
    if (auto* recorder = dynamic_cast<HapticRecorder*>(haptics_.get())) return *recorder;
    auto recorder = std::make_unique<HapticRecorder>(std::move(haptics_));
    HapticRecorder& out = *recorder;
    haptics_ = std::move(recorder);
    return out;
}

}  // namespace rt
