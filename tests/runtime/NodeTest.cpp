/*
 * Checks the angle conventions of the math helpers and the transform tree built on them. Nodes
 * store a position, rotation and scale relative to their parent, and world values come from
 * combining these up the chain. The tests change parents, ancestors and world poses and then read
 * the results back, and they also cover lookup by name or path and the active state.
 */
#include <gtest/gtest.h>

#include "runtime/Math.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace rt {
namespace {

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares the angle between the two, because q and -q have opposite components yet turn a vector
// alike.
void ExpectSameRotation(const Quat& a, const Quat& b) {
    EXPECT_LT(AngleBetween(a, b), 0.01f);
}

TEST(MathTest, EulerFollowsTheRightHandedYawPitchRollOrder) {
    // Positive z turns +x toward +y; positive x turns +y toward +z.
    ExpectNear(EulerToQuat({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0});
    ExpectNear(EulerToQuat({90, 0, 0}) * Vec3(0, 1, 0), {0, 0, 1});
    ExpectNear(EulerToQuat({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    // Roll first, then pitch, then yaw.
    const Quat composed = AngleAxis(30, {0, 1, 0}) * AngleAxis(20, {1, 0, 0}) * AngleAxis(10, {0, 0, 1});
    // In the product the rightmost factor acts first, so {20, 30, 10} means 10 about z, then 20
    // about x, then 30 about y.
    ExpectSameRotation(EulerToQuat({20, 30, 10}), composed);
}

TEST(MathTest, QuatToEulerRoundTrips) {
    // Single-axis turns read back as themselves; others at least give the same rotation back.
    const Vec3 singleAxis[] = {{180, 0, 0}, {0, 180, 0}, {0, 0, 180}, {90, 0, 0}, {270, 0, 0},
                               {100, 0, 0}, {0, 270, 0}, {0, 0, 45},  {0, 0, 0},  {135, 0, 0}};
    for (const Vec3& e : singleAxis) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        // A pitch of 135 is the same rotation as {45, 180, 180}, so the conversion must choose the
        // form with a single axis.
        ExpectNear(QuatToEuler(EulerToQuat(e)), e);
    }
    // At a pitch of 90, yaw and roll turn about the same line and cannot be told apart, which is
    // why just the resulting rotation is compared.
    const Vec3 general[] = {{30, 200, 10}, {-45, 10, 300}, {89.9f, 45, 0}, {90, 30, 60}, {170, 170, 170}};
    for (const Vec3& e : general) {
        const Vec3 back = QuatToEuler(EulerToQuat(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        ExpectSameRotation(EulerToQuat(back), EulerToQuat(e));
    }
}

TEST(MathTest, AnglesBetweenVectorsAndRotations) {
    EXPECT_NEAR(AngleBetween(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(AngleBetween(Vec3(1, 0, 0), Vec3(-2, 0, 0)), 180.0f, 1e-3f);
    // A zero vector has no direction; the answer is 0 instead of a NaN from dividing by its
    // length.
    EXPECT_EQ(AngleBetween(Vec3(0.0f), Vec3(1, 0, 0)), 0.0f);
    // From 350 to 10 degrees the short way is 20, not 340.
    EXPECT_NEAR(AngleBetween(EulerToQuat({0, 350, 0}), EulerToQuat({0, 10, 0})), 20.0f, 1e-2f);
    ExpectSameRotation(AngleAxis(45, {0, 0, 0}), Quat(1, 0, 0, 0));
}

class NodeTest : public ::testing::Test {
protected:
    Scene scene{"Test"};
};

TEST_F(NodeTest, ReparentingKeepsTheWorldPoseUnderRotatedAndScaledParents) {
    Node* a = scene.CreateNode("A");
    a->SetLocalPosition({1, 2, 3});
    a->SetLocalEulerAngles({0, 90, 0});
    // The scales of both parents are uniform, because uneven ones under a rotation can cause
    // shear, which a position, rotation and scale cannot express.
    a->SetLocalScale(Vec3(2.0f));
    Node* b = scene.CreateNode("B");
    b->SetLocalPosition({-4, 0, 5});
    b->SetLocalEulerAngles({30, 0, 45});
    b->SetLocalScale(Vec3(0.5f));

    Node* child = scene.CreateNode("Child", a);
    child->SetLocalPosition({1, 0, 0});
    child->SetLocalEulerAngles({0, 0, 90});
    child->SetLocalScale({1, 2, 1});
    const Vec3 position = child->Position();
    const Quat rotation = child->Rotation();
    const Vec3 farPoint = child->TransformPoint({0, 1, 0});
    // Doubling gives (2, 0, 0), yaw 90 turns it to (0, 0, -2), and adding (1, 2, 3) gives (1, 2,
    // 1).
    ExpectNear(position, {1, 2, 1});  // (1,0,0) turned by yaw 90 and doubled

    ASSERT_TRUE(child->SetParent(b));
    EXPECT_EQ(child->Parent(), b);
    ExpectNear(child->Position(), position);
    ExpectSameRotation(child->Rotation(), rotation);
    ExpectNear(child->TransformPoint({0, 1, 0}), farPoint);  // scale kept too
    // The parent's 2 times the child's own {1, 2, 1}; under b, which halves, the local scale has
    // to grow to {4, 8, 4}.
    ExpectNear(child->LossyScale(), {2, 4, 2});

    ASSERT_TRUE(child->SetParent(nullptr));
    // A null parent means the scene's root, not a node outside the tree.
    EXPECT_EQ(child->Parent(), &scene.Root());
    ExpectNear(child->Position(), position);
    ExpectNear(child->LocalScale(), {2, 4, 2});
}

TEST_F(NodeTest, ReparentingCanKeepTheLocalTransformInstead) {
    Node* a = scene.CreateNode("A");
    a->SetLocalPosition({10, 0, 0});
    Node* child = scene.CreateNode("Child");
    child->SetLocalPosition({1, 1, 1});
    // Passing false leaves the local values alone, so the world position moves from 1 to 10 + 1 =
    // 11 in x.
    ASSERT_TRUE(child->SetParent(a, false));
    ExpectNear(child->LocalPosition(), {1, 1, 1});
    ExpectNear(child->Position(), {11, 1, 1});
}

TEST_F(NodeTest, ReparentingRefusesCyclesAndOtherScenes) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B", a);
    Node* c = scene.CreateNode("C", b);
    EXPECT_FALSE(a->SetParent(a));
    // C lies below A, so this would close a loop and cut both off from the root.
    EXPECT_FALSE(a->SetParent(c));
    EXPECT_EQ(a->Parent(), &scene.Root());
    Scene other("Other");
    EXPECT_FALSE(c->SetParent(other.CreateNode("X")));
    EXPECT_FALSE(scene.Root().SetParent(a));
    // The refused calls have left the chain intact, and the path leaves out the root.
    EXPECT_EQ(c->Path(), "A/B/C");
}

TEST_F(NodeTest, WorldMatricesFollowChangesAnywhereUpTheChain) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B", a);
    Node* c = scene.CreateNode("C", b);
    c->SetLocalPosition({0, 0, 1});
    ExpectNear(c->Position(), {0, 0, 1});  // caches are now clean
    a->SetLocalPosition({5, 0, 0});
    ExpectNear(c->Position(), {5, 0, 1});
    b->SetLocalEulerAngles({0, 90, 0});
    // Yaw 90 on B turns C's offset (0, 0, 1) into (1, 0, 0), giving 5 + 1 = 6.
    ExpectNear(c->Position(), {6, 0, 0});
    a->SetLocalScale(Vec3(3.0f));
    // Scaling A stretches the offset below it but not A's own position: 5 + 3 * 1 = 8.
    ExpectNear(c->Position(), {8, 0, 0});
    c->SetPosition({0, 0, 0});
    ExpectNear(c->Position(), {0, 0, 0});
    ExpectNear(b->InverseTransformPoint(c->Position()), c->LocalPosition());
    c->SetEulerAngles({0, 0, 0});
    ExpectNear(c->EulerAngles(), {0, 0, 0});
    // B adds a yaw of 90, so C needs -90 to face straight ahead, read back as 270.
    ExpectNear(c->LocalEulerAngles(), {0, 270, 0});
    ExpectNear(c->TransformDirection({0, 0, 1}), {0, 0, 1});
}

TEST_F(NodeTest, FindingByNameAndPath) {
    Node* game = scene.CreateNode("Game");
    Node* root = scene.CreateNode("FurnitureRoot", game);
    Node* sofa = scene.CreateNode("Sofa", root);
    scene.CreateNode("Sofa", root);  // a second one with the same name
    // Among siblings of the same name the first one created is found.
    EXPECT_EQ(scene.Find("Game/FurnitureRoot/Sofa"), sofa);
    EXPECT_EQ(game->Find("FurnitureRoot/Sofa"), sofa);
    EXPECT_EQ(root->FindChild("Sofa"), sofa);
    // FindChild looks at direct children, and the sofas are one level deeper.
    EXPECT_EQ(game->FindChild("Sofa"), nullptr);
    // An empty part anywhere in the path makes the lookup fail, as a missing name does.
    for (const char* bad : {"", "Game/", "/Game", "Game//FurnitureRoot", "Game/Nope"})
        EXPECT_EQ(scene.Find(bad), nullptr) << bad;
    EXPECT_EQ(sofa->Path(), "Game/FurnitureRoot/Sofa");
    EXPECT_EQ(sofa->SiblingIndex(), 0);
    EXPECT_TRUE(sofa->IsDescendantOf(game));
    EXPECT_FALSE(game->IsDescendantOf(sofa));
}

TEST_F(NodeTest, ActiveInHierarchyFollowsAncestors) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B", a);
    a->SetActive(false);
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(b->ActiveInHierarchy());
    Node* c = scene.CreateNode("C");
    // A is still inactive, so it is the move under C that brings B back.
    b->SetParent(c);
    EXPECT_TRUE(b->ActiveInHierarchy());
}

}  // namespace
}  // namespace rt
