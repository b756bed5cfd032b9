/*
 * Checks state that outlives a single move: a second GameManager removes itself and leaves the
 * first in charge, a hold ends with its scene, the greatest height starts afresh with each level,
 * and the start event goes out while the board is still empty.
 */
#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "core/vocab/GameEventManager.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

TEST_F(CoreFixture, SecondGameManagerRemovesItselfAndTheFirstStays) {
    UseNormalLevels({{{0, 0, -1, -1}}});
    LoadGame();
    GameManager* first = GameManager::Instance;
    LevelModel* level = first->level.get();
    rt::Node* extra = app->ActiveScene()->CreateNode("ExtraGameManager");
    auto* second = extra->AddComponent<GameManager>();
    second->gameUI = first->gameUI;
    // Two frames on, the extra node must be gone, while the first manager still has the very same
    // level object.
    Step(2);
    EXPECT_EQ(GameManager::Instance, first);
    EXPECT_EQ(first->level.get(), level);
    EXPECT_EQ(app->ActiveScene()->Find("ExtraGameManager"), nullptr);

    // A hold must not outlive the scene whose piece it holds.
    Settle();
    Game().TouchBegin(ScreenOf(PieceAt(0, 0)));
    ASSERT_TRUE(HoldModel::Instance().isHold);
    // The app goes down with the piece still held. HoldModel can still be reached afterwards, so a
    // pointer left in it would dangle.
    app.reset();
    EXPECT_EQ(GameManager::Instance, nullptr);
    EXPECT_FALSE(HoldModel::Instance().isHold);
    EXPECT_EQ(HoldModel::Instance().FTContoller, nullptr);
}

TEST_F(CoreFixture, MaxHeightTotalOnlyGrowsWithinALevelAndStartsAfreshWithTheNext) {
    UseNormalLevels({{{0, 0, -1, -1}}, {{0, 0, -1, -1}}});
    LoadGame();
    Settle();
    const float laidOut = Game().MaxHeightTotal();
    Game().SetMaxHeightTotal(2.0f);
    Game().SetMaxHeightTotal(1.5f);
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), 2.0f);
    SetNormalPassed(1);
    Game().StartGame();
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), laidOut);
}

TEST_F(CoreFixture, GameStartEventComesAfterTheResetAndBeforeTheLayout) {
    UseNormalLevels(std::vector<Board>(3, Board{{0, 0, -1, -1}}));
    SetNormalPassed(2);
    int lvId = 0;
    LEVELTYPE type = LEVELTYPE::BONUS;
    // No board here has 99 pieces, and 0 and BONUS above are wrong answers too, so the values
    // checked below can only come from the callback.
    std::size_t piecesThen = 99;
    const auto sub = GameEventManager::OnGameStartEvent.Subscribe([&](std::int32_t id, LEVELTYPE t) {
        lvId = id;
        type = t;
        piecesThen = GameManager::Instance->GetFurnitureList().size();
    });
    LoadGame();
    GameEventManager::OnGameStartEvent.Unsubscribe(sub);
    EXPECT_EQ(lvId, 3);
    EXPECT_EQ(type, LEVELTYPE::NORMAL);
    EXPECT_EQ(piecesThen, 0u);
    EXPECT_EQ(Game().GetFurnitureList().size(), 2u);
    // Nobody listens to this one here.
    GameEventManager::SendOnFurnitureUnLockEvent(3);
}
