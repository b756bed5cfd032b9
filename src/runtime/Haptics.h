#pragma once
// Haptic feedback behind a small interface; headless it counts pulses.
#include <memory>
#include <string>
#include <vector>

namespace rt {

enum class HapticKind { Light, Medium, Heavy };

class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual void Pulse(HapticKind kind) = 0;
};

class HeadlessHaptics final : public HapticDevice {
public:
    void Pulse(HapticKind kind) override { pulses.push_back(kind); }
    std::vector<HapticKind> pulses;
};

class Haptics {
public:
    static HapticDevice& Device();
    static void Use(std::shared_ptr<HapticDevice> device);
};

}  // namespace rt
