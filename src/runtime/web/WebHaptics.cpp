#include "runtime/web/WebHaptics.h"

#include <emscripten/emscripten.h>

namespace {

// A vibration asked for before any tap is refused, and the browser says so on the console.
EM_JS(void, truckload_vibrate, (int milliseconds), {
    if (!navigator.vibrate) return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    navigator.vibrate(milliseconds);
});

}  // namespace

namespace rt {

// A phone's vibration motor only answers to lengths, not strengths: the stronger kinds last longer.
int WebHaptics::Milliseconds(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return 10;
        case HapticKind::Medium:
            return 20;
        case HapticKind::Heavy:
            return 35;
    }
    return 20;
}

void WebHaptics::Pulse(HapticKind kind) {
    truckload_vibrate(Milliseconds(kind));
}

}  // namespace rt
