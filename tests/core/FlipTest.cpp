#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "pages/GamePage.h"
#include "pages/GamePageKey.h"
#include "pages/GamePageKeys.h"
#include "pages/PageManager.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/UIAnimation.h"
#include "scene/GameEffectsModel.h"

namespace {

struct Move {
    int row;
    int col;
    GAMEDIRECT direction;
};

struct OutcomeCase {
    const char* name;
    Board board;
    std::vector<Move> moves;
    bool solved;  // after the last move; otherwise stuck
};

class FlipOutcome : public CoreFixture, public ::testing::WithParamInterface<OutcomeCase> {};

GamePage& Hud() {
    return *PageManager::Instance->gamePage;
}

float AngleTo(const rt::Node& node, const rt::Vec3& euler) {
    return rt::AngleBetween(node.LocalRotation(), rt::EulerToQuat(euler));
}

}  // namespace

TEST_P(FlipOutcome, DecidesSolvedOrStuckAfterEveryFlip) {
    const OutcomeCase& c = GetParam();
    UseNormalLevels(std::vector<Board>(6, c.board));
    SetNormalPassed(5);
    LoadGame();
    Settle();
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const Move& m = c.moves[i];
        SlideToward(PieceAt(m.row, m.col), m.direction);
        ASSERT_EQ(Level().UnDoFurnitureList().size(), i + 1) << "move " << i << " did not flip";
        const bool last = i + 1 == c.moves.size();
        // The test runs as the flip starts, before it lands.
        EXPECT_EQ(Game().PassGame(), last && c.solved) << "move " << i;
        EXPECT_EQ(Hud().resetAnimation->Enabled(), last && !c.solved) << "move " << i;
        if (!last) Settle();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FlipOutcome,
    ::testing::Values(
        OutcomeCase{"FirstCoverOntoSecond", {{0, 0, -1, -1}}, {{0, 0, GAMEDIRECT::RIGHT}}, true},
        OutcomeCase{"SecondCoverOntoFirst", {{0, 0, -1, -1}}, {{0, 1, GAMEDIRECT::LEFT}}, true},
        OutcomeCase{"CoverOntoFurnitureStack",
                    {{0, 0, 1, -1}},
                    {{0, 2, GAMEDIRECT::LEFT}, {0, 0, GAMEDIRECT::RIGHT}},
                    true},
        OutcomeCase{"FurnitureStackOntoCover",
                    {{0, 0, 1, -1}},
                    {{0, 2, GAMEDIRECT::LEFT}, {0, 1, GAMEDIRECT::LEFT}},
                    true},
        OutcomeCase{"FurnitureRightLeavesTwoApart", {{0, 1, 0, -1}}, {{0, 1, GAMEDIRECT::RIGHT}}, false},
        OutcomeCase{"FurnitureLeftLeavesTwoApart", {{0, 1, 0, -1}}, {{0, 1, GAMEDIRECT::LEFT}}, false},
        OutcomeCase{"OnePileOnAFurnitureBase",
                    {{0, 1, 0, -1}},
                    {{0, 0, GAMEDIRECT::RIGHT}, {0, 2, GAMEDIRECT::LEFT}},
                    false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& p) { return std::string(p.param.name); });

// A flip settles its bookkeeping at once, rises to the arc's top while turning a quarter, lands
// turned over at 0.3 s and only then frees the board.
TEST_F(CoreFixture, FlipTimeline) {
    UseNormalLevels(std::vector<Board>(6, Board{{1, 1, -1, -1}}));
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* held = PieceAt(0, 0);
    FurnitureController* aim = PieceAt(0, 1);
    const float heldUp = held->heightTotalStackUp, aimUp = aim->heightTotalStackUp;
    const float heldTotal = held->heightTotal, aimTotal = aim->heightTotal;
    const std::size_t pulses = haptics->pulses.size();

    SlideToward(held, GAMEDIRECT::RIGHT);
    EXPECT_EQ(Game().LockCnt(), 1);
    EXPECT_TRUE(Game().IsAnimating());
    EXPECT_EQ(held->GetNode().Parent(), &aim->GetNode());
    EXPECT_TRUE(held->currentRowCol.Equals(RowColModel(0, 1)));
    EXPECT_FLOAT_EQ(aim->heightTotalStackUp, heldUp + aimUp);
    EXPECT_FLOAT_EQ(aim->heightTotal, heldTotal + aimTotal);
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), heldTotal + aimTotal);
    EXPECT_EQ(Level().UnDoFurnitureList(), std::vector<FurnitureController*>{held});
    EXPECT_TRUE(Hud().unDOBtn->interactable);

    Step(4);  // 0.133 s: 8/9 of the way to the arc's top, 80 degrees turned
    const rt::Vec3 rising = held->GetNode().LocalPosition();
    EXPECT_NEAR(rising.x, -1.0f, 1e-4f);
    EXPECT_NEAR(rising.y, (heldTotal + aimTotal) * 8.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(AngleTo(held->GetNode(), {0.0f, 0.0f, -80.0f}), 0.0f, 0.05f);

    Step(4);
    EXPECT_EQ(Game().LockCnt(), 1);
    EXPECT_EQ(CountSounds("flip"), 0);
    Step();  // 0.3 s: landed
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_FALSE(Game().IsAnimating());
    const rt::Vec3 landing(0.0f, heldUp + aimUp, 0.0f);
    EXPECT_NEAR(glm::distance(held->GetNode().LocalPosition(), landing), 0.0f, 1e-4f);
    EXPECT_NEAR(AngleTo(held->GetNode(), {0.0f, 0.0f, 180.0f}), 0.0f, 0.05f);
    EXPECT_EQ(CountSounds("flip"), 1);
    EXPECT_EQ(haptics->pulses.size(), pulses + 1);
    rt::Node* effect = Game().gameUI.gameEffects->effectFlipFurniture;
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_NEAR(glm::distance(effect->Position(), aim->GetNode().TransformPoint(landing)), 0.0f, 1e-4f);

    Step(3);  // the target pulses to 1.05 and back within 0.2 s
    EXPECT_NEAR(aim->GetNode().LocalScale().x, 1.05f, 1e-4f);
    Step(3);
    EXPECT_NEAR(aim->GetNode().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(CoreFixture, KeyIsCollectedWhenItsPieceFirstTakesPartInAFlipAndStaysCollected) {
    // Level 7 hides the key on the first furniture piece, (0, 1).
    UseNormalLevels(std::vector<Board>(7, Board{{0, 1, 1, 0}}));
    UserDataModel::Instance()->SetNormalPassLevel(6);
    UserDataModel::Instance()->SetLastPassLevelType(LEVELTYPE::BONUS);
    LoadGame();
    Settle();
    FurnitureController* keyPiece = PieceAt(0, 1);
    ASSERT_TRUE(keyPiece->isKeyFurniture);

    SlideToward(PieceAt(0, 2), GAMEDIRECT::LEFT);  // onto the key piece
    EXPECT_EQ(Level().ObtainKey(), 0);
    Settle();
    EXPECT_EQ(Level().ObtainKey(), 1);
    EXPECT_FALSE(keyPiece->isKeyFurniture);
    EXPECT_FALSE(keyPiece->key->ActiveSelf());
    // The key flies into the first slot of the row, which hides again when it has landed.
    GamePageKeys& row = *Hud().keyGroup;
    EXPECT_TRUE(row.GetNode().ActiveSelf());
    Step(36);
    EXPECT_FALSE(row.GetNode().ActiveSelf());
    EXPECT_TRUE(row.keyList[0]->Filled());

    Game().UNDOOption();
    Settle();
    FlipAndSettle(0, 2, GAMEDIRECT::LEFT);
    EXPECT_EQ(Level().ObtainKey(), 1);
    EXPECT_FALSE(keyPiece->key->ActiveSelf());
    EXPECT_FALSE(row.GetNode().ActiveSelf()) << "no second flight";
}

TEST_F(CoreFixture, NewFurnitureLabelGoesAtTheFirstMoveOfItsPiece) {
    UseNormalLevels(std::vector<Board>(6, Board{{1, 1, -1, -1}}));
    SetNormalPassed(5);
    UserDataModel::Instance()->SetUnlockNewFurnitureList({6});
    LoadGame();
    Settle();
    FurnitureController* labelled = PieceAt(0, 0);
    ASSERT_TRUE(labelled->isNewUnLock);
    ASSERT_NE(labelled->newLable, nullptr);
    EXPECT_EQ(labelled->newLable->Parent(), &labelled->GetNode());
    EXPECT_FALSE(PieceAt(0, 1)->isNewUnLock);

    SlideToward(PieceAt(0, 1), GAMEDIRECT::LEFT);
    EXPECT_TRUE(labelled->newLable->ActiveSelf());
    Settle();
    EXPECT_FALSE(labelled->newLable->ActiveSelf());
    EXPECT_FALSE(labelled->isNewUnLock);
}

// Input is free again the moment a flip lands, while the target still pulses and a wobble may
// still play: a stack moved then must still end turned over and at its own size.
TEST_F(CoreFixture, FlipRightAfterALandingOrAWobbleStillEndsTurnedOverAtFullSize) {
    UseNormalLevels(std::vector<Board>(6, Board{{1, 1, 1, -1}, {-1, -1, 1, -1}}));
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* second = PieceAt(0, 1);
    FurnitureController* third = PieceAt(0, 2);
    FurnitureController* below = PieceAt(1, 2);

    FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);  // the second piece now pulses
    Step(2);
    SlideToward(second, GAMEDIRECT::UP);  // a wobble cuts the pulse short
    Step(3);
    SlideToward(second, GAMEDIRECT::RIGHT);  // turned over while still leaning
    ASSERT_EQ(Level().UnDoFurnitureList().size(), 2u);
    Settle();
    Step(2);
    FlipAndSettle(1, 2, GAMEDIRECT::UP);  // onto a target that is still pulsing
    ASSERT_EQ(Level().UnDoFurnitureList().size(), 3u);
    Step(20);

    EXPECT_NEAR(AngleTo(second->GetNode(), {0.0f, 0.0f, -180.0f}), 0.0f, 0.05f);
    EXPECT_NEAR(AngleTo(below->GetNode(), {180.0f, 0.0f, 0.0f}), 0.0f, 0.05f);
    for (const FurnitureController* piece : Level().FurnitureList())
        EXPECT_NEAR(piece->GetNode().LossyScale().y, 1.0f, 1e-4f) << piece->GetNode().Name();
    EXPECT_NEAR(third->GetNode().LocalScale().x, 1.0f, 1e-4f);
}
