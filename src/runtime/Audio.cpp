#include "runtime/Audio.h"

namespace rt {
namespace {

std::shared_ptr<AudioDevice>& CurrentDevice() {
    static std::shared_ptr<AudioDevice> device = std::make_shared<HeadlessAudio>();
    return device;
}

}  // namespace

AudioDevice& Audio::Device() {
    return *CurrentDevice();
}

void Audio::Use(std::shared_ptr<AudioDevice> device) {
    CurrentDevice() = device ? std::move(device) : std::make_shared<HeadlessAudio>();
}

void AudioSource::Play() {
    if (!clip.empty()) Audio::Device().Play(clip);
}

void AudioSource::Stop() {
    if (!clip.empty()) Audio::Device().Stop(clip);
}

}  // namespace rt
