// The event system: hit testing, presses and clicks, drags and their threshold, the primary
// button rule, and the gesture belonging to the UI.
#include "UiFixture.h"
#include "runtime/Application.h"
#include "runtime/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Mask.h"

namespace uitest {
namespace {

using rt::Vec2;
using Log = std::vector<std::string>;

const Vec2 kCentre{540, 960};

TEST_F(UiTest, TheFrontMostControlGetsThePress) {
    int back = 0, front = 0, overlay = 0;
    ButtonAt(canvasNode, "Back", {400, 400}, {0, 0}, &back);
    ButtonAt(canvasNode, "Front", {200, 200}, {0, 0}, &front);  // later sibling: drawn over Back
    Tap(kCentre);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    Tap(kCentre + Vec2(150, 0));  // only Back is there
    EXPECT_EQ(back, 1);

    // A canvas created earlier in the scene but with a higher sort order is in front.
    rt::Node* top = scene.CreateNode("TopCanvas");
    top->AddComponent<rt::Canvas>()->sortOrder = 5;
    ButtonAt(top, "Overlay", {100, 100}, {0, 0}, &overlay);
    rt::Node* low = scene.CreateNode("LowCanvas");
    low->AddComponent<rt::Canvas>()->sortOrder = -1;
    int lowClicks = 0;
    ButtonAt(low, "Hidden", {1000, 1000}, {0, 0}, &lowClicks);
    Tap(kCentre);
    EXPECT_EQ(overlay, 1);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(lowClicks, 0);
    EXPECT_EQ(events->HitTest(kCentre)->Name(), "Overlay");
}

struct BlockedCase {
    const char* name;
    void (*spoil)(rt::Node& button, rt::Node& page);
    bool pointerStaysWithUi;  // the press still lands on the UI (the board must not get it)
};

class NoPressTest : public UiTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(NoPressTest, TakesNoPress) {
    rt::Node* page = Box(canvasNode, "Page", {1080, 1920});  // a page's content: no picture of its own
    int clicks = 0;
    rt::Button* button = ButtonAt(page, "Button", {300, 150}, {0, 0}, &clicks);
    GetParam().spoil(button->GetNode(), *page);
    Down(kCentre);
    EXPECT_EQ(rt::ui::EventSystem::PointerTaken(), GetParam().pointerStaysWithUi);
    Up(kCentre);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsPressed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoPressTest,
    ::testing::Values(
        BlockedCase{"NotInteractable",
                    [](rt::Node& b, rt::Node&) { b.GetComponent<rt::Button>()->interactable = false; }, true},
        BlockedCase{"ScaledToZero", [](rt::Node& b, rt::Node&) { b.SetLocalScale(rt::Vec3(0.0f)); }, false},
        BlockedCase{"ParentScaledToZeroOnX",
                    [](rt::Node&, rt::Node& p) { p.SetLocalScale(rt::Vec3(0.0f, 1.0f, 1.0f)); }, false},
        BlockedCase{"Hidden", [](rt::Node& b, rt::Node&) { b.SetActive(false); }, false},
        BlockedCase{"PageClosed", [](rt::Node&, rt::Node& p) { p.SetActive(false); }, false},
        BlockedCase{"GroupNotInteractable",
                    [](rt::Node&, rt::Node& p) { p.AddComponent<rt::CanvasGroup>()->interactable = false; },
                    true},
        BlockedCase{"GroupLetsThePointerThrough",
                    [](rt::Node&, rt::Node& p) { p.AddComponent<rt::CanvasGroup>()->blocksRaycasts = false; },
                    false},
        BlockedCase{"MaskedOut",
                    [](rt::Node& b, rt::Node& p) {
                        p.GetComponent<rt::RectTransform>()->SetSize({100, 100});
                        p.GetComponent<rt::RectTransform>()->SetAnchoredPosition({400, 0});
                        p.AddComponent<rt::RectMask>();
                        // Still over the centre of the screen, but outside its page's mask.
                        b.GetComponent<rt::RectTransform>()->SetAnchoredPosition({-400, 0});
                    },
                    false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UiTest, AClickNeedsThePressAndTheReleaseOverTheButton) {
    int clicks = 0;
    rt::Button* button = ButtonAt(canvasNode, "Button", {300, 150}, {0, 0}, &clicks);
    Tap(kCentre);
    EXPECT_EQ(clicks, 1);

    Down(kCentre);
    EXPECT_TRUE(button->IsPressed());
    MoveTo(kCentre + Vec2(0, 400));
    EXPECT_FALSE(button->IsPressed());  // the pressed look goes with the finger
    Up(kCentre + Vec2(0, 400));
    EXPECT_EQ(clicks, 1);

    Down(kCentre);
    MoveTo(kCentre + Vec2(0, 400));
    MoveTo(kCentre + Vec2(20, 0));  // back over it before the release
    Up(kCentre + Vec2(20, 0));
    EXPECT_EQ(clicks, 2);

    Down(kCentre + Vec2(0, 400));  // pressed elsewhere, released over the button
    MoveTo(kCentre);
    Up(kCentre);
    EXPECT_EQ(clicks, 2);

    // Press and release inside one frame still click.
    rt::Input::FeedPointerDown(kCentre);
    rt::Input::FeedPointerUp(kCentre);
    Step();
    EXPECT_EQ(clicks, 3);

    // The hit area follows the node's scale, also as a tween drives it.
    button->GetNode().SetLocalScale(rt::Vec3(2.0f, 2.0f, 1.0f));
    Tap(kCentre + Vec2(250, 0));  // beyond the 150 half-width, inside the doubled one
    EXPECT_EQ(clicks, 4);
    rt::tween::Scale(button->GetNode(), 0.0f, 0.2f);
    Step(8);
    Tap(kCentre);
    EXPECT_EQ(clicks, 4);
}

TEST_F(UiTest, AControlSeesItsWholeGestureInOrder) {
    auto* touch = Box(canvasNode, "Touch", {600, 600})->AddComponent<Recorder>();
    Down(kCentre);
    MoveTo(kCentre + Vec2(-30, 0));
    MoveTo(kCentre + Vec2(-400, 0));  // off the control, still dragging it
    Up(kCentre + Vec2(-400, 0));
    EXPECT_EQ(touch->log, (Log{"down", "begin", "drag", "exit", "drag", "up", "end"}));
    const rt::ui::PointerEventData& last = touch->data.back();
    EXPECT_EQ(last.pressPosition, kCentre);
    EXPECT_EQ(last.position, kCentre + Vec2(-400, 0));
    const rt::ui::PointerEventData& secondDrag = touch->data[4];
    EXPECT_EQ(secondDrag.delta, Vec2(-370, 0));
    EXPECT_TRUE(secondDrag.dragging);
}

TEST_F(UiTest, DragsMeasureInCanvasUnitsOnAnyScreen) {
    rt::Screen::Set(540, 960);  // half the reference: one pixel is two canvas units
    auto* touch = Box(canvasNode, "Touch", {600, 600})->AddComponent<Recorder>();
    Down({270, 480});
    MoveTo({220, 480});
    Up({220, 480});
    ASSERT_GE(touch->data.size(), 3u);
    EXPECT_EQ(touch->data[2].delta, Vec2(-50, 0));
    EXPECT_EQ(touch->data[2].canvasDelta, Vec2(-100, 0));
    EXPECT_EQ(touch->data[2].canvasPressPosition, Vec2(540, 960));
}

struct ThresholdCase {
    int threshold;
    float travel;
    bool drags;
};

class DragThresholdTest : public UiTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DragThresholdTest, ADragBeginsOnceThePointerHasTravelledTheThreshold) {
    const ThresholdCase& c = GetParam();
    events->pixelDragThreshold = c.threshold;
    auto* touch = Box(canvasNode, "Touch", {600, 600})->AddComponent<Recorder>();
    Down(kCentre);
    // Diagonal travel: the distance counts, not one axis.
    MoveTo(kCentre + Vec2(c.travel * 0.6f, -c.travel * 0.8f));
    const bool began = std::find(touch->log.begin(), touch->log.end(), "begin") != touch->log.end();
    EXPECT_EQ(began, c.drags);
    EXPECT_EQ(events->IsDragging(), c.drags);
    Up(kCentre);
    EXPECT_EQ(std::count(touch->log.begin(), touch->log.end(), "end"), c.drags ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragThresholdTest,
                         ::testing::Values(ThresholdCase{10, 0.0f, false}, ThresholdCase{10, 9.9f, false},
                                           ThresholdCase{10, 10.0f, true}, ThresholdCase{30, 29.0f, false},
                                           ThresholdCase{30, 30.0f, true}));

TEST_F(UiTest, OnlyThePrimaryButtonActsOnControls) {
    auto* touch = Box(canvasNode, "Touch", {600, 600})->AddComponent<Recorder>();
    int clicks = 0;
    ButtonAt(canvasNode, "Button", {100, 100}, {0, 0}, &clicks);
    auto frame = [](Vec2 p, int button, bool held, bool down, bool up) {
        rt::ui::PointerFrame f;
        f.position = p;
        f.buttons[static_cast<std::size_t>(button)] = {held, down, up};
        return f;
    };
    for (int button : {1, 2}) {
        events->Process(frame(kCentre + Vec2(200, 0), button, true, true, false));
        events->Process(frame(kCentre + Vec2(100, 0), button, true, false, false));
        events->Process(frame(kCentre + Vec2(100, 0), button, false, false, true));
        events->Process(frame(kCentre, button, true, true, false));
        events->Process(frame(kCentre, button, false, false, true));
    }
    EXPECT_TRUE(touch->log.empty());
    EXPECT_EQ(clicks, 0);
    events->Process(frame(kCentre, 0, true, true, false));
    events->Process(frame(kCentre, 0, false, false, true));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APressOnTheUiKeepsTheWholeGestureFromTheBoard) {
    int clicks = 0;
    ButtonAt(canvasNode, "Button", {300, 150}, {0, 0}, &clicks);
    EXPECT_FALSE(rt::ui::EventSystem::PointerTaken());
    std::vector<bool> taken;
    Down(kCentre);
    taken.push_back(rt::ui::EventSystem::PointerTaken());
    MoveTo({100, 100});  // dragged far off the button
    taken.push_back(rt::ui::EventSystem::PointerTaken());
    Up({100, 100});
    taken.push_back(rt::ui::EventSystem::PointerTaken());
    Step();
    taken.push_back(rt::ui::EventSystem::PointerTaken());
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, false}));

    // A press off the UI belongs to the board, also while it passes over a button.
    Down({100, 100});
    EXPECT_FALSE(rt::ui::EventSystem::PointerTaken());
    MoveTo(kCentre);
    EXPECT_FALSE(rt::ui::EventSystem::PointerTaken());
    Up(kCentre);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, PointerTakenAnswersForThisFrameWhoeverAsksFirst) {
    // A board created before the event system asks in its Update, ahead of the event system.
    struct Board : rt::Component {
        std::vector<bool> seen;
        void Update(float) override { seen.push_back(rt::ui::EventSystem::PointerTaken()); }
    };
    rt::Scene local("Local");
    auto* board = local.CreateNode("Board")->AddComponent<Board>();
    local.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();
    rt::Node* c = local.CreateNode("Canvas");
    c->AddComponent<rt::Canvas>();
    int clicks = 0;
    ButtonAt(c, "Button", {300, 150}, {0, 0}, &clicks);
    auto step = [&local] {
        rt::Input::BeginFrame();
        local.Update(kFrame);
    };
    rt::Input::FeedPointerDown(kCentre);
    step();
    rt::Input::FeedPointerUp(kCentre);
    step();
    step();
    EXPECT_EQ(board->seen, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(clicks, 1);  // processed once per frame, not once per question
}

TEST_F(UiTest, AControlThatGoesAwayMidGestureIsDroppedSafely) {
    int clicks = 0;
    rt::Button* button = ButtonAt(canvasNode, "Button", {300, 150}, {0, 0}, &clicks);
    Down(kCentre);
    button->GetNode().Destroy();
    Step();  // destroyed at the end of this frame
    EXPECT_TRUE(rt::ui::EventSystem::PointerTaken());
    Up(kCentre);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events->PressedControl(), nullptr);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, OverlaysOfThePersistentSceneTakePressesOverTheActiveScene) {
    int game = 0, overlay = 0;
    rt::Application running;
    rt::Screen::Set(1080, 1920);  // the fixture's screen, for this application too
    running.RegisterScene("GAME", [&game](rt::Scene& s) {
        s.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();
        rt::Node* c = s.CreateNode("Canvas");
        c->AddComponent<rt::Canvas>();
        auto* button = rt::ui::CreateRectNode(*c, "Play", {400, 400})->AddComponent<rt::Button>();
        button->onClick = [&game] { ++game; };
    });
    running.LoadScene("GAME");
    rt::Node* adCanvas = running.PersistentScene().CreateNode("AdScreen");
    adCanvas->AddComponent<rt::Canvas>()->sortOrder = 100;
    rt::Node* close = rt::ui::CreateRectNode(*adCanvas, "Close", {100, 100}, {0, 100});
    close->AddComponent<rt::Button>()->onClick = [&overlay] { ++overlay; };

    for (rt::Vec2 p : {kCentre, kCentre + rt::Vec2(0, 100)}) {
        rt::Input::FeedPointerDown(p);
        running.Step();
        rt::Input::FeedPointerUp(p);
        running.Step();
    }
    EXPECT_EQ(game, 1);
    EXPECT_EQ(overlay, 1);
}

}  // namespace
}  // namespace uitest
