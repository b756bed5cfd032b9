// The chain of pages after a pass, decided from the facts alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/PassNavigator.h"

namespace {

// One decision: the page just closed (nullopt straight after the pass), the facts at that moment
// and the step that must follow.
struct NavigatorCase {
    const char* name;
    std::optional<PassPage> closed;
    LEVELTYPE type;
    int keys;
    // The gift is due at zero or below; 1 is not due yet.
    int countdown;
    bool videoReady;
    PassStep expected;
    bool videoAsked;  // asking the ad service is reported, so it is asked only when the gift is due
};

constexpr LEVELTYPE N = LEVELTYPE::NORMAL;
constexpr LEVELTYPE B = LEVELTYPE::BONUS;

// The rows pin which fact wins. With 3 keys and countdown 0 the key reward comes before a gift
// that is also due. Once the key reward has closed, keys no longer count: 3 keys and countdown 2
// give LevelComplete. After the gift, neither 3 keys nor a countdown of -1 leads back to an
// earlier page.
const NavigatorCase kCases[] = {
    {"BonusLevelGoesToItsLevelComplete", std::nullopt, B, 3, 0, true, {PassPage::LevelComplete, B}, false},
    {"ThreeKeysOpenTheKeyReward", std::nullopt, N, 3, 0, true, {PassPage::KeyReward, N}, false},
    {"MoreKeysToo", std::nullopt, N, 5, 4, false, {PassPage::KeyReward, N}, false},
    {"GiftDueAndReady", std::nullopt, N, 2, 0, true, {PassPage::SurpriseGift, N}, true},
    {"GiftLongOverdueAndReady", std::nullopt, N, 0, -3, true, {PassPage::SurpriseGift, N}, true},
    {"GiftDueButNoVideo", std::nullopt, N, 2, 0, false, {PassPage::LevelComplete, N}, true},
    {"GiftNotDue", std::nullopt, N, 2, 1, true, {PassPage::LevelComplete, N}, false},
    {"KeyRewardToTheGiftWhenDueAndReady",
     PassPage::KeyReward,
     N,
     0,
     0,
     true,
     {PassPage::SurpriseGift, N},
     true},
    {"KeyRewardToLevelCompleteWithoutVideo",
     PassPage::KeyReward,
     N,
     0,
     0,
     false,
     {PassPage::LevelComplete, N},
     true},
    {"KeyRewardToLevelCompleteWhenNotDue",
     PassPage::KeyReward,
     N,
     3,
     2,
     true,
     {PassPage::LevelComplete, N},
     false},
    {"GiftAlwaysToLevelComplete",
     PassPage::SurpriseGift,
     N,
     3,
     -1,
     true,
     {PassPage::LevelComplete, N},
     false},
    {"LevelCompleteToTheNextLevel", PassPage::LevelComplete, N, 3, 0, true, {PassPage::NextLevel, N}, false},
    {"BonusLevelCompleteToTheNextLevel",
     PassPage::LevelComplete,
     B,
     0,
     0,
     true,
     {PassPage::NextLevel, B},
     false},
};

class PassNavigatorTest : public ::testing::TestWithParam<NavigatorCase> {};

TEST_P(PassNavigatorTest, DecidesTheNextStep) {
    const NavigatorCase& c = GetParam();
    bool asked = false;
    PassFacts facts;
    facts.type = c.type;
    facts.keyCount = c.keys;
    facts.surpriseCountdown = c.countdown;
    // Records the question as well as answering it, so that a right step reached by asking too
    // early still fails.
    facts.surpriseVideoReady = [&asked, &c] {
        asked = true;
        return c.videoReady;
    };
    EXPECT_EQ(NextPassStep(c.closed, facts), c.expected);
    EXPECT_EQ(asked, c.videoAsked);
}

// gtest needs these names to be unique and free of spaces and punctuation, which binds the name of
// a new row too.
std::string CaseName(const ::testing::TestParamInfo<NavigatorCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Chain, PassNavigatorTest, ::testing::ValuesIn(kCases), CaseName);

// The gift is due at countdown 0, but surpriseVideoReady is left unset, so the decision has to
// cope with a missing answer and go on to LevelComplete.
TEST(PassNavigatorTest, FactsWithoutAVideoAnswerOfferNoGift) {
    PassFacts facts;
    facts.surpriseCountdown = 0;
    EXPECT_EQ(NextPassStep(std::nullopt, facts), (PassStep{PassPage::LevelComplete, LEVELTYPE::NORMAL}));
}

}  // namespace
