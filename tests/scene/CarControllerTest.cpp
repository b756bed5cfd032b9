#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "progress/ApplicationModel.h"
#include "runtime/Animator.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "scene/CarController.h"
#include "scene/CarGamePort.h"
#include "scene/GameAudioManager.h"

namespace {

using scenetest::Frames;

// What the truck tells its game; the pile is the holder's own children, as for a truck of no level.
struct GameRecorder : CarGamePort {
    void PlayEffectDoorClose(CARDOOR door) override { doorsClosing.push_back(door); }
    void PlayGameClunkAnimation() override { ++clunks; }
    void GamePassOption() override { ++passes; }

    std::vector<CARDOOR> doorsClosing;
    int clunks = 0;
    int passes = 0;
};

// A truck of the first skin under a truck root, shown, wired to a recording game, with a pile
// holder of stacked pieces beside it.
class CarControllerTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        CarController::RegisterComponent();
        CreateGameAudio(*scene);
        carRoot = scene->CreateNode("CarRoot");
        rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Cars/Auto Truck").Instantiate(*carRoot);
        car = truck->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        car->Wire(game, *GameAudioManager::Instance);
        truck->SetActive(true);
        pile = scene->CreateNode("Pile", carRoot);
        pile->SetLocalPosition(rt::Vec3(0.5f, 0.0f, -2.0f));
    }

    // Pieces 0.5 high, stacked from the ground up; children added top first so that the
    // truck has to order them by height.
    void StackPieces(int count) {
        for (int i = count - 1; i >= 0; --i) {
            rt::Node* piece = scene->CreateNode("Piece" + std::to_string(i), pile);
            piece->SetLocalPosition(rt::Vec3(0.0f, 0.5f * static_cast<float>(i), 0.0f));
            pieces.insert(pieces.begin(), piece);
        }
    }

    // Frames until the load sequence calls back, or -1.
    int FramesUntilLoaded(int maxFrames = 120) {
        for (int frame = 1; frame <= maxFrames; ++frame) {
            Step();
            if (loaded) return frame;
        }
        return -1;
    }

    void MoveIn() {
        car->PlayMoveIn(pile, rt::Vec3(0.0f), [this] { loaded = true; });
    }

    const std::string& Clip() const { return car->_animator->Playing(); }

    GameRecorder game;
    rt::Node* carRoot = nullptr;
    rt::Node* pile = nullptr;
    std::vector<rt::Node*> pieces;
    CarController* car = nullptr;
    bool loaded = false;
};

struct LoadCase {
    std::string name;
    int pieces;
    int endFrame;  // the first frame whose time reaches the end of the load
};

class CarLoadTimelineTest : public CarControllerTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CarLoadTimelineTest, EndsAfterTheLastDropAndItsSquash) {
    StackPieces(GetParam().pieces);
    MoveIn();
    EXPECT_EQ(FramesUntilLoaded(), GetParam().endFrame);
    EXPECT_NEAR(car->GetNode().LocalScale().y, 1.0f, 1e-4f);
}

// One piece: 1.9 s; ten pieces: 2.125 s, between frames 63 and 64.
INSTANTIATE_TEST_SUITE_P(Piles, CarLoadTimelineTest,
                         ::testing::Values(LoadCase{"OnePiece", 1, 57}, LoadCase{"TenPieces", 10, 64}),
                         scenetest::CaseName<::testing::TestParamInfo<LoadCase>>);

TEST_F(CarControllerTest, TruckSquatsUnderTheLoadAfterTheLastDrop) {
    StackPieces(1);
    MoveIn();
    Step(39);  // 1.3 s = L + 0.3 with L = 1.0: not yet
    EXPECT_NEAR(car->GetNode().LocalScale().y, 1.0f, 1e-4f);
    Step(5);  // on the way down
    EXPECT_GT(car->GetNode().LocalScale().y, 0.8f);
    EXPECT_LT(car->GetNode().LocalScale().y, 0.95f);
    Step(4);  // 1.6 s = L + 0.6: the deepest point
    EXPECT_NEAR(car->GetNode().LocalScale().y, 0.8f, 1e-4f);
}

TEST_F(CarControllerTest, TruckDrivesToThePileWhichTurnsOnceAndIsLifted) {
    StackPieces(2);
    const float height = car->loadPositionTransform->Position().y;
    ASSERT_GT(height, 0.2f);
    car->GetNode().SetLocalPosition(rt::Vec3(5.0f, 0.0f, 5.0f));  // anywhere: it starts from initPosition
    MoveIn();
    EXPECT_LT(glm::distance(car->GetNode().Position(), car->initPosition), 1e-4f);

    Step(15);
    EXPECT_LT(glm::distance(car->GetNode().Position(), car->initPosition), 1e-4f);  // the opening interval
    Step(7);
    // Half way through the turn: a full turn, not the zero-length shortest way to 360 degrees.
    EXPECT_GT(pile->LocalEulerAngles().y, 90.0f);
    EXPECT_EQ(PlayCount("brake"), 0);

    Step(8);  // 1.0 s: arrived, braked, the lift at its top
    EXPECT_NEAR(glm::distance(car->GetNode().LocalPosition(), pile->LocalPosition()), 0.0f, 1e-4f);
    EXPECT_EQ(PlayCount("brake"), 1);
    EXPECT_EQ(car->effectCarSkid->PlayCount(), 1);
    EXPECT_NEAR(pieces[0]->LocalPosition().y, height + 0.5f, 1e-4f);
    EXPECT_NEAR(pieces[1]->LocalPosition().y, height + 0.5f + 0.1f + 0.5f, 1e-4f);
}

TEST_F(CarControllerTest, PileLandsUnderTheLoadFloorsParentAtNineTenths) {
    StackPieces(3);
    const float height = car->loadPositionTransform->Position().y;
    MoveIn();
    Step(Frames(1.5f) - 1);
    EXPECT_EQ(pile->Parent(), carRoot);
    EXPECT_EQ(PlayCount("drop"), 0);

    Step();  // 1.5 s: the first piece has landed
    EXPECT_EQ(pile->Parent(), car->loadPositionTransform->Parent());
    EXPECT_NEAR(pile->LocalScale().x, 0.9f, 1e-5f);
    EXPECT_NEAR(pile->LocalScale().y, 0.9f, 1e-5f);
    EXPECT_EQ(PlayCount("drop"), 1);
    EXPECT_EQ(Pulses(), 1u);
    EXPECT_EQ(car->effectFurnitureLoad->PlayCount(), 1);

    ASSERT_GT(FramesUntilLoaded(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pieces[i]->LocalPosition().y, 0.5f * i + height, 1e-4f) << i;
    // Loaded, it drives away with the truck.
    car->_animator->Play("Take 004");
    car->_animator->Update(2.0f);
    EXPECT_GT(glm::distance(pile->Position(), car->GetNode().Position()), 10.0f);
}

TEST_F(CarControllerTest, DoorsCloseInOrderOnePerTapThenTheTruckDeparts) {
    car->CloseDoor();
    EXPECT_EQ(car->takeStep, 1);
    EXPECT_EQ(Clip(), "Take 001");
    EXPECT_EQ(car->effectCarDoorOne->PlayCount(), 1);
    EXPECT_EQ(game.doorsClosing, std::vector<CARDOOR>{CARDOOR::INSITE});
    EXPECT_EQ(PlayCount("close"), 0);
    EXPECT_EQ(game.clunks, 0);

    Step(Frames(0.2f));
    EXPECT_EQ(PlayCount("close"), 1);
    EXPECT_EQ(Pulses(), 1u);
    EXPECT_EQ(game.clunks, 1);

    car->CloseDoor();
    EXPECT_EQ(car->takeStep, 2);
    EXPECT_EQ(Clip(), "Take 002");
    EXPECT_EQ(car->effectCarDoorTwo->PlayCount(), 1);
    Step(Frames(0.2f));
    EXPECT_EQ(PlayCount("close"), 2);

    car->CloseDoor();
    EXPECT_EQ(car->takeStep, 3);
    EXPECT_EQ(Clip(), "Take 003");
    EXPECT_EQ(car->effectCarDoorThree->PlayCount(), 1);

    Step(Frames(0.4f) - 1);
    EXPECT_EQ(car->takeStep, 3);
    Step();
    EXPECT_EQ(car->takeStep, 4);
    EXPECT_EQ(car->effectCarStartUp->PlayCount(), 1);
    EXPECT_EQ(PlayCount("depart"), 0);

    Step(Frames(0.2f));
    EXPECT_EQ(Clip(), "Take 004");
    EXPECT_EQ(PlayCount("depart"), 1);

    // The hand-over to the level's end comes when the departure routine ends, 2.6 s after the
    // third tap; taps from now on change nothing.
    const std::size_t playedBefore = Played().size();
    car->CloseDoor();
    car->CloseDoor();
    EXPECT_EQ(car->RunningRoutineCount(), 1u);
    Step(Frames(2.0f) - 1);
    EXPECT_EQ(car->RunningRoutineCount(), 1u);
    EXPECT_EQ(game.passes, 0);
    Step();
    EXPECT_EQ(car->RunningRoutineCount(), 0u);
    EXPECT_EQ(game.passes, 1);
    EXPECT_EQ(car->takeStep, 4);
    EXPECT_EQ(Played().size(), playedBefore);
    EXPECT_EQ(PlayCount("close"), 3);
    EXPECT_EQ(game.clunks, 3);
    EXPECT_EQ(game.doorsClosing, (std::vector<CARDOOR>{CARDOOR::INSITE, CARDOOR::OUTSITE, CARDOOR::BEHIND}));
}

TEST_F(CarControllerTest, ATruckNoGameDrivesTellsNobodyAndIsSilent) {
    rt::Node* display = rt::Assets::LoadPrefab("Prefabs/RewardCar/Auto Truck").Instantiate(*carRoot);
    auto* parked = display->GetComponent<CarController>();
    for (int tap = 0; tap < 3; ++tap) parked->CloseDoor();
    Step(Frames(3.0f));
    EXPECT_EQ(parked->takeStep, 4);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(game.doorsClosing.empty());
}

TEST_F(CarControllerTest, TwoQuickTapsCloseTwoDoorsEachWithItsOwnSoundLater) {
    car->CloseDoor();
    Step(3);
    car->CloseDoor();
    EXPECT_EQ(car->takeStep, 2);
    EXPECT_EQ(Clip(), "Take 002");
    EXPECT_EQ(PlayCount("close"), 0);
    Step(3);
    EXPECT_EQ(PlayCount("close"), 1);
    Step(3);
    EXPECT_EQ(PlayCount("close"), 2);
    // Door one stays shut although its clip was cut short.
    car->_animator->Update(0.3f);
    EXPECT_NEAR(rt::AngleBetween(car->GetNode().Find("Body/DoorIn")->LocalRotation(), rt::Quat(1, 0, 0, 0)),
                0.0f, 0.5f);
}

TEST_F(CarControllerTest, InitStartsTheDoorsAgain) {
    car->CloseDoor();
    car->Init();
    EXPECT_EQ(car->takeStep, 0);
}

// Every truck skin, as a level's truck and as a display model.
class TruckPrefabTest : public scenetest::SceneTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(TruckPrefabTest, CarriesAResolvedControllerClipsAndShuttingDoors) {
    CarController::RegisterComponent();
    for (const std::string folder : {"Prefabs/Cars/", "Prefabs/RewardCar/"}) {
        SCOPED_TRACE(folder);
        rt::Node* truck = rt::Assets::LoadPrefab(folder + GetParam()).Instantiate(scene->Root());
        EXPECT_EQ(truck->ActiveSelf(), folder == "Prefabs/RewardCar/");  // a level's truck comes up hidden
        auto* car = truck->GetComponent<CarController>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->initPosition, truck->Position());
        ASSERT_NE(car->_animator, nullptr);
        for (const char* clip : {"Take 001", "Take 002", "Take 003", "Take 004", "Take 005"})
            EXPECT_TRUE(car->_animator->HasClip(clip)) << clip;
        ASSERT_NE(car->loadPositionTransform, nullptr);
        for (rt::ParticleEffect* effect :
             {car->effectCarDoorOne, car->effectCarDoorTwo, car->effectCarDoorThree, car->effectFurnitureLoad,
              car->effectCarStartUp, car->effectCarSkid})
            EXPECT_NE(effect, nullptr);

        const struct {
            const char* clip;
            const char* door;
        } doors[] = {
            {"Take 001", "Body/DoorIn"}, {"Take 002", "Body/DoorOut"}, {"Take 003", "Body/DoorBack"}};
        for (const auto& d : doors) {
            rt::Node* door = truck->Find(d.door);
            ASSERT_NE(door, nullptr);
            EXPECT_GT(rt::AngleBetween(door->LocalRotation(), rt::Quat(1, 0, 0, 0)), 60.0f)
                << d.door << " open";
            car->_animator->Sample(d.clip, car->_animator->Clip(d.clip)->length);
            EXPECT_LT(rt::AngleBetween(door->LocalRotation(), rt::Quat(1, 0, 0, 0)), 1.0f)
                << d.door << " shut";
        }
        car->_animator->Sample("Take 004", car->_animator->Clip("Take 004")->length);
        EXPECT_GT(glm::distance(truck->Find("Body")->Position(), truck->Position()), 20.0f);
        EXPECT_NEAR(car->_animator->Clip("Take 004")->length, 2.0f, 0.3f);
    }
}

std::string SkinTestName(const ::testing::TestParamInfo<std::string>& skin) {
    std::string name = skin.param;
    std::erase(name, ' ');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Skins, TruckPrefabTest, ::testing::ValuesIn(ApplicationModel::CarSkinNameList),
                         SkinTestName);

}  // namespace
