/*
 * Steps a scene at 30 frames a second and checks on which frame the parts of a tween sequence
 * start, end or call back. Each test lays out a timeline with append, join, insert or prepend
 * calls, steps the scene, and compares positions, recorded frame numbers and the state of the
 * handles. An event at t seconds falls on frame t * 30, rounded up. Covered are a long load
 * animation, start values, delays and loops of a whole sequence, early completion, destroyed nodes
 * and refused misuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"

namespace {

using tweentest::CaseName;
using tweentest::SceneFixture;
namespace tween = rt::tween;

// The truck's load sequence for a pile of n pieces: times are seconds after the call.
struct TruckRun {
    // The frame fields stay at -1 until their callback runs, so a test can tell "not yet" from a
    // real frame.
    long long brakeFrame = -1;
    long long landedFrame = -1;
    long long doneFrame = -1;
    std::vector<std::string> log;
};

struct TruckRig {
    rt::Node* truck;
    rt::Node* pile;
    std::vector<rt::Node*> pieces;
};

// Lays out the timeline: wait 0.5 s, move the truck and lift the pieces until 1.0 s, drop them one
// after another, then squash and restore the truck. The callbacks hold references to scene and
// run, so both must outlive the sequence.
rt::SequenceHandle BuildLoad(rt::Scene& scene, TruckRig& rig, float height, TruckRun& run) {
    auto seq = tween::NewSequence(*rig.truck);
    seq->AppendInterval(0.5f);
    seq->Append(tween::LocalMove(*rig.truck, rig.pile->LocalPosition(), 0.5f)
                    ->SetEase(rt::Ease::InOutBack)
                    .OnComplete([&] { run.brakeFrame = scene.FrameCount(); }));
    seq->Join(tween::LocalRotate(*rig.pile, {0, 360, 0}, 0.5f, rt::RotateMode::FastBeyond360));
    const int n = static_cast<int>(rig.pieces.size());
    for (int i = n - 1; i >= 0; --i) {
        const float y = rig.pieces[i]->Position().y;
        // The lift spreads the pieces by a further 0.1 each. With height 1 and rest heights 0 and
        // 0.2, the first two rise to 1.5 and 1.8.
        seq->Join(tween::LocalMoveY(*rig.pieces[i], height + 0.5f + 0.1f * i + y, 0.5f));
    }
    // The joins after this interval start together with it, at 1.0 s, and not behind it. That is
    // why piece 0, which has no delay, lands at 1.5 s, on frame 45.
    seq->AppendInterval(0.025f);
    for (int i = 0; i < n; ++i) {
        // Nothing has been stepped yet, so this is still the rest height and not the lifted one.
        const float y = rig.pieces[i]->Position().y;
        auto drop = tween::LocalMoveY(*rig.pieces[i], y + height, 0.5f);
        // The delays are 0, 0.005, 0.015, 0.03 s and so on, so the gap between neighbouring drops
        // grows by 0.005 s each time.
        drop->SetEase(rt::Ease::InCubic).SetDelay(0.0025f * i * (i + 1));
        if (i == 0) drop->OnComplete([&] { run.landedFrame = scene.FrameCount(); });
        seq->Join(drop);
    }
    // The moment the last piece begins to fall: 1.0 s for one piece, 1.0 + 0.0025 * 9 * 10 = 1.225
    // s for ten. The second scaling ends 0.9 s later and sets the length of the whole sequence.
    const float last = 1.0f + 0.0025f * (n - 1) * n;
    seq->Insert(last + 0.3f, tween::ScaleY(*rig.truck, 0.8f, 0.3f));
    seq->Insert(last + 0.6f, tween::ScaleY(*rig.truck, 1.0f, 0.3f));
    seq->OnComplete([&] { run.doneFrame = scene.FrameCount(); });
    return seq;
}

struct LoadCase {
    int pieces;
    long long doneFrame;
};

class TruckLoadTest : public SceneFixture, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(TruckLoadTest, EndsOnTheExpectedFrame) {
    TruckRig rig{scene.CreateNode("truck"), scene.CreateNode("pile"), {}};
    rig.truck->SetLocalPosition({0, 0, 10});
    rig.pile->SetLocalPosition({1, 0, 0});
    for (int i = 0; i < GetParam().pieces; ++i) {
        rig.pieces.push_back(scene.CreateNode("piece", rig.pile));
        rig.pieces.back()->SetLocalPosition({0, 0.2f * i, 0});
    }
    TruckRun run;
    auto seq = BuildLoad(scene, rig, 1.0f, run);
    EXPECT_FLOAT_EQ(seq->Duration(), 1.9f + 0.0025f * (GetParam().pieces - 1) * GetParam().pieces);
    EXPECT_EQ(scene.Tweens().ActiveCount(), 1) << "appended tweens leave the manager";

    Step(15);  // the truck waits through the opening interval
    EXPECT_EQ(rig.truck->LocalPosition(), rt::Vec3(0, 0, 10));
    Step(15);
    // 30 frames are 1.0 s: the interval of 0.5 s plus the move of 0.5 s.
    EXPECT_EQ(run.brakeFrame, 30);
    EXPECT_NEAR(glm::length(rig.truck->LocalPosition() - rt::Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(rig.pieces[0]->LocalPosition().y, 1.5f, 1e-5f) << "lifted when the drop begins";
    Step(15);
    EXPECT_EQ(run.landedFrame, 45);
    EXPECT_NEAR(rig.pieces[0]->LocalPosition().y, 1.0f, 1e-5f);
    // StepUntil returns the scene's own frame count, so the expected number counts from the start
    // of the test and not from this call.
    EXPECT_EQ(StepUntil([&] { return run.doneFrame >= 0; }), GetParam().doneFrame);
    EXPECT_EQ(run.doneFrame, GetParam().doneFrame);
    EXPECT_FLOAT_EQ(rig.truck->LocalScale().y, 1.0f);
    for (std::size_t i = 0; i < rig.pieces.size(); ++i)
        EXPECT_NEAR(rig.pieces[i]->LocalPosition().y, 1.0f + 0.2f * i, 1e-5f);
}

// One piece ends at 1.9 s; ten pieces at 2.125 s, inside frame 64.
INSTANTIATE_TEST_SUITE_P(Piles, TruckLoadTest, ::testing::Values(LoadCase{1, 57}, LoadCase{10, 64}));

TEST_F(SceneFixture, CallbacksAndIntervalsFallOnTheirFrames) {
    rt::Node* node = scene.CreateNode("n");
    std::vector<std::pair<std::string, long long>> log;
    // The text is captured by value because the returned callback outlives the parameter; the log
    // and the scene are captured by reference.
    auto mark = [&](std::string what) { return [&, what] { log.emplace_back(what, scene.FrameCount()); }; };
    auto seq = tween::NewSequence(*node);
    seq->AppendCallback(mark("begin"));
    seq->Append(tween::LocalMoveX(*node, 1.0f, 0.2f)->OnComplete(mark("move")));
    seq->AppendInterval(0.1f);
    seq->AppendCallback(mark("after interval"));
    // Joins at the start of the interval, 0.2 s, and not at the callback behind it. It ends at 0.3
    // s, which the prepended interval moves to 0.4 s, frame 12.
    seq->Join(tween::LocalMoveY(*node, 1.0f, 0.1f)->OnComplete(mark("joined")));
    seq->InsertCallback(0.1f, mark("inserted"));
    // Shifts what is already placed by 0.1 s, the inserted callback included: "inserted" goes from
    // 0.1 to 0.2 s and so to frame 6.
    seq->PrependInterval(0.1f);
    seq->OnComplete(mark("done"));
    EXPECT_FLOAT_EQ(seq->Duration(), 0.4f);
    Step(15);
    // Within one frame, tweens ending there come before callbacks placed there.
    const std::vector<std::pair<std::string, long long>> expected{
        {"begin", 3}, {"inserted", 6}, {"move", 9}, {"joined", 12}, {"after interval", 12}, {"done", 12}};
    EXPECT_EQ(log, expected);
}

TEST_F(SceneFixture, ChildrenCaptureTheirStartWhenTheTimelineReachesThem) {
    rt::Node* node = scene.CreateNode("n");
    auto seq = tween::NewSequence(*node);
    seq->Append(tween::LocalMoveX(*node, 5.0f, 0.3f)->SetEase(rt::Ease::Linear));
    seq->Append(tween::LocalMoveX(*node, 10.0f, 0.3f)->SetEase(rt::Ease::Linear));
    Step(9);
    EXPECT_NEAR(node->LocalPosition().x, 5.0f, 1e-5f);
    Step(3);
    // A third of the way from 5 to 10 is 6.67. Had the second move read its start when it was
    // built, at x = 0, the value would be 3.33.
    EXPECT_NEAR(node->LocalPosition().x, 5.0f + 5.0f / 3.0f, 1e-4f);
}

struct SequenceLoopCase {
    const char* name;
    rt::LoopType type;
    float endX;
};

class SequenceLoopTest : public SceneFixture, public ::testing::WithParamInterface<SequenceLoopCase> {};

TEST_P(SequenceLoopTest, SequenceHasItsOwnDelayLoopsAndId) {
    rt::Node* node = scene.CreateNode("n");
    int callbacks = 0, done = 0;
    auto seq = tween::NewSequence(*node);
    seq->Append(tween::LocalMoveX(*node, 1.0f, 0.1f)->SetEase(rt::Ease::Linear));
    seq->AppendCallback([&] { ++callbacks; });
    // These settings apply to the sequence as a whole. The delay is spent once, before the first
    // loop, so the end comes at 0.1 + 2 * 0.1 = 0.3 s, frame 9.
    seq->SetDelay(0.1f).SetLoops(2, GetParam().type).SetId("loop").OnComplete([&] { ++done; });
    Step(3);
    EXPECT_NEAR(node->LocalPosition().x, 0.0f, 1e-5f);
    Step(2);  // 0.0667 s into the first loop
    EXPECT_NEAR(node->LocalPosition().x, 2.0f / 3.0f, 1e-4f);
    EXPECT_EQ(StepUntil([&] { return done > 0; }), 9);
    EXPECT_NEAR(node->LocalPosition().x, GetParam().endX, 1e-5f);
    // The callback stands at the end of the forward run. Restart passes it twice; the backward
    // loop of Yoyo does not fire it again.
    EXPECT_EQ(callbacks, GetParam().type == rt::LoopType::Restart ? 2 : 1);
    EXPECT_EQ(scene.Tweens().KillById("loop"), 0) << "a finished sequence is no longer running";
}

INSTANTIATE_TEST_SUITE_P(Types, SequenceLoopTest,
                         ::testing::Values(SequenceLoopCase{"Restart", rt::LoopType::Restart, 1.0f},
                                           SequenceLoopCase{"Yoyo", rt::LoopType::Yoyo, 0.0f}),
                         CaseName<::testing::TestParamInfo<SequenceLoopCase>>);

TEST_F(SceneFixture, CompletingASequenceRunsWhatIsLeftInOrder) {
    rt::Node* node = scene.CreateNode("n");
    std::vector<std::string> log;
    auto seq = tween::NewSequence(*node);
    seq->Append(tween::LocalMoveX(*node, 1.0f, 0.5f)->OnComplete([&] { log.push_back("x"); }));
    seq->AppendCallback([&] { log.push_back("cb"); });
    seq->Append(tween::LocalMoveY(*node, 2.0f, 0.5f)->SetDelay(0.2f).OnComplete([&] { log.push_back("y"); }));
    seq->OnComplete([&] { log.push_back("seq"); });
    Step(2);
    scene.Tweens().KillById("", true);  // no id: matches nothing
    // Just 0.067 s have been played, so both moves and the callback are still due. Killing with
    // completion runs them in timeline order and leaves the end values on the node.
    seq->Kill(true);
    EXPECT_EQ(log, (std::vector<std::string>{"x", "cb", "y", "seq"}));
    EXPECT_EQ(node->LocalPosition(), rt::Vec3(1.0f, 2.0f, 0.0f));
}

TEST_F(SceneFixture, KillingANestedTargetLeavesTheRestOfTheSequence) {
    rt::Node* truck = scene.CreateNode("truck");
    rt::Node* piece = scene.CreateNode("piece");
    bool done = false;
    auto seq = tween::NewSequence(*truck);
    auto lift = tween::LocalMoveY(*piece, 1.0f, 0.2f);
    seq->Append(tween::LocalMoveX(*truck, 1.0f, 0.2f));
    seq->Join(lift);
    seq->OnComplete([&] { done = true; });
    Step(2);
    EXPECT_TRUE(scene.Tweens().IsTweening(*piece));
    // The piece is the target of one nested tween while the truck owns the sequence. The lift
    // dies, but the sequence keeps its length of 0.2 s and ends on frame 6.
    piece->Destroy();
    Step(1);
    EXPECT_TRUE(lift->IsKilled());
    EXPECT_TRUE(seq->IsActive());
    EXPECT_EQ(StepUntil([&] { return done; }), 6);
    EXPECT_FLOAT_EQ(truck->LocalPosition().x, 1.0f);
}

TEST_F(SceneFixture, DestroyingTheOwnerEndsItsSequence) {
    rt::Node* owner = scene.CreateNode("owner");
    rt::Node* other = scene.CreateNode("other");
    bool done = false;
    auto seq = tween::NewSequence(*owner);
    seq->Append(tween::LocalMoveX(*other, 1.0f, 0.5f));
    seq->OnComplete([&] { done = true; });
    Step(2);
    owner->Destroy();
    // Goes past the 0.5 s the sequence would have needed, so an unset flag shows it was stopped
    // and is not merely late.
    Step(20);
    EXPECT_TRUE(seq->IsKilled());
    EXPECT_FALSE(done);
}

// A tween has one place to be played from, so one already in a sequence can go neither into
// another nor back to the manager. A sequence cannot hold itself either. Null is reported as a bad
// argument, the others as logic errors.
TEST_F(SceneFixture, MisuseOfASequenceIsRefused) {
    rt::Node* node = scene.CreateNode("n");
    auto seq = tween::NewSequence(*node);
    auto move = tween::LocalMoveX(*node, 1.0f, 0.1f);
    seq->Append(move);
    auto other = tween::NewSequence(*node);
    EXPECT_THROW(other->Append(move), std::logic_error);
    EXPECT_THROW(seq->Append(seq), std::logic_error);
    EXPECT_THROW(seq->Append(nullptr), std::invalid_argument);
    EXPECT_THROW(scene.Tweens().Add(move), std::logic_error);
}

}  // namespace
