/*
 * Poses a small tree of nodes from keyframe clips and checks the poses, the play state and the end
 * callbacks. A track finds its node by a path that starts at the animator's own node, with "" for
 * that node itself. Sample sets the pose for a given time directly, while Play starts a clip that
 * later Update calls carry forward until the end callback runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Animator.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

using Property = rt::AnimationTrack::Property;

// The position keys start after 0 and stop before the clip's length, so times outside them can be
// tested too. The last track names a node that the tree lacks, and the other tracks must work in
// spite of it.
rt::AnimationClip DoorClip() {
    rt::AnimationClip clip;
    clip.name = "open";
    clip.length = 1.0f;
    clip.tracks.push_back({"Door", Property::Rotation, {{0.0f, rt::Vec3(0)}, {1.0f, rt::Vec3(0, 360, 0)}}});
    clip.tracks.push_back({"", Property::Position, {{0.2f, rt::Vec3(0)}, {0.6f, rt::Vec3(4, 0, 0)}}});
    clip.tracks.push_back({"Door/Handle", Property::Active, {{0.0f, rt::Vec3(1)}, {0.5f, rt::Vec3(0)}}});
    clip.tracks.push_back({"Missing/Node", Property::Scale, {{0.0f, rt::Vec3(2)}}});
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    // The names and nesting have to match the track paths in DoorClip: Truck holds Door, and Door
    // holds Handle.
    void SetUp() override {
        truck = scene.CreateNode("Truck");
        door = scene.CreateNode("Door", truck);
        handle = scene.CreateNode("Handle", door);
        animator = truck->AddComponent<rt::Animator>();
        animator->AddClip(DoorClip());
        rt::AnimationClip close;
        close.name = "close";
        close.length = 0.5f;
        close.tracks.push_back({"Door", Property::Scale, {{0.0f, rt::Vec3(1)}, {0.5f, rt::Vec3(0.5f)}}});
        animator->AddClip(close);
    }

    void Advance(float seconds) {
        // The 0.5 rounds to the nearest whole step: 0.9 s is 27 updates even if the product comes
        // out a little under 27.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i) animator->Update(1.0f / 30.0f);
    }

    // googletest builds a new fixture for each test, so no pose carries over to the next one.
    rt::Scene scene{"AnimatorTest"};
    rt::Node* truck = nullptr;
    rt::Node* door = nullptr;
    rt::Node* handle = nullptr;
    rt::Animator* animator = nullptr;
};

TEST_F(AnimatorTest, SampleInterpolatesHoldsEndsAndStepsActive) {
    animator->Sample("open", 0.1f);
    EXPECT_NEAR(truck->LocalPosition().x, 0.0f, 1e-5f);  // before the first key
    EXPECT_TRUE(handle->ActiveSelf());

    animator->Sample("open", 0.4f);
    // Halfway between the keys: (0.4 - 0.2) / (0.6 - 0.2) = 0.5, and half of 4 is 2.
    EXPECT_NEAR(truck->LocalPosition().x, 2.0f, 1e-4f);
    EXPECT_TRUE(handle->ActiveSelf());

    animator->Sample("open", 0.5f);
    EXPECT_FALSE(handle->ActiveSelf());  // a step key applies from its own time

    animator->Sample("open", 0.5f);
    // Euler keys interpolate the angle itself, so 0..360 turns a full half at the middle.
    EXPECT_NEAR(rt::AngleBetween(door->LocalRotation(), rt::EulerToQuat({0, 180, 0})), 0.0f, 1e-2f);

    // A time past the clip's length holds the last key; it does not wrap round to the start.
    animator->Sample("open", 5.0f);
    EXPECT_NEAR(truck->LocalPosition().x, 4.0f, 1e-5f);
}

TEST_F(AnimatorTest, EndCallbackRunsOnceAndTheFinalPoseHolds) {
    int ends = 0;
    ASSERT_TRUE(animator->Play("open", [&] { ++ends; }));
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_EQ(animator->Playing(), "open");

    Advance(0.9f);
    EXPECT_EQ(ends, 0);
    // 27 + 6 updates make 1.1 s, past the 1 s length, yet PlayTime stays at 1.0.
    Advance(0.2f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->PlayTime(), 1.0f);
    EXPECT_NEAR(truck->LocalPosition().x, 4.0f, 1e-5f);
    EXPECT_FALSE(handle->ActiveSelf());

    // An animator that was still writing the pose would put x back to 4.
    truck->SetLocalPosition({9, 9, 9});
    Advance(1.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(truck->LocalPosition().x, 9.0f);  // no longer driven once ended
}

TEST_F(AnimatorTest, PlayRestartsAndReplacesTheCurrentClip) {
    int openEnds = 0;
    int closeEnds = 0;
    animator->Play("open", [&] { ++openEnds; });
    Advance(0.5f);
    animator->Play("close", [&] { ++closeEnds; });
    EXPECT_FLOAT_EQ(animator->PlayTime(), 0.0f);
    // Long enough for either clip to end, so a callback kept from the replaced clip would show up
    // in openEnds.
    Advance(2.0f);
    EXPECT_EQ(openEnds, 0);
    EXPECT_EQ(closeEnds, 1);
    EXPECT_NEAR(door->LocalScale().x, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, CallbackMayStartTheNextClip) {
    std::vector<std::string> ended;
    // The callback runs inside Update, so the animator must not wipe the clip started here when it
    // finishes off the old one.
    animator->Play("close", [&] {
        ended.push_back("close");
        animator->Play("open", [&] { ended.push_back("open"); });
    });
    Advance(0.6f);
    EXPECT_EQ(animator->Playing(), "open");
    Advance(1.1f);
    EXPECT_EQ(ended, (std::vector<std::string>{"close", "open"}));
}

TEST_F(AnimatorTest, UnknownClipIsLoggedAndPlaysNothing) {
    std::vector<std::string> errors;
    // The sink writes to a local vector, so it is taken off again before the ASSERT below, which
    // can leave the test early.
    rt::Log::SetSink([&](rt::LogLevel level, std::string_view message) {
        if (level == rt::LogLevel::Error) errors.emplace_back(message);
    });
    bool called = false;
    EXPECT_FALSE(animator->Play("Take 009", [&] { called = true; }));
    rt::Log::SetSink(nullptr);
    EXPECT_FALSE(animator->IsPlaying());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Take 009"), std::string::npos);
    // Time passes to show that the refused Play did not keep the callback for later.
    Advance(1.0f);
    EXPECT_FALSE(called);
}

TEST_F(AnimatorTest, ZeroLengthClipEndsOnTheNextUpdate) {
    rt::AnimationClip snap;
    snap.name = "snap";
    snap.tracks.push_back({"Door", Property::Position, {{0.0f, rt::Vec3(0, 3, 0)}}});
    animator->AddClip(snap);
    int ends = 0;
    animator->Play("snap", [&] { ++ends; });
    // Play sets the first pose at once, hence y = 3 before any update, but leaves the callback to
    // Update. The second update shows that it does not run twice.
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(door->LocalPosition().y, 3.0f, 1e-6f);
    animator->Update(1.0f / 30.0f);
    animator->Update(1.0f / 30.0f);
    EXPECT_EQ(ends, 1);
}

}  // namespace
