#pragma once
// Sound behind a small interface, reached through the platform of the running application
// (Audio::Device()). The headless device is silent; the window build plays clips through
// SDL_mixer and stays silent when no audio device opens. A recorder wraps any device and
// notes every clip played on it (the scenario runner's "sounds", tests).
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
    void Play(const std::string&) override {}
    void Stop(const std::string&) override {}
};

// Passes every call on to the device it wraps and keeps the names of the clips played.
class AudioRecorder final : public AudioDevice {
public:
    explicit AudioRecorder(std::unique_ptr<AudioDevice> device);
    void Play(const std::string& clip) override;
    void Stop(const std::string& clip) override;
    AudioDevice& Wrapped() const { return *device_; }

    std::vector<std::string> played;

private:
    std::unique_ptr<AudioDevice> device_;
};

class Audio {
public:
    // The audio device of the running application's platform.
    static AudioDevice& Device();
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
