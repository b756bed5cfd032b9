// The loading scene, the HUD with the door button and its finger, and the settings page, drawn
// as the game draws them.
#include "GamePictureFixture.h"

namespace rendertest {
namespace {

TEST_F(GamePictureTest, LoadingSceneGolden) {
    Run("frames 12\n");
    ASSERT_EQ(runner->App().ActiveScene()->Name(), "LOADING");
    ExpectMatchesGolden(Frame(), "game-loading");
}

TEST_F(GamePictureTest, HudWithTheDoorButtonAndFingerGolden) {
    Run("start\nsolve\nsettle\nwait 0.7\n");
    ExpectMatchesGolden(Frame(), "game-hud-door");
}

TEST_F(GamePictureTest, SettingsPageGolden) {
    Run("start\npress SettingBtn\nwait 0.6\n");
    ExpectMatchesGolden(Frame(), "game-settings");
}

}  // namespace
}  // namespace rendertest
