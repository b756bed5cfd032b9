// The UI drawer: every kind of draw command on one canvas, drawn after the 3D cameras.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "runtime/Graphic.h"
#include "runtime/gl/UiDrawer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/FontLibrary.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIParticles.h"

namespace rendertest {
namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

class UiDrawerTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        drawer = &renderer->Ui();
        canvasNode = scene->CreateNode("Canvas");
        canvasNode->AddComponent<rt::Canvas>();
    }

    rt::Image* ImageAt(rt::Node* parent, const std::string& name, Vec2 size, Vec2 position,
                       const std::string& sprite, Vec4 color) {
        rt::Node* node = rt::ui::CreateRectNode(*parent, name, size, position);
        auto* image = node->AddComponent<rt::Image>();
        image->sprite = sprite;
        image->color = color;
        return image;
    }
    rt::Text* TextAt(rt::Node* parent, const std::string& text, Vec2 size, Vec2 position, float fontSize,
                     const std::string& font = rt::ui::FontLibrary::kDefaultFont) {
        rt::Node* node = rt::ui::CreateRectNode(*parent, "Text", size, position);
        auto* label = node->AddComponent<rt::Text>();
        label->text = text;
        label->fontSize = fontSize;
        label->font = font;
        label->color = {0.35f, 0.2f, 0.1f, 1.0f};
        return label;
    }
    // The 3D cameras, then the canvases, then the overlay.
    rt::Picture UiFrame() {
        window->PollEvents();
        renderer->RenderScene(*scene);
        drawer->Draw(*scene);
        renderer->FinishFrame();
        return renderer->ReadScreen();
    }
    // The picture's pixel under a point given from the canvas's centre.
    glm::u8vec4 PixelAtCanvas(const rt::Picture& picture, Vec2 fromCentre) const {
        const auto* canvas = canvasNode->GetComponent<rt::Canvas>();
        const Vec2 s = canvas->CanvasToScreen(canvas->Size() * 0.5f + fromCentre);
        return picture.At(static_cast<int>(s.x), picture.height - 1 - static_cast<int>(s.y));
    }

    rt::UiDrawer* drawer = nullptr;
    rt::Node* canvasNode = nullptr;
};

TEST_F(UiDrawerTest, EveryKindOfWidgetGolden) {
    rt::Camera* screen = CameraAt({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f});
    screen->clearFlags = rt::CameraClearFlags::SolidColor;
    screen->backgroundColor = {0.55f, 0.75f, 0.8f, 1.0f};
    screen->cullingMask = 0;
    // A sphere drawn by a camera into a texture: the page's 3D view.
    Mesh("Ball", rt::MeshShape::Sphere, {0.0f, 0.0f, 0.0f}, Vec3(1.0f), {0.25f, 0.55f, 0.85f, 1.0f});
    rt::Camera* viewCamera = CameraAt({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    viewCamera->targetTexture = std::make_shared<rt::RenderTexture>(128, 128);
    viewCamera->clearFlags = rt::CameraClearFlags::SolidColor;
    viewCamera->backgroundColor = Vec4(0.0f);

    // Background: a rounded panel with a soft shadow, an outlined button, texts and an icon.
    ImageAt(canvasNode, "Panel", {1000, 1700}, {0, 0}, "UI/Common/Panel", {1.0f, 0.95f, 0.85f, 1.0f});
    rt::Node* view = rt::ui::CreateRectNode(*canvasNode, "View", {560, 560}, {0, 380});
    view->AddComponent<rt::RawImage>()->renderTexture = viewCamera->targetTexture;
    ImageAt(canvasNode, "Button", {420, 170}, {0, -120}, "UI/Common/Button", {0.95f, 0.55f, 0.2f, 1.0f});
    TextAt(canvasNode, "PLAY 12", {420, 170}, {0, -120}, 80)->color = Vec4(1.0f);
    TextAt(canvasNode, rt::ui::FontLibrary::Icon("settings"), {160, 160}, {-380, 720}, 140,
           rt::ui::FontLibrary::kIconFont);
    TextAt(canvasNode, "Two\nlines", {400, 200}, {280, 720}, 70);

    // A fill bar: the track and 60 % of the bar.
    ImageAt(canvasNode, "Track", {700, 70}, {0, -330}, "UI/Common/Pill", {0.6f, 0.45f, 0.3f, 0.5f});
    ImageAt(canvasNode, "Fill", {700, 70}, {0, -330}, "UI/Common/Pill", {0.3f, 0.75f, 0.35f, 1.0f})
        ->SetFillAmount(0.6f);

    // A rect mask cuts a wide stripe to its viewport; a sprite mask lets a rising fill show
    // only inside the truck.
    rt::Image* viewport =
        ImageAt(canvasNode, "Viewport", {400, 240}, {-260, -600}, "", {0.9f, 0.8f, 0.6f, 1});
    viewport->GetNode().AddComponent<rt::RectMask>();
    ImageAt(&viewport->GetNode(), "Stripe", {900, 80}, {0, 0}, "", {0.8f, 0.25f, 0.2f, 1.0f});
    rt::Image* truck =
        ImageAt(canvasNode, "Truck", {384, 256}, {260, -600}, "UI/Common/TruckSilhouette", Vec4(1.0f));
    truck->GetNode().AddComponent<rt::SpriteMask>();
    ImageAt(&truck->GetNode(), "Water", {384, 256}, {0, -100}, "", {0.2f, 0.55f, 0.85f, 1.0f});

    // A turned sprite and a burst of particles.
    rt::Image* coin =
        ImageAt(canvasNode, "Turned", {120, 120}, {-380, -830}, "UI/Common/White", {0.9f, 0.7f, 0.2f, 1.0f});
    coin->GetNode().SetLocalEulerAngles({0.0f, 0.0f, 30.0f});
    rt::Node* sparks = rt::ui::CreateRectNode(*canvasNode, "Sparks", {10, 10}, {300, -830});
    auto* particles = sparks->AddComponent<rt::UIParticles>();
    particles->startColor = {1.0f, 0.8f, 0.3f, 1.0f};
    particles->Play();
    scene->Update(0.1f);

    const rt::Picture picture = UiFrame();
    const rt::UiDrawStats& stats = drawer->LastStats();
    // Two masks: each a write into and a take-out of the stencil; the colour quads in a few calls.
    EXPECT_EQ(stats.clips, 2);
    EXPECT_LE(stats.drawCalls, 10);
    EXPECT_EQ(stats.textures, 3) << "the sprite page, the glyph atlas and the 3D view";

    // The stripe stops at its viewport's edge; the water shows inside the truck, not around it.
    EXPECT_GT(PixelAtCanvas(picture, {-260, -600}).r, 150);
    EXPECT_LT(PixelAtCanvas(picture, {-520, -600}).r, 150) << "stripe outside the viewport";
    EXPECT_GT(PixelAtCanvas(picture, {260, -640}).b, 150);
    // The 3D view shows the ball over the panel, and the button is drawn over the view's edge.
    EXPECT_GT(PixelAtCanvas(picture, {0, 380}).b, 150);
    ExpectMatchesGolden(picture, "ui-widgets");
}

// A HUD's shapes and texts (their glyphs on one atlas) cost one draw call; pictures of a sprite
// page drawn after them, one more.
TEST_F(UiDrawerTest, ShapesAndTextBatchIntoOneCallAndAPageOfPicturesIntoAnother) {
    for (int i = 0; i < 12; ++i) {
        const Vec2 at(-400.0f + 80.0f * i, 600.0f - 100.0f * (i % 5));
        ImageAt(canvasNode, "Button", {140, 140}, at, "UI/Common/RoundButton", {0.95f, 0.55f, 0.2f, 1.0f});
        TextAt(canvasNode, std::to_string(i), {140, 140}, at, 60);
    }
    UiFrame();
    EXPECT_EQ(drawer->LastStats().quads, 12 * 2 + 14) << "shadows, buttons and the digits of 0 to 11";
    EXPECT_EQ(drawer->LastStats().drawCalls, 1);
    for (int i = 0; i < 5; ++i)
        ImageAt(canvasNode, "Dot", {60, 60}, {-300.0f + 150.0f * i, -400.0f}, "UI/Common/Dot", Vec4(1.0f));
    UiFrame();
    EXPECT_EQ(drawer->LastStats().drawCalls, 2);
    EXPECT_EQ(drawer->LastStats().clips, 0);
}

}  // namespace
}  // namespace rendertest
