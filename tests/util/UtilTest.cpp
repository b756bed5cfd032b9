// The support utilities: the touch relay, the fit of UI elements to tall screens, the drag
// threshold by pixel density and the frame-time readout.
#include <gtest/gtest.h>

#include "../ui/UiFixture.h"
#include "runtime/Profiler.h"
#include "util/DragThresholdUtil.h"
#include "util/FPSDesp.h"
#include "util/UIAutoFix.h"
#include "util/UITouch.h"

namespace {

using rt::Vec2;
using uitest::UiTest;

// The middle of the default 1080 × 1920 screen, and so of the centred 600 × 600 panel, which spans
// x from 240 to 840.
const Vec2 kCentre{540, 960};

// Puts one relay on a panel and listens to its six events. Every raise appends a name to `log` and
// the pointer position to `positions`, so the two lists stay in step.
class UITouchTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The counters are global, so calls made by earlier tests would otherwise add to the
        // counts checked here.
        rt::Profiler::Reset();
        touch = Box(canvasNode, "Panel", {600, 600})->AddComponent<UITouch>();
        touch->GetNode().AddComponent<rt::Image>();
        // The inner lambda's reference is to the relay's own event, not to this parameter, so it
        // remains valid after `note` returns. The position is read when the event is raised, so
        // the relay must store the pointer data before it calls its listeners.
        auto note = [this](const char* what, UITouch::TouchEvent& event) {
            event.AddListener([this, what, &event] {
                log.emplace_back(what);
                positions.push_back(event.eventData.position);
            });
        };
        note("down", touch->OnTouchDown());
        note("up", touch->OnTouchUp());
        note("exit", touch->OnTouchExit());
        note("begin", touch->OnBeginSlider());
        note("slide", touch->OnSlider());
        note("end", touch->OnEndSlider());
    }

    UITouch* touch = nullptr;
    std::vector<std::string> log;
    std::vector<Vec2> positions;
};

TEST_F(UITouchTest, RelaysTheWholeGestureWithItsPointerData) {
    Down(kCentre);
    MoveTo(kCentre + Vec2(-40, 0));
    MoveTo(kCentre + Vec2(-400, 0));  // off the panel: the finger has left it
    Up(kCentre + Vec2(-400, 0));
    // The move of 40 passes the drag threshold, so begin and the first slide come in the same
    // frame. At -400 the finger is at x = 140, outside the panel: exit comes before that frame's
    // slide, yet the drag carries on. On release, up precedes end.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "slide", "exit", "slide", "up", "end"}));
    EXPECT_EQ(positions.front(), kCentre);
    EXPECT_EQ(touch->OnSlider().eventData.position, kCentre + Vec2(-400, 0)) << "kept until the next raise";
    EXPECT_EQ(touch->OnBeginSlider().eventData.pressPosition, kCentre);
    // The profiler name covers more than the OnSlider event, which is raised only twice in this
    // gesture.
    EXPECT_EQ(rt::Profiler::Count("UITouch.OnSlider"), 4u) << "begin, both moves and the end";
    EXPECT_EQ(rt::Profiler::Count("UITouch.OnTouchDown"), 1u);
}

// Switched off mid-gesture (a closing panel), the relay raises nothing more, not even the end.
TEST_F(UITouchTest, ANonInteractableRelayRaisesNothing) {
    // Added after the fixture's own listener. The slide that would follow begin in the same frame
    // must already be held back.
    touch->OnBeginSlider().AddListener([this] { touch->interactable = false; });
    Down(kCentre);
    MoveTo(kCentre + Vec2(-60, 0));
    MoveTo(kCentre + Vec2(-120, 0));
    Up(kCentre + Vec2(-120, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "begin"}));

    // A second gesture that starts while the relay is switched off: even the press stays silent.
    log.clear();
    Down(kCentre);
    Up(kCentre);
    EXPECT_TRUE(log.empty());
}

TEST_F(UITouchTest, OtherButtonsRaiseNothing) {
    // Frames go straight to the event system because the fixture's Down and Up helpers take no
    // button number. The three flags stand for went down, is held and went up.
    for (int button : {1, 2}) {
        rt::ui::PointerFrame press, release;
        press.position = release.position = kCentre;
        press.buttons[static_cast<std::size_t>(button)] = {true, true, false};
        release.buttons[static_cast<std::size_t>(button)] = {false, false, true};
        events->Process(press);
        events->Process(release);
    }
    EXPECT_TRUE(log.empty());
}

// One screen size, with `moves` telling whether it is tall enough for the elements to be shifted.
struct FixCase {
    const char* name;
    int width, height;
    bool moves;
};

class UIAutoFixTest : public UiTest, public ::testing::WithParamInterface<FixCase> {};

// Elements in the middle move away from the centre by the sign of their y, so the one at 0 stays
// put. The second Apply must change nothing; a repeat would shift everything by 200.
TEST_P(UIAutoFixTest, TallScreensMoveTheListedElementsApart) {
    const FixCase& c = GetParam();
    rt::Screen::Set(c.width, c.height);
    rt::Node* above = Box(canvasNode, "Above", {100, 100}, {0, 300});
    rt::Node* below = Box(canvasNode, "Below", {100, 100}, {0, -300});
    rt::Node* centre = Box(canvasNode, "Centre", {100, 100}, {0, 0});
    rt::Node* top = Box(canvasNode, "Top", {1080, 200}, {0, -100}, {0.5f, 1.0f});
    rt::Node* bottom = Box(canvasNode, "Bottom", {1080, 200}, {0, 100}, {0.5f, 0.0f});
    auto* fix = scene.CreateNode("Fix")->AddComponent<UIAutoFix>();
    fix->UIAdaptList = {{AnchorPreSet::MIDDLE, above},
                        {AnchorPreSet::MIDDLE, below},
                        {AnchorPreSet::MIDDLE, centre},
                        {AnchorPreSet::TOP, top, 100.0f, true, 40.0f},
                        {AnchorPreSet::BUTTOM, bottom}};
    fix->Apply();
    fix->Apply();  // once only
    auto y = [](rt::Node* n) { return n->GetComponent<rt::RectTransform>()->AnchoredPosition().y; };
    // The same 100 is expected on the 720 and the 1080 wide screen, so the shift is in canvas
    // units and not in screen pixels.
    const float d = c.moves ? 100.0f : 0.0f;
    EXPECT_FLOAT_EQ(y(above), 300.0f + d);
    EXPECT_FLOAT_EQ(y(below), -300.0f - d);
    EXPECT_FLOAT_EQ(y(centre), 0.0f);
    EXPECT_FLOAT_EQ(y(top), -100.0f - d) << "the top comes down";
    EXPECT_FLOAT_EQ(y(bottom), 100.0f + d) << "the bottom goes up";
    // Only the top entry asks for extra height: its flag and 40 turn 200 into 240, and again only
    // on a tall screen.
    EXPECT_FLOAT_EQ(top->GetComponent<rt::RectTransform>()->Height(), c.moves ? 240.0f : 200.0f);
}

// The tall screens have a height-to-width ratio of about 2.167. The 750 × 1334 phone, at 1.7787,
// is a hair above the design's 1.7778 and must still not move, so a plain "taller than the design"
// test would fail. The lambda's names become test names, which must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, UIAutoFixTest,
                         ::testing::Values(FixCase{"Tall1080x2340", 1080, 2340, true},
                                           FixCase{"Tall720x1560", 720, 1560, true},
                                           FixCase{"Design1080x1920", 1080, 1920, false},
                                           FixCase{"Tablet1536x2048", 1536, 2048, false},
                                           FixCase{"Phone750x1334", 750, 1334, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// The results follow density / 160: 10 × 400 / 160 = 25. At 100 the formula would give 6.25, and
// the base of 10 is kept instead.
TEST(DragThresholdUtilTest, ScalesWithDensityAndNeverShrinks) {
    EXPECT_EQ(DragThresholdUtil::ScaledThreshold(10, 320.0f), 20);
    EXPECT_EQ(DragThresholdUtil::ScaledThreshold(10, 400.0f), 25);
    EXPECT_EQ(DragThresholdUtil::ScaledThreshold(10, 480.0f), 30);
    EXPECT_EQ(DragThresholdUtil::ScaledThreshold(10, 100.0f), 10);
}

TEST_F(UiTest, DragThresholdUtilSetsTheEventSystemsThresholdOnStart) {
    rt::Screen::Set(1080, 1920, 400.0f);
    events->GetNode().AddComponent<DragThresholdUtil>();
    Step();
    // The component does its work when it starts, which takes a frame; adding it is not enough.
    EXPECT_EQ(events->pixelDragThreshold, 25);
    Step();
    // Scaling the current value again each frame would have raised it to about 62 by now.
    EXPECT_EQ(events->pixelDragThreshold, 25) << "only when it first starts";
}

TEST_F(UiTest, FrameReadoutSmoothsTowardsTheFrameTimeAndTogglesWithF) {
    EXPECT_EQ(FPSDesp::Readout(0.0f), "0.0 ms (0 fps)") << "no division by zero before the first frame";
    FPSDesp* readout = FPSDesp::Create(scene, true);
    // The readout closes in on the frame time gradually, so it takes many equal frames to come
    // within the tolerance below.
    Step(200);
    EXPECT_NEAR(readout->deltaTime, 1.0f / 30.0f, 1e-5f);
    EXPECT_EQ(readout->Label()->text, "33.3 ms (30 fps)");
    EXPECT_FLOAT_EQ(readout->Label()->fontSize, 38.0f) << "2 % of a 1920-pixel screen, in whole pixels";
    EXPECT_EQ(readout->Label()->alignment, rt::ui::TextAnchor::UpperLeft);

    // A key counts once a frame has latched it. No key-up is fed between the two presses, and each
    // still toggles the readout.
    rt::Input::FeedKeyDown('f');
    Step();
    EXPECT_FALSE(readout->Shown());
    rt::Input::FeedKeyDown('f');
    Step();
    EXPECT_TRUE(readout->Shown());
}

}  // namespace
