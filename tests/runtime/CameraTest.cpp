/*
 * Checks the camera's conversion between world points and screen pixels, its rays, its matrices
 * and aspect, and which meshes the headless renderer draws. The fixture hangs the camera under a
 * moved and turned rig, so the conversions run through a parent transform. Expected pixels are
 * worked out in camera space, turned into world points by Local, and compared on the 720 x 1280
 * screen of the fixture's application.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/Application.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

void ExpectNear(const rt::Vec3& actual, const rt::Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    // The camera's node gets no transform of its own, so its pose comes entirely from the rig, 12
    // units up and looking down by 50 degrees.
    void SetUp() override {
        rig = scene.CreateNode("Rig");
        rig->SetLocalPosition({1, 12, -9});
        rig->SetLocalEulerAngles({50, 20, 0});
        camera = scene.CreateNode("Camera", rig)->AddComponent<rt::Camera>();
    }

    rt::Vec3 Local(const rt::Vec3& p) const { return camera->GetNode().TransformPoint(p); }

    // Declared before the scene, so it is built first and destroyed last.
    rt::Application app;  // its 720 x 1280 screen
    rt::Scene scene{"CameraTest"};
    rt::Node* rig = nullptr;
    rt::Camera* camera = nullptr;
};

// The last point lies about 200 units ahead and 69 to the left, far outside the orthographic view
// of size 5, so a conversion that clamped to the screen would fail the round trip.
const std::vector<rt::Vec3> kWorldPoints = {{0, 0, 0}, {3, 0.5f, 2}, {-4, 1, 6}, {2, -3, -1}, {40, 0, 300}};

TEST_F(CameraTest, PerspectiveRoundTripsAndKnownPixels) {
    camera->fieldOfView = 90.0f;
    EXPECT_FLOAT_EQ(camera->Aspect(), 0.5625f);
    for (const auto& world : kWorldPoints) {
        SCOPED_TRACE(world.x);
        // The z of a screen point carries the depth along the camera's axis, without which the way
        // back would have no single answer.
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world);
    }
    // At 90 degrees the top edge at depth d is d above the axis, the right edge d * aspect across.
    ExpectNear(camera->WorldToScreenPoint(Local({0, 0, 7})), {360, 640, 7});
    ExpectNear(camera->WorldToScreenPoint(Local({0, 5, 5})), {360, 1280, 5});
    // Pixels count from the bottom left with y upwards, so the lower left corner of the view is
    // (0, 0).
    ExpectNear(camera->WorldToScreenPoint(Local({-2 * 0.5625f, -2, 2})), {0, 0, 2});
    ExpectNear(camera->ScreenToWorldPoint({720, 1280, 4}), Local({4 * 0.5625f, 4, 4}));
}

TEST_F(CameraTest, OrthographicRoundTripsAndKnownPixels) {
    camera->orthographic = true;
    camera->orthographicSize = 5.0f;
    for (const auto& world : kWorldPoints)
        ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world);
    // The orthographic size is half the visible height: 5 up reaches row 1280 and 2.5 down gives
    // 640 - 320 = 320, whatever the depth.
    ExpectNear(camera->WorldToScreenPoint(Local({5 * 0.5625f, 5, 30})), {720, 1280, 30});
    ExpectNear(camera->WorldToScreenPoint(Local({0, -2.5f, 1})), {360, 320, 1});
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePointShownThere) {
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        camera->orthographic = orthographic;
        const rt::Vec3 target{3, 0.5f, 2};
        const rt::Vec3 screen = camera->WorldToScreenPoint(target);
        // The conversion to Vec2 drops the depth, so the ray has to find the target from the pixel
        // alone.
        const rt::Ray ray = camera->ScreenPointToRay(rt::Vec2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // With a unit direction the dot product is the distance to the ray's closest point to the
        // target, and that point equals the target when the ray passes through it.
        const float along = glm::dot(target - ray.origin, ray.direction);
        ExpectNear(ray.origin + ray.direction * along, target);
        // The ray starts on the near plane.
        EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearClip, 1e-4f);
    }
    // Through the screen centre it runs along the camera's forward axis.
    camera->orthographic = false;
    const rt::Ray centre = camera->ScreenPointToRay({360, 640});
    ExpectNear(centre.direction, camera->GetNode().TransformDirection({0, 0, 1}), 1e-5f);
}

TEST_F(CameraTest, MatricesAgreeWithTheScreenConversion) {
    for (bool orthographic : {false, true}) {
        camera->orthographic = orthographic;
        for (const auto& world : {rt::Vec3(3, 0.5f, 2), rt::Vec3(-4, 1, 6)}) {
            const rt::Vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * rt::Vec4(world, 1.0f);
            const rt::Vec3 ndc = rt::Vec3(clip) / clip.w;
            const rt::Vec3 screen = camera->WorldToScreenPoint(world);
            // Normalised coordinates run from -1 to 1, so adding 1 and scaling by half the screen,
            // 360 or 640, gives pixels.
            EXPECT_NEAR((ndc.x + 1) * 360, screen.x, 1e-2f);
            EXPECT_NEAR((ndc.y + 1) * 640, screen.y, 1e-2f);
            EXPECT_GT(ndc.z, -1.0f);
            EXPECT_LT(ndc.z, 1.0f);
        }
        // The near plane maps to depth -1 in both projections.
        const rt::Vec4 nearPoint = camera->ProjectionMatrix() * camera->ViewMatrix() *
                                   rt::Vec4(Local({0, 0, camera->nearClip}), 1.0f);
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-3f);
    }
}

TEST_F(CameraTest, AspectFollowsTheScreen) {
    rt::Screen::Set(1080, 2340);
    EXPECT_NEAR(camera->Aspect(), 1080.0f / 2340.0f, 1e-6f);
    ExpectNear(camera->WorldToScreenPoint(Local({0, 0, 3})), {540, 1170, 3});
}

TEST_F(CameraTest, HeadlessRendererCountsActiveMeshesInView) {
    auto mesh = [&](const char* name, const rt::Vec3& cameraLocal) {
        rt::Node* node = scene.CreateNode(name);
        node->SetPosition(Local(cameraLocal));
        return node->AddComponent<rt::MeshRenderer>();
    };
    mesh("Ahead", {0, 0, 10});
    // Tan 30 is 0.577, so with a 60 degree view the half width at depth 10 is about 3.25, and the
    // box's centre sits at about 3.65.
    mesh("EdgeOverlap", {10 * 0.577f * 0.5625f + 0.4f, 0, 10});  // centre just outside, box reaches in
    mesh("Behind", {0, 0, -5});
    mesh("FarSide", {50, 0, 10});
    // This mesh and the next lie straight ahead, so just their switched-off state can keep them
    // out of the count.
    mesh("Hidden", {0, 0, 12})->GetNode().SetActive(false);
    mesh("Disabled", {0, 0, 12})->SetEnabled(false);

    rt::HeadlessRenderer renderer;
    renderer.Render(scene, *camera);
    EXPECT_EQ(renderer.lastDrawCount, 2);
    EXPECT_EQ(renderer.frames, 1);
}

}  // namespace
