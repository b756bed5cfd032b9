// Canvas scaling, rect transforms and screen↔canvas conversion.
#include "UiFixture.h"
#include "runtime/Camera.h"
#include "runtime/ui/CanvasLayout.h"

namespace uitest {
namespace {

using rt::Vec2;

struct ScreenCase {
    int width, height;
    float scale;      // screen pixels per canvas unit
    Vec2 canvasSize;  // canvas units
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

void ExpectRect(const rt::ui::Rect& r, Vec2 min, Vec2 size, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
    EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
    EXPECT_NEAR(r.size.x, size.x, 0.01f) << what;
    EXPECT_NEAR(r.size.y, size.y, 0.01f) << what;
}

TEST_P(LayoutTest, AnchorsKeepElementsOnTheirEdgesOnEveryScreen) {
    const ScreenCase& sc = GetParam();
    rt::Node* topRight = Box(canvasNode, "TopRight", {200, 100}, {-20, -30}, {1, 1});
    rt::Node* centre = Box(canvasNode, "Centre", {300, 300}, {0, 100});
    rt::Node* bottomLeft = Box(canvasNode, "BottomLeft", {120, 80}, {10, 10}, {0, 0});
    rt::Node* band = canvasNode->CreateChild("Band");  // stretched across, 40 in from each side
    auto* bandRect = band->AddComponent<rt::RectTransform>();
    bandRect->SetAnchors({0, 1}, {1, 1});
    bandRect->SetPivot({0.5f, 1});
    bandRect->SetSizeDelta({-80, 150});
    rt::Node* inner = Box(centre, "Inner", {100, 50}, {0, 0}, {0, 0});  // bottom-left of Centre
    inner->SetLocalScale(rt::Vec3(2.0f, 2.0f, 1.0f));                   // grows about its pivot

    // Laid out first on the reference screen, then moved to the case's screen: the next layout
    // must put everything where its anchors say.
    rt::ui::CanvasLayout layout;
    layout.Build(scene);
    rt::Screen::Set(sc.width, sc.height);
    layout.Build(scene);

    const Vec2 c = sc.canvasSize;
    EXPECT_NEAR(canvas->ScaleFactor(), sc.scale, 1e-4f);
    ExpectRect(canvasNode->GetComponent<rt::RectTransform>()->CanvasRect(), {0, 0}, c, "canvas");
    ExpectRect(topRight->GetComponent<rt::RectTransform>()->CanvasRect(), {c.x - 220, c.y - 130}, {200, 100},
               "top right");
    ExpectRect(centre->GetComponent<rt::RectTransform>()->CanvasRect(), {c.x / 2 - 150, c.y / 2 - 50},
               {300, 300}, "centre");
    ExpectRect(bottomLeft->GetComponent<rt::RectTransform>()->CanvasRect(), {10, 10}, {120, 80},
               "bottom left");
    ExpectRect(bandRect->CanvasRect(), {40, c.y - 150}, {c.x - 80, 150}, "band");
    EXPECT_NEAR(bandRect->Width(), c.x - 80, 0.01f);
    ExpectRect(inner->GetComponent<rt::RectTransform>()->CanvasRect(), {c.x / 2 - 150, c.y / 2 - 50},
               {200, 100}, "scaled child");
    ExpectRect(topRight->GetComponent<rt::RectTransform>()->ScreenRect(),
               {(c.x - 220) * sc.scale, (c.y - 130) * sc.scale}, {200 * sc.scale, 100 * sc.scale}, "screen");
    EXPECT_NEAR(topRight->GetComponent<rt::RectTransform>()->AnchoredPosition().x, -20.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(ScreenCase{1080, 1920, 1.0f, {1080, 1920}},
                                           ScreenCase{720, 1280, 2.0f / 3.0f, {1080, 1920}},
                                           ScreenCase{1080, 2340, 1.0f, {1080, 2340}},
                                           ScreenCase{1536, 2048, 2048.0f / 1920.0f, {1440, 1920}}));

TEST_F(UiTest, SizeSettersAndAnchoredPositionFollowTheAnchors) {
    rt::Node* node = Box(canvasNode, "Panel", {400, 200}, {0, 0}, {0.5f, 1.0f});
    auto* rect = node->GetComponent<rt::RectTransform>();
    rect->SetWidth(500);
    rect->SetHeight(250);
    EXPECT_EQ(rect->Size(), Vec2(500, 250));
    rect->SetAnchors({0, 0}, {1, 1});  // stretched: sizeDelta stays, the size grows with the canvas
    EXPECT_EQ(rect->Size(), Vec2(1080 + 500, 1920 + 250));
    rect->SetSize({1000, 1800});
    EXPECT_EQ(rect->SizeDelta(), Vec2(-80, -120));
    rect->SetAnchoredPosition({10, -5});
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(10, -5));
    // A tween moves the node as a node: the anchored position follows.
    node->SetLocalPosition(node->LocalPosition() + rt::Vec3(0, 100, 0));
    EXPECT_EQ(rect->AnchoredPosition(), Vec2(10, 95));
}

TEST_F(UiTest, ScreenAndCanvasConvertBothWaysWithOrWithoutTheUiCamera) {
    rt::Screen::Set(720, 1280);
    const Vec2 screen{180, 960};
    EXPECT_NEAR(canvas->ScreenToCanvas(screen).x, 270.0f, 1e-3f);
    EXPECT_NEAR(canvas->ScreenToCanvas(screen).y, 1440.0f, 1e-3f);

    auto* camera = scene.CreateNode("UICamera")->AddComponent<rt::Camera>();
    canvas->worldCamera = camera;
    canvasNode->SetPosition({5000, 0, 0});  // the UI lives away from the 3D world
    rt::ui::CanvasLayout layout;
    layout.Build(scene);  // fits the camera
    for (Vec2 p : {Vec2(0, 0), Vec2(720, 1280), screen, Vec2(33.5f, 1001.25f)}) {
        const Vec2 viaCamera = canvas->ScreenToCanvas(p);
        EXPECT_NEAR(viaCamera.x, p.x * 1.5f, 1e-2f);
        EXPECT_NEAR(viaCamera.y, p.y * 1.5f, 1e-2f);
        const Vec2 back = canvas->CanvasToScreen(viaCamera);
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // The camera turns a screen point into the world point on the canvas (the key flight's start).
    const rt::Vec3 world = camera->ScreenToWorldPoint(rt::Vec3(screen, canvas->planeDistance));
    EXPECT_NEAR(world.x, 5000.0f + 270.0f, 1e-2f);
    EXPECT_NEAR(world.z, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace uitest
