// On a window that keeps its last frame the renderer draws again only what changed; every frame
// must come out as the same frame drawn whole. One scripted scene is played twice, once drawing
// changes only and once whole frames, and the two films are compared frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RenderFixture.h"
#include "runtime/Graphic.h"
#include "runtime/ParticleEffect.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/FontLibrary.h"
#include "runtime/ui/RectTransform.h"

namespace rendertest {
namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

// Frames run from 0 to 22. The last scripted change is at frame 20, so frame 22 follows a frame
// that was already still, and it is the one checked for drawing nothing.
constexpr int kFrames = 23;

// Film sets up its own renderer and scene, while both films share the fixture's window. The raw
// pointers below refer into the scene of the film now playing and are stale once Build runs again.
class KeptScreenTest : public RenderTest {
protected:
    // The scene of one film; Pose moves it to a frame. Nothing moves after frame 20.
    void Build() {
        // Assigning the new scene destroys the last film's scene, so each pointer that Pose uses
        // has to be set again below.
        scene = std::make_unique<rt::Scene>("Kept");
        scene->CreateNode("Light")->SetEulerAngles({50.0f, 20.0f, 0.0f});
        scene->Find("Light")->AddComponent<rt::Light>();
        camera = CameraAt({0.0f, 9.0f, -7.0f}, {50.0f, 0.0f, 0.0f}, 50.0f);
        for (float x : {-2.0f, 0.0f, 2.0f})
            Mesh("Post", rt::MeshShape::Box, {x, 1.0f, 2.0f}, {0.4f, 2.0f, 0.4f}, Vec4(0.2f, 0.3f, 0.9f, 1.0f));
        walker = Mesh("Walker", rt::MeshShape::Cylinder, {-2.5f, 0.6f, -0.5f}, {0.6f, 1.2f, 0.6f},
                      Vec4(0.9f, 0.5f, 0.2f, 1.0f));
        blinker = Mesh("Blinker", rt::MeshShape::RoundedBox, {1.5f, 0.4f, -1.0f}, {0.8f, 0.8f, 0.8f},
                       Vec4(0.3f, 0.8f, 0.4f, 1.0f));
        // Alpha 0.5 makes the pane see-through, so drawing part of the screen again must also
        // bring back what stands behind it.
        pane = Mesh("Pane", rt::MeshShape::Box, {0.0f, 1.2f, -2.0f}, {1.2f, 1.2f, 0.1f}, Vec4(1.0f, 1.0f, 1.0f, 0.5f));
        rt::Node* burst = scene->CreateNode("Burst");
        burst->SetPosition({-2.0f, 0.3f, 4.0f});
        effect = burst->AddComponent<rt::ParticleEffect>();
        effect->count = 12;
        // At 1/30 s a frame, 0.1 s is about three frames: the burst played at frame 5 is over by
        // frame 8, when the text changes.
        effect->lifetimeMin = effect->lifetimeMax = 0.1f;
        effect->color = Vec4(1.0f, 0.9f, 0.6f, 0.9f);

        rt::Node* canvasNode = scene->CreateNode("Canvas");
        canvasNode->AddComponent<rt::Canvas>();
        badge = rt::ui::CreateRectNode(*canvasNode, "Badge", {200, 120}, {-300, 700});
        badge->AddComponent<rt::Image>()->color = Vec4(0.95f, 0.55f, 0.15f, 0.8f);
        rt::Node* label = rt::ui::CreateRectNode(*canvasNode, "Coins", {400, 120}, {200, 780});
        coins = label->AddComponent<rt::Text>();
        coins->text = "120";
        coins->fontSize = 80.0f;
        coins->font = rt::ui::FontLibrary::kDefaultFont;
        coins->color = {0.35f, 0.2f, 0.1f, 1.0f};
    }

    // One change at a time, so that no change hides inside another's box.
    void Pose(int frame) {
        // The walker goes from x = -2.2 at frame 1 to -1.3 at frame 4.
        if (frame >= 1 && frame <= 4) walker->SetPosition({-2.5f + 0.3f * frame, 0.6f, -0.5f});
        if (frame == 5) effect->Play();
        if (frame == 8) coins->text = "1200";
        if (frame >= 9 && frame <= 11) badge->SetLocalPosition(rt::Vec3(-300.0f + 20.0f * frame, 700.0f, 0.0f));
        // Hidden for frames 12 and 13 and back at 14, so both a disappearance and a return are
        // filmed.
        blinker->SetActive(frame < 12 || frame >= 14);
        if (frame >= 15 && frame <= 16) pane->SetPosition({0.2f * frame - 3.0f, 1.2f, -2.0f});
        if (frame == 19) camera->GetNode().SetPosition({0.3f, 9.0f, -7.0f});
        // Two changes far apart.
        if (frame == 20) {
            walker->SetPosition({-1.0f, 0.6f, -1.5f});
            coins->text = "1250";
        }
        // A fixed step, not the real clock, gives both films the same particle ages at the same
        // frame. It runs after the changes, so a burst played in this frame has already aged one
        // step when drawn.
        scene->Update(1.0f / 30.0f);
        // These words go to the renderer's overlay and not to a node, so this change has nothing
        // in the scene behind it.
        if (frame == 17) renderer->GetOverlay().DrawText("Level 3", {60.0f, 40.0f}, rt::TextStyle{});
    }

    // The film of kFrames frames, read before each is presented.
    std::vector<rt::Picture> Film(bool kept, std::vector<rt::PixelBox>* drawn = nullptr) {
        // A new renderer carries nothing over from the earlier film, so frame 0 has no last frame
        // to build on and must be drawn whole.
        renderer = std::make_unique<rt::GlRenderer>();
        renderer->SetScreenKept(kept);
        Build();
        std::vector<rt::Picture> film;
        for (int f = 0; f < kFrames; ++f) {
            window->PollEvents();
            Pose(f);
            renderer->DrawFrame(scene.get(), true);
            film.push_back(renderer->ReadScreen());
            if (drawn) drawn->push_back(renderer->LastDamage());
            if (drawn) areas.push_back(renderer->LastDrawnArea());
            window->Present();
        }
        return film;
    }

    rt::Camera* camera = nullptr;
    rt::Node* walker = nullptr;
    rt::Node* blinker = nullptr;
    rt::Node* pane = nullptr;
    rt::Node* badge = nullptr;
    rt::Text* coins = nullptr;
    rt::ParticleEffect* effect = nullptr;
    // Pixels drawn in each frame, indexed like the drawn list. Film fills it only when it is given
    // such a list.
    std::vector<long long> areas;
};

TEST_F(KeptScreenTest, EveryFrameLooksAsTheSameFrameDrawnWhole) {
    ASSERT_TRUE(window->KeepsLastFrame()) << "the offscreen window is a pbuffer, which keeps its picture";
    std::vector<rt::PixelBox> drawn;
    const std::vector<rt::Picture> kept = Film(true, &drawn);
    // No list is passed here, so areas still holds the kept film's numbers alone.
    const std::vector<rt::Picture> whole = Film(false);
    for (int f = 0; f < kFrames; ++f) {
        // A pixel counts as over when a channel differs by more than 6; two such pixels a frame
        // are let through.
        const rt::PictureDifference d = rt::Compare(kept[f], whole[f], 6);
        EXPECT_TRUE(d.sameSize);
        EXPECT_LE(d.pixelsOver, 2) << "frame " << f;
        EXPECT_LT(d.meanChannelDelta, 0.05) << "frame " << f;
    }
    const long long screen = static_cast<long long>(kWidth) * kHeight;
    EXPECT_EQ(drawn[0].Area(), screen) << "the first frame is drawn whole";
    // A third of 240 x 360 is 28,800 pixels. At frame 12 the change is the blinker going away, so
    // the place it leaves is what needs drawing.
    for (int f : {2, 6, 8, 10, 12, 15, 17})
        EXPECT_LT(drawn[f].Area(), screen / 3) << "one thing that changes is a part of the screen, frame " << f;
    EXPECT_EQ(drawn[19].Area(), screen) << "a camera that moves changes everything";
    EXPECT_LT(areas[20] * 2, drawn[20].Area()) << "changes far apart are drawn in boxes of their own";
    EXPECT_TRUE(drawn[kFrames - 1].Empty()) << "a still frame draws nothing";
}

}  // namespace
}  // namespace rendertest
