// The game's UI as a player sees it: the loading scene, the HUD with the door button and its
// finger, the settings page and the level-complete page, compared with goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PlayFixture.h"
#include "runtime/Application.h"
#include "runtime/Scene.h"

namespace playtest {
namespace {

TEST_F(PlayTest, LoadingSceneGolden) {
    Open(360, 640);
    Play("frames 12");
    ASSERT_EQ(runner->App().ActiveScene()->Name(), "LOADING");
    rendertest::ExpectMatchesGolden(Shot("loading"), "loading");
}

TEST_F(PlayTest, HudWithTheDoorButtonAndFingerGolden) {
    Open(360, 640);
    Play("start\nsolve\nsettle\nwait 0.7");
    rendertest::ExpectMatchesGolden(Shot("hud-door"), "hud-door");
}

TEST_F(PlayTest, SettingsPageGolden) {
    Open(360, 640);
    Play("start\npress SettingBtn\nwait 0.6");
    rendertest::ExpectMatchesGolden(Shot("settings"), "settings");
}

// The level-complete page: the coins of a normal level with the book's shortcut, a full skin bar
// with its truck on the turntable, the skin won, and a bonus level's choice.
struct PassPageShot {
    std::string name;
    std::string sets;
    std::string then;  // script lines after the level's doors are shut
};

class PassPagePictureTest : public PlayTest, public ::testing::WithParamInterface<PassPageShot> {};

TEST_P(PassPagePictureTest, LevelCompleteGolden) {
    const PassPageShot& c = GetParam();
    Open(360, 640);
    Play(c.sets + "\nstart\nsolve\ndoor\ndoor\ndoor\n" + c.then);
    rendertest::ExpectMatchesGolden(Shot(c.name), c.name);
}

INSTANTIATE_TEST_SUITE_P(Pages, PassPagePictureTest,
                         ::testing::Values(PassPageShot{"pass-coins", "set userMoneyCount 150", "wait 6"},
                                           PassPageShot{"pass-skin", "set userCurrentCarSkinSchedule 75",
                                                        "wait 9"},
                                           PassPageShot{"pass-won", "set userCurrentCarSkinSchedule 75",
                                                        "wait 6\npress scheduleCompleteVideoBtn\nwait 3"},
                                           PassPageShot{"pass-bonus", "set userNormalPassLevel 6", "wait 8"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace playtest
