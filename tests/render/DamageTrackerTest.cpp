// What changed between two frames, from the pieces each frame enters.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/gl/DamageTracker.h"

namespace {

using rt::DamageTracker;
using rt::PixelBox;

struct Piece {
    std::uint64_t look;
    PixelBox box;
};

// Enters one whole frame in the required order: Begin, an Add per piece, End. The tracker keeps
// the previous frame between calls, so the box returned depends on what was passed last time.
PixelBox Frame(DamageTracker& tracker, const std::vector<Piece>& pieces, int width = 100, int height = 200) {
    tracker.Begin(width, height);
    for (const Piece& p : pieces) tracker.Add(p.look, p.box);
    return tracker.End();
}

struct Case {
    const char* name;
    std::vector<Piece> before, after;
    PixelBox damage;
};

class DamageTrackerCases : public ::testing::TestWithParam<Case> {};

TEST_P(DamageTrackerCases, DamagesWhatCameWentOrChanged) {
    const Case& c = GetParam();
    DamageTracker tracker;
    EXPECT_EQ(Frame(tracker, c.before), (PixelBox{0, 0, 100, 200})) << "a first frame is drawn whole";
    EXPECT_EQ(Frame(tracker, c.after), c.damage);
}

const PixelBox kA{10, 10, 20, 20}, kB{50, 60, 70, 90};

// Pieces are matched by look and box regardless of order, but counted, so losing one of two
// identical pieces still damages its box. In "moved", the old box 50,60,70,90 and the new
// 30,10,40,20 join into 30,10,70,90. Results are cut to the 100 by 200 picture, which leaves
// nothing of a piece wholly outside.
INSTANTIATE_TEST_SUITE_P(
    Pieces, DamageTrackerCases,
    ::testing::Values(Case{"same", {{1, kA}, {2, kB}}, {{2, kB}, {1, kA}}, {}},
                      Case{"moved", {{1, kA}, {2, kB}}, {{1, kA}, {3, {30, 10, 40, 20}}}, {30, 10, 70, 90}},
                      Case{"gone", {{1, kA}, {2, kB}}, {{1, kA}}, kB},
                      Case{"came", {{1, kA}}, {{1, kA}, {2, kB}}, kB},
                      Case{"one of two alike gone", {{1, kA}, {1, kA}}, {{1, kA}}, kA},
                      Case{"cut to the picture", {{1, kA}}, {{1, kA}, {2, {90, 190, 150, 250}}}, {90, 190, 100, 200}},
                      Case{"off the picture", {{1, kA}}, {{1, kA}, {2, {-50, -50, -10, -10}}}, {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest allows no spaces in a parameterised test name.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(DamageTrackerTest, ANewSizeOrForgettingDamagesEverything) {
    DamageTracker tracker;
    Frame(tracker, {{1, kA}});
    EXPECT_TRUE(Frame(tracker, {{1, kA}}).Empty());
    EXPECT_EQ(Frame(tracker, {{1, kA}}, 120, 200), (PixelBox{0, 0, 120, 200}));
    tracker.Forget();
    EXPECT_EQ(Frame(tracker, {{1, kA}}, 120, 200), (PixelBox{0, 0, 120, 200}));
    // Forgetting costs one full redraw; the frame after it is compared as usual again.
    EXPECT_TRUE(Frame(tracker, {{1, kA}}, 120, 200).Empty());
}

TEST(DamageTrackerTest, FingerprintsTellNeighbouringValuesApart) {
    const auto of = [](float x) { return rt::Fingerprint().Mix(x).Mix(1.0f).Value(); };
    EXPECT_NE(of(0.5f), of(0.50001f));
    // Mixing depends on order, so swapping two values, such as a width and a height, gives a
    // different fingerprint.
    EXPECT_NE(rt::Fingerprint().Mix(1.0f).Mix(2.0f).Value(), rt::Fingerprint().Mix(2.0f).Mix(1.0f).Value());
    EXPECT_EQ(of(0.25f), of(0.25f));
}

}  // namespace
