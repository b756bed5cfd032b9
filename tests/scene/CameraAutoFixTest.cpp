/*
 * Checks how the camera's view and the background scales are fitted to screens of different
 * shapes, against a design of 720 x 1280. Each test sets the screen size first, then builds a
 * camera or background node and adds the fitting component, which fits as soon as it is added.
 * Later size changes are picked up by the next scene update. The expected values are worked out
 * from the aspect ratio, width over height, compared with the design's 0.5625.
 */
#include <gtest/gtest.h>

#include <string>

#include "SceneFixture.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "scene/BackGroundScaleFix.h"
#include "scene/CameraAutoFix.h"

namespace {

struct FitCase {
    std::string name;
    int width;
    int height;
    bool orthographic;
    float expected;  // field of view or orthographic size after the fit
};

class CameraAutoFixTest : public scenetest::SceneTest, public ::testing::WithParamInterface<FitCase> {};

// The screen and the camera values must be set before the component is added, since the
// expectations follow without a frame in between.
TEST_P(CameraAutoFixTest, FitsANarrowPortraitScreenAndKeepsWiderOnes) {
    const FitCase& c = GetParam();
    rt::Screen::Set(c.width, c.height);
    rt::Node* node = scene->CreateNode("Camera");
    auto* camera = node->AddComponent<rt::Camera>();
    camera->orthographic = c.orthographic;
    camera->fieldOfView = 60.0f;
    camera->orthographicSize = 7.0f;
    auto* fix = node->AddComponent<CameraAutoFix>();

    EXPECT_EQ(fix->_camera, camera);
    EXPECT_FLOAT_EQ(fix->designAspect, 0.5625f);
    EXPECT_FLOAT_EQ(fix->designWidth, 720.0f);
    EXPECT_FLOAT_EQ(fix->designHeight, 1280.0f);
    // Only the value for the camera's own projection is compared.
    EXPECT_NEAR(c.orthographic ? camera->orthographicSize : camera->fieldOfView, c.expected, 0.01f);
}

// A tall screen of 1080 x 2340 has aspect 0.4615, so the angle grows by 0.5625 / 0.4615 = 1.21875,
// from 60 to 73.125. The orthographic cases scale a size of 5 instead of the camera's 7: 5 x
// 1.21875 = 6.09375, and the tablet gets plain 5. For a width of 120 the half angle has tangent
// tan(30) x 0.5625 / 0.09375 = 3.4641, which gives 147.7958 degrees in full.
INSTANTIATE_TEST_SUITE_P(
    Screens, CameraAutoFixTest,
    ::testing::Values(FitCase{"TallPerspective", 1080, 2340, false, 73.125f},
                      FitCase{"TabletPerspective", 1536, 2048, false, 60.0f},
                      FitCase{"DesignPerspective", 720, 1280, false, 60.0f},
                      // Below 9:32 the view is held at 120 degrees, which at
                      // 240 x 1280 shows just the design's width; narrower
                      // screens get the angle that keeps that width.
                      FitCase{"NineByThirtyTwoPerspective", 360, 1280, false, 120.0f},
                      FitCase{"NarrowerPerspectiveHeld", 300, 1280, false, 120.0f},
                      FitCase{"TwoFortyWidePerspective", 240, 1280, false, 120.0f},
                      FitCase{"VeryNarrowKeepsTheDesignWidth", 120, 1280, false, 147.7958f},
                      FitCase{"OnePixelWideStaysBelowAHalfTurn", 1, 16384, false, 179.9785f},
                      FitCase{"TallOrthographic", 1080, 2340, true, 6.09375f},
                      FitCase{"TabletOrthographic", 1536, 2048, true, 5.0f},
                      FitCase{"DesignOrthographicKeepsItsSize", 720, 1280, true, 7.0f},
                      FitCase{"LandscapeOrthographicKeepsItsSize", 2340, 1080, true, 7.0f}),
    scenetest::CaseName<::testing::TestParamInfo<FitCase>>);

using ScreenFitTest = scenetest::SceneTest;

TEST_F(ScreenFitTest, CameraFitScalesItsBackgroundWithTheView) {
    rt::Screen::Set(1536, 2048);  // aspect 0.75
    rt::Node* background = scene->CreateNode("Background");
    background->SetLocalScale(rt::Vec3(2.0f, 5.0f, 3.0f));
    rt::Node* node = scene->CreateNode("Camera");
    auto* camera = node->AddComponent<rt::Camera>();
    camera->fieldOfView = 45.0f;
    auto* fix = node->AddComponent<CameraAutoFix>();
    fix->background = background;
    // The background was not yet set when the component was added, so the fit is run again by
    // hand.
    fix->FixScreen();
    // k = 2 x 0.75 / 0.5625, f = 45 / 60.
    EXPECT_NEAR(background->LocalScale().x, 2.0f, 1e-4f);
    // Here k = 2.6667 and f = 0.75, so x is their product, 2.0, and y is that divided by the
    // aspect 0.75, or 2.6667. The height comes from the x scale; the background's own y of 5 plays
    // no part, and z is kept.
    EXPECT_NEAR(background->LocalScale().y, 2.0f / 0.75f, 1e-4f);
    EXPECT_NEAR(background->LocalScale().z, 3.0f, 1e-6f);
}

TEST_F(ScreenFitTest, BackgroundFitUsesTheMainCameraOverTen) {
    rt::Screen::Set(1080, 2340);
    auto* camera = scene->CreateNode("Camera")->AddComponent<rt::Camera>();
    camera->fieldOfView = 60.0f;
    // The background finds its camera through the scene, so the main camera has to be set before
    // the component is added.
    scene->SetMainCamera(camera);
    rt::Node* background = scene->CreateNode("Background");
    background->SetLocalScale(rt::Vec3(1.0f, 1.0f, 4.0f));
    background->AddComponent<BackGroundScaleFix>();
    const float aspect = 1080.0f / 2340.0f;
    const float k = aspect / 0.5625f;
    // The factor 6 is the field of view of 60 over ten. With k = 0.8205, x is about 4.92 and y
    // about 10.67.
    EXPECT_NEAR(background->LocalScale().x, k * 6.0f, 1e-4f);
    EXPECT_NEAR(background->LocalScale().y, k / aspect * 6.0f, 1e-4f);
    EXPECT_NEAR(background->LocalScale().z, 4.0f, 1e-6f);
}

// A window resized between frames: each fit starts again from the camera's own view and the
// backgrounds' own scales, so going back to a screen gives back the same picture.
TEST_F(ScreenFitTest, FitsFollowTheScreenWhenItIsResized) {
    rt::Screen::Set(720, 1280);
    rt::Node* background = scene->CreateNode("Background");
    background->SetLocalScale(rt::Vec3(2.0f, 5.0f, 3.0f));
    rt::Node* node = scene->CreateNode("Camera");
    auto* camera = node->AddComponent<rt::Camera>();
    camera->fieldOfView = 60.0f;
    scene->SetMainCamera(camera);
    auto* fix = node->AddComponent<CameraAutoFix>();
    fix->background = background;
    rt::Node* backdrop = scene->CreateNode("Backdrop");
    backdrop->AddComponent<BackGroundScaleFix>();
    // Taken before any resize, as the reference for the return to the design size at the end.
    const rt::Vec3 backdropAtDesign = backdrop->LocalScale();
    scene->Update(1.0f / 30.0f);

    rt::Screen::Set(1080, 2340);
    scene->Update(1.0f / 30.0f);
    EXPECT_NEAR(camera->fieldOfView, 73.125f, 0.01f);
    // Copies, because the fits that follow overwrite the nodes' scales.
    const rt::Vec3 tallBackground = background->LocalScale();
    const rt::Vec3 tallBackdrop = backdrop->LocalScale();
    const float aspect = 1080.0f / 2340.0f;
    // The narrower aspect gives 0.8205 and the wider view 1.21875; they cancel, so x stays at
    // about 2.
    EXPECT_NEAR(tallBackground.x, 2.0f * (aspect / 0.5625f) * (73.125f / 60.0f), 1e-3f);

    rt::Screen::Set(1536, 2048);
    scene->Update(1.0f / 30.0f);
    // A fit that started from its own last result would still hold 73.125 here.
    EXPECT_NEAR(camera->fieldOfView, 60.0f, 1e-4f) << "a wider screen gets the camera's own view back";

    rt::Screen::Set(1080, 2340);
    scene->Update(1.0f / 30.0f);
    EXPECT_NEAR(camera->fieldOfView, 73.125f, 0.01f);
    // The second visit to the tall screen must match the first. Scales built on the previous fit
    // would drift with each resize.
    EXPECT_NEAR(background->LocalScale().x, tallBackground.x, 1e-4f);
    EXPECT_NEAR(background->LocalScale().y, tallBackground.y, 1e-4f);
    EXPECT_NEAR(backdrop->LocalScale().x, tallBackdrop.x, 1e-4f);
    EXPECT_NEAR(backdrop->LocalScale().y, tallBackdrop.y, 1e-4f);

    rt::Screen::Set(720, 1280);
    scene->Update(1.0f / 30.0f);
    // After three other sizes the backdrop is back at the scale it had when first fitted.
    EXPECT_NEAR(backdrop->LocalScale().x, backdropAtDesign.x, 1e-4f);
    EXPECT_NEAR(backdrop->LocalScale().y, backdropAtDesign.y, 1e-4f);
}

}  // namespace
