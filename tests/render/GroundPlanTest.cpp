#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "runtime/Environment.h"
#include "runtime/gl/GroundPlan.h"

namespace rendertest {
namespace {

using rt::Vec2;
using rt::Vec3;

// Whether a ground point (x, z) lies in one of the triangles.
bool Covers(const std::vector<Vec3>& triangles, float x, float z) {
    const auto side = [](const Vec3& a, const Vec3& b, float px, float pz) {
        return (b.x - a.x) * (pz - a.z) - (b.z - a.z) * (px - a.x);
    };
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const float d0 = side(triangles[i], triangles[i + 1], x, z);
        const float d1 = side(triangles[i + 1], triangles[i + 2], x, z);
        const float d2 = side(triangles[i + 2], triangles[i], x, z);
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
    }
    return false;
}

class GroundPlanTest : public ::testing::Test {
protected:
    rt::Camera* CameraAt(const Vec3& position, float pitch) {
        rt::Node* node = scene.CreateNode("Camera");
        node->SetPosition(position);
        node->SetEulerAngles({pitch, 0.0f, 0.0f});
        auto* camera = node->AddComponent<rt::Camera>();
        camera->fieldOfView = 60.0f;
        return camera;
    }
    rt::Scene scene{"Ground"};
    rt::GroundView view{-0.02f, 200.0f, 28.0f, false};
    rt::GroundPlan plan;
};

TEST_F(GroundPlanTest, ViewsThatSeeTheSkyOrPastTheGroundAreNotPlanned) {
    EXPECT_FALSE(plan.Build(*CameraAt({0, 2, 0}, 10.0f), view, {}));  // the top of the view sees the sky
    EXPECT_FALSE(plan.Build(*CameraAt({0, 2, 0}, 30.2f), view, {}));  // it meets the ground past its reach
    rt::Camera* under = CameraAt({0, -1, 0}, 80.0f);
    EXPECT_FALSE(plan.Build(*under, view, {}));
    rt::Camera* flat = CameraAt({0, 10, 0}, 89.0f);
    flat->orthographic = true;
    EXPECT_FALSE(plan.Build(*flat, view, {}));
    EXPECT_TRUE(plan.Shadowed().empty());
    EXPECT_TRUE(plan.Plain().empty());
}

// Looking down: the ground under a shadow's footprint gets the shadow lookup, the ground past
// the fog's start the fog, and the rest is left to the clear; covering all leaves nothing out.
TEST_F(GroundPlanTest, ShadowsAndFogGetCellsTheRestIsLeftToTheClear) {
    rt::Camera* camera = CameraAt({0.0f, 11.0f, -6.0f}, 40.0f);
    ASSERT_TRUE(plan.Build(*camera, view, {{Vec2(-1.0f, 2.0f), Vec2(1.0f, 3.0f)}}));
    EXPECT_TRUE(Covers(plan.Shadowed(), 0.0f, 2.5f));
    EXPECT_FALSE(Covers(plan.Plain(), 0.0f, 2.5f));
    EXPECT_FALSE(Covers(plan.Shadowed(), 0.0f, -1.0f));
    EXPECT_FALSE(Covers(plan.Plain(), 0.0f, -1.0f)) << "near, lit ground is the clear colour";
    EXPECT_TRUE(Covers(plan.Plain(), 0.0f, 39.0f)) << "at a view depth of 41, past the fog's start";
    EXPECT_FALSE(Covers(plan.Shadowed(), 0.0f, 39.0f));

    view.coverAll = true;
    ASSERT_TRUE(plan.Build(*camera, view, {}));
    for (float x = -2.0f; x <= 2.0f; x += 1.0f)
        for (float z = 0.0f; z <= 8.0f; z += 1.0f) EXPECT_TRUE(Covers(plan.Plain(), x, z)) << x << " " << z;
}

// A box sunk halfway into the ground: the ground in front of it hides its buried part, though
// the ground there is otherwise left to the clear.
TEST_F(RenderTest, GroundHidesWhatIsBelowIt) {
    Mesh("Sunk", rt::MeshShape::Box, {0.0f, 0.0f, 0.0f}, Vec3(1.0f), rt::Vec4(0.9f, 0.1f, 0.1f, 1.0f));
    rt::Camera* camera = CameraAt({0.0f, 4.0f, -4.0f}, {45.0f, 0.0f, 0.0f});
    const rt::Picture picture = Frame();
    const glm::u8vec4 front = PixelAt(picture, *camera, {0.0f, -0.02f, -0.7f});
    const glm::u8vec4 open = PixelAt(picture, *camera, {0.0f, -0.02f, -1.6f});
    EXPECT_NEAR(front.r, open.r, 4);
    EXPECT_NEAR(front.g, open.g, 4);
    EXPECT_NEAR(front.b, open.b, 4);
}

}  // namespace
}  // namespace rendertest
