/*
 * Checks how furniture, coin prices and car skins behave as a player progresses, by calling static
 * ApplicationModel functions and then reading the result from two places. UserDataModel shows the
 * state in memory, and the memory store shows what was saved under each key. Both views matter,
 * because a change that reaches just one of them is lost or undone at the next start. Each test
 * begins with a new application and ten catalogue pieces, of which indices 0 to 3 are owned. Tests
 * that draw random skins seed the generator first or check a result that no draw can alter.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "ProgressFixture.h"
#include "ads/StatisticsController.h"
#include "core/vocab/GameEventManager.h"
#include "runtime/Prefab.h"
#include "runtime/Random.h"

namespace {

// Adds to the shared fixture a loaded progress and a record of the furniture unlock events, in the
// order they fire.
class EconomyTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // Has to follow the base SetUp, which creates the application and the store that the
        // progress is loaded from.
        data = &LoadCatalogueAndProgress();
        unlockSubscription = GameEventManager::OnFurnitureUnLockEvent.Subscribe(
            [this](std::int32_t idx) { unlockEvents.push_back(idx); });
    }
    void TearDown() override {
        // The handler captures this fixture, while the event is static and outlives it. Without
        // this call a later unlock would run the handler on a destroyed object.
        GameEventManager::OnFurnitureUnLockEvent.Unsubscribe(unlockSubscription);
        ProgressTest::TearDown();
    }

    // Deals `cells` positive cells the way a normal board asks for them.
    std::vector<std::string> Deal(int cells) {
        std::vector<std::string> dealt;
        for (int i = 0; i < cells; ++i) {
            bool isNewUnlock = false;
            const rt::Prefab* prefab = ApplicationModel::GetFurniture(isNewUnlock);
            // A trailing "*" marks a piece that was handed out as a new unlock, so one list of
            // names checks both order and flag.
            dealt.push_back(prefab->Json().at("name").get<std::string>() + (isNewUnlock ? "*" : ""));
        }
        return dealt;
    }

    void OwnSkins(std::vector<std::int32_t> skins) { data->SetUnlockCarSkinList(skins); }

    // Points at the object behind ApplicationModel::userData; the fixture does not own it.
    UserDataModel* data = nullptr;
    std::vector<std::int32_t> unlockEvents;
    rt::SubscriptionId unlockSubscription = 0;
};

using Names = std::vector<std::string>;

TEST_F(EconomyTest, OwnedFurnitureIsDealtInOrderAcrossLevels) {
    EXPECT_EQ(Deal(6), (Names{"Sofa", "Chair", "Table", "Lamp", "Sofa", "Chair"}));
    // The position in the cycle survives between calls: six pieces over four owned ones end on
    // Chair, so the next deal starts at Table.
    EXPECT_EQ(Deal(3), (Names{"Table", "Lamp", "Sofa"}));
    const rt::Prefab* again = nullptr;
    bool isNew = false;
    for (int i = 0; i < 4; ++i) again = ApplicationModel::GetFurniture(isNew);
    // Nine pieces are already dealt, so these four are Chair, Table, Lamp and Sofa. Comparing
    // addresses proves that no copy is made per cell.
    EXPECT_EQ(again, &rt::Assets::LoadPrefab("Prefabs/Cubes/Sofa"));  // the cached template
}

TEST_F(EconomyTest, NewUnlocksComeFirstWithTheirLabelThenTheCycleResumesAtOne) {
    Deal(3);
    ApplicationModel::UnLockFurniture(9);
    ApplicationModel::UnLockFurniture(5);
    // New indices are appended in the order of unlocking, not sorted, and this order later decides
    // the order of dealing.
    EXPECT_EQ(data->UnlockFurnitureList(), (std::vector<std::int32_t>{0, 1, 2, 3, 9, 5}));
    EXPECT_EQ(store->GetString("userUnlockNewFurnitureList"), "[9,5]");
    EXPECT_EQ(unlockEvents, (std::vector<std::int32_t>{9, 5}));

    // The three earlier deals stopped before Lamp, but once the queue is used up the cycle
    // restarts at position 1, Chair, and not where it was.
    EXPECT_EQ(Deal(4), (Names{"Vase*", "Shelf*", "Chair", "Table"}));
    EXPECT_TRUE(data->UnlockNewFurnitureList().empty());
    EXPECT_EQ(store->GetString("userUnlockNewFurnitureList"), "[]");
    // The new pieces are now ordinary members of the cycle and lose their label: after Lamp come
    // Vase (9) and Shelf (5), then it wraps to Sofa.
    EXPECT_EQ(Deal(4), (Names{"Lamp", "Vase", "Shelf", "Sofa"}));
}

TEST_F(EconomyTest, UnLockFurnitureIgnoresOwnedAndUnknownIndices) {
    // 2 is owned already, 10 is one past the last catalogue index and -1 lies below the first.
    for (std::int32_t idx : {2, 10, -1}) ApplicationModel::UnLockFurniture(idx);
    EXPECT_EQ(data->UnlockFurnitureList(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(data->UnlockNewFurnitureList().empty());
    EXPECT_TRUE(unlockEvents.empty());
    // An ignored call must not write at all, so even the default list stays out of the store.
    EXPECT_FALSE(store->HasKey("userUnlockFurnitureList"));
}

TEST_F(EconomyTest, AMissingTemplateLeavesTheQueueAlone) {
    ApplicationModel::furnitureList[9] = "NoSuchPiece";
    ApplicationModel::UnLockFurniture(9);
    bool isNew = false;
    EXPECT_THROW(ApplicationModel::GetFurniture(isNew), rt::AssetError);
    EXPECT_FALSE(isNew);
    // The piece leaves the queue only after its template has loaded; otherwise a failed load would
    // cost the player the unlock.
    EXPECT_EQ(data->UnlockNewFurnitureList(), (std::vector<std::int32_t>{9}));
}

TEST_F(EconomyTest, PriceRisesWithPurchasesUpToItsCap) {
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {-3, 150}, {0, 150}, {1, 175}, {2, 198}, {3, 233}, {10, 757}, {19, 2152}, {20, 2357}, {57, 2357}};
    // Negative counts are priced like 0, and from 20 purchases on the price stays at 2357.
    for (auto [bought, price] : table) {
        data->SetUserUnlockFurnitureTimeInFurnitruePage(bought);
        EXPECT_EQ(ApplicationModel::GetUnlockFurnitureCostMoney(), price) << "after " << bought;
    }
}

TEST_F(EconomyTest, SkinBarStepsShrinkAndStopAtOneHundred) {
    struct Case {
        std::int32_t stepIdx, schedule, percent;
    };
    // The step is cut to what is missing from 100: index 1 gives 15 at 80, but 10 at 90. Indices
    // beyond the table use its nearest end, so 7 gives 8 and -2 gives 25.
    for (const Case& c : {Case{0, 0, 25}, Case{0, 75, 25}, Case{1, 90, 10}, Case{1, 80, 15}, Case{3, 96, 4},
                          Case{7, 96, 4}, Case{7, 0, 8}, Case{-2, 0, 25}}) {
        data->SetCarSkinScheduleIncreaseIdx(c.stepIdx);
        data->SetCurrentCarSkinSchedule(c.schedule);
        EXPECT_EQ(ApplicationModel::GetCarSinScheduleIncressPercent(), c.percent)
            << "index " << c.stepIdx << ", schedule " << c.schedule;
    }
}

TEST_F(EconomyTest, TheSkinBarSaturatesAtTheTopOfTheRange) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    // A bar already past 100 yields 0 rather than a negative step.
    for (const std::int32_t schedule : {kTop, kTop - 10, 150}) {
        data->SetCurrentCarSkinSchedule(schedule);
        EXPECT_EQ(ApplicationModel::GetCarSinScheduleIncressPercent(), 0) << schedule;
    }
    data->SetCurrentCarSkinSchedule(kTop - 10);
    // Adding 25 to kTop - 10 would overflow a 32-bit integer, so the sum has to stop at kTop, in
    // memory and in the store.
    ApplicationModel::ChangeCarSkinSchedule(25);
    EXPECT_EQ(data->CurrentCarSkinSchedule(), kTop);
    EXPECT_EQ(store->GetInt("userCurrentCarSkinSchedule"), kTop);
}

// Filling one bar after another takes 4, 7, 10 and then 13 normal levels.
TEST_F(EconomyTest, BarsFillInTheDocumentedNumberOfLevels) {
    rt::Random::Seed(7);
    std::vector<int> levelsPerBar;
    while (data->CurrentWillUnlockCarSkinIdx() >= 0) {
        int levels = 0;
        while (data->CurrentCarSkinSchedule() < 100) {
            ApplicationModel::ChangeCarSkinSchedule(ApplicationModel::GetCarSinScheduleIncressPercent());
            ++levels;
        }
        levelsPerBar.push_back(levels);
        // The unlock comes before the next pick, because the pick looks at what is still unowned
        // and also empties the bar for the next round.
        ApplicationModel::UnlockCarByCarIdx(data->CurrentWillUnlockCarSkinIdx());
        ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
    }
    // Steps of 25 need 4 levels. Steps of 15 need 7, as six reach 90 and the last adds 10; steps
    // of 8 need 13, as twelve reach 96. The final bar repeats 13 because the step index stays at
    // 3.
    EXPECT_EQ(levelsPerBar, (std::vector<int>{4, 7, 10, 13, 13}));
    EXPECT_EQ(data->UnlockCarSkinList().size(), 6u);
    EXPECT_EQ(store->GetInt("userCurrentWillUnlockCarSkinIdx"), -1);
    EXPECT_EQ(store->GetInt("userCarSkinScheduleIncreaseIdx"), 3);
    EXPECT_EQ(store->GetInt("userCurrentCarSkinSchedule"), 0);
}

TEST_F(EconomyTest, NextSkinIsRandomButNeverTheHighestWhileAnotherIsLeft) {
    OwnSkins({0, 1, 2});
    std::set<std::int32_t> picked;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        rt::Random::Seed(seed);
        ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
        picked.insert(data->CurrentWillUnlockCarSkinIdx());
    }
    // Skins 3, 4 and 5 are unowned, and 5 is held back while another remains. Ownership does not
    // change in the loop, so each seed draws from the same choice.
    EXPECT_EQ(picked, (std::set<std::int32_t>{3, 4}));

    OwnSkins({0, 1, 2, 3, 4});
    ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
    EXPECT_EQ(data->CurrentWillUnlockCarSkinIdx(), 5);
    OwnSkins({0, 1, 2, 3, 4, 5});
    ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
    EXPECT_EQ(store->GetInt("userCurrentWillUnlockCarSkinIdx"), -1);
}

TEST_F(EconomyTest, UnlockCarByCarIdxGrantsOnlyNewValidSkins) {
    OwnSkins({0, 2});
    // Skin 2 is owned, so it cannot stay the pending one; the checks below expect 1, the lowest
    // unowned skin.
    data->SetCurrentWillUnlockCarSkinIdx(2);
    for (std::int32_t idx : {2, -1, 6}) {
        ApplicationModel::UnlockCarByCarIdx(idx);
        EXPECT_EQ(data->UnlockCarSkinList(), (std::vector<std::int32_t>{0, 2}));
        EXPECT_EQ(data->CurrentWillUnlockCarSkinIdx(), 1) << idx;
        EXPECT_EQ(data->CurrentCarSkinIdx(), 0);
    }

    data->SetCurrentCarSkinSchedule(100);
    ApplicationModel::UnlockCarByCarIdx(4);
    EXPECT_EQ(store->GetString("userUnlockCarSkinList"), "[0,2,4]");
    // A granted skin is also put to use at once, unlike the refused indices above, which leave
    // skin 0 driven.
    EXPECT_EQ(store->GetInt("userCurrentCarSkinIdx"), 4);
    EXPECT_EQ(ApplicationModel::GetCurrentCar(), "Locomotive");
    EXPECT_EQ(data->CurrentCarSkinSchedule(), 100);  // the bar ends only with the next pick
    EXPECT_EQ(ApplicationModel::GetUnObtainCarSkin(), 1);
}

TEST_F(EconomyTest, UnknownDrivenSkinFallsBackToTheFirstTruck) {
    for (std::int32_t idx : {9, -1, 6}) {
        data->SetCurrentCarSkinIdx(idx);
        EXPECT_EQ(ApplicationModel::GetCurrentCar(), "Auto Truck");
    }
}

TEST_F(EconomyTest, CoinReportsCarryTheirAttributesInOrder) {
    // Constructing the controller registers it as the global instance, which is how the static log
    // calls below reach it.
    StatisticsController statistics;
    ApplicationModel::LogObtainCoin(150, "extra_coin");
    ApplicationModel::LogConsumeCoin(198, "random_furniture", std::string("book"));
    const auto events = statistics.TakeRecent();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "obtain_coin");
    // The literals need their exact types, since attribute values holding different types compare
    // unequal even when the numbers match.
    EXPECT_EQ(events[0].attrs, (EventAttributes{{"coin_num", std::int64_t{150}},
                                                {"product_type", std::string("extra_coin")}}));
    EXPECT_EQ(events[1].name, "consume_coin");
    EXPECT_EQ(events[1].attrs, (EventAttributes{{"coin_num", std::int64_t{198}},
                                                {"product_type", std::string("random_furniture")},
                                                {"origin", std::string("book")}}));
}

}  // namespace
