/*
 * Wraps the ad service's readiness checks and the click report for pages with video buttons, and
 * polls on a page's behalf until the silent placement is ready.
 */
#include "pages/RewardVideo.h"

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "pages/BasePage.h"
#include "runtime/Node.h"

namespace RewardVideo {

rt::Node* LoadMarker(rt::Node& videoButton) {
    return videoButton.FindChild(kLoadMarker);
}

bool MuteReady(AdManager& ads) {
    return ads.IsRewardReady(kMute, kGameType);
}

bool Ready(AdManager& ads, const std::string& placement) {
    return ads.IsRewardReady(placement, kGameType);
}

rt::Routine PollUntilReady(AdManager& ads, const BasePage& page, bool& ready, rt::Node* marker) {
    co_await rt::WaitSeconds{kPollSeconds};
    // Both conditions are tested again after every wait, so a closed page stops the polling before
    // another request. The ad manager and the page are held by reference across those waits and
    // must outlive the routine.
    while (!ready && page.IsOpen()) {
        ready = MuteReady(ads);
        if (ready) {
            if (marker) marker->SetActive(false);
        } else {
            co_await rt::WaitSeconds{kPollSeconds};
        }
    }
}

void LogVideoButtonClick(const std::string& placement) {
    if (StatisticsController::Instance)
        StatisticsController::Instance->LogEvent("game_video_button_click",
                                                 EventAttributes{{"name", placement}});
}

}  // namespace RewardVideo
