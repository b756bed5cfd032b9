/*
 * Opens the first SDL haptic device that can rumble and plays each pulse on it as a strength and a
 * length chosen by its kind. Without such a device pulses are only recorded, and the notice says
 * why.
 */
#include "runtime/SdlHaptics.h"

#include <SDL.h>

namespace rt {
namespace {

struct Rumble {
    float strength;
    Uint32 milliseconds;
};

// Short enough to read as a tap, long enough for a rumble motor to spin up.
Rumble RumbleOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return {0.25f, 20};
        case HapticKind::Medium:
            return {0.5f, 30};
        case HapticKind::Heavy:
            return {0.8f, 45};
    }
    // Reached only by a value outside the three cases, which then rumbles like Medium.
    return {0.5f, 30};
}

}  // namespace

SdlHaptics::SdlHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        notice_ = std::string("no haptic device (") + SDL_GetError() + "): pulses are not felt";
        return;
    }
    subsystemStarted_ = true;
    // Stops at the first device that passes; one that opens but cannot rumble is closed again.
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (!haptic) continue;
        if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
            haptic_ = haptic;
            const char* name = SDL_HapticName(i);
            name_ = name ? name : "haptic device " + std::to_string(i);
        } else {
            SDL_HapticClose(haptic);
        }
    }
    if (!haptic_) notice_ = "no haptic device that can rumble: pulses are not felt";
}

SdlHaptics::~SdlHaptics() {
    if (haptic_) SDL_HapticClose(haptic_);
    // SDL counts subsystem starts, so only a start that worked is undone.
    if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Pulse(HapticKind kind) {
    pulses.push_back(kind);
    if (!haptic_) return;
    const Rumble rumble = RumbleOf(kind);
    SDL_HapticRumblePlay(haptic_, rumble.strength, rumble.milliseconds);
}

}  // namespace rt
