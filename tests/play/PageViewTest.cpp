// A page's 3D view drawn as a player sees it: the model on its own stage, lit by the view's light,
// shown by the raw image between the page's background and its buttons; off with the page.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "pages/PageView3D.h"
#include "runtime/Graphic.h"
#include "runtime/gl/UiDrawer.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiPrefabs.h"

namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

const Vec4 kPageColour{0.2f, 0.3f, 0.9f, 1.0f};
const Vec4 kButtonColour{1.0f, 1.0f, 1.0f, 1.0f};
// The sofa's cloth.
const Vec3 kSofa{0x3f / 255.0f, 0x8c / 255.0f, 0x86 / 255.0f};

class PageViewTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A board beside the origin with its sun, seen by a game camera that leaves the pages' layer out.
        Mesh("Board", rt::MeshShape::Box, Vec3(0.0f), Vec3(2.0f, 0.2f, 2.0f), Vec4(0.9f, 0.2f, 0.1f, 1.0f));
        scene->CreateNode("Sun")->AddComponent<rt::Light>();
        game = CameraAt({0.0f, 4.0f, -6.0f}, {30.0f, 0.0f, 0.0f});
        game->cullingMask = ~PageView3D::kLayerMask;
        rt::Node* canvasNode = scene->CreateNode("Canvas");
        canvasNode->AddComponent<rt::Canvas>();
        page = canvasNode->CreateChild("Page");
        auto* rect = page->AddComponent<rt::RectTransform>();
        rect->SetAnchors(Vec2(0.0f), Vec2(1.0f));
        rect->SetSizeDelta(Vec2(0.0f));
        background = page->AddComponent<rt::Image>();
        background->color = kPageColour;
        PageView3D::Options options;
        options.turnDegreesPerSecond = 40.0f;
        view = PageView3D::Create(*page, "View", {1000.0f, 1000.0f}, options);
        button = rt::ui::CreateRectNode(*page, "Button", Vec2(160.0f))->AddComponent<rt::Image>();
        button->color = kButtonColour;
    }

    rt::Picture Draw() {
        window->PollEvents();
        renderer->RenderScene(*scene);
        renderer->Ui().Draw(*scene);
        renderer->FinishFrame();
        return renderer->ReadScreen();
    }

    // How many pixels of the picture show the sofa's cloth.
    static int SofaPixels(const rt::Picture& picture) {
        int count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const glm::u8vec4 p = picture.At(x, y);
                if (rendertest::NearestHue(
                        p, {kSofa, Vec3(kPageColour), Vec3(1.0f), Vec3(0.9f, 0.2f, 0.1f)}) == 0 &&
                    p.g > 40)
                    ++count;
            }
        return count;
    }

    rt::Camera* game = nullptr;
    rt::Node* page = nullptr;
    rt::Image* background = nullptr;
    PageView3D* view = nullptr;
    rt::Image* button = nullptr;
};

TEST_F(PageViewTest, TheModelShowsBetweenThePageBackgroundAndItsButtons) {
    view->ShowPrefab("Prefabs/Cubes/Sofa");
    const rt::Picture picture = Draw();
    rendertest::ExpectMatchesGolden(picture, "page-view");

    EXPECT_GT(SofaPixels(picture), picture.width * picture.height / 40) << "the sofa fills its view";
    const glm::u8vec4 middle = picture.At(picture.width / 2, picture.height / 2);
    EXPECT_EQ(middle, glm::u8vec4(255)) << "the button lies over the model";
    // The view's corners are clear: the page's own background shows there.
    const rt::ui::Rect shown = view->GetNode().GetComponent<rt::RectTransform>()->ScreenRect();
    const glm::u8vec4 corner =
        picture.At(static_cast<int>(shown.min.x) + 2, picture.height - static_cast<int>(shown.min.y) - 3);
    EXPECT_NEAR(corner.b, kPageColour.b * 255.0f, 3.0f);
    EXPECT_NEAR(corner.r, kPageColour.r * 255.0f, 3.0f);
    // The texture has the raw image's size on the screen.
    EXPECT_NEAR(view->Texture()->width, shown.size.x, 1.0f);
    EXPECT_NEAR(view->Texture()->height, shown.size.y, 1.0f);
}

TEST_F(PageViewTest, TheBoardsCameraNeverDrawsTheStageAndTheViewNeverDrawsTheBoard) {
    view->ShowPrefab("Prefabs/Cubes/Sofa");
    page->SetActive(false);
    const rt::Picture board = Draw();
    EXPECT_EQ(SofaPixels(board), 0);
    EXPECT_EQ(renderer->LastStats().cameras, 1) << "the closed page's camera is off";
    EXPECT_FALSE(view->Stage().ActiveSelf());

    // Something of the board's layer right on the stage: the view leaves it out.
    Mesh("Intruder", rt::MeshShape::Box, view->Stage().Position(), Vec3(3.0f), Vec4(1.0f, 0.0f, 1.0f, 1.0f));
    page->SetActive(true);
    Draw();
    EXPECT_EQ(renderer->LastStats().cameras, 2);
    const rt::Picture seen = renderer->ReadTexture(*view->Texture());
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x) {
            const glm::u8vec4 p = seen.At(x, y);
            ASSERT_FALSE(p.r > 150 && p.g < 60 && p.b > 150) << "the board's layer at " << x << "," << y;
        }
    EXPECT_GT(SofaPixels(seen), 0);
}

// The board's sun lights the board; the view is lit by its own light alone.
TEST_F(PageViewTest, TheViewIsLitByItsOwnLight) {
    view->ShowPrefab("Prefabs/Cubes/Sofa");
    auto brightness = [this] {
        Draw();
        const rt::Picture seen = renderer->ReadTexture(*view->Texture());
        long long sum = 0;
        for (std::size_t i = 0; i < seen.rgba.size(); i += 4)
            sum += seen.rgba[i] + seen.rgba[i + 1] + seen.rgba[i + 2];
        return sum;
    };
    const long long lit = brightness();
    scene->Find("Sun")->GetComponent<rt::Light>()->intensity = 3.0f;
    EXPECT_EQ(brightness(), lit);
    view->GetLight().intensity = 0.1f;
    EXPECT_LT(brightness(), lit * 3 / 4);
}

TEST_F(PageViewTest, TheTurntableTurnsTheModelInPlaceAndStaysInFrame) {
    rt::Node* sofa = view->ShowPrefab("Prefabs/Cubes/Sofa");
    EXPECT_EQ(sofa->Layer(), PageView3D::kLayer);
    for (const rt::Node* child : sofa->Children())
        EXPECT_EQ(child->Layer(), PageView3D::kLayer) << child->Name();
    const int before = SofaPixels(Draw());
    scene->Update(1.5f);
    EXPECT_NEAR(view->ModelRoot().LocalEulerAngles().y, 60.0f, 0.01f);
    const rt::Picture turned = Draw();
    EXPECT_GT(SofaPixels(turned), before / 2);
    // Nothing of the sofa touches the texture's edge.
    const rt::Picture texture = renderer->ReadTexture(*view->Texture());
    for (int i = 0; i < texture.width; ++i) {
        EXPECT_EQ(texture.At(i, 0).a, 0);
        EXPECT_EQ(texture.At(i, texture.height - 1).a, 0);
        EXPECT_EQ(texture.At(0, i * texture.height / texture.width).a, 0);
        EXPECT_EQ(texture.At(texture.width - 1, i * texture.height / texture.width).a, 0);
    }
    // A new model replaces the old one and starts unturned.
    view->ShowPrefab("Prefabs/Cubes/Chair");
    EXPECT_NEAR(view->ModelRoot().LocalEulerAngles().y, 0.0f, 0.01f);
    EXPECT_TRUE(sofa->IsDestroyed());
}

TEST_F(PageViewTest, EveryViewHasAStageOfItsOwn) {
    PageView3D* second = PageView3D::Create(*page, "Second", {300.0f, 300.0f}, PageView3D::Options{});
    EXPECT_GE(glm::distance(second->Stage().Position(), view->Stage().Position()), PageView3D::kStageSpacing);
    EXPECT_NE(view->Stage().Name(), second->Stage().Name());
    view->ShowPrefab("Prefabs/Cubes/Sofa");
    Draw();
    const rt::Picture empty = renderer->ReadTexture(*second->Texture());
    for (std::size_t i = 3; i < empty.rgba.size(); i += 4)
        ASSERT_EQ(empty.rgba[i], 0) << "the second view sees the sofa";
    const std::string stage = second->Stage().Name();
    second->GetNode().Destroy();
    scene->Update(0.0f);
    EXPECT_EQ(scene->Root().FindChild(stage), nullptr) << "the stage goes with its view";
}

}  // namespace
