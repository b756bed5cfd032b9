/*
 * Follows a touch from the finger to the board: TouchBegin puts a stack into HoldModel, TouchMove
 * turns a long enough slide into a direction and then a flip or a wobble, and TouchEnd drops the
 * hold. Each test marks five levels as passed, then loads and settles, so that the touch meets a
 * board at rest. PieceAt looks a piece up by the cell it was laid out on, even after it has moved.
 */
#include "CoreFixture.h"
#include "core/HoldModel.h"
#include "runtime/Node.h"

namespace {

// A furniture piece in the middle with a neighbour on each side.
const Board kCross{{-1, 0, -1, -1}, {1, 1, 1, -1}, {-1, 0, -1, -1}};

// The angle in a name is measured from straight up, positive to the right: {40, 69.282} is 80
// pixels long at 30 degrees. All slides here are 80 pixels, above the 50 at which one acts. target
// is read only for a flip and wobbleTiltX only for a wobble; the other one is filler.
struct SectorCase {
    const char* name;
    rt::Vec2 slide;
    bool flips;
    RowColModel target;  // where the stack lands, when it flips
    float wobbleTiltX;   // sign of the tilt about x of a wobble
};

class SlideSector : public CoreFixture, public ::testing::WithParamInterface<SectorCase> {};

}  // namespace

TEST_P(SlideSector, ChoosesTheDirectionByTheSlideAngle) {
    const SectorCase& c = GetParam();
    UseNormalLevels({kCross});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* centre = PieceAt(1, 1);
    Slide(centre, c.slide);
    EXPECT_FALSE(HoldModel::Instance().isHold);
    // A flip is recorded, and the stack moved to its new cell and parent, as soon as the slide is
    // taken, so this needs no further frames.
    if (c.flips) {
        ASSERT_EQ(Level().UnDoFurnitureList().size(), 1u);
        EXPECT_TRUE(centre->currentRowCol.Equals(c.target));
        EXPECT_EQ(centre->GetNode().Parent(), &PieceAt(c.target.Row(), c.target.Col())->GetNode());
        return;
    }
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    EXPECT_EQ(Game().LockCnt(), 0);
    Step(4);  // near the top of the wobble
    const rt::Vec3 tilt = centre->GetNode().LocalEulerAngles();
    // Folds angles above 180 to negative ones: 345 becomes -15, which times the expected sign -1
    // gives 15 and passes the bound of 10.
    const float tiltX = tilt.x > 180.0f ? tilt.x - 360.0f : tilt.x;
    EXPECT_GT(tiltX * c.wobbleTiltX, 10.0f);
    // The same folding for z, where a tiny negative tilt may read as nearly 360: 359.9999 + 180
    // leaves 179.9999 after fmod, and so -0.0001.
    EXPECT_NEAR(std::fmod(tilt.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, SlideSector,
    ::testing::Values(SectorCase{"Up30", {40.0f, 69.282f}, true, {0, 1}, 0.0f},
                      SectorCase{"Right90", {80.0f, 0.0f}, true, {1, 2}, 0.0f},
                      SectorCase{"LeftMinus90", {-80.0f, 0.0f}, true, {1, 0}, 0.0f},
                      SectorCase{"StraightDown180", {0.0f, -80.0f}, true, {2, 1}, 0.0f},
                      SectorCase{"Gap45WobblesDown", {56.5685f, 56.5685f}, false, {0, 0}, -1.0f},
                      SectorCase{"GapMinus135WobblesDown", {-56.5685f, -56.5685f}, false, {0, 0}, -1.0f}),
    [](const ::testing::TestParamInfo<SectorCase>& p) { return std::string(p.param.name); });

// Up ends at 40 degrees, right runs from 50 to 130 and down starts at 140, mirrored on the left,
// with the bounds themselves outside. The held piece is set by hand so that exact angles reach
// GetAimFurniture without the rounding of a slide.
TEST_F(CoreFixture, SectorBoundsThemselvesMatchNoDirection) {
    UseNormalLevels({kCross});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    HoldModel::Instance().SetFurniture(&PieceAt(1, 1)->GetNode());
    for (float angle : {40.0f, -40.0f, 50.0f, -50.0f, 130.0f, -130.0f, 140.0f, -140.0f}) {
        GAMEDIRECT direction = GAMEDIRECT::UNKNOWN;
        EXPECT_EQ(Game().GetAimFurniture(direction, angle), nullptr) << angle;
        EXPECT_EQ(direction, GAMEDIRECT::UNKNOWN) << angle;
    }
    GAMEDIRECT direction = GAMEDIRECT::UNKNOWN;
    EXPECT_EQ(Game().GetAimFurniture(direction, 39.9f), PieceAt(0, 1));
    EXPECT_EQ(direction, GAMEDIRECT::UP);
    // The hold was set without a touch, so no TouchEnd or slide will clear it.
    HoldModel::Instance().SetFurniture(nullptr);
}

TEST_F(CoreFixture, SlideActsFromFiftyPixelsOnWithThatFramesPosition) {
    UseNormalLevels({kCross});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* centre = PieceAt(1, 1);
    const rt::Vec3 start = ScreenOf(centre);
    Game().TouchBegin(start);
    ASSERT_TRUE(HoldModel::Instance().isHold);
    EXPECT_EQ(HoldModel::Instance().FTContoller, centre);
    // One pixel short of the limit, and to the right. The slide that acts next goes straight up,
    // so landing on (0, 1) and not (1, 2) shows that only the position of the acting frame counts.
    Game().TouchMove(start + rt::Vec3(49.0f, 0.0f, 0.0f));
    EXPECT_TRUE(HoldModel::Instance().isHold);
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    Game().TouchMove(start + rt::Vec3(0.0f, 50.0f, 0.0f));
    EXPECT_FALSE(HoldModel::Instance().isHold);
    EXPECT_TRUE(centre->currentRowCol.Equals(RowColModel(0, 1)));
    // One touch yields one slide: moving on does nothing until the finger is put down again.
    Game().TouchMove(start + rt::Vec3(-200.0f, 0.0f, 0.0f));
    EXPECT_EQ(Level().UnDoFurnitureList().size(), 1u);
}

TEST_F(CoreFixture, OnlyTheOrthogonallyAdjacentCellCanBeTheTarget) {
    // (0, 0) has a piece two cells to its right and one diagonally below-right, none adjacent.
    UseNormalLevels({{{1, -1, 1, -1}, {-1, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* corner = PieceAt(0, 0);
    for (GAMEDIRECT direction : {GAMEDIRECT::RIGHT, GAMEDIRECT::DOWN, GAMEDIRECT::UP, GAMEDIRECT::LEFT}) {
        SlideToward(corner, direction);
        // The shake sounds when the lean is complete, so each wobble runs out before the next
        // slide, which gives the four sounds counted below.
        Step(15);  // the whole wobble
        EXPECT_TRUE(Level().UnDoFurnitureList().empty());
        EXPECT_TRUE(corner->currentRowCol.Equals(corner->initRowCol));
    }
    EXPECT_EQ(CountSounds("shake"), 4);
    EXPECT_EQ(CountSounds("flip"), 0);
}

TEST_F(CoreFixture, WobbleLeansTheStackAndChangesNothing) {
    UseNormalLevels({{{1, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FurnitureController* piece = PieceAt(0, 0);
    SlideToward(piece, GAMEDIRECT::UP);  // row 0 has nothing above it
    // A wobble takes no lock, unlike a flip, so the board stays playable while the stack leans.
    EXPECT_EQ(Game().LockCnt(), 0);
    EXPECT_FALSE(Game().IsAnimating());
    Step(4);
    EXPECT_EQ(CountSounds("shake"), 0);
    const float tiltX = piece->GetNode().LocalEulerAngles().x;
    EXPECT_GT(tiltX, 10.0f);
    EXPECT_LE(tiltX, 15.0f);
    Step();  // 0.15 s: the lean is complete
    EXPECT_EQ(CountSounds("shake"), 1);
    Step(10);  // 0.5 s
    EXPECT_NEAR(rt::AngleBetween(piece->GetNode().LocalRotation(), rt::Quat(1, 0, 0, 0)), 0.0f, 1e-3f);
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
    EXPECT_EQ(piece->GetNode().LocalPosition(), piece->initLocalPosition);
}

TEST_F(CoreFixture, TouchingTheTopOfAStackPicksUpItsBase) {
    UseNormalLevels({{{1, 1, 1, -1}, {-1, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    FlipAndSettle(0, 0, GAMEDIRECT::RIGHT);
    FlipAndSettle(1, 1, GAMEDIRECT::UP);
    // The touched piece came from (1, 1) and now rides on the one from (0, 1), which is the base
    // that the hold must find.
    FurnitureController* top = PieceAt(1, 1);
    ASSERT_TRUE(top->currentRowCol.Equals(RowColModel(0, 1)));

    Game().TouchBegin(ScreenOf(top));
    ASSERT_TRUE(HoldModel::Instance().isHold);
    EXPECT_EQ(HoldModel::Instance().FTContoller, PieceAt(0, 1));
    Game().TouchMove(ScreenOf(top) + rt::Vec3(80.0f, 0.0f, 0.0f));
    Settle();
    // The two pieces riding on the base must report the new cell as well, not just move along as
    // its children.
    for (auto [row, col] : {std::pair{0, 0}, {0, 1}, {1, 1}, {0, 2}})
        EXPECT_TRUE(PieceAt(row, col)->currentRowCol.Equals(RowColModel(0, 2)));
    EXPECT_EQ(PieceAt(0, 1)->GetNode().Parent(), &PieceAt(0, 2)->GetNode());
}

TEST_F(CoreFixture, TouchEndDropsTheHold) {
    UseNormalLevels({{{1, 1, -1, -1}}});
    SetNormalPassed(5);
    LoadGame();
    Settle();
    Game().TouchBegin(ScreenOf(PieceAt(0, 0)));
    ASSERT_TRUE(HoldModel::Instance().isHold);
    Game().TouchEnd();
    EXPECT_FALSE(HoldModel::Instance().isHold);
    // 80 pixels would flip the stack to the right if the hold were still there.
    Game().TouchMove(ScreenOf(PieceAt(0, 0)) + rt::Vec3(80.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Level().UnDoFurnitureList().empty());
}
