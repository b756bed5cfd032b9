/*
 * Flies coins from a start to a counter and counts the money up as they land. FlyCoin stores both
 * ends, converts them to the flight layer's local space and launches the coins; each landing goes
 * through Land, which either adds one coin's share or, for the last index, writes the full total
 * and runs the callback. Tweens are counted in coinsInFlight_ so the layer can hide when the count
 * reaches zero. The ends, the amount and the callback are shared members, so they must be set
 * before a launch method runs.
 */
#include "pages/FlyCoinManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "pages/FlyCoinPool.h"
#include "pages/PageManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/UiPrefabs.h"
#include "scene/GameAudioManager.h"

namespace FLYCOIN {

namespace {

// The scattering style's numbers.
constexpr int kScatterMaxCoins = 10;
constexpr float kScatterHalfWidth = 200.0f;
constexpr float kScatterHalfHeight = 50.0f;
constexpr float kScatterFadeSeconds = 0.5f;
constexpr float kScatterFadeDelay = 0.5f;
constexpr float kScatterStagger = 0.05f;
constexpr float kScatterSpinDegrees = 180.0f;
constexpr float kScatterSpinSeconds = 2.0f;
constexpr float kScatterBobDrop = 100.0f;
constexpr float kScatterBobSeconds = 0.5f;
constexpr int kScatterBobLoops = 3;
constexpr float kScatterHomeSeconds = 0.7f;
// The bending style: launches 0.1 s apart, curves bent right for odd coins, left for even ones.
constexpr float kBendInterval = 0.1f;

// Read at the start of a flight and again at the last landing, where addCoin is put on top. The
// total shown is therefore right while the balance has not yet been credited with this flight's
// amount.
std::int32_t Money() {
    const UserDataModel* progress =
        ApplicationModel::userData ? ApplicationModel::userData : UserDataModel::Instance();
    return progress->MoneyCount();
}

rt::CanvasGroup* CoinGroup(rt::Node& coin) {
    return coin.GetComponent<rt::CanvasGroup>();
}

}  // namespace

FlyCoinManager::~FlyCoinManager() {
    // The settle tween's completion captures this object, so it must not outlive it.
    if (settle_) settle_->Kill();
}

void FlyCoinManager::OnDestroy() {
    if (settle_) settle_->Kill();
    settle_.reset();
}

// The parent of the flying coins and the space their local positions are measured in; without a
// content node it is this component's own node.
rt::Node& FlyCoinManager::FlightSpace() const {
    return content ? *content : GetNode();
}

void FlyCoinManager::BuildContent() {
    // An existing pool is kept, so calling this again builds nothing twice.
    if (coinPool) return;
    rt::ui::RegisterPrefabComponents();
    const rt::Prefab& coin = rt::Assets::LoadPrefab(kCoinTemplate);
    rt::Node* node = GetNode().CreateChild("CoinPool");
    coinPool = node->AddComponent<FlyCoinPool>();
    // The pool stores a pointer, so the prefab has to stay loaded as long as the pool uses it.
    // Binding it by reference above avoids pointing at a local copy.
    coinPool->pooledObject = &coin;
    coinPool->pooledAmount = kPooledCoins;
    coinPool->initType = InitType::Custom;
    coinPool->parentTransform = &FlightSpace();
}

FlyCoinManager& FlyCoinManager::FlyCoin(int coinCount, OriginCoinModel origin, AimCoinModel aim,
                                        std::function<void()> calback) {
    originCoin = std::move(origin);
    ProjectThroughCamera(*originCoin);
    aimCoin = std::move(aim);
    ProjectThroughCamera(*aimCoin);
    // Converted after both projections, because ProjectThroughCamera rewrites the world position
    // this is derived from.
    originCoin->localPosition = InLayer(originCoin->position);
    aimCoin->localPosition = InLayer(aimCoin->position);
    flyCompleteAction = std::move(calback);
    lastCoinNumber = Money();
    addCoin = std::max(coinCount, 0);
    if (addCoin == 0) {
        // Nothing to fly, and no last coin to run the callback: it runs now.
        if (auto action = std::exchange(flyCompleteAction, nullptr)) action();
        return *this;
    }
    FlyCoinMethod02();
    return *this;
}

// Moves the model's node to the world point in the flight layer that matches its place on screen,
// so icons drawn by another camera line up with the coins. Without a camera the position taken at
// construction stands.
template <class Model>
void FlyCoinManager::ProjectThroughCamera(Model& model) {
    if (!model.camera) return;
    model.screenPosition = model.camera->WorldToScreenPoint(IconCentre(*model.transform));
    model.transform->SetPosition(ScreenToLayerWorld(model.screenPosition));
    // Read again because the node has just moved; the earlier centre belongs to its old place.
    model.position = IconCentre(*model.transform);
}

rt::Vec3 FlyCoinManager::ScreenToLayerWorld(const rt::Vec3& screen) const {
    const rt::Node& space = FlightSpace();
    if (camera) {
        const rt::Node& eye = camera->GetNode();
        // Distance along the view axis, not straight to the layer. With the camera at the origin
        // facing +z and the layer at (3,0,10), the depth is 10, not about 10.4.
        const float depth =
            glm::dot(space.Position() - eye.Position(), eye.TransformDirection(rt::Vec3(0.0f, 0.0f, 1.0f)));
        return camera->ScreenToWorldPoint(rt::Vec3(screen.x, screen.y, depth));
    }
    const rt::Canvas* canvas = nullptr;
    rt::ui::NodeToCanvas(space, &canvas);
    // With neither a camera nor a canvas, screen coordinates serve directly as world coordinates.
    if (!canvas) return rt::Vec3(screen.x, screen.y, 0.0f);
    const rt::Vec2 point = canvas->ScreenToCanvas(rt::Vec2(screen));
    return canvas->GetNode().TransformPoint(rt::Vec3(point, 0.0f));
}

rt::Vec3 FlyCoinManager::InLayer(const rt::Vec3& world) const {
    rt::Vec3 local = FlightSpace().InverseTransformPoint(world);
    // Both ends get the same depth, so the flight stays in one plane of the layer.
    local.z = kLayerDepth;
    return local;
}

// Caps the number of coins and shares the amount among them by whole division. The remainder is
// dropped here and made up by the last coin, which writes the full total.
FlyCoinManager::Split FlyCoinManager::CoinSplit() const {
    if (addCoin >= kMaxCoins) return {kMaxCoins, addCoin / kMaxCoins};
    return {addCoin, 1};
}

void FlyCoinManager::FlyCoinMethod02() {
    if (!originCoin || !aimCoin) return;
    const Split split = CoinSplit();
    for (int i = 0; i < split.coins; ++i)
        FlyAlongCurve(i, split.coins, split.singleCoinNumber, kSwing,
                      static_cast<float>(i) * kLaunchInterval);
}

void FlyCoinManager::FlyCoinMethod01() {
    if (!originCoin || !aimCoin) return;
    const Split split = CoinSplit();
    for (int k = 1; k <= split.coins; ++k) {
        const int swing = k % 2 == 1 ? rt::Random::Range(100, 200) : rt::Random::Range(-300, -100);
        // k counts from 1 but Land expects an index from 0, hence k - 1. The third coin gets index
        // 2 and starts after 0.2 s.
        FlyAlongCurve(k - 1, split.coins, split.singleCoinNumber, static_cast<float>(swing),
                      static_cast<float>(k - 1) * kBendInterval);
    }
}

// A cubic curve from the start through the start itself and the middle of the way, pushed
// sideways by `swing`, to the end.
void FlyCoinManager::FlyAlongCurve(int index, int count, int singleCoinNumber, float swing, float delay) {
    const rt::Vec3 start = originCoin->localPosition;
    const rt::Vec3 end = aimCoin->localPosition;
    rt::Node* coin = LaunchCoin(start);
    if (!coin) {
        // Uses the same delay and duration as a real flight, so a missing coin does not disturb
        // the order of landings.
        LandAfter(delay + kFlightSeconds, index, count, singleCoinNumber);
        return;
    }
    // For a start at (0,0), an end at (200,400) and a swing of 150, the middle (100,200) becomes
    // (250,200).
    rt::Vec3 bend = (start + end) * 0.5f;
    bend.x += swing;
    rt::TweenHandle flight = rt::tween::LocalPath(*coin, start, bend, end, kFlightSeconds);
    flight->SetDelay(delay).OnComplete(
        [this, index, count, singleCoinNumber, coin] { Land(index, count, singleCoinNumber, coin); });
    Track(*flight, coin);
}

void FlyCoinManager::FlyCoinMethod03() {
    if (!originCoin || !aimCoin) return;
    const int count = std::min(addCoin, kScatterMaxCoins);
    // An amount of 47 gives 10 coins of 4 each: nine landings add 36, and the last one shows the
    // full 47. The test on count avoids dividing by zero.
    const int singleCoinNumber = count > 0 ? addCoin / count : 0;
    for (int index = 0; index < count; ++index) {
        const rt::Vec3 at(rt::Random::Range(-kScatterHalfWidth, kScatterHalfWidth),
                          rt::Random::Range(-kScatterHalfHeight, kScatterHalfHeight), 0.0f);
        const float turn = rt::Random::Range(0.0f, 360.0f);
        // The first two coins start bobbing together and later ones follow 0.05 s apart, so index
        // 3 waits 0.1 s.
        const float bobDelay = index > 0 ? static_cast<float>(index - 1) * kScatterStagger : 0.0f;
        rt::Node* coin = LaunchCoin(at);
        if (!coin) {
            LandAfter(bobDelay + kScatterBobSeconds * kScatterBobLoops + kScatterHomeSeconds, index, count,
                      singleCoinNumber);
            continue;
        }
        coin->SetLocalEulerAngles(rt::Vec3(0.0f, 0.0f, turn));
        if (rt::CanvasGroup* group = CoinGroup(*coin)) {
            // LaunchCoin made the coin opaque; it is hidden again here to fade in. Index 2 begins
            // its fade after 0.6 s.
            group->alpha = 0.0f;
            rt::tween::Float(
                *coin, *group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f,
                kScatterFadeSeconds)
                ->SetDelay(static_cast<float>(index) * kScatterStagger + kScatterFadeDelay);
        }
        // The running angle is kept apart from the node's rotation, which also includes the random
        // turn. Shared ownership keeps it alive for both lambdas after this method returns.
        auto spun = std::make_shared<float>(0.0f);
        rt::tween::Float(
            *coin, *coin, [spun] { return *spun; },
            [spun, coin, turn](float degrees) {
                *spun = degrees;
                coin->SetLocalEulerAngles(rt::Vec3(0.0f, 0.0f, turn + degrees));
            },
            kScatterSpinDegrees, kScatterSpinSeconds)
            ->SetEase(rt::Ease::Linear);
        rt::TweenHandle bob =
            rt::tween::LocalMove(*coin, at - rt::Vec3(0.0f, kScatterBobDrop, 0.0f), kScatterBobSeconds);
        // Three alternating loops go down, up and down, so the coin ends 100 units below its
        // scatter point and flies home from there.
        bob->SetLoops(kScatterBobLoops, rt::LoopType::Yoyo)
            .SetEase(rt::Ease::InOutSine)
            .SetDelay(bobDelay)
            .OnComplete([this, index, count, singleCoinNumber, coin] {
                rt::TweenHandle home =
                    rt::tween::LocalMove(*coin, aimCoin->localPosition, kScatterHomeSeconds);
                home->SetEase(rt::Ease::InSine).OnComplete([this, index, count, singleCoinNumber, coin] {
                    Land(index, count, singleCoinNumber, coin);
                });
                // The way home is a tween of its own, made when the bobbing completes, so it needs
                // its own count.
                Track(*home, coin);
            });
        Track(*bob, coin);
    }
}

// Gives a pooled coin a fresh start, or null when there is no pool or it has none to give.
// Position, rotation, scale and alpha are reset before activation, since an earlier flight may
// have left them changed.
rt::Node* FlyCoinManager::LaunchCoin(const rt::Vec3& localPosition) {
    rt::Node* coin = coinPool ? coinPool->GetPooledObject() : nullptr;
    if (!coin) return nullptr;
    rt::Node& space = FlightSpace();
    if (coin->Parent() != &space) coin->SetParent(&space, false);
    coin->SetLocalPosition(localPosition);
    coin->SetLocalRotation(rt::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    coin->SetLocalScale(rt::Vec3(1.0f));
    if (rt::CanvasGroup* group = CoinGroup(*coin)) group->alpha = 1.0f;
    coin->SetActive(true);
    ShowLayer();
    return coin;
}

// A coin the pool could not give still lands on time, so the counter and the callback come.
void FlyCoinManager::LandAfter(float seconds, int index, int count, int singleCoinNumber) {
    rt::SequenceHandle wait = rt::tween::NewSequence(GetNode());
    wait->AppendInterval(seconds);
    wait->AppendCallback(
        [this, index, count, singleCoinNumber] { Land(index, count, singleCoinNumber, nullptr); });
    // Counted like a real flight, so the layer stays up until this landing too; there is no coin
    // to put away.
    Track(*wait, nullptr);
}

// The coin counts as in the air until `flight` ends; a flight cut short puts its coin away. The
// layer hides once nothing is in the air (not while the scene tears it down).
void FlyCoinManager::Track(rt::Tween& flight, rt::Node* coin) {
    ++coinsInFlight_;
    const rt::Tween* self = &flight;
    flight.OnEnd([this, self, coin] {
        // Checked first, so that a tween ended by the teardown leaves the count and the layer
        // alone.
        if (GetNode().IsDestroyed()) return;
        --coinsInFlight_;
        // A killed flight may not reach Land, which otherwise hides the coin.
        if (self->IsKilled() && coin && !coin->IsDestroyed()) coin->SetActive(false);
        HideLayerWhenEmpty();
    });
}

void FlyCoinManager::Land(int index, int count, int singleCoinNumber, rt::Node* coin) {
    if (index == count - 1)
        LastCoinFlyComplete(coin);
    else
        NormalCoinFlyComplete(singleCoinNumber, coin);
}

void FlyCoinManager::NormalCoinFlyComplete(int coinNumber, rt::Node* coinGo) {
    PlayCoinSound();
    // A running figure that starts from the balance read in FlyCoin, so the counter climbs without
    // the stored money changing.
    lastCoinNumber += coinNumber;
    if (aimCoin && aimCoin->text) aimCoin->text->text = std::to_string(lastCoinNumber);
    if (coinGo) coinGo->SetActive(false);
}

void FlyCoinManager::LastCoinFlyComplete(rt::Node* coinGo) {
    PlayCoinSound();
    // Written as an absolute total rather than one more step, which absorbs the rounding of the
    // shares. From 100 with 47 to add in ten coins, the counter goes from 136 to 147.
    if (aimCoin && aimCoin->text) aimCoin->text->text = std::to_string(Money() + addCoin);
    if (coinGo) coinGo->SetActive(false);
    auto finish = [this] {
        settle_.reset();
        // The callback is taken out of the member before it runs, so one that starts another
        // flight can store its own without losing it.
        if (auto action = std::exchange(flyCompleteAction, nullptr)) action();
    };
    if (!aimCoin) {
        finish();
        return;
    }
    // An earlier settle still running would go on scaling the target and run its own completion,
    // so it is stopped before its handle is replaced.
    if (settle_) settle_->Kill();
    settle_ = rt::tween::Scale(*aimCoin->transform, 1.0f, kSettleSeconds);
    settle_->OnComplete(finish);
}

void FlyCoinManager::ShowLayer() {
    if (content && !content->ActiveSelf()) content->SetActive(true);
}

void FlyCoinManager::HideLayerWhenEmpty() {
    if (coinsInFlight_ == 0 && content && content->ActiveSelf()) content->SetActive(false);
}

void FlyCoinManager::PlayCoinSound() const {
    // A page without a registry falls back to the global audio manager; if that is null, the coin
    // lands silently.
    GameAudioManager* audio = HasRegistry() ? &Pages().Audio() : GameAudioManager::Instance;
    if (audio) audio->PlayGem();
}

}  // namespace FLYCOIN
