#pragma once
// Sound through SDL_mixer: every clip is the file "Sounds/<clip>.wav" under the asset root.
//
//   auto audio = std::make_unique<rt::MixerAudio>();   // nothing opens yet
//   if (!audio->Open()) std::cerr << audio->Notice() << "\n";   // runs silently from here
//   platform.SetAudio(std::move(audio));   // the rt::Platform that main gives its Application
//
// Open() starts SDL's audio subsystem, opens the default output and loads every clip of the
// sound folder, so that no first play waits on the disk. When no output device opens the
// device stays silent and Notice() says why, once, for the player; Open() may be called again
// later (a browser lets sound start only after the first tap). Each Play starts its clip from
// the beginning on a free channel, so that quick repeats of a clip and different clips all
// overlap; when every channel is busy the one that started first gives way. A clip without a
// file is reported once on the error log and never plays. One MixerAudio at a time: SDL_mixer
// has a single output.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/Audio.h"

struct Mix_Chunk;

namespace rt {

struct MixerAudioSettings {
    int frequency = 48000;
    int bufferFrames = 512;  // about 11 ms at 48 kHz
    int channels = 24;       // clips that can sound at the same time
};

class MixerAudio final : public AudioDevice {
public:
    explicit MixerAudio(MixerAudioSettings settings = {});
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // True when the output is open (also when it already was).
    bool Open();
    void Close();
    bool IsOpen() const { return open_; }
    // Why the game is silent; empty while the output is open or before the first Open.
    const std::string& Notice() const { return notice_; }

    void Play(const std::string& clip) override;
    // Fades out every channel that plays `clip`.
    void Stop(const std::string& clip) override;

    // The clips loaded by the last Open and how long loading them took.
    std::vector<std::string> LoadedClips() const;
    std::chrono::microseconds LoadTime() const { return loadTime_; }

    // The asset path of a clip's file: "Sounds/<clip>.wav".
    static std::string ClipAsset(const std::string& clip);

private:
    // Opens the audio device (the subsystem, then the mixer); false with notice_ set.
    bool OpenDevice();
    void LoadFolder();
    Mix_Chunk* Chunk(const std::string& clip);
    Mix_Chunk* Load(const std::string& clip);
    void ReportOnce(const std::string& clip, const std::string& problem);
    void FreeChunks();

    MixerAudioSettings settings_;
    bool open_ = false;
    std::string notice_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> reported_;
    std::set<std::string> checkedSilently_;
    std::chrono::microseconds loadTime_{0};
};

}  // namespace rt
