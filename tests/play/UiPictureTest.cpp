// The game's UI as a player sees it: the loading scene, the HUD with the door button and its
// finger, and the settings page, compared with goldens.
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

}  // namespace
}  // namespace playtest
