/*
 * Checks particle bursts and prefab parsing through the runtime's own objects, with no window or
 * renderer. The particle tests set up an effect, call Play, step the scene's clock with Update and
 * then ask for particles by index, so they see a burst as numbers at a chosen age. The prefab
 * tests parse JSON text and either instantiate it and read the components back, or catch the error
 * and match its words. Time moves only when a test calls Update, which keeps the expected values
 * exact enough to work out by hand.
 */
#include <gtest/gtest.h>

#include "runtime/Assets.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace {

using rt::Vec3;

class ParticleTest : public ::testing::Test {
protected:
    // The node stands away from the origin, so a burst that ignored its node's position would fail
    // the checks. The scene owns the effect, and the pointer is good for the length of the test.
    rt::ParticleEffect* Effect(const char* name = "Dust") {
        rt::Node* node = scene.CreateNode(name);
        node->SetPosition({1.0f, 2.0f, 3.0f});
        return node->AddComponent<rt::ParticleEffect>();
    }
    rt::Scene scene{"Particles"};
};

// The burst is a function of the play: the same play gives the same particles, a new play
// new ones; particles start at the node, rise within the spread, fall, fade and die.
TEST_F(ParticleTest, BurstsAreRepeatableAndFollowTheirSettings) {
    auto* effect = Effect();
    effect->count = 30;
    // Zero spread, radius and drag leave a straight path up from the node, and equal minimum and
    // maximum values take the chance out of speed and lifetime.
    effect->spread = 0.0f;
    effect->radius = 0.0f;
    effect->drag = 0.0f;
    effect->gravity = 4.0f;
    effect->speedMin = effect->speedMax = 2.0f;
    effect->lifetimeMin = effect->lifetimeMax = 1.0f;
    rt::Particle p;
    EXPECT_FALSE(effect->Sample(0, p)) << "nothing before Play";

    effect->Play();
    // No time has passed since Play, so the particle must still have its starting place, colour
    // and size.
    ASSERT_TRUE(effect->Sample(3, p));
    EXPECT_EQ(p.position, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(p.color, effect->color);
    EXPECT_FLOAT_EQ(p.size, effect->startSize);

    scene.Update(0.5f);
    ASSERT_TRUE(effect->Sample(3, p));
    // Straight up at 2 units/s against 4 units/s²: 2·0.5 − ½·4·0.25 = 0.5.
    EXPECT_NEAR(p.position.y, 2.5f, 1e-4f);
    EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
    // Half of the one-second life is over, so alpha and size stand midway between their start and
    // end values.
    EXPECT_NEAR(p.color.a, 0.5f * (effect->color.a + effect->endColor.a), 1e-4f);
    EXPECT_NEAR(p.size, 0.5f * (effect->startSize + effect->endSize), 1e-5f);
    // With a count of 30 the valid indices are 0 to 29; one past the end and one below the start
    // are both refused.
    EXPECT_FALSE(effect->Sample(30, p));
    EXPECT_FALSE(effect->Sample(-1, p));

    scene.Update(0.5f);
    // The age is now exactly the lifetime, 0.5 + 0.5 = 1, and that already counts as dead.
    EXPECT_FALSE(effect->Sample(3, p)) << "lived its second";
}

TEST_F(ParticleTest, SpreadAndPlaysVaryTheBurst) {
    auto* effect = Effect();
    effect->count = 50;
    effect->spread = 45.0f;
    // Without drag, gravity or a starting radius, the line from the node to a particle is the
    // direction it was launched in. The five-second life keeps all 50 alive at the half second
    // sampled.
    effect->drag = 0.0f;
    effect->gravity = 0.0f;
    effect->radius = 0.0f;
    effect->lifetimeMin = effect->lifetimeMax = 5.0f;
    effect->Play();
    scene.Update(0.5f);
    std::vector<Vec3> first;
    rt::Particle p;
    for (int i = 0; i < effect->count; ++i) {
        ASSERT_TRUE(effect->Sample(i, p));
        const Vec3 d = glm::normalize(p.position - Vec3(1.0f, 2.0f, 3.0f));
        // For a unit vector, y is the cosine of its angle from up, so 45 degrees allows nothing
        // below about 0.707; the 1e-4 is for rounding.
        EXPECT_GE(d.y, std::cos(45.0f * rt::kDeg2Rad) - 1e-4f) << "within the cone about up";
        first.push_back(p.position);
    }
    EXPECT_NE(first[0], first[1]);

    effect->Play();
    // The same half second as before, so that a different position can come only from the new
    // play.
    scene.Update(0.5f);
    int moved = 0;
    // Sample fills p before the comparison reads it, and each particle that is alive and elsewhere
    // adds one.
    for (int i = 0; i < effect->count; ++i) moved += effect->Sample(i, p) && p.position != first[i];
    EXPECT_GT(moved, 40) << "another play, another burst";
}

// An effect that plays on enable bursts each time its node is shown and stops when hidden.
TEST_F(ParticleTest, PlayOnEnableBurstsWhenShown) {
    auto* effect = Effect();
    effect->playOnEnable = true;
    rt::Node& node = effect->GetNode();
    node.SetActive(false);
    // Read after hiding and just before showing, so the difference counts the showing alone.
    const int plays = effect->PlayCount();
    node.SetActive(true);
    EXPECT_EQ(effect->PlayCount(), plays + 1);
    EXPECT_TRUE(effect->IsPlaying());
    node.SetActive(false);
    EXPECT_FALSE(effect->IsPlaying());
}

// The second argument is the name that errors must begin with, as the refusal test checks.
rt::Prefab Parse(const std::string& text) {
    return rt::Prefab::FromText(text, "Prefabs/Test");
}

// Text that parses without an error gives an empty string, which holds none of the expected
// messages, so a bad value that is accepted fails its case.
std::string ErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const rt::AssetError& error) {
        return error.what();
    }
    return "";
}

TEST(PrefabLookTest, ReadsShapesMaterialsAndBursts) {
    rt::Scene scene("Prefab");
    const rt::Prefab prefab = Parse(R"({
      "mesh": {"shape": "roundedBox", "size": [1, 0.5, 1], "radius": 0.1, "shine": 0.8, "castShadows": false},
      "children": [
        {"name": "Wheel", "mesh": {"shape": "torus"}},
        {"name": "Dust", "particles": {"count": 12, "lifetime": [0.2, 0.6], "speed": 3, "size": [0.3, 0.05],
                                       "spread": 180, "gravity": -1, "drag": 2, "radius": 0.4,
                                       "endColor": "#ff000000", "playOnEnable": true}}
      ]})");
    rt::Node* node = prefab.Instantiate(scene.Root());
    auto* mesh = node->GetComponent<rt::MeshRenderer>();
    EXPECT_EQ(mesh->shape, rt::MeshShape::RoundedBox);
    EXPECT_FLOAT_EQ(mesh->radius, 0.1f);
    EXPECT_FLOAT_EQ(mesh->shine, 0.8f);
    EXPECT_FALSE(mesh->castShadows);
    EXPECT_EQ(node->Find("Wheel")->GetComponent<rt::MeshRenderer>()->shape, rt::MeshShape::Torus);
    // A shine left out of the JSON is compared with a fresh renderer's, so the test holds even if
    // the default changes.
    EXPECT_FLOAT_EQ(node->Find("Wheel")->GetComponent<rt::MeshRenderer>()->shine, rt::MeshRenderer().shine);
    auto* dust = node->Find("Dust")->GetComponent<rt::ParticleEffect>();
    EXPECT_EQ(dust->count, 12);
    EXPECT_FLOAT_EQ(dust->lifetimeMin, 0.2f);
    EXPECT_FLOAT_EQ(dust->lifetimeMax, 0.6f);
    // A single number sets both ends of the range, where lifetime above gives them as a pair.
    EXPECT_FLOAT_EQ(dust->speedMin, 3.0f);
    EXPECT_FLOAT_EQ(dust->speedMax, 3.0f);
    EXPECT_FLOAT_EQ(dust->startSize, 0.3f);
    EXPECT_FLOAT_EQ(dust->endSize, 0.05f);
    EXPECT_FLOAT_EQ(dust->gravity, -1.0f);
    // In "#ff000000" the leading ff is read as red 1 and not as alpha, which comes out 0.
    EXPECT_FLOAT_EQ(dust->endColor.r, 1.0f);
    EXPECT_FLOAT_EQ(dust->endColor.a, 0.0f);
    EXPECT_TRUE(dust->playOnEnable);
    EXPECT_EQ(dust->PlayCount(), 1) << "it came up shown";
}

TEST(PrefabLookTest, RefusesBadLooksNamingTheField) {
    // Each message is only a part of the full error. For a pair it must name the element at fault:
    // in [1, -2] that is speed[1], the second.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"mesh": {"shape": "pyramid"}})", "\"mesh.shape\" must be one of box, roundedBox"},
        {R"({"mesh": {"shine": 1.5}})", "\"mesh.shine\" must be from 0 to 1"},
        {R"({"mesh": {"radius": -0.1}})", "\"mesh.radius\" must not be below"},
        {R"({"mesh": {"castShadows": 1}})", "\"mesh.castShadows\" must be true or false"},
        {R"({"particles": {"lifetime": [1]}})", "\"particles.lifetime\" must be a number or [from, to]"},
        {R"({"particles": {"speed": [1, -2]}})", "\"particles.speed[1]\" must not be below"},
        {R"({"particles": {"drag": -1}})", "\"particles.drag\" must not be below"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.json);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave: " << error;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(error.rfind("Prefabs/Test: ", 0), 0u) << error;
    }
}

}  // namespace
