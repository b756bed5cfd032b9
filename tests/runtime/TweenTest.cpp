/*
 * Checks single tweens frame by frame on a scene stepped at 30 frames a second. A test starts
 * tweens on a node or component, steps the scene and compares the value with the one worked out
 * from elapsed time, delay, loops and ease. Later tests end tweens by completion, by handle, id or
 * target, or by destroying a node, and check which callbacks ran and which tweens a node still
 * lists. Many numbers rest on one rule: a tween first moves in the step after its creation, so one
 * of d seconds ends d * 30 steps later.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "runtime/Graphic.h"
#include "runtime/Math.h"

namespace {

using tweentest::CaseName;
using tweentest::kFrame;
using tweentest::SceneFixture;
using tweentest::UpdateHook;
namespace tween = rt::tween;

class TweenTest : public SceneFixture {
protected:
    // The scene belongs to the base class and is built first, so it can be used in this
    // initializer.
    rt::Node* node = scene.CreateNode("piece");
};

TEST_F(TweenTest, DelayedTweenCapturesItsStartWhenTheDelayEnds) {
    auto t = tween::LocalMoveX(*node, 10.0f, 0.2f);
    t->SetDelay(0.3f);
    Step(5);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 0.0f);
    // Moves the node while the delay of 9 frames still runs. With the start read at creation,
    // frame 12 would show 10 * 0.75 = 7.5 and not 8.75.
    node->SetLocalPosition({5.0f, 0.0f, 0.0f});
    Step(7);  // 0.1 s into the move, default ease OutQuad: 5 + 5 * 0.75
    EXPECT_NEAR(node->LocalPosition().x, 8.75f, 1e-4f);
    // A delay of 0.3 s plus a move of 0.2 s is 0.5 s, so frame 15.
    EXPECT_EQ(StepUntil([&] { return t->IsComplete(); }), 15);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 10.0f);
}

// The flip: two quarter turns and an arc of two moves, 0.15 s each, the second pair delayed.
struct FlipRun {
    long long landedFrame = -1;
};

// Starts four independent tweens, with delays and no sequence. The second pair reads its start
// when its delay ends, so it has to find the first pair at its end values. The callback refers to
// run and piece, which must outlive the tweens.
void StartFlip(rt::Node& piece, FlipRun& run) {
    tween::LocalRotate(piece, {0, 0, 90}, 0.15f)->SetEase(rt::Ease::Linear);
    // A single turn by 180 degrees has two equally short ways; stopping at 90 settles the
    // direction.
    tween::LocalRotate(piece, {0, 0, 180}, 0.15f)->SetDelay(0.15f).SetEase(rt::Ease::Linear);
    tween::LocalMove(piece, {-0.5f, 2.0f, 0.0f}, 0.15f)->SetEase(rt::Ease::Linear);
    tween::LocalMove(piece, {0.0f, 1.0f, 0.0f}, 0.15f)
        ->SetDelay(0.15f)
        .SetEase(rt::Ease::Linear)
        .OnComplete([&run, &piece] { run.landedFrame = piece.GetScene()->FrameCount(); });
}

TEST_F(TweenTest, FlipLandsExactlyNineFramesAfterTheFrameItStarted) {
    FlipRun run;
    auto* hook = node->AddComponent<UpdateHook>();
    hook->onUpdate = [&] {
        // FrameCount already reads 3 during the component updates of the third step, so the flip
        // starts there, once.
        if (scene.FrameCount() == 3) StartFlip(*node, run);
    };
    Step(3);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 0.0f) << "a tween created in a frame first steps in the next";
    Step(4);  // 4 steps: 0.1333 s of the rise to the arc's top
    // Each half lasts 4.5 frames, so 4 steps give 4 / 4.5 of the rise to 2, about 1.78.
    EXPECT_NEAR(node->LocalPosition().y, 2.0f * (4.0f / 4.5f), 1e-4f);
    Step(4);
    // Frame 11 is 8 steps in, 0.267 s of 0.3 s. The halves meet in the middle of the fifth step,
    // and the half frame left over must not be lost if the landing is to fall on the ninth.
    EXPECT_EQ(run.landedFrame, -1);
    Step(1);
    EXPECT_EQ(run.landedFrame, 12);
    EXPECT_NEAR(node->LocalPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(node->LocalPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(rt::AngleBetween(node->LocalRotation(), rt::EulerToQuat({0, 0, 180})), 0.0f, 0.05f);
}

// Rollback of a flip: 180 -> 90 -> 0 about one axis, the short way each time.
class QuarterTurnTest : public SceneFixture, public ::testing::WithParamInterface<int> {};

TEST_P(QuarterTurnTest, StaysAboutItsAxis) {
    const int axis = GetParam();
    rt::Vec3 half(0.0f), full(0.0f);
    // The parameter indexes the vector, 0 for x and 2 for z, so one test body serves both axes.
    half[axis] = 90.0f;
    full[axis] = 180.0f;
    rt::Node* piece = scene.CreateNode("piece");
    piece->SetLocalRotation(rt::EulerToQuat(full));
    tween::LocalRotate(*piece, half, 0.15f)->SetEase(rt::Ease::Linear);
    // Its start is read at 0.15 s, when the first turn has reached 90 degrees. Read at creation it
    // would be 180, and the way back to 0 would have no unique short side.
    tween::LocalRotate(*piece, rt::Vec3(0.0f), 0.15f)->SetDelay(0.15f).SetEase(rt::Ease::Linear);
    rt::Vec3 unit(0.0f);
    unit[axis] = 1.0f;
    for (int frame = 1; frame <= 9; ++frame) {
        Step();
        const rt::Quat q = piece->LocalRotation();
        // The vector part of a unit quaternion points along its rotation axis. Taking away the
        // share along the expected axis leaves the stray part, which should be zero.
        const rt::Vec3 v(q.x, q.y, q.z);
        // The vector part stays on the axis and the angle falls by 20 degrees a frame.
        EXPECT_NEAR(glm::length(v - unit * glm::dot(v, unit)), 0.0f, 1e-5f) << "frame " << frame;
        // 90 degrees in 4.5 frames make 20 a frame. Frame 5 must read 80 although the two tweens
        // change over in the middle of it.
        EXPECT_NEAR(rt::AngleBetween(q, rt::Quat(1, 0, 0, 0)), 180.0f - 20.0f * frame, 0.05f)
            << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(XAndZ, QuarterTurnTest, ::testing::Values(0, 2));

TEST_F(TweenTest, FastBeyond360TurnsAllTheWayRoundWhileFastStaysPut) {
    rt::Node* other = scene.CreateNode("other");
    // 360 degrees in 12 frames make 30 a frame, hence 90 after 3 steps and 180 after 6. The end
    // pose equals the start, so only these readings on the way show that a turn took place.
    tween::LocalRotate(*node, {0, 360, 0}, 0.4f, rt::RotateMode::FastBeyond360)->SetEase(rt::Ease::Linear);
    // Under Fast the target of 360 is the orientation the node already has, so there is nothing to
    // turn.
    tween::LocalRotate(*other, {0, 360, 0}, 0.4f, rt::RotateMode::Fast)->SetEase(rt::Ease::Linear);
    const rt::Vec3 forward(0, 0, 1);
    Step(3);
    EXPECT_NEAR(rt::AngleBetween(node->LocalRotation() * forward, forward), 90.0f, 0.05f);
    Step(3);
    EXPECT_NEAR(rt::AngleBetween(node->LocalRotation() * forward, forward), 180.0f, 0.05f);
    EXPECT_NEAR(rt::AngleBetween(other->LocalRotation(), rt::Quat(1, 0, 0, 0)), 0.0f, 0.05f);
    Step(6);
    EXPECT_NEAR(rt::AngleBetween(node->LocalRotation(), rt::Quat(1, 0, 0, 0)), 0.0f, 0.05f);
}

TEST_F(TweenTest, SingleAxisMovesLeaveTheOtherAxesToOtherTweens) {
    tween::LocalMoveX(*node, 1.0f, 0.1f)->SetEase(rt::Ease::Linear);
    tween::LocalMoveZ(*node, -2.0f, 0.2f)->SetEase(rt::Ease::Linear);
    tween::ScaleY(*node, 0.5f, 0.1f);
    // The x move ends after 3 steps while the z move goes on for 3 more. If the z move wrote the
    // whole position back from its start, x would not stay at 1.
    Step(6);
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(node->LocalPosition().z, -2.0f);
    EXPECT_EQ(node->LocalScale(), rt::Vec3(1.0f, 0.5f, 1.0f));
}

TEST_F(TweenTest, WorldMoveAndUniformScaleUnderAParent) {
    rt::Node* parent = scene.CreateNode("parent");
    parent->SetLocalPosition({10, 0, 0});
    rt::Node* child = scene.CreateNode("child", parent);
    tween::Move(*child, {12, 3, 0}, 0.1f);
    tween::Scale(*child, 1.05f, 0.1f);
    Step(3);
    // The target is in world space: 12 less the parent's 10 leaves a local x of 2.
    EXPECT_NEAR(child->LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child->Position().y, 3.0f, 1e-5f);
    EXPECT_NEAR(child->LocalScale().z, 1.05f, 1e-6f);
}

TEST_F(TweenTest, FadeFloatAndPathDriveTheirValues) {
    auto* image = node->AddComponent<rt::Image>();
    float volume = 1.0f;
    tween::Fade(*image, 0.0f, 0.2f);
    // The start comes from the getter: volume goes from 1 to 3, so it is 2 at half time. The empty
    // target makes the owner count as the target.
    tween::Float(
        *node, {}, [&] { return volume; }, [&](float v) { volume = v; }, 3.0f, 0.2f)
        ->SetEase(rt::Ease::Linear);
    const rt::Vec3 start(0, 0, -300), end(400, 600, -300), c2 = (start + end) * 0.5f + rt::Vec3(-300, 0, 0);
    rt::Node* coin = scene.CreateNode("coin");
    coin->SetLocalPosition(start);
    tween::LocalPath(*coin, start, c2, end, 0.2f)->SetEase(rt::Ease::Linear);
    Step(3);
    // OutQuad has covered 0.75 at half time, so 1 - 0.75 of the alpha is left.
    EXPECT_NEAR(image->Alpha(), 0.25f, 1e-5f);  // OutQuad at half time
    EXPECT_NEAR(volume, 2.0f, 1e-5f);
    // Halfway along, a cubic Bezier weighs its points 1/8, 3/8, 3/8 and 1/8. The start serves as
    // first point and first control point, so its shares add up to 0.5. With c2 at (-100, 300,
    // -300) the middle is (12.5, 187.5, -300).
    const rt::Vec3 mid = 0.5f * start + 0.375f * c2 + 0.125f * end;
    EXPECT_NEAR(glm::length(coin->LocalPosition() - mid), 0.0f, 1e-3f);
    EXPECT_TRUE(scene.Tweens().IsTweening(*node)) << "a Float tween with no target aims at its owner";
    EXPECT_TRUE(scene.Tweens().IsTweening(*image));
    Step(3);
    EXPECT_FLOAT_EQ(image->Alpha(), 0.0f);
    EXPECT_NEAR(glm::length(coin->LocalPosition() - end), 0.0f, 1e-3f);
}

TEST_F(TweenTest, NodeWithoutSceneIsAnErrorNamingIt) {
    rt::Node loose("LooseCube");
    // Caught by hand and not with EXPECT_THROW, because the message has to be searched for the
    // node's name.
    try {
        tween::Move(loose, rt::Vec3(1.0f), 0.1f);
        FAIL() << "expected std::logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("LooseCube"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tween::NewSequence(loose), std::logic_error);
}

// --- Loops ---------------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    int loops;
    rt::LoopType type;
    // Frame at which the value is compared in mid-loop. Both frame fields count from the start of
    // the scene.
    int checkFrame;
    float valueAtCheck;
    int lastFrame;
    float endValue;
};

class TweenLoopTest : public SceneFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, PlaysEveryLoopAndEndsOnTime) {
    const LoopCase& c = GetParam();
    rt::Node* n = scene.CreateNode("n");
    auto t = tween::LocalMoveX(*n, 1.0f, 0.1f);
    t->SetEase(rt::Ease::Linear).SetLoops(c.loops, c.type);
    Step(c.checkFrame);
    EXPECT_NEAR(n->LocalPosition().x, c.valueAtCheck, 1e-4f);
    EXPECT_EQ(StepUntil([&] { return t->IsComplete(); }), c.lastFrame);
    EXPECT_NEAR(n->LocalPosition().x, c.endValue, 1e-5f);
}

// One loop lasts 0.1 s, 3 frames. Frame 4 is one frame into the second loop: Restart is at 1/3
// again, Yoyo on its way back at 2/3. Incremental adds each loop to the last, so frame 7 gives 2 +
// 1/3.
INSTANTIATE_TEST_SUITE_P(
    Types, TweenLoopTest,
    ::testing::Values(LoopCase{"Restart", 3, rt::LoopType::Restart, 4, 1.0f / 3.0f, 9, 1.0f},
                      LoopCase{"Yoyo", 2, rt::LoopType::Yoyo, 4, 2.0f / 3.0f, 6, 0.0f},
                      LoopCase{"Incremental", 3, rt::LoopType::Incremental, 7, 7.0f / 3.0f, 9, 3.0f}),
    CaseName<::testing::TestParamInfo<LoopCase>>);

TEST_F(TweenTest, DoorJoltGoesOutAndBackAndEndsAtRest) {
    rt::Node* root = scene.CreateNode("root");
    root->SetLocalPosition({1.0f, 2.0f, 3.0f});
    bool done = false;
    // The 6 frames of delay come once, before the first loop. The way out then ends on frame 9 and
    // the way back on frame 12.
    tween::LocalMoveZ(*root, 3.15f, 0.1f)->SetLoops(2, rt::LoopType::Yoyo).SetDelay(0.2f).OnComplete([&] {
        done = true;
    });
    Step(6);
    EXPECT_FLOAT_EQ(root->LocalPosition().z, 3.0f);
    Step(3);
    EXPECT_NEAR(root->LocalPosition().z, 3.15f, 1e-5f);
    Step(2);
    EXPECT_GT(root->LocalPosition().z, 3.0f);
    EXPECT_FALSE(done);
    Step(1);
    EXPECT_TRUE(done);
    // Compared exactly on purpose: the return has to end on the stored start value, without drift,
    // and leave x and y alone.
    EXPECT_EQ(root->LocalPosition(), rt::Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(TweenTest, EndlessLoopRunsUntilCompletedAtTheEndOfItsLoop) {
    auto t = tween::Scale(*node, 1.2f, 0.5f);
    t->SetLoops(-1, rt::LoopType::Yoyo);
    // 300 frames are 10 s or 20 loops of 0.5 s, an even number, so the next loop runs forward
    // again.
    Step(300);
    EXPECT_TRUE(t->IsActive());
    Step(3);  // 10 s + 0.1 s: early in a forward loop
    // An endless tween has no last loop, so Complete goes to the end of the current one: 1.2 here,
    // because that loop runs forward.
    t->Complete();
    EXPECT_TRUE(t->IsComplete());
    EXPECT_NEAR(node->LocalScale().x, 1.2f, 1e-5f);
}

// --- Killing -------------------------------------------------------------------------------

struct KillCase {
    const char* name;
    // Picks the way to kill: by the id given to the page's tween, or by the node as its target.
    bool byId;
    // True makes the kill jump to the end value and run OnComplete; false leaves the value where
    // it stands and stays silent.
    bool complete;
};

class TweenKillTest : public SceneFixture, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKillTest, StopsOnlyWhatMatches) {
    const KillCase& c = GetParam();
    rt::Node* page = scene.CreateNode("page");
    rt::Node* other = scene.CreateNode("other");
    int pageDone = 0, otherDone = 0;
    tween::LocalMoveX(*page, 1.0f, 0.3f)->SetId("showGamePassPage").SetEase(rt::Ease::Linear).OnComplete([&] {
        ++pageDone;
    });
    tween::LocalMoveX(*other, 1.0f, 0.3f)->SetEase(rt::Ease::Linear).OnComplete([&] { ++otherDone; });
    Step(3);
    const int killed = c.byId ? scene.Tweens().KillById("showGamePassPage", c.complete)
                              : scene.Tweens().KillTarget(*page, c.complete);
    EXPECT_EQ(killed, 1);
    // 3 of 9 frames have been played, so a quiet kill leaves x at 1/3.
    const float expectedX = c.complete ? 1.0f : 1.0f / 3.0f;
    EXPECT_NEAR(page->LocalPosition().x, expectedX, 1e-5f);
    EXPECT_EQ(pageDone, c.complete ? 1 : 0);
    EXPECT_FALSE(scene.Tweens().IsTweening(*page));
    // Long enough for both moves had they been left alone, so an unchanged page shows that the
    // kill held and its callback did not run twice.
    Step(9);
    EXPECT_NEAR(page->LocalPosition().x, expectedX, 1e-5f);
    EXPECT_EQ(pageDone, c.complete ? 1 : 0);
    EXPECT_EQ(otherDone, 1);
    EXPECT_FLOAT_EQ(other->LocalPosition().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(IdOrTarget, TweenKillTest,
                         ::testing::Values(KillCase{"IdQuiet", true, false},
                                           KillCase{"IdComplete", true, true},
                                           KillCase{"TargetQuiet", false, false},
                                           KillCase{"TargetComplete", false, true}),
                         CaseName<::testing::TestParamInfo<KillCase>>);

TEST_F(TweenTest, KillByHandleStopsWithoutCallbacks) {
    int calls = 0;
    auto t = tween::Scale(*node, 2.0f, 0.2f);
    t->OnComplete([&] { ++calls; }).OnUpdate([&] { ++calls; });
    Step(2);
    // The two steps before may already have counted OnUpdate calls; from here on the counter shows
    // just what happens after the kill.
    calls = 0;
    t->Kill();
    Step(10);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(t->IsKilled());
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0);
}

// Covers three ties to a destroyed node: a tween on the node itself, one on a component of its
// child, and a Float tween run by that child.
TEST_F(TweenTest, DestroyingTheNodeKillsItsTweensQuietly) {
    rt::Node* child = scene.CreateNode("child", node);
    auto* image = child->AddComponent<rt::Image>();
    int calls = 0;
    auto move = tween::LocalMoveY(*node, 5.0f, 1.0f);
    auto fade = tween::Fade(*image, 0.0f, 1.0f);
    float x = 0.0f;
    auto value = tween::Float(
        *child, {}, [&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
    for (auto& t : {move, fade, value}) t->OnComplete([&] { ++calls; });
    Step(2);
    node->Destroy();
    Step(1);
    EXPECT_TRUE(move->IsKilled());
    EXPECT_TRUE(fade->IsKilled());
    EXPECT_TRUE(value->IsKilled()) << "a Float tween ends with the node that runs it";
    // Goes past the full second the tweens would have taken, so a late completion would be
    // counted.
    Step(40);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0);
}

// A node and a component of it are different targets: killing one leaves the other's tweens.
TEST_F(TweenTest, KillTargetAndIsTweeningMatchANodeOrAComponentExactly) {
    auto* image = node->AddComponent<rt::Image>();
    float glow = 0.0f;
    auto move = tween::LocalMoveX(*node, 1.0f, 1.0f);
    auto fade = tween::Fade(*image, 0.0f, 1.0f);
    // Run by the node but aimed at the image, so in the lookups below it counts for the image and
    // not for the node.
    auto pulse = tween::Float(
        *node, *image, [&] { return glow; }, [&](float v) { glow = v; }, 1.0f, 1.0f);
    EXPECT_EQ(move->Target(), rt::TweenTarget(*node));
    EXPECT_EQ(fade->Target(), rt::TweenTarget(*image));
    EXPECT_EQ(pulse->Target().GetComponent(), image);
    Step(2);
    EXPECT_TRUE(scene.Tweens().IsTweening(*node));
    EXPECT_TRUE(scene.Tweens().IsTweening(*image));
    // Kills the fade and the pulse and leaves the move, which the later kill by node then finds as
    // its single match.
    EXPECT_EQ(scene.Tweens().KillTarget(*image), 2);
    EXPECT_TRUE(fade->IsKilled());
    EXPECT_TRUE(pulse->IsKilled());
    EXPECT_TRUE(move->IsActive());
    EXPECT_FALSE(scene.Tweens().IsTweening(*image));
    EXPECT_TRUE(scene.Tweens().IsTweening(*node));
    EXPECT_EQ(scene.Tweens().KillTarget(*node), 1);
    // An empty target must match nothing, and must not act as a wildcard.
    EXPECT_EQ(scene.Tweens().KillTarget(rt::TweenTarget()), 0);
    EXPECT_FALSE(scene.Tweens().IsTweening(rt::TweenTarget()));
}

// A Float tween whose target sits on another node ends with either node, quietly, once.
class FloatEndsWithEitherNodeTest : public SceneFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(FloatEndsWithEitherNodeTest, DestroyingOwnerOrTargetEndsIt) {
    const bool destroyOwner = GetParam();
    rt::Node* owner = scene.CreateNode("page");
    rt::Node* shown = scene.CreateNode("label");
    auto* text = shown->AddComponent<rt::Text>();
    int completions = 0, ends = 0;
    // Run by one node while its target component sits on another, so the tween depends on two
    // lifetimes.
    auto count = tween::Float(
        *owner, *text, [&] { return text->fontSize; }, [&](float v) { text->fontSize = v; }, 64.0f, 1.0f);
    count->OnComplete([&] { ++completions; }).OnEnd([&] { ++ends; });
    Step(3);
    (destroyOwner ? owner : shown)->Destroy();
    Step();
    EXPECT_TRUE(count->IsKilled());
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE((destroyOwner ? shown : owner)->RegisteredTweens().empty()) << "it left the node that stays";
    // Passes the tween's natural end at 1 s, to catch a completion or a second OnEnd that comes
    // late.
    Step(40);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(OwnerOrTarget, FloatEndsWithEitherNodeTest, ::testing::Bool());

// A node lists the tweens that may still play on it; finished ones leave it at once, so a node
// that runs tween after tween for a whole game keeps a short list.
TEST_F(TweenTest, FinishedTweensLeaveTheirNodes) {
    rt::TweenHandle kept;
    for (int i = 0; i < 50; ++i) {
        // Lasts a single frame, so two steps finish it before the next is made. The handle keeps
        // just the last of the fifty alive.
        kept = tween::LocalMoveX(*node, static_cast<float>(i), kFrame);
        Step(2);
    }
    EXPECT_TRUE(kept->IsComplete());
    EXPECT_TRUE(node->RegisteredTweens().empty()) << "a handle keeps a finished tween alive, not listed";

    rt::Node* truck = scene.CreateNode("truck");
    auto inner = tween::LocalMoveY(*node, 1.0f, 0.1f);
    auto seq = tween::NewSequence(*truck);
    seq->Append(inner).AppendInterval(1.0f);
    auto other = tween::Scale(*node, 2.0f, 1.0f);
    EXPECT_EQ(node->RegisteredTweens(), (std::vector<rt::TweenHandle>{inner, other})) << "in the order made";
    // After 0.2 s the inner move of 0.1 s is done, but its sequence runs for 1.1 s. The node
    // therefore goes on listing it beside the scaling.
    Step(6);
    EXPECT_TRUE(inner->IsComplete());
    EXPECT_EQ(node->RegisteredTweens().size(), 2u) << "a looping sequence may play it again";
    // Without its sequence the inner tween cannot be played again, so it leaves the list and only
    // the scaling is left.
    seq->Kill();
    Step();
    EXPECT_EQ(node->RegisteredTweens(), (std::vector<rt::TweenHandle>{other}));
}

// Handles may outlive the nodes and the sequences of their tweens.
TEST_F(TweenTest, HandlesOutliveTheirNodesAndSequences) {
    rt::Node* doomed = scene.CreateNode("doomed");
    auto orphan = tween::LocalMoveX(*doomed, 1.0f, 1.0f);
    auto inner = tween::LocalMoveY(*node, 1.0f, 1.0f);
    auto seq = tween::NewSequence(*doomed);
    // The inner tween moves a node that survives, but it is played by a sequence whose owner does
    // not.
    seq->Append(inner);
    Step(2);
    doomed->Destroy();
    Step();
    EXPECT_TRUE(orphan->IsKilled());
    EXPECT_TRUE(seq->IsKilled());
    EXPECT_FALSE(inner->IsRunning()) << "its sequence is gone, so it never plays again";
    EXPECT_FALSE(scene.Tweens().IsTweening(*node));
    // Killing a tween that is already dead, and whose node is gone, must be harmless.
    orphan->Kill();
    // Drops the test's handle to the sequence; the inner tween is then asked again and must not
    // depend on its former parent.
    seq.reset();
    Step();
    EXPECT_FALSE(inner->IsRunning());
    EXPECT_TRUE(node->RegisteredTweens().empty());
    node->Destroy();
    Step();
    // No check follows: the last handles are let go after both nodes are destroyed, and this must
    // pass without touching them.
    inner.reset();
    orphan.reset();
}

// --- Changes from inside callbacks ------------------------------------------------------------

TEST_F(TweenTest, CallbacksMayCreateKillAndCompleteTweensDuringThePass) {
    std::vector<std::string> log;
    rt::Node* b = scene.CreateNode("b");
    rt::Node* c = scene.CreateNode("c");
    rt::TweenHandle later;
    auto first = tween::LocalMoveX(*node, 1.0f, 0.1f);
    auto second = tween::LocalMoveX(*b, 1.0f, 0.1f);
    auto third = tween::LocalMoveX(*c, 1.0f, 0.2f);
    // Runs on frame 3, in the middle of the pass and before the second tween has had its step.
    // That one would finish on the same frame, but is killed first, so its callback stays silent
    // and b stops short of 1.
    first->OnComplete([&] {
        log.push_back("first");
        second->Kill();
        // Completes at once, inside this callback, so "third" is logged directly after "first"
        // although its 0.2 s are not over.
        third->Complete();
        later = tween::LocalMoveY(*node, 1.0f, 0.1f);
        later->OnComplete([&] { log.push_back("later"); });
    });
    second->OnComplete([&] { log.push_back("second"); });
    third->OnComplete([&] { log.push_back("third"); });
    Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    EXPECT_FLOAT_EQ(c->LocalPosition().x, 1.0f);
    EXPECT_LT(b->LocalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 0.0f) << "created in the pass: first step next frame";
    // Created on frame 3, it first steps on frame 4 and needs 3 steps, so it ends on frame 6.
    EXPECT_EQ(StepUntil([&] { return later->IsComplete(); }), 6);
    EXPECT_EQ(log.back(), "later");
}

TEST_F(TweenTest, CompletionsRunInCreationOrder) {
    std::vector<int> order;
    // The five tweens have equal length and end on the same frame, so nothing but the order of
    // creation can decide. The index is captured by value because the loop variable changes.
    for (int i = 0; i < 5; ++i)
        tween::Scale(*scene.CreateNode("n"), 2.0f, 0.1f)->OnComplete([&order, i] { order.push_back(i); });
    Step(3);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TweenTest, KillAllFromACallbackStopsTheRestOfThePass) {
    int calls = 0;
    tween::Scale(*node, 2.0f, 0.1f)->OnComplete([&] {
        ++calls;
        scene.Tweens().KillAll();
    });
    // Would complete on the same frame as the first tween, but comes later in the pass, so the
    // KillAll in the first callback must reach it in time.
    tween::Scale(*scene.CreateNode("n"), 2.0f, 0.1f)->OnComplete([&] { ++calls; });
    Step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0);
}

}  // namespace

// OnEnd runs exactly once however the tween ends, so what it releases is never left behind.
TEST_F(SceneFixture, OnEndRunsOnceOnCompletionKillDestructionAndSequenceKill) {
    rt::Node* a = scene.CreateNode("a");
    rt::Node* b = scene.CreateNode("b");
    rt::Node* c = scene.CreateNode("c");
    rt::Node* d = scene.CreateNode("d");
    int completed = 0, killed = 0, destroyed = 0, nested = 0;
    std::vector<std::string> order;
    // Checks the order too: the completion callback runs first, then OnEnd.
    tween::LocalMoveX(*a, 1.0f, 0.1f)->OnComplete([&] { order.push_back("complete"); }).OnEnd([&] {
        ++completed;
        order.push_back("end");
    });
    auto k = tween::LocalMoveX(*b, 1.0f, 1.0f);
    k->OnEnd([&] { ++killed; });
    tween::LocalMoveX(*c, 1.0f, 1.0f)->OnEnd([&] { ++destroyed; });
    // Ends through its sequence: the test kills seq and not this tween, and its OnEnd still has to
    // run.
    auto inner = tween::LocalMoveX(*d, 1.0f, 1.0f);
    inner->OnEnd([&] { ++nested; });
    auto seq = tween::NewSequence(*d);
    seq->Append(inner);
    Step(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"complete", "end"}));
    k->Kill();
    // A second kill must not run OnEnd again. The count is read without a step in between, so Kill
    // calls it right away.
    k->Kill();
    EXPECT_EQ(killed, 1);
    c->Destroy();
    Step();
    EXPECT_EQ(destroyed, 1);
    seq->Kill();
    Step();
    EXPECT_EQ(nested, 1);
    // Passes the 1 s that the three longer tweens would have needed. One that was still alive
    // would end now and push the sum above 4.
    Step(40);
    EXPECT_EQ(completed + killed + destroyed + nested, 4);
}
