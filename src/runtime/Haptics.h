#pragma once
// Haptic feedback behind a small interface, reached through the platform of the running
// application (Haptics::Device()). The headless device feels nothing; a recorder wraps any
// device and notes every pulse (the scenario runner's "haptics", tests).
#include <memory>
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
    void Pulse(HapticKind) override {}
};

// Passes every pulse on to the device it wraps and keeps their kinds.
class HapticRecorder final : public HapticDevice {
public:
    explicit HapticRecorder(std::unique_ptr<HapticDevice> device);
    void Pulse(HapticKind kind) override;
    HapticDevice& Wrapped() const { return *device_; }

    std::vector<HapticKind> pulses;

private:
    std::unique_ptr<HapticDevice> device_;
};

class Haptics {
public:
    // The haptic device of the running application's platform.
    static HapticDevice& Device();
};

}  // namespace rt
