/*
 * Drives the coin flight frame by frame, at 30 frames a second, and checks when each coin lands,
 * what the counter then shows and when the callback comes. Fly starts a flight and clears
 * callbackStep; RunFlight then steps until the callback and fills landings with the frame and
 * value of each counter change. Both rely on steps, which RunFlight sets to zero, so frames taken
 * between the two calls are not counted. The counter runs ahead of the saved money, which the
 * callback credits at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "pages/FlyCoinManager.h"
#include "pages/FlyCoinPool.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "scene/GameAudioManager.h"

namespace {

// The landing tables below are written for this start, so 101 in them is one coin on top of 100.
constexpr int kStartMoney = 100;
// Canvas units (the canvas fills the 720 x 1280 screen, so 1080 x 1920 of them).
const rt::Vec3 kRewardIcon{540.0f, 700.0f, 0.0f};
// Straight above the reward icon, at the same x, so a sideways move during a flight comes from the
// curve alone.
const rt::Vec3 kCounterIcon{540.0f, 1750.0f, 0.0f};
// Not zero, so that a canvas position used where a layer position is due shows up: in the layer's
// space the reward icon is at (510, 720) and the counter icon at (510, 1770).
const rt::Vec3 kLayerOffset{30.0f, -20.0f, 0.0f};

// A coin layer on a canvas, with a reward icon to fly from and a coin counter to fly to, and a
// player holding 100 coins.
class FlyCoinTest : public scenetest::SceneTest {
protected:
    // Progress is reset before the layer exists, and sound is switched on because the tests count
    // gem sounds. The layer's content is assigned and hidden before BuildContent, so the layer
    // starts closed.
    void SetUp() override {
        SceneTest::SetUp();
        ApplicationModel::ResetForTests();
        ApplicationModel::isOpenSound = true;
        UserDataModel::ResetInstance();
        Progress().SetMoneyCount(kStartMoney);
        CreateGameAudio(*scene);
        canvasNode = scene->CreateNode("Canvas");
        canvasNode->AddComponent<rt::Canvas>();
        rt::Node* layerNode = scene->CreateNode("FlyCoin", canvasNode);
        layerNode->SetLocalPosition(kLayerOffset);
        layer = layerNode->AddComponent<FlyCoinManager>();
        layer->content = scene->CreateNode("Content", layerNode);
        layer->content->SetActive(false);
        layer->BuildContent();
        rewardIcon = scene->CreateNode("RewardIcon", canvasNode);
        rewardIcon->SetLocalPosition(kRewardIcon);
        counterIcon = scene->CreateNode("CounterIcon", canvasNode);
        counterIcon->SetLocalPosition(kCounterIcon);
        counter = scene->CreateNode("Counter", canvasNode)->AddComponent<rt::Text>();
        counter->text = std::to_string(kStartMoney);
    }
    void TearDown() override {
        // The scene goes first, so its components are destroyed while the progress they may refer
        // to still exists.
        scene.reset();
        UserDataModel::ResetInstance();
        SceneTest::TearDown();
    }

    static UserDataModel& Progress() { return *UserDataModel::Instance(); }

    // Flies `coins` coins; the callback credits them as a page does, noting the step it came in.
    void Fly(int coins) {
        // Must come before FlyCoin: zero coins run the callback inside that call, and a later
        // reset would wipe out its result.
        callbackStep = -1;
        layer->FlyCoin(coins, OriginCoinModel(rewardIcon, nullptr),
                       AimCoinModel(counterIcon, counter, nullptr), [this, coins] {
                           callbackStep = steps + 1;  // during the step about to be counted
                           // Read before crediting, to show that the flight itself has not touched
                           // the saved money.
                           moneyAtCallback = Progress().MoneyCount();
                           Progress().SetMoneyCount(Progress().MoneyCount() + coins);
                       });
    }
    // Steps until the callback, at most `limit` frames, noting each change of the counter.
    void RunFlight(int limit = 120) {
        steps = 0;
        landings.clear();
        const int money = Progress().MoneyCount();
        std::string shown = counter->text;
        // The limit ends a flight whose callback does not come; callbackStep then stays -1 and the
        // frame checks fail.
        while (callbackStep < 0 && steps < limit) {
            Step();
            ++steps;
            // Coins that land in the same frame give one entry, since only the text before and
            // after the step is compared.
            if (counter->text != shown) {
                shown = counter->text;
                landings.push_back({steps, std::stoi(shown)});
                EXPECT_EQ(Progress().MoneyCount(), money) << "credited before the callback";
            }
        }
    }
    // Counts by prefix, because the sounds rotate over several gem clips. Coins that share a frame
    // still sound one by one, so this can exceed the size of landings.
    int GemSounds() const {
        return static_cast<int>(std::count_if(Played().begin(), Played().end(),
                                              [](const std::string& s) { return s.rfind("gem", 0) == 0; }));
    }
    // Keeps the pool's order, so the lists of two flights can be compared coin by coin.
    std::vector<rt::Node*> ActiveCoins() const {
        std::vector<rt::Node*> active;
        for (rt::Node* coin : layer->coinPool->pooledObjectLst)
            if (coin->ActiveSelf()) active.push_back(coin);
        return active;
    }

    struct Landing {
        int step;
        int counter;
        bool operator==(const Landing&) const = default;
    };

    rt::Node* canvasNode = nullptr;
    FlyCoinManager* layer = nullptr;
    rt::Node* rewardIcon = nullptr;
    rt::Node* counterIcon = nullptr;
    rt::Text* counter = nullptr;
    int steps = 0;
    int callbackStep = -1;
    int moneyAtCallback = -1;
    std::vector<Landing> landings;
};

// One flight and its expected timeline. With 35 coins six fly and each adds 35 / 6 = 5, which
// shows 105 to 125; the last adds the remaining 10 to reach 135. The amounts 1 and 5 send just
// that many coins.
struct AmountCase {
    std::string name;
    int coins;
    std::vector<std::pair<int, int>> landings;  // frame after FlyCoin, counter shown
    int callbackFrame;
    // Lets gtest print the case by its name instead of its raw bytes.
    friend void PrintTo(const AmountCase& c, std::ostream* out) { *out << c.name; }
};

class FlyCoinAmountTest : public FlyCoinTest, public ::testing::WithParamInterface<AmountCase> {};

// Coins land 1 s after their launch, launched 0.12 s apart; the last sets the exact total and
// the end icon settles for 0.2 s before the callback.
TEST_P(FlyCoinAmountTest, CountsUpPerLandingToTheExactTotalThenCallsBack) {
    // At 30 frames a second launches are 3.6 frames apart, so six landings fall at 30, 33.6, 37.2,
    // 40.8, 44.4 and 48 and show on the next whole frame: 30, 34, 38, 41, 45, 48. Settling adds
    // six frames, hence 54.
    const AmountCase& c = GetParam();
    Step(4);  // the pool has filled
    Fly(c.coins);
    RunFlight();
    std::vector<std::pair<int, int>> seen;
    for (const Landing& l : landings) seen.emplace_back(l.step, l.counter);
    EXPECT_EQ(seen, c.landings);
    EXPECT_EQ(callbackStep, c.callbackFrame);
    EXPECT_EQ(GemSounds(), static_cast<int>(c.landings.size()));
    EXPECT_EQ(moneyAtCallback, kStartMoney);
    EXPECT_EQ(Progress().MoneyCount(), kStartMoney + c.coins);
    EXPECT_TRUE(ActiveCoins().empty());
    EXPECT_FALSE(layer->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, FlyCoinAmountTest,
    ::testing::Values(
        AmountCase{"One", 1, {{30, 101}}, 36},
        AmountCase{"Five", 5, {{30, 101}, {34, 102}, {38, 103}, {41, 104}, {45, 105}}, 51},
        AmountCase{"Six", 6, {{30, 101}, {34, 102}, {38, 103}, {41, 104}, {45, 105}, {48, 106}}, 54},
        AmountCase{"ThirtyFive", 35, {{30, 105}, {34, 110}, {38, 115}, {41, 120}, {45, 125}, {48, 135}}, 54},
        AmountCase{
            "FiveHundredForty", 540, {{30, 190}, {34, 280}, {38, 370}, {41, 460}, {45, 550}, {48, 640}}, 54}),
    scenetest::CaseName<::testing::TestParamInfo<AmountCase>>);

// The first coin flies for 30 frames, so frame 15 is its halfway point. The sixth launches only at
// 5 x 0.12 = 0.6 s, frame 18, and must still sit at the start then.
TEST_F(FlyCoinTest, CoinsFollowTheCurveInTheLayersSpaceAndSwingLeft) {
    Step(4);
    Fly(6);
    const std::vector<rt::Node*> coins = ActiveCoins();
    ASSERT_EQ(coins.size(), 6u);
    EXPECT_TRUE(layer->IsOpen());
    const rt::Vec3 start = kRewardIcon - kLayerOffset;
    const rt::Vec3 end = kCounterIcon - kLayerOffset;
    for (rt::Node* coin : coins) {
        EXPECT_EQ(coin->Parent(), layer->content);
        EXPECT_EQ(coin->LocalPosition(), rt::Vec3(start.x, start.y, -300.0f));
    }
    Step(15);
    const rt::Vec3 mid = coins[0]->LocalPosition();
    EXPECT_LT(mid.x, start.x - 50.0f);  // out to the left of the straight line up
    EXPECT_GT(mid.y, start.y);
    EXPECT_LT(mid.y, end.y);
    EXPECT_FLOAT_EQ(mid.z, -300.0f);
    EXPECT_EQ(coins[5]->LocalPosition(), rt::Vec3(start.x, start.y, -300.0f));  // still waiting
    Step(14);
    // Frame 29, one short of the landing. The next step hides the coin but leaves it at the end
    // point.
    EXPECT_TRUE(coins[0]->ActiveSelf());
    Step();
    EXPECT_FALSE(coins[0]->ActiveSelf());
    EXPECT_NEAR(coins[0]->LocalPosition().x, end.x, 1e-3f);
    EXPECT_NEAR(coins[0]->LocalPosition().y, end.y, 1e-3f);
}

// The middle lies half the size away from a corner pivot: (+100, -50) for the 200 x 100 icon held
// at its top left, (-40, +40) for the 80 x 80 icon held at its bottom right. In the layer's space
// the flight runs from (610, 670) to (470, 1810).
TEST_F(FlyCoinTest, UiIconsSendAndTakeCoinsAtTheirMiddlesWhereverTheirPivots) {
    auto* icon = rewardIcon->AddComponent<rt::RectTransform>();
    icon->SetPivot(rt::Vec2(0.0f, 1.0f));  // the top-left corner
    icon->SetSize(rt::Vec2(200.0f, 100.0f));
    // Placed again once pivot and size are set, so the expected middle is counted from a known
    // pivot position.
    rewardIcon->SetLocalPosition(kRewardIcon);
    auto* end = counterIcon->AddComponent<rt::RectTransform>();
    end->SetPivot(rt::Vec2(1.0f, 0.0f));
    end->SetSize(rt::Vec2(80.0f, 80.0f));
    counterIcon->SetLocalPosition(kCounterIcon);
    Step(4);
    Fly(1);
    const rt::Vec3 start = kRewardIcon - kLayerOffset + rt::Vec3(100.0f, -50.0f, 0.0f);
    const rt::Vec3 aim = kCounterIcon - kLayerOffset + rt::Vec3(-40.0f, 40.0f, 0.0f);
    EXPECT_EQ(layer->originCoin->localPosition, rt::Vec3(start.x, start.y, -300.0f));
    EXPECT_EQ(layer->aimCoin->localPosition, rt::Vec3(aim.x, aim.y, -300.0f));
}

// One step is too early for the fill. The flight makes its own six coins, and the fill later adds
// its full kPooledCoins on top instead of counting those six.
TEST_F(FlyCoinTest, AFlightBeforeThePoolFillsGrowsItAndTheFillFollows) {
    Step();
    Fly(6);
    EXPECT_EQ(layer->coinPool->pooledObjectLst.size(), 6u);
    EXPECT_EQ(ActiveCoins().size(), 6u);
    RunFlight();
    EXPECT_EQ(landings.size(), 6u);
    EXPECT_EQ(callbackStep, 54);
    EXPECT_EQ(layer->coinPool->pooledObjectLst.size(), 6u + FlyCoinManager::kPooledCoins);
}

// The first callback credits 6, so the second flight counts from 106 to 136. The same nodes in the
// same order, with the pool at its filled size, show that landed coins are free to fly again.
TEST_F(FlyCoinTest, ASecondFlightReusesTheLandedCoins) {
    Step(4);
    Fly(6);
    const std::vector<rt::Node*> first = ActiveCoins();
    RunFlight();
    Fly(30);
    EXPECT_EQ(ActiveCoins(), first);
    EXPECT_EQ(layer->coinPool->pooledObjectLst.size(),
              static_cast<std::size_t>(FlyCoinManager::kPooledCoins));
    RunFlight();
    ASSERT_EQ(landings.size(), 6u);
    EXPECT_EQ(landings.back().counter, kStartMoney + 6 + 30);
    EXPECT_EQ(Progress().MoneyCount(), kStartMoney + 6 + 30);
}

TEST_F(FlyCoinTest, ACoinLeftFlyingMakesThePoolGrowEvenWithoutGrowth) {
    Step(4);
    layer->coinPool->willGrow = false;
    // Switched on by hand so that the flight cannot pick this coin: one stuck plus six flying
    // makes seven.
    rt::Node* stuck = layer->coinPool->GetPooledObject();
    stuck->SetActive(true);
    Fly(6);
    EXPECT_EQ(ActiveCoins().size(), 7u);
    RunFlight();
    EXPECT_EQ(landings.size(), 6u);
    EXPECT_EQ(callbackStep, 54);
}

// The callback runs inside FlyCoin, so callbackStep is set although no frame was stepped.
TEST_F(FlyCoinTest, NoCoinsCallBackAtOnce) {
    Step(4);
    Fly(0);
    EXPECT_NE(callbackStep, -1);  // before any step
    EXPECT_EQ(Progress().MoneyCount(), kStartMoney);
    EXPECT_EQ(counter->text, std::to_string(kStartMoney));
    EXPECT_TRUE(ActiveCoins().empty());
    EXPECT_FALSE(layer->IsOpen());
    EXPECT_EQ(GemSounds(), 0);
}

TEST_F(FlyCoinTest, CoinsThatCannotBeHadStillLandOnTime) {
    // Landings, counter and callback follow the clock and not the coin nodes, so without a pool
    // the timeline equals that of the other six-coin flights.
    layer->coinPool = nullptr;
    Fly(6);
    RunFlight();
    EXPECT_EQ(landings.size(), 6u);
    EXPECT_EQ(landings.back(), (Landing{48, kStartMoney + 6}));
    EXPECT_EQ(callbackStep, 54);
}

// The screen middle is pixel (360, 640), and 1080 / 720 = 1.5 canvas units a pixel make it (540,
// 960). FlyCoin moves the start node itself there, so a scene object passed as the start loses its
// place. Taking off the layer offset leaves (510, 980).
TEST_F(FlyCoinTest, AStartSeenByACameraFliesFromWhereItShowsOnTheCanvas) {
    rt::Node* eye = scene->CreateNode("Eye");
    auto* camera = eye->AddComponent<rt::Camera>();
    rt::Node* chest = scene->CreateNode("Chest");
    chest->SetPosition(rt::Vec3(0.0f, 0.0f, 10.0f));  // straight ahead: the middle of the screen
    Step(4);
    layer->FlyCoin(1, OriginCoinModel(chest, camera), AimCoinModel(counterIcon, counter, nullptr), nullptr);
    ASSERT_TRUE(layer->originCoin);
    EXPECT_NEAR(layer->originCoin->screenPosition.x, 360.0f, 1e-2f);
    EXPECT_NEAR(layer->originCoin->screenPosition.y, 640.0f, 1e-2f);
    EXPECT_NEAR(chest->Position().x, 540.0f, 1e-2f);  // the canvas middle
    EXPECT_NEAR(chest->Position().y, 960.0f, 1e-2f);
    const rt::Vec3 start = layer->originCoin->localPosition;
    EXPECT_NEAR(start.x, 540.0f - kLayerOffset.x, 1e-2f);
    EXPECT_NEAR(start.y, 960.0f - kLayerOffset.y, 1e-2f);
}

// The two other styles, driven on the state FlyCoin sets up.
class FlyCoinStyleTest : public FlyCoinTest {
protected:
    void Prepare(int coins) {
        Step(4);
        // Zero coins make FlyCoin take over the start and end without launching, so a style can
        // then be started alone. The amount and the callback are filled in by hand afterwards.
        layer->FlyCoin(0, OriginCoinModel(rewardIcon, nullptr), AimCoinModel(counterIcon, counter, nullptr),
                       nullptr);
        layer->addCoin = coins;
        layer->flyCompleteAction = [this, coins] {
            callbackStep = steps + 1;  // during the step about to be counted
            Progress().SetMoneyCount(Progress().MoneyCount() + coins);
        };
    }
};

// Launches 0.1 s apart are exactly three frames, so landings run 30, 33 and on to 45, and settling
// ends at 51. Twelve coins over six landings add 2 each.
TEST_F(FlyCoinStyleTest, BendingStyleLaunchesEveryTenthOfASecond) {
    Prepare(12);
    layer->FlyCoinMethod01();
    RunFlight();
    std::vector<int> frames;
    for (const Landing& l : landings) frames.push_back(l.step);
    EXPECT_EQ(frames, (std::vector<int>{30, 33, 36, 39, 42, 45}));
    EXPECT_EQ(landings.back().counter, kStartMoney + 12);
    EXPECT_EQ(callbackStep, 51);
}

TEST_F(FlyCoinStyleTest, ScatteringStyleFadesInSpinsBobsAndHomesThenCoinsAreReusedPlain) {
    Prepare(35);
    layer->FlyCoinMethod03();
    std::vector<rt::Node*> coins = ActiveCoins();
    ASSERT_EQ(coins.size(), 10u);
    for (rt::Node* coin : coins) {
        EXPECT_LE(std::abs(coin->LocalPosition().x), 200.0f);
        EXPECT_LE(std::abs(coin->LocalPosition().y), 50.0f);
        EXPECT_FLOAT_EQ(coin->GetComponent<rt::CanvasGroup>()->alpha, 0.0f);
    }
    // These 30 frames pass before RunFlight starts counting, which is why 30 is taken off the
    // frames below.
    Step(30);
    EXPECT_FLOAT_EQ(coins[0]->GetComponent<rt::CanvasGroup>()->alpha, 1.0f);
    RunFlight(200);
    // From frame 30 on: the first two coins bob at once and land together at frame 66 (1.5 s of
    // bobbing, then 0.7 s home); each later one 0.05 s after the one before; 3 coins a landing.
    EXPECT_EQ(GemSounds(), 10);
    ASSERT_EQ(landings.size(), 9u);
    EXPECT_EQ(landings.front(), (Landing{66 - 30, kStartMoney + 6}));
    EXPECT_EQ(landings[7], (Landing{77 - 30, kStartMoney + 27}));
    EXPECT_EQ(landings.back(), (Landing{78 - 30, kStartMoney + 35}));
    EXPECT_EQ(callbackStep, 84 - 30);
    EXPECT_EQ(Progress().MoneyCount(), kStartMoney + 35);

    // Both styles draw on the same pooled nodes, so the plain one must start its coins opaque and
    // upright whatever scattering did to them.
    Fly(6);
    for (rt::Node* coin : ActiveCoins()) {
        EXPECT_FLOAT_EQ(coin->GetComponent<rt::CanvasGroup>()->alpha, 1.0f);
        EXPECT_NEAR(coin->LocalEulerAngles().z, 0.0f, 1e-3f);
    }
}

}  // namespace
