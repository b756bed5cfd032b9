// Scroll views: dragging, inertia, the elastic and clamped ends, and buttons inside them.
#include <cmath>

#include "UiFixture.h"
#include "runtime/ui/DrawList.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/ScrollRect.h"

namespace uitest {
namespace {

using rt::Vec2;

constexpr int kRows = 100;
constexpr float kRowHeight = 120.0f;
constexpr float kViewHeight = 1200.0f;

class ScrollTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        viewport = Box(canvasNode, "Viewport", {800, kViewHeight});
        viewport->AddComponent<rt::Image>();
        viewport->AddComponent<rt::RectMask>();
        scroll = viewport->AddComponent<rt::ScrollRect>();
        content = Box(viewport, "Content", {800, kRows * kRowHeight}, {0, 0}, {0.5f, 1.0f});
        scroll->content = content->GetComponent<rt::RectTransform>();
        for (int i = 0; i < kRows; ++i)
            ButtonAt(content, "Slot" + std::to_string(i), {700, 100}, {0, -kRowHeight * (i + 0.5f)}, &clicks)
                ->GetNode()
                .GetComponent<rt::RectTransform>()
                ->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        Step();
    }

    // The content's top edge above the viewport's top edge, in canvas units.
    float Scrolled() const { return content->GetComponent<rt::RectTransform>()->AnchoredPosition().y; }
    float MaxScroll() const { return kRows * kRowHeight - kViewHeight; }

    void Drag(Vec2 from, Vec2 to, int frames) {
        Down(from);
        for (int i = 1; i <= frames; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / frames));
        Up(to);
    }

    rt::Node* viewport = nullptr;
    rt::Node* content = nullptr;
    rt::ScrollRect* scroll = nullptr;
    int clicks = 0;
};

TEST_F(ScrollTest, ATapClicksTheSlotAndADragScrollsInstead) {
    Tap({540, 960 + 600 - 60});  // Slot0, at the top of the viewport
    EXPECT_EQ(clicks, 1);
    scroll->inertia = false;
    Drag({540, 700}, {540, 940}, 6);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(Scrolled(), 240.0f, 0.01f);  // the content followed the finger from the press on
    // Two rows went up: Slot2 is where Slot0 was.
    Tap({540, 960 + 600 - 60});
    EXPECT_EQ(events->HitTest({540, 960 + 600 - 60})->Name(), "Slot2");
    EXPECT_EQ(clicks, 2);
    // Slot1 now lies above the viewport, masked out: nothing is hit there, and slots wholly
    // outside the viewport are not drawn.
    EXPECT_EQ(events->HitTest({540, 960 + 650}), nullptr);
    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    EXPECT_EQ(list.Find(content->FindChild("Slot1"), rt::ui::DrawKind::Image), nullptr);
    EXPECT_NE(list.Find(content->FindChild("Slot2"), rt::ui::DrawKind::Image), nullptr);  // partly in view
    EXPECT_NE(list.Find(content->FindChild("Slot11"), rt::ui::DrawKind::Image), nullptr);
    EXPECT_EQ(list.Find(content->FindChild("Slot12"), rt::ui::DrawKind::Image), nullptr);
}

TEST_F(ScrollTest, AFlingGlidesOnSlowsDownAndSettlesWithinTheEnds) {
    Drag({540, 400}, {540, 1400}, 4);  // fast: 250 units a frame
    const float released = Scrolled();
    Step();
    EXPECT_GT(scroll->Velocity().y, 1000.0f);
    Step(5);
    EXPECT_GT(Scrolled(), released + 100.0f);  // inertia carries it on
    Step(30 * 5);
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
    EXPECT_GE(Scrolled(), 0.0f);
    EXPECT_LE(Scrolled(), MaxScroll());

    // Flung hard toward the bottom end: overshoots, springs back to exactly the end.
    scroll->SetVerticalNormalizedPosition(0.1f);
    scroll->SetVelocity({0.0f, 20000.0f});
    Step(30 * 6);
    EXPECT_NEAR(Scrolled(), MaxScroll(), 0.05f);
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.0f, 1e-4f);
}

TEST_F(ScrollTest, PullingPastTheTopStretchesLessThanTheFingerAndSpringsBack) {
    Down({540, 1000});
    MoveTo({540, 900});
    MoveTo({540, 600});  // 400 down from the top end
    EXPECT_LT(Scrolled(), 0.0f);
    EXPECT_GT(Scrolled(), -400.0f);
    Up({540, 600});
    Step(30);
    EXPECT_NEAR(Scrolled(), 0.0f, 0.05f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-4f);

    scroll->movementType = rt::ScrollRect::MovementType::Clamped;
    Drag({540, 1000}, {540, 500}, 3);
    EXPECT_NEAR(Scrolled(), 0.0f, 1e-3f);
}

TEST_F(ScrollTest, APressStopsAGlide) {
    Drag({540, 400}, {540, 1400}, 4);
    Step(3);
    ASSERT_GT(std::fabs(scroll->Velocity().y), 0.0f);
    Down({540, 960});
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
    const float held = Scrolled();
    Step(10);
    EXPECT_EQ(Scrolled(), held);
    Up({540, 960});
}

}  // namespace
}  // namespace uitest
