/*
 * Checks the numbers a piece carries while it is stacked: its own height taken from the collision
 * box, the sums a flip builds up and a rollback restores, and the cell it stands on. The tests
 * load small boards through the fixture and then work on the pieces directly, calling the flip
 * methods or sending the flip event instead of sliding a finger. Pieces are looked up by start
 * cell, so a lookup still finds a piece whose current cell has changed.
 */
#include "CoreFixture.h"
#include "core/vocab/GameEventManager.h"
#include "runtime/BoxCollider.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"

namespace {

// The raw box size with no node scale applied, which is the unit the pieces keep their heights in.
float BoxHeight(const FurnitureController* piece) {
    return piece->GetNode().GetComponent<rt::BoxCollider>()->size.y;
}

}  // namespace

TEST_F(CoreFixture, PieceHeightsComeFromTheCollisionBox) {
    UseNormalLevels({{{0, 1, 1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    const FurnitureController* cover = PieceAt(0, 0);
    const FurnitureController* furniture = PieceAt(0, 1);

    EXPECT_FLOAT_EQ(cover->height, BoxHeight(cover));
    EXPECT_FLOAT_EQ(cover->heightTotal, BoxHeight(cover));
    // A cover counts for half its box height plus 0.1 when stacked, while a furniture piece counts
    // in full.
    EXPECT_FLOAT_EQ(cover->heightSelfStackUp, BoxHeight(cover) * 0.5f + 0.1f);
    EXPECT_FLOAT_EQ(cover->heightTotalStackUp, cover->heightSelfStackUp);
    for (float h : {furniture->height, furniture->heightTotal, furniture->heightSelfStackUp,
                    furniture->heightTotalStackUp})
        EXPECT_FLOAT_EQ(h, BoxHeight(furniture));
    EXPECT_TRUE(cover->enableFip);
    // Empty until the first flip; after a rollback it holds the piece's own start cell instead.
    EXPECT_FALSE(cover->parentRowCol.has_value());

    float tallest = 0.0f;
    for (const FurnitureController* piece : Level().FurnitureList())
        tallest = std::max(tallest, piece->height);
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), tallest);
}

// Stacks are measured in the pieces' own frames, so a template's scale must not count twice.
TEST_F(CoreFixture, PieceHeightIsTheBoxSizeInThePiecesOwnUnits) {
    UseNormalLevels({{{0, 0, -1, -1}}, {{0, 0, -1, -1}}});
    LoadGame();
    const rt::Prefab scaledCover = rt::Prefab::FromText(
        R"({"name": "BigCover", "scale": [2, 2, 2],
            "collider": {"size": [1, 0.5, 1], "center": [0, 0.25, 0], "layer": 11}})",
        "BigCover");
    // The swap has to come before StartGame, which builds the covers of level 2 from this
    // template.
    Game().gameUI.furnitureCover = &scaledCover;
    SetNormalPassed(1);
    Game().StartGame();
    Settle();
    const FurnitureController* cover = PieceAt(0, 0);
    // The template's scale of 2 is left out: 0.5 rather than 1.0, and from it 0.5 * 0.5 + 0.1 =
    // 0.35.
    EXPECT_FLOAT_EQ(cover->height, 0.5f);
    EXPECT_FLOAT_EQ(cover->heightSelfStackUp, 0.35f);

    // A box on a child counts the child's scale, not the piece's.
    const rt::Prefab childBox = rt::Prefab::FromText(
        R"({"name": "ChildBoxCover", "scale": [2, 2, 2],
            "children": [{"name": "Box", "scale": [1, 3, 1],
                          "collider": {"size": [1, 0.25, 1], "layer": 11}}]})",
        "ChildBoxCover");
    Game().gameUI.furnitureCover = &childBox;
    SetNormalPassed(2);
    Game().StartGame();
    Settle();
    // The box's 0.25 times the child's 3 gives 0.75; counting the piece's 2 as well would give
    // 1.5.
    EXPECT_FLOAT_EQ(PieceAt(0, 0)->height, 0.75f);
    // The game still points at childBox, a local, so the application is destroyed while that
    // prefab is alive.
    app.reset();
}

TEST_F(CoreFixture, StackHeightsAddOnAFlipAndComeBackExactlyOnItsRollback) {
    UseNormalLevels({{{0, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* aim = PieceAt(0, 0);
    FurnitureController* moved = PieceAt(0, 1);
    // Set by hand so that the sums do not depend on the templates: 0.6 + 1.4 = 2.0 and 1.0 + 1.8 =
    // 2.8.
    aim->heightTotalStackUp = 0.6f;
    aim->heightTotal = 1.0f;
    moved->heightTotalStackUp = 1.4f;
    moved->heightTotal = 1.8f;

    moved->Flip(aim);
    aim->FlipAimFT(moved);
    EXPECT_TRUE(moved->currentRowCol.Equals(aim->initRowCol));
    EXPECT_TRUE(moved->parentRowCol->Equals(aim->initRowCol));
    EXPECT_FLOAT_EQ(aim->heightTotalStackUp, 2.0f);
    EXPECT_FLOAT_EQ(aim->heightTotal, 2.8f);
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), 2.8f);

    moved->RollbackFlip();
    aim->RollBackFlipAimFT(moved);
    EXPECT_NEAR(aim->heightTotalStackUp, 0.6f, 1e-6f);
    EXPECT_NEAR(aim->heightTotal, 1.0f, 1e-6f);
    EXPECT_TRUE(moved->currentRowCol.Equals(moved->initRowCol));
    EXPECT_TRUE(moved->parentRowCol->Equals(moved->initRowCol));
    // The record of the tallest stack never shrinks within a level.
    Game().SetMaxHeightTotal(1.5f);
    EXPECT_FLOAT_EQ(Game().MaxHeightTotal(), 2.8f);
}

TEST_F(CoreFixture, FlipEventMovesOnlyThePiecesOfTheMovedStack) {
    UseNormalLevels({{{1, 1, 1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    PieceAt(0, 1)->currentRowCol = RowColModel(0, 0);  // as if it stood on the stack at (0, 0)
    // The first cell is the destination and the second the stack that moves, so both pieces now at
    // (0, 0) go to (0, 2).
    GameEventManager::SendOnFurnitureFlipEvent(RowColModel(0, 2), RowColModel(0, 0));
    EXPECT_TRUE(PieceAt(0, 0)->currentRowCol.Equals(RowColModel(0, 2)));
    EXPECT_TRUE(PieceAt(0, 1)->currentRowCol.Equals(RowColModel(0, 2)));
    EXPECT_TRUE(PieceAt(0, 2)->currentRowCol.Equals(RowColModel(0, 2)));
    EXPECT_TRUE(PieceAt(0, 0)->initRowCol.Equals(RowColModel(0, 0)));
}

TEST_F(CoreFixture, PiecesOfAnEarlierLevelNoLongerHearFlips) {
    UseNormalLevels({{{0, 1, 1, 0}}, {{0, 0, -1, -1}}});
    // Counted before the game loads, so the differences below are the pieces' own listeners: one
    // each, four on the first board and two on the second.
    const std::size_t before = GameEventManager::OnFurnitureFlipEvent.Count();
    LoadGame();
    Settle();
    EXPECT_EQ(GameEventManager::OnFurnitureFlipEvent.Count(), before + 4);
    // Left unsolved: its pieces go when the next level starts.
    SetNormalPassed(1);
    Game().StartGame();
    Step();
    EXPECT_EQ(GameEventManager::OnFurnitureFlipEvent.Count(), before + 2);
    EXPECT_EQ(Game().gameUI.furnitureRoot->ChildCount(), 3u);  // the truck root and the two new pieces
    // The event outlives the application, so a listener left behind would refer to a destroyed
    // piece.
    app.reset();
    EXPECT_EQ(GameEventManager::OnFurnitureFlipEvent.Count(), before);
}

TEST_F(CoreFixture, DisableNewLableWithoutALabelOnlyClearsTheFlag) {
    UseNormalLevels({{{0, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    FurnitureController* piece = PieceAt(0, 1);
    piece->isNewUnLock = true;
    ASSERT_EQ(piece->newLable, nullptr);
    piece->DisableNewLable();
    EXPECT_FALSE(piece->isNewUnLock);
}
