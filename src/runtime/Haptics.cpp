/*
 * Notes pulses before forwarding them, to a headless device when given null, and fetches the
 * running platform's device on each call.
 */
#include "runtime/Haptics.h"

#include "runtime/Runtime.h"

namespace rt {

HapticRecorder::HapticRecorder(std::unique_ptr<HapticDevice> device)
    : device_(device ? std::move(device) : std::make_unique<HeadlessHaptics>()) {}

void HapticRecorder::Pulse(HapticKind kind) {
    pulses.push_back(kind);
    device_->Pulse(kind);
}

HapticDevice& Haptics::Device() {
    return Runtime::Current().platform.GetHaptics();
}

}  // namespace rt
