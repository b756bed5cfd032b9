/*
 * Plays named sound clips through SDL_mixer and stays silent when no audio device opens. Open
 * acquires the device and preloads the sound folder into chunks_, a cache that also remembers
 * failed clips as null; Play loads a clip on first use if the folder scan did not. Close releases
 * everything in reverse order. Problems with a clip are logged once per name, while a failed
 * device leaves its message in notice_.
 */
#include "runtime/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "runtime/Assets.h"
#include "runtime/Log.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSoundFolder = "Sounds";
constexpr const char* kSoundExtension = ".wav";
constexpr int kStopFadeMs = 20;

// Clip names become file names: nothing that could leave the sound folder.
bool IsClipName(const std::string& clip) {
    // Taking unsigned char matters: std::isalnum is undefined for the negative values a plain char
    // can hold.
    return !clip.empty() && std::all_of(clip.begin(), clip.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

fs::path ClipFile(const std::string& clip) {
    return fs::path(Assets::Root()) / MixerAudio::ClipAsset(clip);
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Why `clip` cannot play, or "" when its file is there.
std::string MissingClip(const std::string& clip) {
    // The name is checked before a path is built from it, so "../x" never reaches the file system.
    if (!IsClipName(clip)) return "is not a clip name (letters, digits, '_' and '-' only)";
    if (!IsFile(ClipFile(clip))) return "has no file " + ClipFile(clip).string();
    return {};
}

std::string Quoted(const std::string& clip) {
    std::string out = "\"";
    // Control bytes become '?' so that a malformed name cannot break up the log line.
    for (unsigned char c : clip) out += c >= 0x20 && c != 0x7f ? static_cast<char>(c) : '?';
    return out + "\"";
}

// The system's sound library reports a machine without a sound card on stderr by itself, eight
// lines at every start; the game says it once, in its own words (Notice()). Holds stderr on
// /dev/null while the device opens.
class QuietStderr {
public:
    QuietStderr() {
#if !defined(__EMSCRIPTEN__)
        // Flushing first sends text already buffered to the real stderr. The redirection affects
        // the whole process, so other threads' stderr output is lost too while it lasts.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the original was duplicated, since the destructor could not restore it
        // otherwise.
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if !defined(__EMSCRIPTEN__)
        if (saved_ < 0) return;
        // Text still buffered must go to /dev/null before the descriptor is restored, or it would
        // appear after all.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

MixerAudio::MixerAudio(MixerAudioSettings settings) : settings_(settings) {}

MixerAudio::~MixerAudio() {
    Close();
}

std::string MixerAudio::ClipAsset(const std::string& clip) {
    return std::string(kSoundFolder) + "/" + clip + kSoundExtension;
}

bool MixerAudio::Open() {
    if (open_) return true;
    if (!OpenDevice()) return false;
    open_ = true;
    notice_.clear();
    Mix_AllocateChannels(settings_.channels);
    // Loading has to follow the opening of the device, because Mix_LoadWAV converts samples to the
    // device's format.
    LoadFolder();
    return true;
}

bool MixerAudio::OpenDevice() {
    // Lives until the function returns, so it covers both the subsystem start and the device
    // opening.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        notice_ = std::string("no audio output (") + SDL_GetError() + "): the game plays without sound";
        return false;
    }
    if (Mix_OpenAudioDevice(settings_.frequency, AUDIO_S16SYS, 2, settings_.bufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        notice_ = std::string("no audio output (") + Mix_GetError() + "): the game plays without sound";
        // Balances the successful SDL_InitSubSystem, so a later Open starts afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void MixerAudio::Close() {
    if (!open_) return;
    // Channels stop before their chunks are freed, and chunks are freed before the mixer closes.
    Mix_HaltChannel(-1);
    FreeChunks();
    Mix_CloseAudio();
    open_ = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::LoadFolder() {
    const auto start = std::chrono::steady_clock::now();
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception; clips are
    // then looked up when played.
    for (const auto& entry : fs::directory_iterator(fs::path(Assets::Root()) / kSoundFolder, ec)) {
        // The clip name is the file name without its extension: "horn.wav" becomes "horn".
        const std::string clip = entry.path().stem().string();
        if (entry.path().extension() == kSoundExtension && IsClipName(clip) && !chunks_.count(clip))
            Load(clip);
    }
    loadTime_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

Mix_Chunk* MixerAudio::Load(const std::string& clip) {
    Mix_Chunk* chunk = nullptr;
    if (std::string problem = MissingClip(clip); !problem.empty()) {
        ReportOnce(clip, problem);
    } else if (chunk = Mix_LoadWAV(ClipFile(clip).string().c_str()); !chunk) {
        ReportOnce(clip, "cannot be read from " + ClipFile(clip).string() + ": " + Mix_GetError());
    }
    // A clip that failed stays absent, so it is not read again on every play.
    chunks_[clip] = chunk;
    return chunk;
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    return Load(clip);
}

void MixerAudio::Play(const std::string& clip) {
    if (!open_) {
        // Silent, but a misnamed clip is still worth knowing about.
        if (!checkedSilently_.insert(clip).second) return;
        if (std::string problem = MissingClip(clip); !problem.empty()) ReportOnce(clip, problem);
        return;
    }
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // Channel -1 asks for any free channel. When all are busy the call fails, and the sound that
    // has played longest gives up its channel: with 8 channels, a ninth sound replaces the
    // earliest.
    if (Mix_PlayChannel(-1, chunk, 0) >= 0) return;
    const int oldest = Mix_GroupOldest(-1);
    // Nothing is playing, so the failure was not for want of a channel.
    if (oldest < 0) return;
    Mix_HaltChannel(oldest);
    Mix_PlayChannel(oldest, chunk, 0);
}

void MixerAudio::Stop(const std::string& clip) {
    if (!open_) return;
    const auto it = chunks_.find(clip);
    if (it == chunks_.end() || !it->second) return;
    // An argument of -1 only queries the number of channels; it changes nothing.
    const int channels = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < channels; ++channel) {
        // Mix_GetChunk can still return the last chunk of a finished channel, hence the
        // Mix_Playing test. Every channel playing the clip is faded out, not just the first.
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == it->second)
            Mix_FadeOutChannel(channel, kStopFadeMs);
    }
}

std::vector<std::string> MixerAudio::LoadedClips() const {
    std::vector<std::string> clips;
    for (const auto& [clip, chunk] : chunks_) {
        if (chunk) clips.push_back(clip);
    }
    return clips;
}

void MixerAudio::ReportOnce(const std::string& clip, const std::string& problem) {
    // Insertion fails for a name already reported, and Close does not empty the set, so reopening
    // does not repeat the message.
    if (!reported_.insert(clip).second) return;
    Log::Error("sound clip " + Quoted(clip) + " " + problem + "; it stays silent");
}

void MixerAudio::FreeChunks() {
    for (auto& [clip, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    // Drops the freed pointers and the remembered failures, so the next Open reads every clip
    // again.
    chunks_.clear();
}

}  // namespace rt
