// The furniture book and its gift page as a player sees them, against goldens: the book with a
// video ready and enough coins, the book short of coins with no video (the buy button covered,
// the loading badge on the video button), and the gift page with the piece out of its box and
// the offer of a second one.
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace playtest {
namespace {

TEST_F(PlayTest, FurnitureBookGolden) {
    Open(360, 640);
    Play("set userMoneyCount 500\nstart\npress FurnitureBtn\nwait 0.6");
    rendertest::ExpectMatchesGolden(Shot("book"), "book");
}

TEST_F(PlayTest, FurnitureBookWithoutVideoOrCoinsGolden) {
    Open(360, 640, AdFill::None);
    Play("start\npress FurnitureBtn\nwait 0.6");
    rendertest::ExpectMatchesGolden(Shot("book-short"), "book-short");
}

TEST_F(PlayTest, FurnitureGiftPageWithTheOfferGolden) {
    Open(360, 640);
    Play("set userMoneyCount 500\nstart\npress FurnitureBtn\nwait 0.6\npress obtainFurnitureBtn\nwait 1.9");
    rendertest::ExpectMatchesGolden(Shot("furniture-gift"), "furniture-gift");
}

}  // namespace
}  // namespace playtest
