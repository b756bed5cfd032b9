/*
 * Pins the easing curves to known values at the start, quarter, middle and end, then walks the
 * whole enum to check the shared end points and the names. A parameterised test feeds one table
 * row at a time to EaseValue, and EaseName labels the failures.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/Ease.h"

namespace {

using rt::Ease;

// The expected values at t = 0.25 and t = 0.5.
struct EaseCase {
    Ease ease;
    float quarter;
    float half;
};

class EaseReferenceTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseReferenceTest, MatchesReferencePoints) {
    const EaseCase& c = GetParam();
    // InExpo needs special handling here, since 2^(10(t - 1)) gives about 0.001 at t = 0, which
    // this check would refuse.
    EXPECT_FLOAT_EQ(rt::EaseValue(c.ease, 0.0f), 0.0f) << rt::EaseName(c.ease);
    EXPECT_NEAR(rt::EaseValue(c.ease, 0.25f), c.quarter, 1e-5f) << rt::EaseName(c.ease);
    EXPECT_NEAR(rt::EaseValue(c.ease, 0.5f), c.half, 1e-5f) << rt::EaseName(c.ease);
    EXPECT_NEAR(rt::EaseValue(c.ease, 1.0f), 1.0f, 1e-6f) << rt::EaseName(c.ease);
}

// The quarter point tells the in-out curves apart, as they all pass through 0.5 in the middle.
// InQuad, for example, gives 0.25 * 0.25 = 0.0625 and OutQuad 1 - 0.75 * 0.75 = 0.4375.
INSTANTIATE_TEST_SUITE_P(
    Penner, EaseReferenceTest,
    ::testing::Values(
        EaseCase{Ease::Linear, 0.25f, 0.5f}, EaseCase{Ease::InQuad, 0.0625f, 0.25f},
        EaseCase{Ease::OutQuad, 0.4375f, 0.75f}, EaseCase{Ease::InOutQuad, 0.125f, 0.5f},
        EaseCase{Ease::InCubic, 0.015625f, 0.125f}, EaseCase{Ease::OutCubic, 0.578125f, 0.875f},
        EaseCase{Ease::InOutCubic, 0.0625f, 0.5f}, EaseCase{Ease::InSine, 0.0761205f, 0.2928932f},
        EaseCase{Ease::OutSine, 0.3826834f, 0.7071068f}, EaseCase{Ease::InOutSine, 0.1464466f, 0.5f},
        EaseCase{Ease::InExpo, 0.0055243f, 0.03125f}, EaseCase{Ease::OutExpo, 0.8232233f, 0.96875f},
        EaseCase{Ease::InCirc, 0.0317542f, 0.1339746f}, EaseCase{Ease::InBack, -0.0641366f, -0.0876975f},
        EaseCase{Ease::InOutBack, -0.0996818f, 0.5f}, EaseCase{Ease::OutBounce, 0.4726563f, 0.765625f}));

TEST(EaseTest, InOutBackOvershootsBothEnds) {
    EXPECT_NEAR(rt::EaseValue(Ease::InOutBack, 0.1f), -0.0375185f, 1e-5f);
    // The curve is symmetric about its middle, so the value at 0.9 is 1 minus the value at 0.1.
    EXPECT_NEAR(rt::EaseValue(Ease::InOutBack, 0.9f), 1.0375185f, 1e-5f);
}

TEST(EaseTest, UnsetIsOutQuad) {
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
        EXPECT_FLOAT_EQ(rt::EaseValue(Ease::Unset, t), rt::EaseValue(Ease::OutQuad, t));
}

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndHasItsOwnName) {
    std::set<std::string> names;
    // The walk needs the enum values to be consecutive with InOutBounce last; an ease added after
    // it would not be visited.
    for (int i = static_cast<int>(Ease::Unset); i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const auto ease = static_cast<Ease>(i);
        EXPECT_NEAR(rt::EaseValue(ease, 0.0f), 0.0f, 1e-6f) << rt::EaseName(ease);
        EXPECT_NEAR(rt::EaseValue(ease, 1.0f), 1.0f, 1e-6f) << rt::EaseName(ease);
        names.insert(rt::EaseName(ease));
    }
    // A set drops duplicates, so two eases sharing a name would make the count fall short.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(Ease::InOutBounce) + 1);
    EXPECT_STREQ(rt::EaseName(Ease::InOutBack), "InOutBack");
}

}  // namespace
