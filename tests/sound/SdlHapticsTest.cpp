/*
 * Pulses are recorded in order with or without a device, and the test follows whichever branch the
 * machine gives: a device name and no notice, or a notice giving the reason.
 */
#include <gtest/gtest.h>

#include "runtime/SdlHaptics.h"

TEST(SdlHaptics, RecordsEveryPulseAndSaysWhyNoneIsFelt) {
    rt::SdlHaptics haptics;
    haptics.Pulse(rt::HapticKind::Medium);
    haptics.Pulse(rt::HapticKind::Medium);
    EXPECT_EQ(haptics.pulses, (std::vector<rt::HapticKind>{rt::HapticKind::Medium, rt::HapticKind::Medium}));
    if (haptics.HasDevice()) {
        EXPECT_TRUE(haptics.Notice().empty());
        EXPECT_FALSE(haptics.DeviceName().empty());
    } else {
        EXPECT_NE(haptics.Notice().find("no haptic device"), std::string::npos) << haptics.Notice();
    }
}
