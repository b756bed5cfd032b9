/*
 * Sends clip names to an audio device, which sources reach through the current runtime's platform,
 * and can list the clips started.
 */
#include "runtime/Audio.h"

#include "runtime/Runtime.h"

namespace rt {

// A null device becomes HeadlessAudio, so Play and Stop use device_ unchecked.
AudioRecorder::AudioRecorder(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : std::make_unique<HeadlessAudio>()) {}

void AudioRecorder::Play(const std::string& clip) {
    played.push_back(clip);
    device_->Play(clip);
}

void AudioRecorder::Stop(const std::string& clip) {
    device_->Stop(clip);
}

AudioDevice& Audio::Device() {
    return Runtime::Current().platform.GetAudio();
}

void AudioSource::Play() {
    if (!clip.empty()) Audio::Device().Play(clip);
}

void AudioSource::Stop() {
    if (!clip.empty()) Audio::Device().Stop(clip);
}

}  // namespace rt
