/*
 * Chooses the page that follows a passed level from plain facts, and gathers those facts from the
 * player's progress, a shared countdown and the ad service. The gift's readiness stays a callback,
 * so a step calls the service just when that answer matters.
 */
#include "core/PassNavigator.h"

#include "ads/AdManager.h"
#include "core/GameManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"

namespace {

constexpr std::int32_t kKeysForReward = 3;

bool SurpriseGiftDue(const PassFacts& facts) {
    return facts.surpriseCountdown <= 0 && facts.surpriseVideoReady && facts.surpriseVideoReady();
}

PassStep LevelComplete(LEVELTYPE type) {
    return {PassPage::LevelComplete, type};
}

}  // namespace

PassStep NextPassStep(std::optional<PassPage> closed, const PassFacts& facts) {
    if (!closed) {
        if (facts.type == LEVELTYPE::BONUS) return LevelComplete(LEVELTYPE::BONUS);
        // Keys go before the gift: with 3 keys and a countdown of 0 the reward page opens first,
        // and the gift is considered once it closes.
        if (facts.keyCount >= kKeysForReward) return {PassPage::KeyReward, LEVELTYPE::NORMAL};
        if (SurpriseGiftDue(facts)) return {PassPage::SurpriseGift, LEVELTYPE::NORMAL};
        return LevelComplete(LEVELTYPE::NORMAL);
    }
    switch (*closed) {
        case PassPage::KeyReward:
            if (SurpriseGiftDue(facts)) return {PassPage::SurpriseGift, LEVELTYPE::NORMAL};
            return LevelComplete(LEVELTYPE::NORMAL);
        case PassPage::SurpriseGift:
            return LevelComplete(LEVELTYPE::NORMAL);
        case PassPage::LevelComplete:
        case PassPage::NextLevel:
            break;
    }
    return {PassPage::NextLevel, facts.type};
}

PassFacts CurrentPassFacts(LEVELTYPE type, AdManager& ads) {
    PassFacts facts;
    facts.type = type;
    facts.keyCount = PlayerProgress().KeyCount();
    facts.surpriseCountdown = ApplicationModel::showSurpriseGiftLastPassLevelCnt;
    // Captures the service by reference, so these facts must not outlive it.
    facts.surpriseVideoReady = [&ads] { return ads.IsRewardReady("surprise_gift", "default"); };
    return facts;
}
