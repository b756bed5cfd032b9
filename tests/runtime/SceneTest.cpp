/*
 * Drives a Scene frame by frame and compares what its components report with the exact sequence a
 * test expects. Recorder components append their lifecycle calls to the log that the SceneTest
 * fixture owns, and tests clear that log after setup so that a comparison covers just the step in
 * question. Frame advances the scene by a fixed step. Activation and enabling take effect at once,
 * while Start, Update and the teardown of destroyed nodes wait for a frame, so the order of Frame
 * calls and log checks matters. The later tests look at results instead: ray hits, clock values,
 * and widget, device and effect state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/Application.h"
#include "runtime/Audio.h"
#include "runtime/BoxCollider.h"
#include "runtime/Component.h"
#include "runtime/Graphic.h"
#include "runtime/Haptics.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace rt {
namespace {

// Thirty steps add up to one simulated second, which the tween, clock and particle tests count on.
constexpr float kStep = 1.0f / 30.0f;

// Writes every lifecycle call as "tag:Hook"; optional hooks let a test act from inside a call.
struct Recorder : Component {
    // The log is borrowed, not owned: the vector has to outlive the component, because teardown
    // still writes to it.
    Recorder(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
    std::vector<std::string>* log;
    std::string tag;
    // Both hooks run after their own log entry is written, so whatever a hook sets off appears
    // behind the call it came from.
    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onDestroy;

    void Awake() override { log->push_back(tag + ":Awake"); }
    void OnEnable() override { log->push_back(tag + ":OnEnable"); }
    void Start() override { log->push_back(tag + ":Start"); }
    void Update(float) override {
        log->push_back(tag + ":Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { log->push_back(tag + ":OnDisable"); }
    void OnDestroy() override {
        log->push_back(tag + ":OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

using Log = std::vector<std::string>;

class SceneTest : public ::testing::Test {
protected:
    void Frame() { scene.Update(kStep); }
    // Members are destroyed in reverse order, and the scene's destructor still logs OnDisable and
    // OnDestroy, so this has to stay declared above the scene.
    Log log;  // outlives the scene that writes to it
    Scene scene{"Test"};
};

TEST_F(SceneTest, LifecycleRunsInOrder) {
    Node* a = scene.CreateNode("A");
    a->AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Log{"a:Awake", "a:OnEnable"}));

    Node* hidden = scene.CreateNode("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&log, "h");
    EXPECT_EQ(log.back(), "h:Awake");  // no OnEnable while inactive

    log.clear();
    Frame();
    Frame();
    // Start comes once, ahead of the first Update, and the inactive node adds nothing in either
    // frame.
    EXPECT_EQ(log, (Log{"a:Start", "a:Update", "a:Update"}));

    log.clear();
    hidden->SetActive(true);
    Frame();
    // OnEnable is logged by SetActive itself. Starts then run as a pass before the updates, which
    // is why h:Start precedes a:Update although A is the older node.
    EXPECT_EQ(log, (Log{"h:OnEnable", "h:Start", "a:Update", "h:Update"}));

    log.clear();
    auto* b = a->GetComponent<Recorder>();
    b->SetEnabled(false);
    Frame();
    b->SetEnabled(true);
    a->SetActive(false);
    a->SetActive(true);
    // The frame with "a" disabled yields just h:Update. Enabling it again brings OnEnable but no
    // second Start, and switching the node off and on has the same effect as switching the
    // component.
    EXPECT_EQ(log, (Log{"a:OnDisable", "h:Update", "a:OnEnable", "a:OnDisable", "a:OnEnable"}));
}

TEST_F(SceneTest, StartRunsAtTheNextPassForComponentsAddedDuringUpdate) {
    Node* a = scene.CreateNode("A");
    auto* first = a->AddComponent<Recorder>(&log, "first");
    first->onUpdate = [this](Recorder& self) {
        // The count is 1 in the first frame and 2 in the second, so "late" is added a single time.
        if (self.GetNode().ComponentCount() == 1) self.GetNode().AddComponent<Recorder>(&log, "late");
    };
    Frame();
    Frame();
    // In frame one "late" gets Awake and OnEnable inside the running update, but no Start or
    // Update. Frame two starts it before "first" updates.
    EXPECT_EQ(log, (Log{"first:Awake", "first:OnEnable", "first:Start", "first:Update", "late:Awake",
                        "late:OnEnable", "late:Start", "first:Update", "late:Update"}));
}

TEST_F(SceneTest, DeactivatingAParentDisablesItsActiveDescendantsOnly) {
    Node* parent = scene.CreateNode("P");
    Node* child = scene.CreateNode("C", parent);
    Node* off = scene.CreateNode("Off", parent);
    parent->AddComponent<Recorder>(&log, "p");
    child->AddComponent<Recorder>(&log, "c");
    off->AddComponent<Recorder>(&log, "off");
    // Off carries its own inactive flag before the parent is toggled, so bringing the parent back
    // must not enable it.
    off->SetActive(false);
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (Log{"p:OnDisable", "c:OnDisable"}));
    log.clear();
    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"p:OnEnable", "c:OnEnable"}));
}

TEST_F(SceneTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B", a);
    scene.CreateNode("Other");
    auto* killer = scene.CreateNode("Killer")->AddComponent<Recorder>(&log, "k");
    a->AddComponent<Recorder>(&log, "a");
    b->AddComponent<Recorder>(&log, "b");
    // Four nodes were created here, so the scene counts one more of its own. Removing A and B
    // later leaves 3.
    EXPECT_EQ(scene.NodeCount(), 5u);
    Frame();
    log.clear();

    // The hook holds a plain pointer to A and is run by just one more frame, so it does not use
    // the pointer after A is torn down.
    killer->onUpdate = [a](Recorder&) { a->Destroy(); };
    Frame();
    // A ran before the killer this frame; after the mark nothing but teardown, parents first.
    EXPECT_EQ(log, (Log{"a:Update", "b:Update", "k:Update", "a:OnDisable", "b:OnDisable", "a:OnDestroy",
                        "b:OnDestroy"}));
    EXPECT_EQ(scene.Find("A"), nullptr);
    EXPECT_EQ(scene.NodeCount(), 3u);
}

TEST_F(SceneTest, DestroyIsSafeFromInsideOnDestroyAndForMarkedDescendants) {
    Node* a = scene.CreateNode("A");
    Node* b = scene.CreateNode("B", a);
    Node* c = scene.CreateNode("C");
    auto* ra = a->AddComponent<Recorder>(&log, "a");
    c->AddComponent<Recorder>(&log, "c");
    // Teardown is already running when this marks C and gives the dying A a new child. Both have
    // to be gone by the end of the same frame, which the count of 1 checks.
    ra->onDestroy = [c, a](Recorder&) {
        c->Destroy();
        a->CreateChild("BornDying");
    };
    // The child is marked before its parent and the parent twice, yet OnDestroy must still run
    // once.
    b->Destroy();
    a->Destroy();
    a->Destroy();
    EXPECT_TRUE(b->IsDestroyed());
    Frame();
    EXPECT_EQ(scene.NodeCount(), 1u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:OnDestroy"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c:OnDestroy"), 1);
}

TEST_F(SceneTest, DestroyedNodesTakeTheirTweensAndCollidersWithThem) {
    Node* a = scene.CreateNode("A");
    bool completed = false;
    tween::Move(*a, {10, 0, 0}, 1.0f)->OnComplete([&completed] { completed = true; });
    a->AddComponent<BoxCollider>(Vec3(1.0f), Vec3(0.0f), 3);
    Frame();
    EXPECT_TRUE(scene.Tweens().IsTweening(*a));
    // The tween has already moved A, so the ray is aimed at its present x. The ray holds a copy of
    // that number and stays usable once A is gone.
    const Ray down{{a->Position().x, 5, 0}, {0, -1, 0}};
    EXPECT_TRUE(scene.Raycast(down, 100, 1u << 3).has_value());
    a->Destroy();
    Frame();
    EXPECT_EQ(scene.Tweens().ActiveCount(), 0);
    // Forty frames are about 1.33 s, past the tween's one second, so a surviving tween would have
    // completed by now.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(scene.Raycast(down, 100, ~0u).has_value());
}

TEST_F(SceneTest, RaycastKeepsTheNearestHitOnTheMaskWithinReach) {
    auto box = [this](const char* name, float z, int layer) {
        Node* n = scene.CreateNode(name);
        n->SetPosition({0, 0, z});
        return n->AddComponent<BoxCollider>(Vec3(1.0f), Vec3(0.0f), layer);
    };
    BoxCollider* near = box("Near", 5, 2);
    BoxCollider* far = box("Far", 10, 11);
    BoxCollider* farther = box("Farther", 20, 11);
    const Ray forward{{0, 0, 0}, {0, 0, 1}};

    auto hit = scene.Raycast(forward, 1000, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    // The box is one unit wide around z = 5, so its front face lies at 5 - 0.5 = 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);

    hit = scene.Raycast(forward, 1000, 1u << 11);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, &far->GetNode());

    // A disabled component and an inactive node are tried separately, so Far is enabled again
    // before its node is switched off.
    far->SetEnabled(false);
    EXPECT_EQ(scene.Raycast(forward, 1000, 1u << 11)->collider, farther);
    far->SetEnabled(true);
    far->GetNode().SetActive(false);
    EXPECT_EQ(scene.Raycast(forward, 1000, 1u << 11)->collider, farther);
    // Far is still inactive here, and the front face of Farther at 19.5 lies beyond the reach of
    // 15.
    EXPECT_FALSE(scene.Raycast(forward, 15, 1u << 11).has_value());
    EXPECT_FALSE(scene.Raycast(forward, 1000, 1u << 4).has_value());
}

TEST_F(SceneTest, ClockAdvancesByEachUpdate) {
    EXPECT_EQ(scene.Time(), 0.0);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(scene.Time(), 1.0, 1e-5);
    EXPECT_EQ(scene.TimeSinceLoad(), scene.Time());
    EXPECT_EQ(scene.FrameCount(), 30);
    // The step may differ between frames: 0.5 is added to the 1.0 reached so far.
    scene.Update(0.5f);
    EXPECT_FLOAT_EQ(scene.DeltaTime(), 0.5f);
    EXPECT_NEAR(scene.Time(), 1.5, 1e-5);
}

TEST_F(SceneTest, SceneTeardownCallsOnDestroyOnEverything) {
    {
        // The inner scope ends the scene before the log is checked. The whole tree is disabled
        // first and then destroyed, parents before children.
        Scene local("Local");
        local.CreateNode("A")->AddComponent<Recorder>(&log, "a");
        local.CreateNode("B", local.Find("A"))->AddComponent<Recorder>(&log, "b");
        log.clear();
    }
    EXPECT_EQ(log, (Log{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
}

TEST_F(SceneTest, WidgetsAndDevicesOnNodes) {
    Node* ui = scene.CreateNode("Button");
    auto* button = ui->AddComponent<Button>();
    int clicks = 0;
    button->onClick = [&clicks] { ++clicks; };
    // Click reports whether the handler ran. One of the three attempts gets through, as the others
    // meet a non-interactable button and an inactive node.
    EXPECT_TRUE(button->Click());
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    ui->SetActive(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(clicks, 1);

    auto* image = scene.CreateNode("Bar")->AddComponent<Image>();
    image->SetFillAmount(1.7f);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    image->SetFillAmount(-0.2f);
    EXPECT_EQ(image->FillAmount(), 0.0f);

    {
        // The scene needs no application, but its sounds go to the running one's devices.
        Application app;
        AudioRecorder& audio = app.GetPlatform().RecordAudio();
        HapticRecorder& haptics = app.GetPlatform().RecordHaptics();
        scene.CreateNode("Sound")->AddComponent<AudioSource>("click")->Play();
        Haptics::Device().Pulse(HapticKind::Medium);
        EXPECT_EQ(audio.played, (std::vector<std::string>{"click"}));
        EXPECT_EQ(haptics.pulses, (std::vector<HapticKind>{HapticKind::Medium}));
    }

    auto* effect = scene.CreateNode("Skid")->AddComponent<ParticleEffect>();
    effect->duration = 0.5f;
    effect->Play();
    // Fourteen frames make about 0.47 s, short of the 0.5 s duration, and the fifteenth reaches
    // it.
    for (int i = 0; i < 14; ++i) Frame();
    EXPECT_TRUE(effect->IsPlaying());
    Frame();
    EXPECT_FALSE(effect->IsPlaying());
    // Playing again sets the age back to zero, while the play count carries on.
    effect->Play();
    EXPECT_EQ(effect->PlayCount(), 2);
    EXPECT_EQ(effect->Age(), 0.0f);
}

}  // namespace
}  // namespace rt
