/*
 * Drives a camera rig by hand, one frame at a time, and compares its position with worked-out
 * values. The fixture builds the rig, its markers and a pile under a furniture root; each test
 * then calls one of the rig's moves and steps the scene to the moments that matter. The
 * level-complete move shifts the furniture root and the rig together, and ResetOption undoes the
 * rig's part. The door jolts share one rest point, which has to survive a jolt being cut short by
 * the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneFixture.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "scene/SceneCameraRoot.h"

namespace {

using scenetest::Frames;

// Compares each axis on its own, so a failure shows which one is off.
void ExpectNear(const rt::Vec3& actual, const rt::Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A rig whose root starts away from the origin, with a camera and the two column markers.
class SceneCameraRootTest : public scenetest::SceneTest {
protected:
    // The root starts with an offset and a turn of 10 degrees, so a reset that went to zero
    // instead of the starting pose would be noticed. The rig's references are filled in by hand
    // before the first frame is stepped.
    void SetUp() override {
        SceneTest::SetUp();
        rt::Node* rootNode = scene->CreateNode("Rig");
        rootNode->SetPosition(kRootStart);
        rootNode->SetEulerAngles(rt::Vec3(0.0f, 10.0f, 0.0f));
        fourCol = scene->CreateNode("FourCol", rootNode);
        fourCol->SetPosition(rt::Vec3(0.0f, 8.0f, -4.0f));
        threeCol = scene->CreateNode("ThreeCol", rootNode);
        threeCol->SetPosition(rt::Vec3(0.0f, 7.0f, -3.0f));
        camera = scene->CreateNode("Camera", rootNode)->AddComponent<rt::Camera>();

        rig = rootNode->AddComponent<SceneCameraRoot>();
        rig->root = rootNode;
        rig->_camera = camera;
        rig->cameraFourCol = fourCol;
        rig->cameraThreeCol = threeCol;
        rig->passMove = rt::Vec3(0.5f, 1.0f, -2.0f);

        furnitureRoot = scene->CreateNode("FurnitureRoot");
        pile = scene->CreateNode("Pile", furnitureRoot);
        pile->SetPosition(kPile);
    }

    rt::Node& Root() const { return *rig->root; }

    const rt::Vec3 kRootStart{1.0f, 2.0f, 3.0f};
    const rt::Vec3 kPile{1.5f, 0.0f, 2.3f};
    SceneCameraRoot* rig = nullptr;
    rt::Camera* camera = nullptr;
    rt::Node* fourCol = nullptr;
    rt::Node* threeCol = nullptr;
    rt::Node* furnitureRoot = nullptr;
    rt::Node* pile = nullptr;
};

TEST_F(SceneCameraRootTest, FewerThanFourColumnsUseTheThreeColumnMarker) {
    for (int cols : {1, 2, 3, 4}) {
        // The same rig is switched repeatedly, so each call must place the camera from the marker
        // alone, not from where the last call left it.
        rig->ChangeCameraRootByCol(cols);
        ExpectNear(camera->GetNode().Position(), (cols < 4 ? threeCol : fourCol)->Position());
    }
}

struct PassCase {
    std::string name;
    float g;  // rotatePassCar.y - rotatePass.y
};

class SceneCameraPassTest : public SceneCameraRootTest, public ::testing::WithParamInterface<PassCase> {};

// The expected end depends only on the difference g between the two yaw angles. With g = 30 the
// sine is 0.5 and the cosine 0.866, so the pile at (1.5, 0, 2.3) ends at about (0.35, 0, 0.81);
// with g = -20 it ends at about (2.29, 0, -0.20).
TEST_P(SceneCameraPassTest, SetsThePileBackAndSwingsTheRigOver) {
    const float g = GetParam().g;
    rig->rotatePass = rt::Vec3(30.0f, 15.0f, 0.0f);
    rig->rotatePassCar = rt::Vec3(20.0f, 15.0f + g, 0.0f);
    // Starts at a value no case expects, to prove that the call overwrites it.
    rt::Vec3 end(9.0f);
    rig->GamePassMoveCamera(pile, furnitureRoot, end);

    const float a = g * rt::kDeg2Rad;
    ExpectNear(end, rt::Vec3(kPile.x - 2.3f * std::sin(a), 0.0f, kPile.z + std::sin(a) - 2.3f * std::cos(a)));
    // Before any frame runs, the furniture root has jumped to the pile and the pile's local offset
    // is zero. The pile therefore stays where it was in the world, and moving the root now carries
    // it along.
    ExpectNear(furnitureRoot->Position(), kPile);
    ExpectNear(pile->LocalPosition(), rt::Vec3(0.0f));

    StepSeconds(1.5f);
    ExpectNear(furnitureRoot->Position(), end);
    // The rig takes x from the pile, keeps its own y and adds the pile's z to its own, then adds
    // passMove: (1.5, 2, 5.3) + (0.5, 1, -2) = (2, 3, 3.3).
    ExpectNear(Root().Position(), rt::Vec3(kPile.x, kRootStart.y, kRootStart.z + kPile.z) + rig->passMove);
    EXPECT_LT(rt::AngleBetween(Root().LocalRotation(), rt::EulerToQuat(rig->rotatePassCar)), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SceneCameraPassTest,
                         ::testing::Values(PassCase{"NoTurn", 0.0f}, PassCase{"Left", 30.0f},
                                           PassCase{"Right", -20.0f}),
                         scenetest::CaseName<::testing::TestParamInfo<PassCase>>);

TEST_F(SceneCameraRootTest, WithoutATurnThePileGoesStraightBack) {
    rt::Vec3 end(0.0f);
    rig->GamePassMoveCamera(pile, furnitureRoot, end);
    // With both rotations left at their defaults the sine terms vanish: x stays 1.5 and z is 2.3 -
    // 2.3 = 0.
    ExpectNear(end, rt::Vec3(1.5f, 0.0f, 0.0f));
}

TEST_F(SceneCameraRootTest, FurnitureRootWaitsBeforeMovingAndResetRestoresTheRig) {
    rt::Vec3 end(0.0f);
    rig->GamePassMoveCamera(pile, furnitureRoot, end);
    // After 9 frames the root has not moved; 18 frames later, 0.9 s in all, it has arrived.
    Step(Frames(0.3f));
    ExpectNear(furnitureRoot->Position(), kPile);
    Step(Frames(0.6f));
    ExpectNear(furnitureRoot->Position(), end);

    StepSeconds(1.0f);
    // The pose is checked without another step, so the reset has to act immediately.
    rig->ResetOption();
    ExpectNear(Root().Position(), kRootStart);
    EXPECT_LT(rt::AngleBetween(Root().Rotation(), rt::EulerToQuat(rt::Vec3(0.0f, 10.0f, 0.0f))), 0.1f);
}

TEST_F(SceneCameraRootTest, JoltsStartWithTheCloseSoundAndGoOutAndBack) {
    const rt::Vec3 rest = Root().Position();
    rig->PlayRootEffectInsideDoorClose();
    ExpectNear(rig->rootPassEndPosition, rest);
    // A jolt takes 12 frames: 6 at rest, 3 out by 0.15 and 3 back.
    Step(Frames(0.2f));
    ExpectNear(Root().Position(), rest);
    Step(Frames(0.1f));
    ExpectNear(Root().Position(), rest + rt::Vec3(0.0f, 0.0f, 0.15f));
    Step(Frames(0.1f));
    ExpectNear(Root().Position(), rest);
}

TEST_F(SceneCameraRootTest, LaterJoltsRestartFromTheRestPoint) {
    const rt::Vec3 rest = Root().Position();
    rig->PlayRootEffectInsideDoorClose();
    // 7.5 frames round up to 8, which is two of the three frames on the way out.
    Step(Frames(0.25f));  // half way out
    ASSERT_GT(Root().Position().z, rest.z + 0.05f);

    rig->PlayRootEffectOutSideDoorClose();
    // The new jolt puts the root back at rest at once. If it took the displaced position as its
    // start, the rig would drift with every interrupted jolt.
    ExpectNear(Root().Position(), rest);
    // The first jolt would be displaced during these two frames if it were still running. They
    // count towards the second jolt's 6 frames of waiting, hence the 2 taken off below.
    Step(2);
    ExpectNear(Root().Position(), rest);  // the first jolt is gone
    Step(Frames(0.2f) - 2);
    ExpectNear(Root().Position(), rest);
    Step(Frames(0.1f));
    ExpectNear(Root().Position(), rest - rt::Vec3(0.0f, 0.0f, 0.15f));

    // Called at the far point of the previous jolt. Nine frames later, 6 waiting and 3 moving,
    // this one is fully out along x instead of z.
    rig->PlayRootEffectBehindDoorClose();
    ExpectNear(Root().Position(), rest);
    Step(Frames(0.3f));
    ExpectNear(Root().Position(), rest + rt::Vec3(0.15f, 0.0f, 0.0f));
    Step(Frames(0.1f));
    ExpectNear(Root().Position(), rest);
}

}  // namespace
