/*
 * Draws small scenes through the real renderer and checks each in two ways: by pixels or counters
 * whose values follow from the scene, and by a golden picture that catches whatever those miss.
 * Scenes are put together from meshes and cameras, drawn and read back as a picture, and world
 * points are projected through a camera to find the pixel to look at. Rows of a picture count from
 * the top while screen and overlay coordinates count from the bottom, hence the flips with
 * kHeight. Changes to a light or a scene show only in a frame drawn after them.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "runtime/Environment.h"
#include "runtime/ParticleEffect.h"

namespace rendertest {
namespace {

using rt::MeshShape;
using rt::Vec3;
using rt::Vec4;

// Each colour is led by a different channel, so NearestHue can tell them apart in light or shade.
const Vec4 kRed{0.85f, 0.2f, 0.15f, 1.0f};
const Vec4 kBlue{0.15f, 0.3f, 0.85f, 1.0f};
const Vec4 kGreen{0.2f, 0.75f, 0.25f, 1.0f};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PictureTest : public RenderTest {};

TEST_F(PictureTest, EveryPrimitiveGolden) {
    const MeshShape shapes[] = {MeshShape::Box,   MeshShape::RoundedBox, MeshShape::Cylinder,
                                MeshShape::Cone,  MeshShape::Sphere,     MeshShape::Capsule,
                                MeshShape::Torus, MeshShape::Wedge,      MeshShape::Quad};
    for (int i = 0; i < 9; ++i) {
        // A grid of three by three, filled from the far row to the near one. The sums are in whole
        // numbers before the scaling: i = 5 gives x = (2 - 1) * 1.4 = 1.4 and z = (1 - 1) * 1.4 =
        // 0.
        const Vec3 at((i % 3 - 1) * 1.4f, 0.4f, (1 - i / 3) * 1.4f);
        Vec3 size(0.8f);
        if (shapes[i] == MeshShape::Torus) size = Vec3(0.9f, 0.25f, 0.9f);
        if (shapes[i] == MeshShape::Capsule) size = Vec3(0.45f, 0.9f, 0.45f);
        rt::Node* node = Mesh("Shape", shapes[i], at, size, Vec4(0.9f, 0.55f + 0.04f * i, 0.3f, 1.0f));
        node->GetComponent<rt::MeshRenderer>()->shine = 0.6f;
        // The ramp turned to show its slope and a side; the quad turned to face the camera.
        if (shapes[i] == MeshShape::Wedge) node->SetEulerAngles({0.0f, 50.0f, 0.0f});
        if (shapes[i] == MeshShape::Quad) node->SetEulerAngles({45.0f, 0.0f, 0.0f});
    }
    CameraAt({0.0f, 6.5f, -6.0f}, {45.0f, 0.0f, 0.0f}, 40.0f);
    const rt::Picture picture = Frame();
    EXPECT_EQ(renderer->LastStats().instances, 9);
    ExpectMatchesGolden(picture, "primitives");
}

// A tall post stands on the ground; where its top's shadow falls the ground is darker than on
// its lit side.
TEST_F(PictureTest, ShadowFallsAwayFromTheLightGolden) {
    // Two units high and centred at y = 1, the post has its foot at 0 and its top at 2, the height
    // used below.
    Mesh("Post", MeshShape::Box, {0.0f, 1.0f, 0.0f}, {0.4f, 2.0f, 0.4f}, kBlue);
    rt::Node* lightNode = scene->CreateNode("Light");
    lightNode->SetEulerAngles({45.0f, 30.0f, 0.0f});
    auto* light = lightNode->AddComponent<rt::Light>();
    rt::Camera* camera = CameraAt({0.0f, 7.0f, -6.0f}, {45.0f, 0.0f, 0.0f});
    const rt::Picture picture = Frame();

    // The light's direction is stretched until it drops by 2, the post's height. With a direction
    // y of -0.707 the factor is about 2.83, and the result leads from the post's foot to where the
    // shadow of its top falls.
    const Vec3 toGround = light->Direction() * (2.0f / -light->Direction().y);
    // At 0.8 of the way the point is well inside the shadow, and litPoint lies as far from the
    // post on the other side. Only their x and z are used; the ground is looked up at y = -0.02.
    const Vec3 shadowPoint = Vec3(0.0f, 2.0f, 0.0f) + toGround * 0.8f;
    const Vec3 litPoint = Vec3(0.0f, 0.0f, 0.0f) - toGround * 0.8f;
    const glm::u8vec4 dark = PixelAt(picture, *camera, {shadowPoint.x, -0.02f, shadowPoint.z});
    const glm::u8vec4 bright = PixelAt(picture, *camera, {litPoint.x, -0.02f, litPoint.z});
    // The three channels together must be more than 60 levels darker, so a slight difference in
    // shade is not enough.
    EXPECT_LT(dark.r + dark.g + dark.b + 60, bright.r + bright.g + bright.b);

    // With shadows off the same spot must match the lit side, which shows that the shadow alone
    // made it dark. They go back on before the golden frame is drawn.
    light->shadows = false;
    const glm::u8vec4 unshadowed = PixelAt(Frame(), *camera, {shadowPoint.x, -0.02f, shadowPoint.z});
    EXPECT_NEAR(unshadowed.g, bright.g, 6);
    light->shadows = true;
    ExpectMatchesGolden(Frame(), "shadow");
}

// Two cameras share the screen side by side; each draws only its layer of two boxes that
// stand in the same place.
TEST_F(PictureTest, LayerMasksAndViewportsGolden) {
    Mesh("RedBox", MeshShape::Box, {0.0f, 0.5f, 0.0f}, Vec3(1.0f), kRed)->SetLayer(1);
    Mesh("BlueBox", MeshShape::Box, {0.0f, 0.5f, 0.0f}, Vec3(1.0f), kBlue)->SetLayer(2);
    rt::Camera* left = CameraAt({0.0f, 3.0f, -4.0f}, {35.0f, 0.0f, 0.0f});
    left->viewport = {0.0f, 0.0f, 0.5f, 1.0f};
    // Bit n of the mask lets layer n through, so this camera sees the red box on layer 1 and not
    // the blue one on layer 2.
    left->cullingMask = 1u << 1;
    rt::Camera* right = CameraAt({0.0f, 3.0f, -4.0f}, {35.0f, 0.0f, 0.0f});
    right->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
    right->cullingMask = 1u << 2;
    right->clearFlags = rt::CameraClearFlags::SolidColor;
    right->backgroundColor = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
    right->depth = 1.0f;
    const rt::Picture picture = Frame();

    const std::vector<Vec3> palette = {Vec3(kRed), Vec3(kBlue)};
    EXPECT_EQ(NearestHue(PixelAt(picture, *left, {0.0f, 0.5f, 0.0f}), palette), 0);
    EXPECT_EQ(NearestHue(PixelAt(picture, *right, {0.0f, 0.5f, 0.0f}), palette), 1);
    // Both cameras have the same pose and the same size of viewport, so one world point lands
    // exactly half a window, 120 pixels, further right in the second.
    EXPECT_EQ(left->WorldToScreenPoint({0, 0.5f, 0}).x + kWidth / 2.0f,
              right->WorldToScreenPoint({0, 0.5f, 0}).x);
    // The right camera's clear stays inside its half.
    EXPECT_LT(picture.At(kWidth - 2, 2).r, 40);
    // The left edge must still be bright. Had the right camera's clear covered the whole screen,
    // red would be about 26 here, 0.1 of 255.
    EXPECT_GT(picture.At(1, 2).r, 150);
    EXPECT_EQ(renderer->LastStats().cameras, 2);
    ExpectMatchesGolden(picture, "layers-viewports");
}

// A camera draws a sphere into a texture with a see-through background; the texture is then
// shown on the screen through the overlay.
TEST_F(PictureTest, RenderToTextureAndShowItGolden) {
    // Layer 5 is left out of the screen camera's mask below, so the ball can reach the screen only
    // by way of the texture.
    Mesh("Ball", MeshShape::Sphere, {0.0f, 0.0f, 0.0f}, Vec3(1.0f), kGreen)->SetLayer(5);
    rt::Camera* camera = CameraAt({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 30.0f);
    camera->targetTexture = std::make_shared<rt::RenderTexture>(64, 48);
    camera->clearFlags = rt::CameraClearFlags::SolidColor;
    camera->backgroundColor = Vec4(0.0f);
    camera->cullingMask = 1u << 5;
    // The shape comes from the 64 x 48 target, about 1.33, and not from the portrait window.
    EXPECT_FLOAT_EQ(camera->Aspect(), 64.0f / 48.0f);
    rt::Camera* screen = CameraAt({0.0f, 3.0f, -4.0f}, {35.0f, 0.0f, 0.0f});
    screen->cullingMask = 1u << 0;
    screen->depth = 1.0f;

    window->PollEvents();
    // The steps of Frame are taken one by one here, because the texture has to be drawn before it
    // can be read and handed to the overlay, and the overlay picture has to be added before
    // FinishFrame.
    renderer->RenderScene(*scene);
    const rt::Picture texture = renderer->ReadTexture(*camera->targetTexture);
    ASSERT_EQ(texture.width, 64);
    ASSERT_EQ(texture.height, 48);
    EXPECT_EQ(NearestHue(texture.At(32, 24), {Vec3(kRed), Vec3(kGreen), Vec3(kBlue)}), 1);
    EXPECT_GT(texture.At(32, 24).a, 250);
    EXPECT_EQ(texture.At(1, 1).a, 0) << "the clear keeps its alpha in a texture";

    ASSERT_NE(renderer->TextureOf(*camera->targetTexture), 0u);
    renderer->GetOverlay().DrawPicture(renderer->TextureOf(*camera->targetTexture), {40, 100, 160, 120});
    renderer->FinishFrame();
    const rt::Picture picture = renderer->ReadScreen();
    // The picture covers x 40 to 200 and y 100 to 220 from the bottom, so its middle, where the
    // ball shows, is at (120, 160).
    EXPECT_EQ(NearestHue(picture.At(120, kHeight - 160), {Vec3(kRed), Vec3(kGreen), Vec3(kBlue)}), 1);
    ExpectMatchesGolden(picture, "render-to-texture");

    // Only the renderer's own texture goes. The camera still holds its RenderTexture, so the next
    // RenderScene can make a new one for it.
    renderer->ReleaseTexture(*camera->targetTexture);
    EXPECT_EQ(renderer->TextureOf(*camera->targetTexture), 0u);
    renderer->RenderScene(*scene);
    EXPECT_NE(renderer->TextureOf(*camera->targetTexture), 0u) << "drawn again, it comes back";
}

// Half-transparent quads are blended from back to front whatever their order in the tree.
TEST_F(PictureTest, TransparentMeshesBlendBackToFrontGolden) {
    // Builds the same scene with the panes created in either order. Each call replaces the scene,
    // so a camera returned by an earlier call must not be used after it.
    const auto build = [&](bool nearFirst) {
        scene = std::make_unique<rt::Scene>("Glass");
        Mesh("Wall", MeshShape::Box, {0.0f, 1.0f, 2.0f}, {4.0f, 2.0f, 0.2f}, Vec4(0.9f, 0.9f, 0.9f, 1.0f));
        const auto pane = [&](float z, const Vec4& color) {
            Mesh("Pane", MeshShape::Quad, {0.0f, 1.0f, z}, {1.2f, 1.2f, 1.0f}, color);
        };
        // Just one of the two conditions holds, so the blue pane is made once, before or after the
        // yellow. At z = 0 it is the nearer one to the camera at z = -3 either way.
        if (nearFirst) pane(0.0f, Vec4(0.1f, 0.2f, 0.9f, 0.5f));
        pane(1.0f, Vec4(0.95f, 0.8f, 0.1f, 0.5f));
        if (!nearFirst) pane(0.0f, Vec4(0.1f, 0.2f, 0.9f, 0.5f));
        return CameraAt({0.3f, 1.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f);
    };
    build(true);
    const rt::Picture nearFirst = Frame();
    rt::Camera* camera = build(false);
    const rt::Picture farFirst = Frame();
    // No pixel may differ by more than one level, so the order of creation must leave no visible
    // trace.
    const rt::PictureDifference d = rt::Compare(nearFirst, farFirst, 1);
    EXPECT_EQ(d.pixelsOver, 0);
    // Where both panes cover the wall, the near blue one is on top: blue outweighs yellow's red.
    const glm::u8vec4 both = PixelAt(farFirst, *camera, {0.0f, 1.0f, 0.0f});
    EXPECT_GT(both.b, both.r);
    ExpectMatchesGolden(farFirst, "transparency");
}

TEST_F(PictureTest, ParticleBurstGolden) {
    rt::Node* node = scene->CreateNode("Dust");
    node->SetPosition({0.0f, 0.2f, 0.0f});
    auto* dust = node->AddComponent<rt::ParticleEffect>();
    dust->count = 40;
    dust->color = Vec4(0.9f, 0.3f, 0.1f, 1.0f);
    dust->endColor = Vec4(0.9f, 0.8f, 0.2f, 0.0f);
    dust->startSize = 0.3f;
    dust->endSize = 0.1f;
    // One fixed lifetime keeps all 40 particles alive at 0.25 s and ends them all before 1.25 s,
    // the two moments checked.
    dust->lifetimeMin = dust->lifetimeMax = 1.0f;
    dust->spread = 70.0f;
    rt::Camera* camera = CameraAt({0.0f, 2.5f, -4.0f}, {25.0f, 0.0f, 0.0f});
    dust->Play();
    scene->Update(0.25f);
    const rt::Picture picture = Frame();
    EXPECT_EQ(renderer->LastStats().particles, 40);
    // The burst rose above its origin, where the sky shows otherwise.
    int tinted = 0;
    // The middle of the searched square is half a unit above the node, which stands at y = 0.2.
    const rt::Vec3 centre = camera->WorldToScreenPoint({0.0f, 0.7f, 0.0f});
    for (int dy = -30; dy <= 30; ++dy)
        for (int dx = -30; dx <= 30; ++dx) {
            const glm::u8vec4 p =
                picture.At(static_cast<int>(centre.x) + dx, kHeight - 1 - static_cast<int>(centre.y) + dy);
            // The burst's colours at both ends of its life have far more red than blue. Over 200
            // of the 61 x 61 = 3,721 pixels must show it.
            if (p.r > p.b + 80) ++tinted;
        }
    EXPECT_GT(tinted, 200);
    ExpectMatchesGolden(picture, "particles");

    scene->Update(1.0f);
    // The picture is not needed; the frame is drawn to bring the particle count up to date.
    Frame();
    EXPECT_EQ(renderer->LastStats().particles, 0) << "every particle has lived its second";
}

TEST_F(PictureTest, TextOverlayGolden) {
    CameraAt({0.0f, 3.0f, -4.0f}, {35.0f, 0.0f, 0.0f});
    rt::TextStyle style;
    style.size = 36.0f;
    style.color = Vec4(0.2f, 0.1f, 0.05f, 1.0f);
    // The panel spans x 20 to 220 and y 240 to 320, with its middle at (120, 280), where the title
    // is centred. Being nearly white, it makes dark ink easy to count.
    renderer->GetOverlay().DrawPanel({20, 240, 200, 80}, Vec4(1.0f, 1.0f, 1.0f, 0.9f), 20.0f);
    renderer->GetOverlay().DrawText("Level 12", {120, 280}, style);
    style.size = 20.0f;
    style.align = rt::TextAlign::Left;
    style.anchor = rt::TextAnchor::Top;
    renderer->GetOverlay().DrawText("Sofa\nArmchair, Piano", {10, 120}, style);
    // Both texts have been asked for by now, so asking for the title again later must leave this
    // number as it is.
    const std::size_t glyphs = renderer->GetOverlay().CachedGlyphs();
    const rt::Picture picture = Frame();
    ASSERT_TRUE(renderer->GetOverlay().FontReady());

    // The title's ink lies within its measured box around the centre point, and nowhere else
    // on the panel.
    const rt::Vec2 box = renderer->GetOverlay().MeasureText("Level 12", 36.0f);
    EXPECT_GT(box.x, 100.0f);
    EXPECT_LT(box.x, 200.0f);
    int inside = 0, outside = 0;
    // The scan stays two pixels or more inside the panel's straight edges, so what lies around the
    // panel is not taken for ink.
    for (int y = 242; y < 318; ++y)
        for (int x = 22; x < 218; ++x) {
            // The ink's red is 0.2, about 51 of 255, well under the limit of 120, while the panel
            // is far above it.
            const bool dark = picture.At(x, kHeight - 1 - y).r < 120;
            // The measured size is halved on each side of the title's centre, with one pixel to
            // spare for rounding.
            const bool inBox = std::abs(x - 120) <= box.x / 2 + 1 && std::abs(y - 280) <= box.y / 2 + 1;
            (inBox ? inside : outside) += dark ? 1 : 0;
        }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);

    // Drawing the same words again reuses the cached glyphs.
    rt::TextStyle title;
    title.size = 36.0f;
    renderer->GetOverlay().DrawText("Level 12", {120, 280}, title);
    EXPECT_EQ(renderer->GetOverlay().CachedGlyphs(), glyphs);
    // Finishes the frame that holds the repeated title. The golden is compared with the picture
    // read before it, so the repeat has no part in that.
    renderer->FinishFrame();
    ExpectMatchesGolden(picture, "text");
}

}  // namespace
}  // namespace rendertest
