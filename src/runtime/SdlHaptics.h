#pragma once
// Haptic pulses through SDL's haptic device (a phone's vibrator, a rumbling game pad), as short
// rumbles. Every pulse is also recorded, whether or not one is felt.
//
//   platform.SetHaptics(std::make_unique<rt::SdlHaptics>());   // opens the first rumble device
#include <string>
#include <vector>

#include "runtime/Haptics.h"

struct _SDL_Haptic;

namespace rt {

class SdlHaptics final : public HapticDevice {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Pulse(HapticKind kind) override;

    bool HasDevice() const { return haptic_ != nullptr; }
    const std::string& DeviceName() const { return name_; }
    // Why pulses are only recorded; empty when a device rumbles.
    const std::string& Notice() const { return notice_; }

    std::vector<HapticKind> pulses;

private:
    _SDL_Haptic* haptic_ = nullptr;
    bool subsystemStarted_ = false;
    std::string name_;
    std::string notice_;
};

}  // namespace rt
