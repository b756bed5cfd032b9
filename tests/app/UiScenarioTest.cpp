// The game through its UI, as the scenario runner drives it: buttons pressed through the event
// system, drags on the screen, and what the dump shows of the open pages.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ScenarioJson.h"
#include "app/ScenarioRunner.h"
#include "core/GameManager.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"

namespace {

using Json = nlohmann::json;
using rt::Vec2;

// 720 × 1280 pixels show 1080 × 1920 canvas units.
constexpr float kPixelsPerUnit = 720.0f / 1080.0f;

class UiScenarioTest : public ::testing::Test {
protected:
    // Runs script lines, then dumps.
    Json Run(const std::string& lines) { return scenariotest::Run(runner, lines); }
    static Json PageIn(const Json& dump, const std::string& page) { return scenariotest::PageIn(dump, page); }
    static Json ButtonIn(const Json& dump, const std::string& page, const std::string& name) {
        return scenariotest::ButtonIn(dump, page, name);
    }
    static Vec2 Centre(const Json& button) {
        const Json& r = button["rect"];
        return {r[0].get<float>() + r[2].get<float>() * 0.5f, r[1].get<float>() + r[3].get<float>() * 0.5f};
    }
    static std::string DragLine(Vec2 from, Vec2 to, int frames) {
        std::ostringstream line;
        line << "drag " << from.x << " " << from.y << " " << to.x << " " << to.y << " " << frames;
        return line.str();
    }
    static Json Cells(const Json& dump) {
        Json cells = Json::array();
        for (const Json& p : dump["pieces"]) cells.push_back(p["cur"]);
        return cells;
    }
    SettingPage& Settings() { return *PageManager::Instance->settingPage; }
    float PanelX() { return Settings().boardRoot->LocalPosition().x; }

    ScenarioRunner runner;
};

TEST_F(UiScenarioTest, TheDumpShowsTheSceneAndTheOpenPagesTopMostFirst) {
    const Json loading = Run("frames 3");
    EXPECT_EQ(loading["scene"], "LOADING");
    EXPECT_TRUE(loading["ui"].empty());

    const Json hud = Run("start");
    EXPECT_EQ(hud["scene"], "GAME");
    ASSERT_EQ(hud["ui"].size(), 1u);
    EXPECT_EQ(hud["ui"][0]["page"], "GamePage");
    EXPECT_EQ(hud["ui"][0]["texts"]["levelText"], "STAGE\n1");
    const Json undo = ButtonIn(hud, "GamePage", "unDOBtn");
    EXPECT_FALSE(undo["interactable"]) << "nothing to take back yet";
    EXPECT_TRUE(undo["visible"]);
    EXPECT_NEAR(undo["rect"][2].get<float>(), 160.0f * kPixelsPerUnit, 0.01f);
    for (const char* name : {"SettingBtn", "FurnitureBtn", "ResetBtn"})
        EXPECT_TRUE(ButtonIn(hud, "GamePage", name)["visible"]) << name;

    const Json settings = Run("press SettingBtn");
    ASSERT_EQ(settings["ui"].size(), 2u);
    EXPECT_EQ(settings["ui"][0]["page"], "SettingPage");
    EXPECT_EQ(settings["ui"][1]["page"], "GamePage");
    EXPECT_TRUE(ButtonIn(settings, "SettingPage", "CloseBtn")["visible"]);
}

// A drag that starts on a HUD button is the UI's: the board under it never sees it, even where
// the button lies over a stack.
TEST_F(UiScenarioTest, ADragThatStartsOnAHudButtonLeavesTheBoardUnchanged) {
    const Json before = Run("set userNormalPassLevel 9\nstart");
    // The settings button moved over the stack at (0, 0), whose neighbour to the right stands.
    const Vec2 stack = *runner.StackTouchPoint(0, 0);
    auto* settings =
        PageManager::Instance->gamePage->content->FindChild("SettingBtn")->GetComponent<rt::RectTransform>();
    const Vec2 shift = (stack - Centre(ButtonIn(before, "GamePage", "SettingBtn"))) / kPixelsPerUnit;
    settings->SetAnchoredPosition(settings->AnchoredPosition() + shift);
    const std::string drag = DragLine(stack, stack + Vec2(120.0f, 0.0f), 6);

    const Json after = Run(drag + "\nsettle");
    EXPECT_EQ(Cells(after), Cells(before));
    EXPECT_TRUE(after["level"]["undo"].empty());
    EXPECT_EQ(after["ui"].size(), 1u) << "a drag off the button is no click";

    // The same drag with the button out of the way flips the stack.
    settings->SetAnchoredPosition(settings->AnchoredPosition() - shift);
    const Json flipped = Run(drag + "\nsettle");
    EXPECT_NE(Cells(flipped), Cells(before));
    EXPECT_EQ(flipped["level"]["undo"].size(), 1u);
}

// The HUD's pictures over the board (the key row, the level plate) let touches through to it.
TEST_F(UiScenarioTest, ADragThatStartsOnTheKeyRowOrTheLevelPlateFlipsTheStackBeneath) {
    for (const char* decoration : {"keyGroup", "LevelPlate"}) {
        SCOPED_TRACE(decoration);
        ScenarioRunner game;
        const Json before = scenariotest::Run(game, "set userNormalPassLevel 9\nstart");
        const Vec2 stack = *game.StackTouchPoint(0, 0);
        rt::Node* node = PageManager::Instance->gamePage->content->FindChild(decoration);
        node->SetActive(true);
        auto* rect = node->GetComponent<rt::RectTransform>();
        const Vec2 shift = (stack - rect->ScreenRect().Center()) / kPixelsPerUnit;
        rect->SetAnchoredPosition(rect->AnchoredPosition() + shift);

        const Json after = scenariotest::Run(game, DragLine(stack, stack + Vec2(120.0f, 0.0f), 6) + "\nsettle");
        EXPECT_NE(Cells(after), Cells(before));
        EXPECT_EQ(after["level"]["undo"].size(), 1u);
    }
}

TEST_F(UiScenarioTest, TheDoorButtonShowsOnlyOnceThePileIsLoaded) {
    const Json start = Run("start");
    EXPECT_FALSE(ButtonIn(start, "GamePage", "passGameButton")["visible"]);
    const Json hidden = Run("press passGameButton");
    EXPECT_EQ(hidden["frame"], start["frame"]) << "a hidden button is not pressed";

    const Json loading = Run("slide 0 0 right\nframes 20");
    EXPECT_TRUE(loading["level"]["passGame"]);
    EXPECT_FALSE(ButtonIn(loading, "GamePage", "passGameButton")["visible"]) << "the truck is still loading";
    const Json loaded = Run("settle");
    EXPECT_TRUE(ButtonIn(loaded, "GamePage", "passGameButton")["visible"]);
    EXPECT_TRUE(PageManager::Instance->gamePage->passGameFinger->ActiveSelf());

    const Json closed = Run("door\nwait 1");
    EXPECT_EQ(closed["car"]["takeStep"], 1);
    EXPECT_FALSE(PageManager::Instance->gamePage->passGameFinger->ActiveSelf());
    EXPECT_FALSE(PageManager::Instance->gamePage->passGamePrompt->GetNode().ActiveSelf());
    EXPECT_TRUE(ButtonIn(closed, "GamePage", "passGameButton")["visible"]) << "for the next doors";
}

// While the settings are open the board takes nothing; a long drag to the left puts them away,
// and the board is free again once the panel has slid out.
TEST_F(UiScenarioTest, SettingsHoldTheLockAndALongDragClosesThem) {
    const Json start = Run("set userNormalPassLevel 9\nstart");
    const Json open = Run("press SettingBtn\nwait 0.6");
    EXPECT_EQ(open["level"]["lockCnt"], 1);
    EXPECT_NEAR(PanelX(), 0.0f, 1e-3f);
    const Json slid = Run("slide 0 0 right\nwait 1");
    EXPECT_EQ(Cells(slid), Cells(start)) << "the board takes no input under the settings";

    // 160 canvas units to the left: past 150, the closing starts at once.
    const Json dragged = Run("pointer down 360 640\npointer move 310 640\npointer move 253.3333 640");
    EXPECT_TRUE(Settings().Closing());
    const Json released = Run("pointer up\nwait 0.3");
    EXPECT_EQ(released["level"]["lockCnt"], 1) << "held until the panel has slid out";
    EXPECT_TRUE(Settings().IsOpen());
    EXPECT_LT(PanelX(), -160.0f) << "gone on from the finger, not back";
    const Json closed = Run("wait 0.2");
    EXPECT_EQ(closed["level"]["lockCnt"], 0);
    EXPECT_FALSE(Settings().IsOpen());
    ASSERT_EQ(closed["ui"].size(), 1u);
    const Json played = Run("slide 0 0 right\nsettle");
    EXPECT_NE(Cells(played), Cells(start));
}

struct DragCase {
    const char* name;
    float dx;     // canvas units, to the right
    float heldX;  // where the panel is while the finger holds
};

class SettingsDragTest : public UiScenarioTest, public ::testing::WithParamInterface<DragCase> {};

// Measured in canvas units from where the finger went down: the panel follows the finger on
// any screen.
TEST_P(SettingsDragTest, ShortDragsMoveThePanelWithTheFingerAndItBouncesBack) {
    const DragCase& c = GetParam();
    Run("start\npress SettingBtn\nwait 0.6");
    const Vec2 centre(360.0f, 640.0f), to = centre + Vec2(c.dx * kPixelsPerUnit, 0.0f);
    Run("pointer down 360 640\npointer move " + std::to_string(to.x * 0.5f + 180.0f) + " 640\npointer move " +
        std::to_string(to.x) + " 640");
    EXPECT_NEAR(PanelX(), c.heldX, 0.05f);
    Run("pointer up\nwait 0.4");
    EXPECT_NEAR(PanelX(), 0.0f, 1e-3f);
    EXPECT_TRUE(Settings().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Drags, SettingsDragTest,
                         ::testing::Values(DragCase{"FortyLeftStays", -40.0f, 0.0f},
                                           DragCase{"ToTheRightStays", 200.0f, 0.0f},
                                           DragCase{"HundredLeftFollows", -100.0f, -100.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(UiScenarioTest, ADragOfAHundredBouncesBackInFourTenthsOfASecond) {
    Run("start\npress SettingBtn\nwait 0.6\npointer down 400 640\npointer move 366.6667 640\npointer move "
        "333.3333 "
        "640");
    EXPECT_NEAR(PanelX(), -100.0f, 0.05f);
    Run("pointer up\nframes 6");
    EXPECT_LT(PanelX(), -1.0f) << "still on its way";
    Run("frames 6");
    EXPECT_NEAR(PanelX(), 0.0f, 1e-3f);
}

// The switches store "True" or "False"; turning sound off clicks, turning it on is silent; turning
// vibration on gives one pulse as a sample.
TEST_F(UiScenarioTest, SwitchesStoreTheirSettingsWithTheirClicksAndPulse) {
    Run("set isOpenVibrations True\nset isOpenSound True\nstart\npress SettingBtn\nwait 0.6");
    const Json soundOff = Run("press SoundBtn");
    EXPECT_EQ(soundOff["store"]["isOpenSound"], "False");
    EXPECT_EQ(soundOff["sounds"], Json::array({"button"}));
    const Json soundOn = Run("press SoundBtn");
    EXPECT_EQ(soundOn["store"]["isOpenSound"], "True");
    EXPECT_TRUE(soundOn["sounds"].empty());

    const Json vibrationOff = Run("press Vibration");
    EXPECT_EQ(vibrationOff["store"]["isOpenVibrations"], "False");
    EXPECT_EQ(vibrationOff["haptics"], 0);
    const Json vibrationOn = Run("press Vibration");
    EXPECT_EQ(vibrationOn["store"]["isOpenVibrations"], "True");
    EXPECT_EQ(vibrationOn["haptics"], 1);
    EXPECT_EQ(PageManager::Instance->settingPage->vibrateSwitchImg->sprite, "UI/Game/SwitchOn");
}

TEST_F(UiScenarioTest, SettingsCloseWithTheirButtonOrATapBesideThemAndOpenOnlyOnce) {
    Run("start\npress SettingBtn\nwait 0.6");
    Settings().Open();
    EXPECT_EQ(runner.Game()->LockCnt(), 1) << "an open page is not opened again";
    const Json closed = Run("press CloseBtn\nwait 0.5");
    EXPECT_FALSE(Settings().IsOpen());
    EXPECT_EQ(closed["level"]["lockCnt"], 0);
    EXPECT_EQ(closed["sounds"], Json::array({"button"}));

    const Json tapped = Run("press SettingBtn\nwait 0.6\npointer down 360 60\npointer up\nwait 0.5");
    EXPECT_FALSE(Settings().IsOpen()) << "a tap on the dim beside the panel";
    const Json refused = Run("press CloseBtn");
    EXPECT_TRUE(refused["sounds"].empty()) << "the button of a closed page is not pressed";
    EXPECT_EQ(refused["frame"], tapped["frame"]);
}

TEST_F(UiScenarioTest, PressesOfUnknownButtonsAreScriptErrors) {
    const ScenarioResult result = runner.RunScript("start\npress NoSuchBtn\n");
    EXPECT_EQ(result.exitCode, kExitScriptError);
    EXPECT_NE(result.errors.find("line 2: press: no button named 'NoSuchBtn'"), std::string::npos)
        << result.errors;
}

}  // namespace
