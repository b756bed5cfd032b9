/*
 * Simulates an interstitial, a rewarded video and a banner with a small state machine and a timer
 * per full-screen unit. Load takes a unit to Loaded, at once or after a delay, or to NoFill; Show
 * starts it, and its end returns it to Idle, so each show needs a new Load. Update drives the
 * timers, while CloseInter and SkipReward end a show early through the same finishing methods.
 * Each end changes the state first, then informs the screens through Changed, then the bound
 * manager.
 */
#include "ads/TestAdService.h"

#include <algorithm>

#include "ads/AdManager.h"

namespace {
// Absorbs float error so that 30 steps of 1/30 s end a 1 s timer on the 30th step.
constexpr float kTimerEpsilon = 1e-4f;
}  // namespace

std::optional<AdFill> TestAdService::ParseFill(std::string_view text) {
    if (text == "ready") return AdFill::Ready;
    if (text == "loading") return AdFill::Loading;
    if (text == "none") return AdFill::None;
    return std::nullopt;
}

std::optional<RewardOutcome> TestAdService::ParseOutcome(std::string_view text) {
    if (text == "earned") return RewardOutcome::Earned;
    if (text == "skipped") return RewardOutcome::Skipped;
    if (text == "player") return RewardOutcome::Player;
    return std::nullopt;
}

void TestAdService::Load(AdUnit unit) {
    Unit& u = Get(unit);
    // Idle and NoFill units go on to load, so a unit that found no ad can try again, perhaps under
    // new options.
    if (u.state == State::Loaded || u.state == State::Loading || u.state == State::Showing) return;
    switch (options_.fill) {
        case AdFill::Ready:
            u.state = State::Loaded;
            break;
        case AdFill::Loading:
            u.state = State::Loading;
            u.secondsLeft = options_.loadSeconds;
            break;
        case AdFill::None:
            u.state = State::NoFill;
            break;
    }
}

bool TestAdService::IsLoaded(AdUnit unit) const {
    return Get(unit).state == State::Loaded;
}

bool TestAdService::IsShowing(AdUnit unit) const {
    return Get(unit).state == State::Showing;
}

void TestAdService::Show(AdUnit unit) {
    Unit& u = Get(unit);
    if (u.state != State::Loaded) return;
    u.state = State::Showing;
    if (unit == AdUnit::Inter)
        u.length = PlayerDecides() ? 0.0f : options_.interSeconds;
    else
        u.length = PlayerDecides() ? options_.playerVideoSeconds : options_.videoSeconds;
    u.secondsLeft = u.length;
    // Called after the times are set, because the callback may read them right away.
    Changed();
}

void TestAdService::ShowBanner() {
    if (bannerShown_) return;
    bannerShown_ = true;
    Changed();
}

float TestAdService::SecondsLeft(AdUnit unit) const {
    const Unit& u = Get(unit);
    // Update runs both timers before ending either ad, so a callback from the interstitial may
    // read a video timer that has already gone below zero; the clamp hides that.
    return u.state == State::Showing && u.length > 0.0f ? std::max(u.secondsLeft, 0.0f) : 0.0f;
}

float TestAdService::ShowSeconds(AdUnit unit) const {
    const Unit& u = Get(unit);
    return u.state == State::Showing ? u.length : 0.0f;
}

void TestAdService::CloseInter() {
    if (IsShowing(AdUnit::Inter)) FinishInter();
}

void TestAdService::SkipReward() {
    if (IsShowing(AdUnit::Reward)) EndReward(false);
}

void TestAdService::Click(AdUnit unit) {
    if (IsShowing(unit) && manager_) manager_->OnAdClicked(unit == AdUnit::Inter ? "inter" : "reward");
}

void TestAdService::Changed() const {
    if (onChange_) onChange_();
}

std::string TestAdService::UnitState(AdUnit unit) const {
    switch (Get(unit).state) {
        case State::Idle:
            return "idle";
        case State::Loading:
            return "loading";
        case State::Loaded:
            return "loaded";
        case State::NoFill:
            return "no_fill";
        case State::Showing:
            return "showing";
    }
    // Not reached for the states listed above; it gives the function a return value on every path.
    return "idle";
}

bool TestAdService::Advance(Unit& unit, float deltaTime) {
    if (unit.state != State::Loading && unit.state != State::Showing) return false;
    if (unit.state == State::Showing && unit.length <= 0.0f) return false;  // until the player closes it
    unit.secondsLeft -= deltaTime;
    // A timer of 1 s with 0.25 s steps ends on the fourth call. The caller must then change the
    // state, or the next call reports the end again.
    return unit.secondsLeft <= kTimerEpsilon;
}

void TestAdService::Update(float deltaTime) {
    // Timers first, signals after: a callback may start the next ad.
    const bool interDone = Advance(inter_, deltaTime);
    const bool rewardDone = Advance(reward_, deltaTime);
    if (interDone) {
        if (inter_.state == State::Loading)
            FinishLoading(inter_);
        else
            FinishInter();
    }
    if (rewardDone) {
        if (reward_.state == State::Loading)
            FinishLoading(reward_);
        else
            FinishReward();
    }
}

void TestAdService::FinishLoading(Unit& unit) {
    // No Changed call here: the screens depend on what is showing, not on what is loaded.
    unit.state = State::Loaded;
}

void TestAdService::FinishInter() {
    // The unit must leave Showing before the manager hears of the close, or a Load from that
    // callback would be ignored.
    inter_.state = State::Idle;
    Changed();
    if (manager_) manager_->OnInterClosed();
}

// The end of the countdown: a player who watched it through earned the reward.
void TestAdService::FinishReward() {
    // The outcome is read when the video ends, so an option change during the video counts. Earned
    // and Player both grant the reward here.
    EndReward(options_.outcome != RewardOutcome::Skipped);
}

// The screen goes first, then the signals, whose callback may start the next video.
void TestAdService::EndReward(bool earned) {
    reward_.state = State::Idle;
    Changed();
    if (!manager_) return;
    if (earned)
        manager_->OnRewardEarned();
    else
        manager_->OnRewardSkipped();
    // Closed comes after earned or skipped, so the result is known by then. The pointer is checked
    // again because the callback before it may have called Bind.
    if (manager_) manager_->OnRewardClosed();
}
