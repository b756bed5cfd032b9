#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "runtime/BoxCollider.h"
#include "runtime/Prefab.h"

namespace rendertest {
namespace {

// A board of boxes in six distinct colours, some stacked, seen from the game's camera pose:
// the top of every stack, projected through the camera, shows that box's own colour, so the
// picture holds what the scene holds, where the scene holds it.
TEST_F(RenderTest, EveryStackTopShowsItsOwnColourWhereTheCameraProjectsIt) {
    const std::vector<rt::Vec3> palette = {{0.9f, 0.1f, 0.1f},  {0.1f, 0.8f, 0.1f}, {0.1f, 0.2f, 0.9f},
                                           {0.9f, 0.85f, 0.1f}, {0.8f, 0.1f, 0.8f}, {0.1f, 0.8f, 0.8f}};
    rt::Node* eye = scene->CreateNode("GameCamera");
    eye->SetPosition({0.0f, 8.2f, -4.2f});
    eye->SetEulerAngles({58.0f, 0.0f, 0.0f});
    auto* camera = eye->AddComponent<rt::Camera>();
    camera->fieldOfView = 60.0f;

    struct Top {
        rt::Vec3 point;
        int colour;
    };
    std::vector<Top> tops;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 4; ++c) {
            const int stack = 1 + (r * 4 + c) % 3;
            float y = 0.0f;
            int colour = 0;
            for (int level = 0; level < stack; ++level) {
                colour = (r * 4 + c + level * 2) % static_cast<int>(palette.size());
                const float height = 0.3f + 0.05f * ((r + level) % 3);
                Mesh("Piece", rt::MeshShape::Box, {c - 1.5f, y + height / 2, 3.3f - r}, {0.8f, height, 0.8f},
                     rt::Vec4(palette[colour], 1.0f));
                y += height;
            }
            tops.push_back({{c - 1.5f, y, 3.3f - r}, colour});
        }
    const rt::Picture picture = Frame();
    EXPECT_EQ(renderer->LastStats().instances, static_cast<int>(scene->Root().ChildCount()) - 1);
    for (const Top& top : tops) {
        SCOPED_TRACE("stack top at (" + std::to_string(top.point.x) + ", " + std::to_string(top.point.z) +
                     ")");
        const rt::Vec3 screen = camera->WorldToScreenPoint(top.point);
        ASSERT_TRUE(screen.x >= 0 && screen.x < kWidth && screen.y >= 0 && screen.y < kHeight);
        EXPECT_EQ(NearestHue(PixelAt(picture, *camera, top.point), palette), top.colour);
    }
}

// The same holds for real pieces: each furniture prefab's collision box centre, projected,
// finds one of that prefab's own mesh colours.
TEST_F(RenderTest, FurnitureCentresShowTheirPrefabsColours) {
    const char* names[] = {"Sofa", "Fridge", "Wardrobe", "Piano"};
    rt::Node* eye = scene->CreateNode("Camera");
    eye->SetPosition({0.0f, 3.0f, -3.6f});
    eye->SetEulerAngles({38.0f, 0.0f, 0.0f});
    auto* camera = eye->AddComponent<rt::Camera>();
    for (int i = 0; i < 4; ++i) {
        rt::Node* piece =
            rt::Assets::LoadPrefab(std::string("Prefabs/Cubes/") + names[i]).Instantiate(scene->Root());
        piece->SetPosition({i - 1.5f, 0.0f, 0.0f});
    }
    const rt::Picture picture = Frame();
    for (std::size_t i = 0; i < scene->Root().ChildCount(); ++i) {
        rt::Node* piece = scene->Root().Child(i);
        auto* box = piece->GetComponent<rt::BoxCollider>();
        if (!box) continue;
        SCOPED_TRACE(piece->Name());
        std::vector<rt::Vec3> own;
        for (const rt::MeshRenderer* mesh : piece->GetComponentsInChildren<rt::MeshRenderer>())
            own.push_back(rt::Vec3(mesh->color));
        // The nearest of its own colours and a neutral grey ground: never the ground.
        std::vector<rt::Vec3> choices = own;
        choices.push_back(rt::Vec3(0.80f, 0.76f, 0.66f));
        const rt::Vec3 centre = piece->TransformPoint(box->center);
        const glm::u8vec4 pixel = PixelAt(picture, *camera, centre);
        float best = 1e9f;
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < choices.size(); ++k) {
            const float d = glm::length(rt::Vec3(pixel) / 255.0f - choices[k] * 0.8f);
            if (d < best) {
                best = d;
                nearest = k;
            }
        }
        EXPECT_LT(nearest, own.size())
            << "pixel " << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    }
}

}  // namespace
}  // namespace rendertest
