#pragma once
// The coin-flight layer: whenever a page grants coins, a few coins fly from the reward's coin
// icon to the page's coin counter, the counter counts up as they land (a coin sound each), and
// then the page's callback credits the coins.
//
//   auto origin = OriginCoinModel(passGroupRewardMoneyImage, nullptr);
//   auto aim = AimCoinModel(titleMoneyImage, titleMoney, nullptr);
//   Pages().flyCoin->FlyCoin(amount, origin, aim, [this, amount] {
//       UserDataModel::Instance()->SetMoneyCount(UserDataModel::Instance()->MoneyCount() + amount);
//       ApplicationModel::LogObtainCoin(amount, "game");
//       Close();
//   });
//
// FlyCoin flies up to six coins (FlyCoinMethod02): 6 coins of amount / 6 each from 6 coins on,
// otherwise one coin per coin granted. They leave 0.12 s apart, take 1 s each along a curve that
// swings out to the left, and land in launch order; the last one sets the counter to the exact
// final amount (MoneyCount + amount, so 35 coins count 5, 10, 15, 20, 25, 35), the end icon then
// settles to scale 1 over 0.2 s, and the callback runs: 1.8 s after FlyCoin for six coins. A
// flight of 0 coins runs the callback at once. The callback is where the caller credits the
// coins; the counter already shows them. The flight's ends must outlive it. A second flight
// started before the first has landed takes over the counter: disable the button that starts one.
//
// The layer shows itself (its content) while coins are in the air; it is not a page of the chain
// after a pass, so it is never noted as an opened page.
#include <functional>
#include <optional>

#include "pages/AimCoinModel.h"
#include "pages/BasePage.h"
#include "pages/OriginCoinModel.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace rt {
class Camera;
class Node;
}  // namespace rt

namespace FLYCOIN {

class FlyCoinPool;

class FlyCoinManager : public BasePage {
public:
    // The coin template, a UI prefab; its root may carry a CanvasGroup that the fading style uses.
    static constexpr const char* kCoinTemplate = "UI/FlyCoin";
    static constexpr int kPooledCoins = 6;
    static constexpr int kMaxCoins = 6;
    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kLaunchInterval = 0.12f;
    static constexpr float kSettleSeconds = 0.2f;
    static constexpr float kLayerDepth = -300.0f;
    static constexpr float kSwing = -300.0f;

    FlyCoinManager() : BasePage({.name = "FlyCoinManager"}) {}
    ~FlyCoinManager() override;
    void OnDestroy() override;

    // The coin pool under the layer's node, copying kCoinTemplate into the content. Done once.
    // Throws rt::AssetError when the template cannot be loaded.
    void BuildContent() override;

    FlyCoinManager& FlyCoin(int coinCount, OriginCoinModel originCoin, AimCoinModel aimCoin,
                            std::function<void()> calback);

    void NormalCoinFlyComplete(int coinNumber, rt::Node* coinGo);
    void LastCoinFlyComplete(rt::Node* coinGo);

    // The flight styles; FlyCoin uses 02. 01 bends each coin's curve by a random amount, left and
    // right by turns, and launches them 0.1 s apart; 03 scatters up to ten coins about the
    // layer's middle, fades them in, spins and bobs them, then sends them to the end.
    void FlyCoinMethod01();
    void FlyCoinMethod02();
    void FlyCoinMethod03();

    // Coins in the air.
    int CoinsInFlight() const { return coinsInFlight_; }
    // The node the coins fly in: the content, or the layer's own node without one.
    rt::Node& FlightSpace() const;

    rt::Camera* camera = nullptr;
    FlyCoinPool* coinPool = nullptr;
    std::optional<AimCoinModel> aimCoin;
    std::optional<OriginCoinModel> originCoin;
    int lastCoinNumber = 0;
    std::function<void()> flyCompleteAction;
    int addCoin = 0;

private:
    struct Split {
        int coins = 0;
        int singleCoinNumber = 0;
    };
    // How the coins of styles 01 and 02 divide the amount.
    Split CoinSplit() const;
    // Brings an end given with a camera under the layer's camera; `position` follows it.
    template <class Model>
    void ProjectThroughCamera(Model& model);
    rt::Vec3 ScreenToLayerWorld(const rt::Vec3& screen) const;
    rt::Vec3 InLayer(const rt::Vec3& world) const;
    // A coin at the start, shown, in its plain pose; nullptr when none can be had.
    rt::Node* LaunchCoin(const rt::Vec3& localPosition);
    // Runs the landing of coin `index` of `count` (nullptr: a coin that could not be made, landing
    // on time all the same).
    void Land(int index, int count, int singleCoinNumber, rt::Node* coin);
    void LandAfter(float seconds, int index, int count, int singleCoinNumber);
    void Track(rt::Tween& flight, rt::Node* coin);
    void FlyAlongCurve(int index, int count, int singleCoinNumber, float swing, float delay);
    void ShowLayer();
    void HideLayerWhenEmpty();
    void PlayCoinSound() const;

    int coinsInFlight_ = 0;
    rt::TweenHandle settle_;
};

}  // namespace FLYCOIN

using FLYCOIN::FlyCoinManager;
