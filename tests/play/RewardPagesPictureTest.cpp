// The key reward page and the surprise gift page as a player sees them, their chests, gift box
// and won pieces drawn in their 3D views, compared with goldens.
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/KeyRewardBoxController.h"
#include "pages/PageManager.h"

namespace playtest {
namespace {

// Three keys and every truck skin owned, the first level passed: the key reward page opens.
const char* const kToKeyPage =
    "set userKeyCount 3\nset userUnlockCarSkinList [0,1,2,3,4,5]\nset userCurrentWillUnlockCarSkinIdx -1\n"
    "start\nsolve\ndoor\ndoor\ndoor\nwait 3";
const char* const kPass = "solve\ndoor\ndoor\ndoor\nwait 3";

TEST_F(PlayTest, KeyRewardChestsAndTheWonPieceGolden) {
    Open(360, 640);
    Play(kToKeyPage);
    rendertest::ExpectMatchesGolden(Shot("key-chests"), "key-chests");

    int furniture = 0;
    for (const KeyRewardBoxController* box : PageManager::Instance->keyRewardPage->boxControllerList)
        if (box->isFurniture) furniture = box->idx;
    Play("press Box" + std::to_string(furniture + 1) + "\nwait 2");
    rendertest::ExpectMatchesGolden(Shot("key-piece"), "key-piece");
}

TEST_F(PlayTest, SurpriseGiftOfferAndOpenedBoxGolden) {
    Open(360, 640);
    Play("set userUnlockCarSkinList [0,1,2,3,4,5]\nset userCurrentWillUnlockCarSkinIdx -1\nstart");
    for (int level = 0; level < 3; ++level) Play(std::string(kPass) + "\nnext");
    Play(std::string(kPass) + "\nwait 4.5");
    rendertest::ExpectMatchesGolden(Shot("gift-offer"), "gift-offer");
    Play("press videoBtn\nwait 3.6");
    rendertest::ExpectMatchesGolden(Shot("gift-piece"), "gift-piece");
}

}  // namespace
}  // namespace playtest
