/*
 * Builds the whole game scene in code and checks that its references are wired and its pages
 * registered, that a level runs through to its completion page, and that the camera frames board
 * and truck on a portrait screen. The fixture creates the statistics and ad objects before the
 * build, which throws without an ad service, and keeps the puzzle controller's node inactive, so
 * tests start levels themselves. The framing tests project world corners through the game camera
 * into a ScreenBox and judge its margins and width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "ads/TestAdService.h"
#include "app/GameScene.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "core/HoldModel.h"
#include "pages/FlyCoinManager.h"
#include "pages/FlyCoinPool.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurniturePage.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "progress/ApplicationModel.h"
#include "progress/LevelDataModel.h"
#include "progress/UserDataModel.h"
#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "scene/CarController.h"
#include "scene/GameAudioManager.h"
#include "scene/GameEffectsModel.h"
#include "scene/SceneCameraRoot.h"

namespace {

constexpr float kScreenWidth = 720.0f;
constexpr float kScreenHeight = 1280.0f;
// In pixels, to be kept free on all four sides.
constexpr float kMargin = 20.0f;

// The game scene as built, its puzzle controller held back so that no level starts.
class GameSceneTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Both must be null before the build, or the checks could be reading objects of an earlier
        // scene.
        ASSERT_EQ(GameManager::Instance, nullptr);
        ASSERT_EQ(PageManager::Instance, nullptr);
        stats = std::make_unique<StatisticsController>();
        ads = std::make_unique<AdManager>(std::make_shared<TestAdService>());
        BuildGameScene(*scene);
        manager = GameManager::Instance;
        ASSERT_NE(manager, nullptr);
        manager->GetNode().SetActive(false);
    }

    void TearDown() override {
        // Reverse order of the setup: the scene goes while the services its objects may use still
        // exist.
        scene.reset();
        ads.reset();
        stats.reset();
        if (progressSet_) {
            ApplicationModel::ResetForTests();
            UserDataModel::ResetInstance();
        }
        SceneTest::TearDown();
    }

    // One normal level of two covers side by side, and a fresh player.
    void UseOneLevel() {
        // Set first, so TearDown restores the shared progress even if a later line here throws.
        progressSet_ = true;
        ApplicationModel::ResetForTests();
        LevelDataModel level;
        level.lvId = 1;
        // Each 0 becomes a piece and each -1 stays an empty cell, so this level has two pieces.
        level.arrange2DList = {{0, 0, -1, -1}, {-1, -1, -1, -1}};
        ApplicationModel::levelDataList = {level};
        ApplicationModel::userData = UserDataModel::Instance();
        ApplicationModel::showSurpriseGiftLastPassLevelCnt = 4;  // as start-up leaves it
    }

    // A reference into the manager, so it shows later changes but must not be kept across a
    // rebuild of the scene.
    const GameUIModel& Ui() const { return manager->gameUI; }

    std::unique_ptr<StatisticsController> stats;
    std::unique_ptr<AdManager> ads;
    GameManager* manager = nullptr;

private:
    bool progressSet_ = false;
};

TEST_F(GameSceneTest, WiresEveryReferenceThePuzzleControllerReads) {
    const GameUIModel& ui = Ui();
    ASSERT_NE(ui.furnitureRoot, nullptr);
    EXPECT_EQ(ui.furnitureRoot->Position(), rt::Vec3(0.0f));
    ASSERT_NE(ui.carRoot, nullptr);
    EXPECT_TRUE(ui.carRoot->IsDescendantOf(ui.furnitureRoot));
    EXPECT_NE(ui.furnitureCover, nullptr);
    EXPECT_NE(ui.keyTemplate, nullptr);
    EXPECT_NE(ui.newLableFurnitureTemplate, nullptr);
    EXPECT_EQ(ui.bonusCubeList.size(), 4u);
    ASSERT_NE(ui.gameEffects, nullptr);
    for (rt::Node* effect :
         {ui.gameEffects->effectFlipFurniture, ui.gameEffects->effectFlipBonus,
          ui.gameEffects->effectFurnitureCoverLandingOne, ui.gameEffects->effectFurnitureCoverLandingTwo}) {
        ASSERT_NE(effect, nullptr);
        EXPECT_FALSE(effect->ActiveSelf());
        EXPECT_NE(effect->GetComponent<rt::ParticleEffect>(), nullptr);
    }
    ASSERT_NE(ui.gameSceneCamera, nullptr);
    // Rig, UI and scene must agree on one camera, or the rig would move a view that is not the one
    // shown.
    EXPECT_EQ(ui.gameSceneCamera->_camera, ui.gameCamera);
    EXPECT_NE(ui.gameSceneCamera->cameraFourCol, nullptr);
    EXPECT_NE(ui.gameSceneCamera->cameraThreeCol, nullptr);
    EXPECT_EQ(scene->MainCamera(), ui.gameCamera);
    ASSERT_NE(ui.gameClunk, nullptr);
    EXPECT_FALSE(ui.gameClunk->GetNode().ActiveSelf());
    ASSERT_NE(ui.adBreak, nullptr);
    EXPECT_FALSE(ui.adBreak->ActiveSelf());
    EXPECT_NE(GameAudioManager::Instance, nullptr);
    EXPECT_NO_THROW(manager->CheckWiring());
}

TEST_F(GameSceneTest, AMissingReferenceOrServiceFailsLoudlyNamingIt) {
    // Two references are cleared at once to show that a single error names both and does not stop
    // at the first.
    manager->gameUI.gameClunk = nullptr;
    manager->gameUI.bonusCubeList.clear();
    try {
        manager->CheckWiring();
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("gameUI.gameClunk"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("gameUI.bonusCubeList"), std::string::npos) << e.what();
    }

    // The assignment destroys the old scene before the build runs again. From here on manager
    // points into the destroyed scene and must not be used.
    scene = std::make_unique<rt::Scene>("scene-test");
    ads.reset();
    try {
        BuildGameScene(*scene);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("the ad service"), std::string::npos) << e.what();
    }
}

TEST_F(GameSceneTest, TutorialHasFiveFlatDotsAndAFinger) {
    GameLearnController* learn = manager->gameLearn;
    ASSERT_NE(learn, nullptr);
    ASSERT_NE(learn->learnRoot, nullptr);
    EXPECT_FALSE(learn->learnRoot->ActiveSelf());
    ASSERT_EQ(learn->learnRoundList.size(), 5u);
    EXPECT_NEAR(learn->learnRoundList[0]->EulerAngles().x, GameSceneLayout::kLearnDotTilt, 1e-3f);
    ASSERT_NE(learn->learnFinger, nullptr);
    EXPECT_TRUE(learn->learnFinger->IsDescendantOf(learn->learnRoot));
}

TEST_F(GameSceneTest, RegistersEveryPageWithOnlyTheHudOpen) {
    PageManager* pages = PageManager::Instance;
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(pages->gamePage, nullptr);
    EXPECT_TRUE(pages->gamePage->content->ActiveSelf());
    ASSERT_NE(pages->settingPage, nullptr);
    EXPECT_FALSE(pages->settingPage->IsOpen());
    ASSERT_NE(pages->gamePassPage, nullptr);
    EXPECT_FALSE(pages->gamePassPage->IsOpen());
    ASSERT_NE(pages->furniturePage, nullptr);
    EXPECT_FALSE(pages->furniturePage->IsOpen());
    ASSERT_NE(pages->flyCoin, nullptr);
    EXPECT_FALSE(pages->flyCoin->IsOpen());
    ASSERT_NE(pages->flyCoin->coinPool, nullptr);
    // Flying coins become children of the pool's parent, so it has to be the layer's content for
    // them to show and hide with the layer.
    EXPECT_EQ(pages->flyCoin->coinPool->parentTransform, pages->flyCoin->content);
    ASSERT_NE(pages->furnitureGiftPage, nullptr);
    EXPECT_FALSE(pages->furnitureGiftPage->IsOpen());
    ASSERT_NE(pages->surpriseGiftPage, nullptr);
    EXPECT_FALSE(pages->surpriseGiftPage->IsOpen());
    ASSERT_NE(pages->keyRewardPage, nullptr);
    EXPECT_FALSE(pages->keyRewardPage->IsOpen());
}

// A piece is touched through its one box, which must sit on the piece's own node and on layer 11.
// The footprint limit of 1 is the size of a board cell; the height has to lie between 0.3 and 1.
TEST_F(GameSceneTest, PieceTemplatesCarryOneLayerElevenBoxAndNoTurn) {
    std::vector<const rt::Prefab*> pieces = Ui().bonusCubeList;
    pieces.push_back(Ui().furnitureCover);
    for (const rt::Prefab* prefab : pieces) {
        SCOPED_TRACE(prefab->SourceName());
        rt::Node* piece = prefab->Instantiate(scene->Root());
        EXPECT_LT(rt::AngleBetween(piece->LocalRotation(), rt::Quat(1, 0, 0, 0)), 1e-3f);
        const auto boxes = piece->GetComponentsInChildren<rt::BoxCollider>(true);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(&boxes[0]->GetNode(), piece);
        EXPECT_EQ(boxes[0]->layer, 11);
        EXPECT_GE(boxes[0]->size.y, 0.3f);
        EXPECT_LE(boxes[0]->size.y, 1.0f);
        EXPECT_LE(std::max(boxes[0]->size.x, boxes[0]->size.z), 1.0f);  // leaves the neighbours room
    }
    // The key marker and the label ride on a piece and must not catch its touches.
    for (const rt::Prefab* prefab : {Ui().keyTemplate, Ui().newLableFurnitureTemplate}) {
        rt::Node* marker = prefab->Instantiate(scene->Root());
        EXPECT_TRUE(marker->GetComponentsInChildren<rt::BoxCollider>(true).empty()) << prefab->SourceName();
    }
}

// The prefab comes up hidden, so whoever needs the truck has to switch it on. The limit of 3.8 for
// its z is the far edge of a board of four columns and six rows: a row offset of 0.8 plus half of
// six rows.
TEST_F(GameSceneTest, TruckComesUpHiddenUnderTheTruckRoot) {
    rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Cars/" + ApplicationModel::CarSkinNameList[0])
                          .Instantiate(*Ui().carRoot);
    EXPECT_FALSE(truck->ActiveInHierarchy());
    ASSERT_NE(truck->GetComponent<CarController>(), nullptr);
    // Parked behind the board, beyond its far row.
    EXPECT_GT(truck->Position().z, 3.8f);
}

// Close acts only on a page that is open, which keeps one completion from starting two levels. The
// level is built even though the manager's node is inactive.
TEST_F(GameSceneTest, ClosingTheLevelCompletePageStartsTheNextLevelOnce) {
    UseOneLevel();
    ASSERT_EQ(manager->level, nullptr);

    GamePassPage* page = PageManager::Instance->gamePassPage;
    page->Close();  // closed already: no level
    EXPECT_EQ(manager->level, nullptr);
    page->Open(LEVELTYPE::NORMAL);
    page->Close();
    ASSERT_NE(manager->level, nullptr);
    EXPECT_EQ(manager->level->LvId(), 1);
    EXPECT_EQ(manager->GetFurnitureList().size(), 2u);
    // The level's truck waits hidden under the truck root.
    ASSERT_NE(manager->level->Car(), nullptr);
    EXPECT_TRUE(manager->level->Car()->GetNode().IsDescendantOf(Ui().carRoot));
    EXPECT_FALSE(manager->level->Car()->GetNode().ActiveSelf());
}

// Through the puzzle controller: each door jolts the rig and pops the clunk caption, and the
// level's end opens its page 2.6 s after the third tap. The doors close once the truck has loaded
// the pile.
TEST_F(GameSceneTest, TheLevelEndsTwoPointSixSecondsAfterTheThirdDoor) {
    UseOneLevel();
    manager->StartGame();
    const int passedBefore = UserDataModel::Instance()->NormalPassLevel();
    CarController* car = manager->level->Car();
    ASSERT_NE(car, nullptr);
    StepSeconds(1.0f);  // the covers have landed
    const auto& pieces = manager->GetFurnitureList();
    // The held piece is flipped to the right onto its neighbour. With both covers in one pile the
    // level counts as passed.
    HoldModel::Instance().SetFurniture(&pieces[0]->GetNode());
    manager->FlipHoldFurniture(GAMEDIRECT::RIGHT, pieces[1]);
    ASSERT_TRUE(manager->PassGame());
    // A tap this early must be ignored: takeStep counts the closed doors and stays 0 until the
    // truck has its load.
    manager->CloseCarDoor();
    EXPECT_EQ(car->takeStep, 0) << "no door closes before the pile is loaded";
    StepSeconds(3.0f);
    ASSERT_TRUE(PageManager::Instance->gamePage->passGameButton->ActiveSelf());
    // Taking the name also clears it, so a page opened earlier cannot be mistaken for the one
    // opened at the level's end.
    PageManager::Instance->TakeLastOpenedPage();
    SceneCameraRoot* rig = Ui().gameSceneCamera;
    // A marker far from the rig's real place, so the check after the first door passes only if
    // that door wrote the position anew.
    rig->rootPassEndPosition = rt::Vec3(99.0f);

    manager->CloseCarDoor();
    EXPECT_EQ(rig->rootPassEndPosition, rig->root->Position());
    EXPECT_FALSE(Ui().gameClunk->GetNode().ActiveSelf());
    // The caption does not come with the tap itself but within the next 0.2 s, which are six
    // frames.
    Step(scenetest::Frames(0.2f));
    EXPECT_TRUE(Ui().gameClunk->GetNode().ActiveSelf());

    manager->CloseCarDoor();
    manager->CloseCarDoor();
    EXPECT_EQ(car->takeStep, 3);
    // The time runs from the third tap, not the first: 2.6 s are 78 frames, so nothing has opened
    // after 77 and the page opens on the 78th.
    Step(scenetest::Frames(2.6f) - 1);
    EXPECT_EQ(PageManager::Instance->TakeLastOpenedPage(), "");
    Step();
    EXPECT_EQ(PageManager::Instance->TakeLastOpenedPage(), "GamePassPage");
    EXPECT_GT(UserDataModel::Instance()->NormalPassLevel(), passedBefore);  // the pass was booked
}

// Screen extent of a set of world points seen through the game camera.
struct ScreenBox {
    // The extents start inverted, so the first point added sets all four. With no point they stay
    // inverted, which InsideWithMargin accepts; only the check of the width then fails.
    float minX = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float minY = std::numeric_limits<float>::max();
    float maxY = std::numeric_limits<float>::lowest();
    bool behind = false;

    void Add(const rt::Camera& camera, const rt::Vec3& world) {
        const rt::Vec3 p = camera.WorldToScreenPoint(world);
        // A single point at or before the near plane marks the box for good, because its projected
        // x and y do not tell where it would appear on screen.
        behind = behind || p.z <= camera.nearClip;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Accepts 20 to 700 pixels in x and 20 to 1260 in y, limits included.
    bool InsideWithMargin() const {
        return !behind && minX >= kMargin && maxX <= kScreenWidth - kMargin && minY >= kMargin &&
               maxY <= kScreenHeight - kMargin;
    }
    // Share of the full screen width, margins included: 576 pixels are 0.8. It exceeds 1 when the
    // box runs off the screen, so it is meaningful only together with InsideWithMargin.
    float WidthShare() const { return (maxX - minX) / kScreenWidth; }
};

// Prints the extents but not the behind flag, so a failed box whose numbers look right has a point
// behind the near plane.
std::ostream& operator<<(std::ostream& out, const ScreenBox& box) {
    return out << "x " << box.minX << ".." << box.maxX << ", y " << box.minY << ".." << box.maxY;
}

struct BoardCase {
    std::string name;
    int columns;
    int rows;
    float minWidthShare;
};

class BoardFramingTest : public GameSceneTest, public ::testing::WithParamInterface<BoardCase> {};

// The board's corner cells, footprints and tops of the tallest pieces, fill the portrait screen.
TEST_P(BoardFramingTest, BoardFillsThePortraitScreenWithAMargin) {
    const BoardCase& c = GetParam();
    // Must come before any projection, since the points are projected from where this call puts
    // the camera.
    Ui().gameSceneCamera->ChangeCameraRootByCol(c.columns);
    // The board is not centred on z = 0, and its shift depends on the column count. Four by six
    // spans x -2 to 2 and z 0.8 - 3 = -2.2 to 3.8; three by six spans x -1.5 to 1.5 and z -2.6 to
    // 3.4.
    const float rowOffset = c.columns == 4 ? 0.8f : 0.4f;
    const float halfWidth = static_cast<float>(c.columns) / 2.0f;
    const float nearZ = rowOffset - static_cast<float>(c.rows) / 2.0f;
    const float farZ = rowOffset + static_cast<float>(c.rows) / 2.0f;
    ScreenBox box;
    // Eight corners, with y 0 for the floor and y 1 for the tallest top. They are enough, because
    // whatever lies between them projects between them as long as all are in front of the camera.
    for (float x : {-halfWidth, halfWidth})
        for (float z : {nearZ, farZ})
            for (float y : {0.0f, 1.0f}) box.Add(*Ui().gameCamera, rt::Vec3(x, y, z));
    EXPECT_TRUE(box.InsideWithMargin()) << box;
    EXPECT_GE(box.WidthShare(), c.minWidthShare) << box;
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardFramingTest,
                         ::testing::Values(BoardCase{"FourBySix", 4, 6, 0.8f},
                                           BoardCase{"ThreeBySix", 3, 6, 0.7f}),
                         scenetest::CaseName<::testing::TestParamInfo<BoardCase>>);

class TruckFramingTest : public GameSceneTest, public ::testing::WithParamInterface<std::string> {
protected:
    // A five-high pile (about ten pieces) gathered at `cell`, loaded into a fresh truck of the skin under
    // test.
    void LoadPileAt(const rt::Vec3& cell) {
        // The root is put back to the origin before the pile is placed under it, and the camera
        // starts from the view of a four-column board.
        Ui().furnitureRoot->SetPosition(rt::Vec3(0.0f));
        Ui().gameSceneCamera->ResetOption();
        Ui().gameSceneCamera->ChangeCameraRootByCol(4);
        rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Cars/" + GetParam()).Instantiate(*Ui().carRoot);
        car = truck->GetComponent<CarController>();
        pile = Ui().furnitureRoot->CreateChild("Pile");
        pile->SetPosition(cell);
        // Pieces are 1 high and stacked 1 apart, and the offset of 0.5 puts each base at its node,
        // so the pile reaches from y 0 to y 5.
        for (int i = 0; i < 5; ++i) {
            rt::Node* piece = pile->CreateChild("Piece");
            piece->SetLocalPosition(rt::Vec3(0.0f, static_cast<float>(i), 0.0f));
            auto* mesh = piece->AddComponent<rt::MeshRenderer>();
            mesh->size = rt::Vec3(0.9f, 1.0f, 0.9f);
            mesh->offset = rt::Vec3(0.0f, 0.5f, 0.0f);
        }
        rt::Vec3 end = Ui().furnitureRoot->Position();
        // Called while the pile still stands in its cell; the loading started below makes it part
        // of the truck.
        Ui().gameSceneCamera->GamePassMoveCamera(pile, Ui().furnitureRoot, end);
        // The prefab comes up inactive, so the truck is switched on before it is told to drive in.
        truck->SetActive(true);
        bool loaded = false;
        car->PlayMoveIn(pile, end, [&loaded] { loaded = true; });
        // Waits at most 90 frames, 3 s, and stops in the frame that reports the load, so the view
        // is measured at that moment.
        for (int frame = 0; frame < 90 && !loaded; ++frame) Step();
        // A failed ASSERT leaves only this helper. The caller runs on and has its own check that
        // the pile hangs under the truck.
        ASSERT_TRUE(loaded);
    }

    // Covers the pile as well, because loading makes it a descendant of the truck. Each mesh adds
    // the eight corners of its box, the offset plus or minus half the size, turned into world
    // space: a piece of height 1 with offset 0.5 gives local y 0 and 1.
    ScreenBox TruckOnScreen() const {
        ScreenBox box;
        for (const rt::MeshRenderer* mesh : car->GetNode().GetComponentsInChildren<rt::MeshRenderer>()) {
            const rt::Node& node = mesh->GetNode();
            for (float sx : {-0.5f, 0.5f})
                for (float sy : {-0.5f, 0.5f})
                    for (float sz : {-0.5f, 0.5f})
                        box.Add(*Ui().gameCamera,
                                node.TransformPoint(mesh->offset + mesh->size * rt::Vec3(sx, sy, sz)));
        }
        return box;
    }

    // Both are set by LoadPileAt and are valid only as long as the scene they were created in.
    CarController* car = nullptr;
    rt::Node* pile = nullptr;
};

// Wherever the pile was gathered, the loading view shows the whole truck with its load, large.
TEST_P(TruckFramingTest, LoadingViewFramesTheTruckAndItsPile) {
    // Cell centres of the four by six board: the far left corner at (-2 + 0.5, 3.8 - 0.5), the
    // near right corner at (2 - 0.5, -2.2 + 0.5), and one from the interior.
    const rt::Vec3 cells[] = {{-1.5f, 0.0f, 3.3f}, {1.5f, 0.0f, -1.7f}, {0.5f, 0.0f, 0.3f}};
    for (const rt::Vec3& cell : cells) {
        SCOPED_TRACE(cell.x);
        // A new scene for each cell, so no camera move or truck carries over. The manager is
        // fetched again because the old pointer went with the old scene.
        scene = std::make_unique<rt::Scene>("scene-test");
        BuildGameScene(*scene);
        manager = GameManager::Instance;
        manager->GetNode().SetActive(false);
        LoadPileAt(cell);
        ASSERT_TRUE(pile->IsDescendantOf(&car->GetNode()));
        const ScreenBox box = TruckOnScreen();
        EXPECT_TRUE(box.InsideWithMargin()) << box;
        // At least 360 of the 720 pixels. Without this limit a tiny truck far from the camera
        // would pass the margin check.
        EXPECT_GE(box.WidthShare(), 0.5f) << box;
    }
}

// gtest accepts only letters, digits and underscores in test names, so spaces are dropped. Two
// skins that differ only in spaces would get the same name, which gtest rejects.
std::string SkinTestName(const ::testing::TestParamInfo<std::string>& skin) {
    std::string name = skin.param;
    std::erase(name, ' ');
    return name;
}

// The cases come from the skin list itself, so a skin added there gets its framing check without a
// change here.
INSTANTIATE_TEST_SUITE_P(Skins, TruckFramingTest, ::testing::ValuesIn(ApplicationModel::CarSkinNameList),
                         SkinTestName);

}  // namespace
