/*
 * Exercises prefabs from JSON text to live nodes, covering the built tree, component start-up
 * order, clip playback and the wording of errors. Most tests load a prefab through rt::Assets,
 * instantiate it under a scene node and inspect the copy. A probe component, registered in SetUp,
 * stores what it could see during Awake so that the assertions can read it afterwards. Malformed
 * fields go straight to Prefab::FromText as parameterised cases that need neither scene nor
 * application. Problems with component types or factories surface later, in Instantiate, and there
 * the tests also look for leftovers in the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AssetErrorOf.h"
#include "runtime/Animator.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace {

const std::string kRoot = std::string(TRUCKLOAD_TEST_DATA) + "/runtime";

// Records what a prefab component sees while the copy is being built.
class TestProbe : public rt::Component {
public:
    explicit TestProbe(nlohmann::json p) : params(std::move(p)) {}
    void Awake() override {
        awakeWhileActive = GetNode().ActiveInHierarchy();
        if (params.contains("door")) {
            // The path is resolved from the probe's own node during Awake, so a non-null result
            // proves that the descendants already existed at that moment.
            door = GetNode().Find(params["door"].get<std::string>());
            doorHadCollider = door && door->GetComponent<rt::BoxCollider>() != nullptr;
        }
        animatorAtAwake = GetNode().GetComponent<rt::Animator>();
    }
    // Counting calls instead of setting a flag lets a test tell one activation from a repeated
    // one.
    void OnEnable() override { ++enables; }

    nlohmann::json params;
    // Starts as true so that a later false can only have been written by Awake, on a node that was
    // not yet active in the hierarchy.
    bool awakeWhileActive = true;
    rt::Node* door = nullptr;
    bool doorHadCollider = false;
    rt::Animator* animatorAtAwake = nullptr;
    int enables = 0;
};

void ExpectNear(const rt::Vec3& actual, const rt::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class PrefabTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Assets::SetRoot(kRoot);
        // The factory hands the JSON parameters on to the probe's constructor. The name must be
        // registered before a prefab that uses it is instantiated, because an unknown type makes
        // Instantiate throw.
        rt::ComponentRegistry::Register("TestProbe", [](rt::Node& node, const nlohmann::json& params) {
            return node.AddComponent<TestProbe>(params);
        });
    }

    // Declared before the scene, so it is constructed first and destroyed last, and the scene with
    // its nodes never outlives the application.
    rt::Application app;  // the asset library and its prefab cache, fresh for each test
    rt::Scene scene{"PrefabTest"};
};

TEST_F(PrefabTest, InstantiateBuildsTheTreeWithTransformsAndComponents) {
    rt::Node* holder = scene.CreateNode("CarRoot");
    rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Truck").Instantiate(*holder);

    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->Parent(), holder);
    EXPECT_EQ(truck->Name(), "TestTruck");
    EXPECT_EQ(truck->Layer(), 3);
    EXPECT_TRUE(truck->ActiveInHierarchy());
    ASSERT_EQ(truck->ChildCount(), 2u);
    EXPECT_EQ(truck->Child(0)->Name(), "Body");
    EXPECT_EQ(truck->Child(1)->Name(), "LoadPosition");
    ASSERT_NE(truck->Find("Body/DoorEffect"), nullptr);

    ExpectNear(truck->LocalPosition(), {1, 0, 2});
    ExpectNear(truck->Find("LoadPosition")->LossyScale(), {2, 2, 2});
    // A child's world position is its local offset turned by the parent's rotation and then moved
    // by the parent's position. The holder adds nothing here, and the child's own scale of 2 must
    // not affect where it sits.
    const rt::Vec3 loadWorld = rt::Vec3(1, 0, 2) + rt::EulerToQuat({0, 90, 0}) * rt::Vec3(0, 0.8f, -1);
    ExpectNear(truck->Find("LoadPosition")->Position(), loadWorld);

    auto* mesh = truck->GetComponent<rt::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shape, rt::MeshShape::Box);
    // An eight-bit channel of 128 becomes 128/255, about 0.50196. The tolerance of 1e-6 is tight
    // enough to reject a plain 0.5 or a division by 256.
    EXPECT_NEAR(mesh->color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(mesh->color.a, 1.0f);
    // The lamp is inactive, as checked further down, so this also shows that Find and GetComponent
    // reach hidden nodes.
    EXPECT_EQ(truck->Find("Body/Lamp")->GetComponent<rt::MeshRenderer>()->shape, rt::MeshShape::Sphere);

    auto* collider = truck->GetComponent<rt::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    // The truck's node is on layer 3, so 11 shows that a layer given on the collider itself wins
    // over the node's.
    EXPECT_EQ(collider->layer, 11);
    ExpectNear(collider->center, {0, 0.5f, 0});
    // A collider without its own layer takes its node's.
    EXPECT_EQ(truck->Find("Body/DoorLeft")->GetComponent<rt::BoxCollider>()->layer, 11);

    auto* effect = truck->Find("Body/DoorEffect")->GetComponent<rt::ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->count, 12);
    EXPECT_FLOAT_EQ(effect->duration, 0.4f);
    EXPECT_FLOAT_EQ(effect->color.a, 0.5f);

    EXPECT_FALSE(truck->Find("Body/Lamp")->ActiveSelf());
    auto* animator = truck->GetComponent<rt::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasClip("Take 001"));
    EXPECT_FLOAT_EQ(animator->Clip("Take 004")->length, 2.0f);  // taken from its last key
}

// Pins the build order: nodes and components exist first, Awake runs while the tree is still
// inactive, and activation follows with a single OnEnable. A component may therefore look up
// siblings and descendants in Awake, as the probe does with the door, its collider and the
// animator.
TEST_F(PrefabTest, ComponentsAwakeInsideTheWholeInactiveTreeThenEnable) {
    rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Truck").Instantiate(scene.Root());
    auto* probe = truck->GetComponent<TestProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->params["door"], "Body/DoorLeft");
    EXPECT_FALSE(probe->awakeWhileActive);
    EXPECT_EQ(probe->door, truck->Find("Body/DoorLeft"));
    EXPECT_TRUE(probe->doorHadCollider);
    EXPECT_EQ(probe->animatorAtAwake, truck->GetComponent<rt::Animator>());
    EXPECT_EQ(probe->enables, 1);
}

TEST_F(PrefabTest, AnInactivePrefabComesUpHidden) {
    rt::Node* hidden = rt::Assets::LoadPrefab("Prefabs/Nested/Hidden").Instantiate(scene.Root());
    EXPECT_EQ(hidden->Name(), "Hidden");
    EXPECT_FALSE(hidden->ActiveSelf());
    // Awake and OnEnable are separate steps: a prefab saved as inactive gets no OnEnable from
    // Instantiate, and the first one comes with SetActive(true).
    EXPECT_EQ(hidden->GetComponent<TestProbe>()->enables, 0);
    hidden->SetActive(true);
    EXPECT_EQ(hidden->GetComponent<TestProbe>()->enables, 1);
}

TEST_F(PrefabTest, CopiesAreIndependent) {
    const rt::Prefab& prefab = rt::Assets::LoadPrefab("Prefabs/Truck");
    rt::Node* a = prefab.Instantiate(scene.Root());
    rt::Node* b = prefab.Instantiate(scene.Root());
    ASSERT_NE(a, b);
    // The door is moved before its parent is renamed, because the path "Body/DoorLeft" would no
    // longer resolve on this copy afterwards.
    a->Find("Body/DoorLeft")->SetLocalPosition({5, 5, 5});
    a->Find("Body")->SetName("Changed");
    ExpectNear(b->Find("Body/DoorLeft")->LocalPosition(), {-1, 0, 0});
    // A third copy, made after the edits, shows that they changed neither the sibling copy nor the
    // prefab that copies are built from.
    EXPECT_NE(prefab.Instantiate(scene.Root())->Find("Body"), nullptr);
}

TEST_F(PrefabTest, ClipPlaybackRunsTheEndCallbackOnceAndHoldsTheFinalPose) {
    rt::Node* truck = rt::Assets::LoadPrefab("Prefabs/Truck").Instantiate(scene.Root());
    auto* animator = truck->GetComponent<rt::Animator>();
    rt::Node* door = truck->Find("Body/DoorLeft");
    rt::Node* lamp = truck->Find("Body/Lamp");
    int ends = 0;
    ASSERT_TRUE(animator->Play("Take 001", [&] { ++ends; }));
    // Starting the clip does not show the lamp by itself; that change has to come from the frames
    // played below.
    EXPECT_FALSE(lamp->ActiveSelf());

    for (int frame = 0; frame < 9; ++frame) scene.Update(1.0f / 30.0f);  // 0.3 s
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_GT(door->LocalEulerAngles().y, 45.0f);
    EXPECT_EQ(ends, 0);

    // Together with the first 9 frames this makes 39 frames, or 1.3 s, which runs past the end of
    // the clip. The surplus frames would reveal a callback that fires again or a door that leaves
    // its final 90 degrees.
    for (int frame = 0; frame < 30; ++frame) scene.Update(1.0f / 30.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_NEAR(door->LocalEulerAngles().y, 90.0f, 1e-3f);
}

// One malformed prefab: a test name suffix, the JSON text and a fragment the error must contain.
// The name may hold only letters and digits and must be unique, since GoogleTest builds the test
// name from it.
struct BadPrefab {
    const char* name;
    const char* text;
    const char* mentions;
};

class PrefabErrorTest : public ::testing::TestWithParam<BadPrefab> {};

TEST_P(PrefabErrorTest, NamesThePrefabAndTheField) {
    // GetParam is a static member, which is why a lambda without captures can call it.
    const std::string error = ErrorOf([] { rt::Prefab::FromText(GetParam().text, "Prefabs/Cubes/Bad"); });
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 means that the message opens with the prefab's name.
    EXPECT_EQ(error.rfind("Prefabs/Cubes/Bad: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// Errors give the path to the faulty field, with array indexes counted from zero: in [{}, 5] the
// number 5 is "children[1]". The root has no path and is called "the prefab". Layers stop at 31,
// so 40 is refused, and a key of an "active" track holds 2 numbers, so one with 4 is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, PrefabErrorTest,
    ::testing::Values(
        BadPrefab{"RootNotObject", "[1, 2]", "\"the prefab\" must be an object"},
        BadPrefab{"ChildNotObject", R"({"children": [{}, 5]})", "\"children[1]\" must be an object"},
        BadPrefab{"ShortVector", R"({"mesh": {"size": [1, 2]}})", "\"mesh.size\" must be an array of 3"},
        BadPrefab{"UnknownShape", R"({"mesh": {"shape": "pyramid"}})", "\"mesh.shape\""},
        BadPrefab{"BadHex", R"({"mesh": {"color": "#12345"}})", "\"mesh.color\""},
        BadPrefab{"LayerOutOfRange", R"({"children": [{"collider": {"layer": 40}}]})",
                  "\"children[0].collider.layer\" must be an integer from 0 to 31"},
        BadPrefab{"ActiveNotBool", R"({"active": "yes"})", "\"active\" must be true or false"},
        BadPrefab{"ComponentWithoutType", R"({"components": [{"params": {}}]})",
                  "\"components[0]\" needs a \"type\""},
        BadPrefab{"StepKeyArity", R"({"clips": {"open": {"tracks": [{"property": "active",
                                  "keys": [[0, 1, 2, 3]]}]}}})",
                  "\"clips.open.tracks[0].keys[0]\" must be an array of 2 numbers"},
        BadPrefab{"UnknownProperty", R"({"clips": {"open": {"tracks": [{"property": "color"}]}}})",
                  "\"clips.open.tracks[0].property\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(PrefabTest, SyntaxErrorNamesTheBytePosition) {
    const std::string text = rt::Assets::LoadText("Prefabs/Broken");
    // find returns the index of the first zero, and adding 2 skips that digit and the space. The
    // message counts bytes from one, hence the extra 1 below: a match at index 10 puts the second
    // zero at index 12 and is reported as byte 13.
    const std::size_t offending = text.find("0 0]") + 2;  // the second number lacks its comma
    const std::string error = ErrorOf([] { rt::Assets::LoadPrefab("Prefabs/Broken"); });
    EXPECT_EQ(error.rfind("Prefabs/Broken: JSON syntax error at byte " + std::to_string(offending + 1), 0),
              0u)
        << error;
    // A failed parse is not cached as a success.
    EXPECT_NE(ErrorOf([] { rt::Assets::LoadPrefab("Prefabs/Broken"); }), "");
}

TEST_F(PrefabTest, UnknownComponentTypeFailsBeforeAnythingIsBuilt) {
    // Parsing accepts a component type that nobody has registered; the name is looked up only when
    // the prefab is instantiated. The bad component sits on a child, so a builder that checked
    // while creating nodes would already have made the root.
    const rt::Prefab prefab = rt::Prefab::FromText(
        R"({"name": "Sofa", "children": [{"name": "Seat", "components": [{"type": "NoSuchComponent"}]}]})",
        "Prefabs/Cubes/Sofa");
    const std::size_t before = scene.Root().ChildCount();
    const std::string error = ErrorOf([&] { prefab.Instantiate(scene.Root()); });
    EXPECT_NE(error.find("Prefabs/Cubes/Sofa"), std::string::npos) << error;
    EXPECT_NE(error.find("\"NoSuchComponent\""), std::string::npos) << error;
    EXPECT_NE(error.find("children[0].components[0]"), std::string::npos) << error;
    EXPECT_EQ(scene.Root().ChildCount(), before);
    EXPECT_THROW(rt::ComponentRegistry::Create("NoSuchComponent", scene.Root(), {}), rt::AssetError);
}

TEST_F(PrefabTest, AFailingFactoryLeavesNoLiveCopy) {
    // The explicit return type is required: a lambda that only throws would be deduced to return
    // void and would not fit the factory signature.
    rt::ComponentRegistry::Register("Exploding", [](rt::Node&, const nlohmann::json&) -> rt::Component* {
        throw std::runtime_error("boom");
    });
    const rt::Prefab prefab =
        rt::Prefab::FromText(R"({"name": "Bomb", "components": [{"type": "Exploding"}]})", "Prefabs/Bomb");
    const std::string error = ErrorOf([&] { prefab.Instantiate(scene.Root()); });
    EXPECT_NE(error.find("Prefabs/Bomb"), std::string::npos) << error;
    EXPECT_NE(error.find("boom"), std::string::npos) << error;
    // Node destruction is carried out at the end of a frame, so one update has to pass before the
    // half-built copy can be expected to be gone.
    scene.Update(1.0f / 30.0f);
    EXPECT_EQ(scene.Root().FindChild("Bomb"), nullptr);
}

}  // namespace
