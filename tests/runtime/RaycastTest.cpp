/*
 * Checks ray casts against box colliders, both through the scene and on a single box. The scene
 * tests place boxes on layers, cast with a layer mask and expect the nearest eligible hit along
 * with its collider, node, distance and point. Rotation, scale and activity of the nodes have to
 * be respected. The last test calls Intersect directly, where a negative result means a miss.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "runtime/BoxCollider.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

// Masks carry one bit per layer, so layer 11 is bit 11.
constexpr std::uint32_t kPieces = 1u << 11;
constexpr std::uint32_t kEverything = 0xffffffffu;

class RaycastTest : public ::testing::Test {
protected:
    rt::BoxCollider* Box(const char* name, const rt::Vec3& position, int layer, rt::Node* parent = nullptr) {
        rt::Node* node = scene.CreateNode(name, parent);
        node->SetLocalPosition(position);
        return node->AddComponent<rt::BoxCollider>(rt::Vec3(1.0f), rt::Vec3(0.0f), layer);
    }

    std::optional<rt::RaycastHit> CastForward(std::uint32_t mask, float maxDistance = 1000.0f) const {
        return scene.Raycast(rt::Ray{{0, 0, 0}, {0, 0, 1}}, maxDistance, mask);
    }

    rt::Scene scene{"RaycastTest"};
};

TEST_F(RaycastTest, NearestBoxOnTheAskedLayerOnly) {
    Box("Wall", {0, 0, 5}, 0);
    rt::BoxCollider* piece = Box("Piece", {0, 0, 10}, 11);
    Box("FarPiece", {0, 0, 20}, 11);

    auto hit = CastForward(kPieces);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, piece);
    EXPECT_EQ(hit->node, &piece->GetNode());
    // The box is 1 wide around z = 10, so its near face lies at 9.5. The cast limited to 9.0
    // further down stops short of it.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-4f);

    auto any = CastForward(kEverything);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->node->Name(), "Wall");
    EXPECT_FALSE(CastForward(kPieces, 9.0f));
    EXPECT_FALSE(CastForward(1u << 3));
}

TEST_F(RaycastTest, RotatedAndScaledBoxesTurnWithTheirNode) {
    // 4 long along x, then turned a quarter about y: now long along z.
    rt::BoxCollider* plank = Box("Plank", {0, 0, 0}, 11);
    plank->size = {4, 1, 1};
    plank->GetNode().SetLocalEulerAngles({0, 90, 0});
    // After the turn the plank spans z from -2 to 2 and x from -0.5 to 0.5. The ray at z = 1.5
    // therefore enters after 10 - 0.5 = 9.5, where an unturned plank would be missed, and the ray
    // at z = 2.5 passes by.
    auto across = scene.Raycast(rt::Ray{{-10, 0, 1.5f}, {1, 0, 0}}, 100.0f, kPieces);
    ASSERT_TRUE(across);
    EXPECT_NEAR(across->distance, 9.5f, 1e-4f);
    EXPECT_FALSE(scene.Raycast(rt::Ray{{-10, 0, 2.5f}, {1, 0, 0}}, 100.0f, kPieces));

    // A scaled parent with an offset centre.
    rt::Node* stack = scene.CreateNode("Stack");
    stack->SetLocalPosition({10, 0, 0});
    stack->SetLocalScale({1, 3, 1});
    rt::BoxCollider* tall = Box("Tall", {0, 1, 0}, 11, stack);
    // The centre offset is added to the node's local y of 1, and the half height of 0.5 puts the
    // top at 1 + 0.5 + 0.5 = 2.
    tall->center = {0, 0.5f, 0};
    auto down = scene.Raycast(rt::Ray{{10, 20, 0}, {0, -1, 0}}, 100.0f, kPieces);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, tall);
    EXPECT_NEAR(down->distance, 20.0f - 3.0f * 2.0f, 1e-4f);  // top of the box at local y 2, scaled by 3
}

TEST_F(RaycastTest, InactiveDisabledAndDestroyedBoxesAreNeverHit) {
    rt::BoxCollider* near = Box("Hidden", {0, 0, 3}, 11);
    rt::Node* group = scene.CreateNode("Group");
    Box("InGroup", {0, 0, 4}, 11, group);
    rt::BoxCollider* disabled = Box("Disabled", {0, 0, 5}, 11);
    rt::BoxCollider* destroyed = Box("Destroyed", {0, 0, 6}, 11);
    Box("Last", {0, 0, 7}, 11);

    near->GetNode().SetActive(false);
    group->SetActive(false);
    disabled->SetEnabled(false);
    destroyed->GetNode().Destroy();
    // Destroy takes effect at the end of a frame, so the update lets it finish before the cast.
    scene.Update(1.0f / 30.0f);

    auto hit = CastForward(kPieces);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node->Name(), "Last");
}

TEST(RaycastBoxTest, IntersectEdgeCases) {
    rt::Scene scene("Box");
    auto* box = scene.CreateNode("Box")->AddComponent<rt::BoxCollider>(rt::Vec3(2.0f), rt::Vec3(0.0f), 11);
    EXPECT_FLOAT_EQ(box->Intersect({0, 0, 0}, {0, 0, 1}), 0.0f);  // starts inside
    EXPECT_LT(box->Intersect({0, 0, 5}, {0, 0, 1}), 0.0f);        // pointing away
    EXPECT_LT(box->Intersect({0, 5, -5}, {0, 0, 1}), 0.0f);       // parallel, outside the slab
    // The half size is 1, so y = 0.99 is just inside the top face, and the ray travels from z = -5
    // to the face at z = -1.
    EXPECT_NEAR(box->Intersect({0, 0.99f, -5}, {0, 0, 1}), 4.0f, 1e-5f);
    // The diagonal ray meets the box at its edge (-1, -1), having moved 4 along both axes: sqrt(16
    // + 16).
    EXPECT_NEAR(box->Intersect({-5, -5, 0}, glm::normalize(rt::Vec3(1, 1, 0))), std::sqrt(32.0f), 1e-4f);
    box->GetNode().SetLocalScale({1, 0, 1});
    EXPECT_LT(box->Intersect({0, 5, 0}, {0, -1, 0}), 0.0f);  // flattened away
}

}  // namespace
