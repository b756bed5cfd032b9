/*
 * Checks how long landing effects stay visible, at 30 frames a second: one second for flips, two
 * for cover dust. A play call moves the effect's node, switches it on and leaves a timed routine
 * to hide it, so the tests step to the last visible frame and then one further. A repeated flip
 * replaces the running routine, whereas cover landings that share a node each keep their own.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "scene/GameEffectsModel.h"

namespace {

using scenetest::Frames;

class GameEffectsModelTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        rt::Node* node = scene->CreateNode("Effects");
        effects = node->AddComponent<GameEffectsModel>();
        effects->effectFlipFurniture = Effect("FlipFurniture");
        effects->effectFlipBonus = Effect("FlipBonus");
        effects->effectFurnitureCoverLandingOne = Effect("CoverOne");
        effects->effectFurnitureCoverLandingTwo = Effect("CoverTwo");
    }

    // The node starts hidden, so one found active was switched on by a play call. It hangs under
    // the effects node, which SetUp therefore creates first.
    rt::Node* Effect(const char* name) {
        rt::Node* node = scene->CreateNode(name, &effects->GetNode());
        node->AddComponent<rt::ParticleEffect>();
        node->SetActive(false);
        return node;
    }

    GameEffectsModel* effects = nullptr;
};

// The two effects do not hide each other: the bonus one is still on after the furniture flip, and
// both go off at frame 30.
TEST_F(GameEffectsModelTest, FlipEffectOfTheLevelTypeShowsForOneSecond) {
    const rt::Vec3 at(1.0f, 2.0f, 3.0f);
    effects->PlayEffectFlip(at, LEVELTYPE::BONUS);
    EXPECT_TRUE(effects->effectFlipBonus->ActiveSelf());
    EXPECT_FALSE(effects->effectFlipFurniture->ActiveSelf());
    EXPECT_EQ(effects->effectFlipBonus->Position(), at);
    EXPECT_EQ(effects->effectFlipBonus->GetComponent<rt::ParticleEffect>()->PlayCount(), 1);

    effects->PlayEffectFlip(at, LEVELTYPE::NORMAL);
    EXPECT_TRUE(effects->effectFlipFurniture->ActiveSelf());
    Step(Frames(1.0f) - 1);
    EXPECT_TRUE(effects->effectFlipBonus->ActiveSelf());
    Step();
    EXPECT_FALSE(effects->effectFlipBonus->ActiveSelf());
    EXPECT_FALSE(effects->effectFlipFurniture->ActiveSelf());
}

TEST_F(GameEffectsModelTest, SecondFlipWithinASecondRestartsTheEffectAtItsPoint) {
    const rt::Vec3 first(0.0f, 1.0f, 0.0f);
    const rt::Vec3 second(1.0f, 1.0f, 0.0f);
    effects->PlayEffectFlipFurniture(first);
    Step(Frames(0.4f));
    effects->PlayEffectFlipFurniture(second);
    EXPECT_EQ(effects->effectFlipFurniture->Position(), second);
    // One routine, because the second flip ends the first. Left running, that one would hide the
    // effect at frame 30 instead of 12 + 30 = 42.
    EXPECT_EQ(effects->RunningRoutineCount(), 1u);

    Step(Frames(0.6f));  // the first landing's second is over
    EXPECT_TRUE(effects->effectFlipFurniture->ActiveSelf());
    Step(Frames(0.4f) - 1);
    EXPECT_TRUE(effects->effectFlipFurniture->ActiveSelf());
    Step();
    EXPECT_FALSE(effects->effectFlipFurniture->ActiveSelf());
}

// The second argument picks the node: 1 takes the first, 2 and 3 the second. Landings come at
// frames 0, 5 and 10 and each routine lasts 60, so the shared node is hidden at 65 and not at the
// 70 of the last box.
TEST_F(GameEffectsModelTest, CoverDustUsesTheFirstEffectOnceAndMovesTheSecondAlong) {
    const rt::Vec3 box[] = {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    rt::Node* one = effects->effectFurnitureCoverLandingOne;
    rt::Node* two = effects->effectFurnitureCoverLandingTwo;
    effects->PlayEffectFurnitureCoverLanding(box[0], 1);
    EXPECT_TRUE(one->ActiveSelf());
    EXPECT_EQ(one->Position(), box[0]);
    EXPECT_FALSE(two->ActiveSelf());

    Step(5);  // the covers land about 0.15 s apart
    effects->PlayEffectFurnitureCoverLanding(box[1], 2);
    EXPECT_EQ(two->Position(), box[1]);
    Step(5);
    effects->PlayEffectFurnitureCoverLanding(box[2], 3);
    EXPECT_EQ(two->Position(), box[2]);
    EXPECT_EQ(one->Position(), box[0]);

    Step(49);
    EXPECT_TRUE(one->ActiveSelf());
    Step();  // 2 s after the first landing
    EXPECT_FALSE(one->ActiveSelf());
    EXPECT_TRUE(two->ActiveSelf());
    Step(5);  // the routine of box 2 ends first and hides the shared dust
    EXPECT_FALSE(two->ActiveSelf());
}

}  // namespace
