#include "runtime/Haptics.h"

namespace rt {
namespace {

std::shared_ptr<HapticDevice>& CurrentDevice() {
    static std::shared_ptr<HapticDevice> device = std::make_shared<HeadlessHaptics>();
    return device;
}

}  // namespace

HapticDevice& Haptics::Device() {
    return *CurrentDevice();
}

void Haptics::Use(std::shared_ptr<HapticDevice> device) {
    CurrentDevice() = device ? std::move(device) : std::make_shared<HeadlessHaptics>();
}

}  // namespace rt
