#pragma once
// Haptic pulses through the browser's vibration (phones whose browser offers it), as short
// buzzes; silent elsewhere and before the player has touched the page, where browsers refuse it.
#include "runtime/Haptics.h"

namespace rt {

class WebHaptics final : public HapticDevice {
public:
    void Pulse(HapticKind kind) override;

    // How long a pulse of `kind` buzzes.
    static int Milliseconds(HapticKind kind);
};

}  // namespace rt
