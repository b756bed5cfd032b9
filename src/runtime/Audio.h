#pragma once
// Sound behind a small interface. The headless device records what was played; the window
// build plays clips through SDL_mixer and stays silent when no audio device opens.
#include <memory>
#include <string>
#include <vector>

#include "runtime/Component.h"

namespace rt {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(const std::string& clip) = 0;
    virtual void Stop(const std::string& clip) = 0;
};

class HeadlessAudio final : public AudioDevice {
public:
    void Play(const std::string& clip) override { played.push_back(clip); }
    void Stop(const std::string&) override {}
    std::vector<std::string> played;
};

class Audio {
public:
    static AudioDevice& Device();
    static void Use(std::shared_ptr<AudioDevice> device);
};

// A sound source: plays its clip from the beginning on the current device.
class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::string clip) : clip(std::move(clip)) {}
    std::string clip;
    void Play();
    void Stop();
};

}  // namespace rt
