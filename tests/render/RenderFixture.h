#pragma once
// Picture tests draw through the real window and renderer, offscreen, at a small portrait size,
// and compare with the golden PNGs in golden/. TRUCKLOAD_UPDATE_GOLDEN=1 rewrites the goldens
// instead (update-goldens.sh); a failed comparison leaves the picture it got beside the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Light.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/DriverLeaks.h"
#include "runtime/gl/Picture.h"
#include "runtime/gl/SdlWindow.h"

namespace rendertest {

constexpr int kWidth = 240;
constexpr int kHeight = 360;

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The window's size and events go to the test's own application, fresh for each test.
        app = std::make_unique<rt::Application>();
        rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
        rt::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        window = std::make_unique<rt::SdlWindow>(options);
        rt::KeepDriverLoaded();
        renderer = std::make_unique<rt::GlRenderer>();
        scene = std::make_unique<rt::Scene>("Picture");
    }
    void TearDown() override {
        scene.reset();
        renderer.reset();
        window.reset();
        app.reset();
    }

    rt::Node* Mesh(const std::string& name, rt::MeshShape shape, const rt::Vec3& position,
                   const rt::Vec3& size, const rt::Vec4& color, rt::Node* parent = nullptr) {
        rt::Node* node = scene->CreateNode(name, parent);
        node->SetPosition(position);
        auto* mesh = node->AddComponent<rt::MeshRenderer>();
        mesh->shape = shape;
        mesh->size = size;
        mesh->color = color;
        return node;
    }

    rt::Camera* CameraAt(const rt::Vec3& position, const rt::Vec3& eulerDegrees, float fieldOfView = 40.0f) {
        rt::Node* node = scene->CreateNode("Camera");
        node->SetPosition(position);
        node->SetEulerAngles(eulerDegrees);
        auto* camera = node->AddComponent<rt::Camera>();
        camera->fieldOfView = fieldOfView;
        return camera;
    }

    // Renders every camera of the scene with the overlay and reads the screen back.
    rt::Picture Frame() {
        window->PollEvents();
        renderer->RenderScene(*scene);
        renderer->FinishFrame();
        return renderer->ReadScreen();
    }

    // The picture's pixel where a world point lands through the camera.
    static glm::u8vec4 PixelAt(const rt::Picture& picture, const rt::Camera& camera, const rt::Vec3& world) {
        const rt::Vec3 screen = camera.WorldToScreenPoint(world);
        return picture.At(static_cast<int>(screen.x), picture.height - 1 - static_cast<int>(screen.y));
    }

    std::unique_ptr<rt::Application> app;
    std::unique_ptr<rt::SdlWindow> window;
    std::unique_ptr<rt::GlRenderer> renderer;
    std::unique_ptr<rt::Scene> scene;
};

// Within a tolerance of the golden: a channel may differ by up to 24 on at most 0.5 % of the
// pixels, and the mean difference stays below 1.5.
inline void ExpectMatchesGolden(const rt::Picture& picture, const std::string& name) {
    const std::string golden = std::string(TRUCKLOAD_RENDER_GOLDEN) + "/" + name + ".png";
    const char* update = std::getenv("TRUCKLOAD_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::string error;
        ASSERT_TRUE(picture.WritePng(golden, &error)) << error;
        return;
    }
    std::string error;
    const rt::Picture expected = rt::Picture::ReadPng(golden, &error);
    ASSERT_FALSE(expected.Empty()) << error << " (run tests/render/update-goldens.sh to make it)";
    const rt::PictureDifference d = rt::Compare(picture, expected, 24);
    const std::string got = std::string(TRUCKLOAD_BINARY_DIR) + "/render-" + name + "-got.png";
    const bool close =
        d.sameSize && d.pixelsOver <= picture.width * picture.height / 200 && d.meanChannelDelta < 1.5;
    if (!close) picture.WritePng(got);
    EXPECT_TRUE(close) << name << ": " << d.pixelsOver << " pixels off, mean difference "
                       << d.meanChannelDelta << ", largest " << d.maxChannelDelta
                       << (d.sameSize ? "" : ", other size") << "; got " << got;
}

// Which of a few pure colours a lit pixel shows: the one whose direction in colour space is
// nearest, so light and shadow, which scale a colour, do not change the answer.
inline int NearestHue(const glm::u8vec4& pixel, const std::vector<rt::Vec3>& palette) {
    const rt::Vec3 c = glm::normalize(rt::Vec3(pixel) + rt::Vec3(1e-3f));
    int best = -1;
    float bestDot = -2.0f;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const float d = glm::dot(c, glm::normalize(palette[i]));
        if (d > bestDot) {
            bestDot = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace rendertest
