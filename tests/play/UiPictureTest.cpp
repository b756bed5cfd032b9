// The game's UI as a player sees it: the loading scene, the HUD with the door button and its
// finger, the settings page and the level-complete page, compared with goldens.
#include <gtest/gtest.h>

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
// with its truck on the turntable, and a bonus level's choice.
TEST_F(PlayTest, LevelCompleteCoinsGolden) {
    Open(360, 640);
    Play("set userMoneyCount 150\nstart\nsolve\ndoor\ndoor\ndoor\nwait 6");
    rendertest::ExpectMatchesGolden(Shot("pass-coins"), "pass-coins");
}

TEST_F(PlayTest, LevelCompleteSkinGolden) {
    Open(360, 640);
    Play("set userCurrentCarSkinSchedule 75\nstart\nsolve\ndoor\ndoor\ndoor\nwait 9");
    rendertest::ExpectMatchesGolden(Shot("pass-skin"), "pass-skin");
}

TEST_F(PlayTest, LevelCompleteBonusGolden) {
    Open(360, 640);
    Play("set userNormalPassLevel 6\nstart\nsolve\ndoor\ndoor\ndoor\nwait 8");
    rendertest::ExpectMatchesGolden(Shot("pass-bonus"), "pass-bonus");
}

}  // namespace
}  // namespace playtest
