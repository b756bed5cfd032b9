/*
 * Stands between the game and an ad mediation: it answers whether an ad is ready, shows it, and
 * logs each step as a usage event. A rewarded ad runs through several calls: ShowReward stores the
 * callback, OnRewardEarned only marks success, and OnRewardClosed or OnRewardSkipped delivers the
 * result. Closing an ad also asks for the next one to load. Without a mediation, nothing is shown
 * and readiness is false.
 */
#include "ads/AdManager.h"

#include "ads/AdMediation.h"
#include "ads/StatisticsController.h"
#include "runtime/KeyValueStore.h"

namespace {
const std::string kAdRemovedKey = "adremoved";
const std::string kUsageEvent = "ad_usage";
// Readiness questions for this placement are left out of the usage events.
const std::string kMutePosition = "mute";
}  // namespace

AdManager* AdManager::Instance = nullptr;

// Binding comes before the two loads, so signals they cause already have a receiver.
AdManager::AdManager(std::shared_ptr<AdMediation> mediation) : mediation_(std::move(mediation)) {
    Instance = this;
    if (mediation_) {
        mediation_->Bind(this);
        mediation_->Load(AdUnit::Inter);
        mediation_->Load(AdUnit::Reward);
    }
    // Only a stored 32-bit integer equal to 1 counts as removed; a missing key, another type or
    // another number leaves ads on.
    const auto stored = rt::Prefs::Store().Get(kAdRemovedKey);
    adRemoved =
        stored && std::holds_alternative<std::int32_t>(*stored) && std::get<std::int32_t>(*stored) == 1;
}

// The mediation is shared and may outlive this object, so it is unbound to keep it from signalling
// a destroyed manager. Instance is cleared only if it still points here, which leaves a newer
// manager in place.
AdManager::~AdManager() {
    if (mediation_) mediation_->Bind(nullptr);
    if (Instance == this) Instance = nullptr;
}

void AdManager::ShowBanner() {
    if (adRemoved || !mediation_) return;
    mediation_->ShowBanner();
}

// The flag takes effect at once for this run, and the stored 1 is what the constructor reads in
// the next.
void AdManager::RemoveAds() {
    adRemoved = true;
    rt::Prefs::Store().SetInt(kAdRemovedKey, 1);
}

// With ads removed this returns before reporting, unlike IsRewardReady.
bool AdManager::IsInterReady(const std::string& position, const std::string& gameType) {
    if (adRemoved || !mediation_) return false;
    const bool ready = mediation_->IsLoaded(AdUnit::Inter);
    Report("inter", position, "is_ready", gameType, ready);
    return ready;
}

void AdManager::ShowInter(const std::string& position, const std::string& gameType) {
    if (!mediation_ || !mediation_->IsLoaded(AdUnit::Inter)) return;
    // Set before Show, because OnAdClicked reports this placement for a click on the ad.
    currentPosition = position;
    Report("inter", position, "show", gameType, true);
    mediation_->Show(AdUnit::Inter);
}

// The report comes before the ads-removed test, so every asked placement but "mute" is counted.
bool AdManager::IsRewardReady(const std::string& position, const std::string& gameType) {
    const bool ready = mediation_ && mediation_->IsLoaded(AdUnit::Reward);
    if (position != kMutePosition) Report("reward", position, "is_ready", gameType, ready);
    if (adRemoved) return false;
    return ready;
}

void AdManager::ShowReward(const std::string& position, std::function<void(bool)> callback,
                           const std::string& gameType) {
    rewardCallBack = std::move(callback);
    // Cleared for each request, so a reward earned in an earlier ad cannot count for this one.
    rewardComplete = false;
    if (!mediation_ || !mediation_->IsLoaded(AdUnit::Reward)) return;
    currentPosition = position;
    Report("reward", position, "show", gameType, true);
    mediation_->Show(AdUnit::Reward);
}

// Pays nothing out yet; the callback waits until the ad closes.
void AdManager::OnRewardEarned() {
    rewardComplete = true;
}

// The callback is taken out before it runs, so one it starts is not dropped by this signal.
void AdManager::OnRewardSkipped() {
    auto callback = std::move(rewardCallBack);
    rewardCallBack = nullptr;
    // If a close signal follows a skip, it finds no callback and just loads the next ad, so the
    // caller hears false once.
    rewardComplete = false;
    if (callback) callback(false);
}

// The callback and the earned flag are moved to locals and the members reset before the call. The
// callback may itself call ShowReward, and resetting afterwards would wipe the new request.
void AdManager::OnRewardClosed() {
    if (mediation_) mediation_->Load(AdUnit::Reward);
    auto callback = std::move(rewardCallBack);
    rewardCallBack = nullptr;
    const bool earned = rewardComplete;
    rewardComplete = false;
    if (callback) callback(earned);
}

void AdManager::OnInterClosed() {
    if (mediation_) mediation_->Load(AdUnit::Inter);
}

// Ad types other than "inter" and "reward" are reported as not ready. The placement is the last
// one shown, and is empty if none has been.
void AdManager::OnAdClicked(const std::string& adType) {
    bool ready = false;
    if (mediation_ && adType == "inter") ready = mediation_->IsLoaded(AdUnit::Inter);
    if (mediation_ && adType == "reward") ready = mediation_->IsLoaded(AdUnit::Reward);
    Report(adType, currentPosition, "click", "default", ready);
}

void AdManager::Update(float deltaTime) {
    if (mediation_) mediation_->Update(deltaTime);
}

// Does nothing until a StatisticsController exists. Without a mediation the event carries "none"
// and "no_mediation"; with one, an ad type that has no unit gets the reason "unused".
void AdManager::Report(const std::string& adType, const std::string& position, const std::string& eventType,
                       const std::string& gameType, bool ready) {
    if (!StatisticsController::Instance) return;
    std::string netstate = "none";
    std::string reason = "no_mediation";
    if (mediation_) {
        netstate = mediation_->NetState();
        reason = adType == "inter"    ? mediation_->UnitState(AdUnit::Inter)
                 : adType == "reward" ? mediation_->UnitState(AdUnit::Reward)
                                      : "unused";
    }
    StatisticsController::Instance->LogEvent(kUsageEvent, EventAttributes{{"ad_type", adType},
                                                                          {"position", position},
                                                                          {"event_type", eventType},
                                                                          {"game_type", gameType},
                                                                          {"ready", ready},
                                                                          {"netstate", netstate},
                                                                          {"reason", reason}});
}
