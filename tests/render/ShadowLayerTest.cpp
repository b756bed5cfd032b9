#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using rt::Vec3;

// The renderer keeps what it can from frame to frame (the casters that keep still have a layer
// of the shadow map of their own); a frame must look as it does drawn by a renderer that has
// seen no frame before.
class ShadowLayerTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        rt::Node* lightNode = scene->CreateNode("Light");
        lightNode->SetEulerAngles({50.0f, 20.0f, 0.0f});
        light = lightNode->AddComponent<rt::Light>();
        camera = CameraAt({0.0f, 9.0f, -7.0f}, {50.0f, 0.0f, 0.0f}, 50.0f);
    }
    rt::Node* Post(float x, float z) {
        return Mesh("Post", rt::MeshShape::Box, {x, 1.0f, z}, {0.4f, 2.0f, 0.4f},
                    rt::Vec4(0.2f, 0.3f, 0.9f, 1.0f));
    }
    // Where the shadow of a point at 1.8 above the ground falls.
    Vec3 ShadowOf(const Vec3& foot) const {
        const Vec3 d = light->Direction();
        return Vec3(foot.x, 1.8f, foot.z) + d * ((1.8f + 0.02f) / -d.y);
    }
    int Brightness(const rt::Picture& picture, const Vec3& at) const {
        const glm::u8vec4 p = PixelAt(picture, *camera, at);
        return p.r + p.g + p.b;
    }
    // The ground a little way from a post toward the light, where no shadow falls.
    Vec3 LitBeside(const Vec3& foot) const {
        const Vec3 d = light->Direction();
        return Vec3(foot.x, -0.02f, foot.z) - glm::normalize(Vec3(d.x, 0.0f, d.z)) * 0.5f;
    }
    // Also: each post's shadow is there, and the ground beside it toward the light is lit.
    void ExpectAsIfFirstFrame(const std::string& when, const std::vector<rt::Node*>& posts) {
        const rt::Picture kept = Frame();
        const int lit = Brightness(kept, {0.0f, -0.02f, -2.0f});
        EXPECT_GT(lit, 600) << when;
        for (rt::Node* post : posts) {
            EXPECT_LT(Brightness(kept, ShadowOf(post->Position())) + 100, lit) << when;
            EXPECT_NEAR(Brightness(kept, LitBeside(post->Position())), lit, 6) << when;
        }
        rt::GlRenderer fresh;
        window->PollEvents();
        fresh.RenderScene(*scene);
        fresh.FinishFrame();
        const rt::PictureDifference d = rt::Compare(kept, fresh.ReadScreen(), 24);
        EXPECT_LE(d.pixelsOver, kept.width * kept.height / 500) << when;
        EXPECT_LT(d.meanChannelDelta, 0.5) << when;
    }
    rt::Light* light = nullptr;
    rt::Camera* camera = nullptr;
};

// Posts that stood still long enough join the still layer, drawn again only when it changes; one
// that moves again takes its shadow along and leaves no trace where it stood.
TEST_F(ShadowLayerTest, FramesLookTheSameWhateverCameBefore) {
    rt::Node* a = Post(-1.5f, 0.0f);
    rt::Node* b = Post(1.5f, -1.0f);
    rt::Node* other = Post(0.0f, 4.0f);
    const auto nudge = [&] { other->SetPosition(other->Position() + Vec3(0.0f, 0.0f, 0.01f)); };
    for (int frame = 0; frame < 20; ++frame) Frame();
    nudge();
    ExpectAsIfFirstFrame("the still posts in their layer", {a, b});
    for (int frame = 0; frame < 3; ++frame) {
        a->SetPosition({-3.0f + 0.2f * frame, 1.0f, 0.5f * frame});
        ExpectAsIfFirstFrame("a post moving, frame " + std::to_string(frame), {a, b});
    }
    for (int frame = 0; frame < 20; ++frame) Frame();
    nudge();
    ExpectAsIfFirstFrame("the moved post back in the still layer", {a, b});
    a->SetActive(false);
    ExpectAsIfFirstFrame("a still post gone", {b});
}

}  // namespace
}  // namespace rendertest
