#pragma once
// The pages' side of rewarded videos: every call passes the game type "default"; a button that
// starts a video first asks the silent placement "mute" and carries a loading marker, its child
// "LoadRewardAd", shown while the video is not loaded; a poll asks "mute" every 0.5 s and hides
// the marker once the video is there; each video a page asks for is reported as
// "game_video_button_click" with its placement.
//
//   if (!RewardVideo::MuteReady(ads)) return;
//   ads.ShowReward("bonus_reward", [this](bool complete) { ... }, RewardVideo::kGameType);
//   RewardVideo::LogVideoButtonClick("bonus_reward");
#include <string>

#include "runtime/Routine.h"

namespace rt {
class Node;
}
class AdManager;
class BasePage;

namespace RewardVideo {

inline const std::string kGameType = "default";
inline const std::string kMute = "mute";
inline constexpr const char* kLoadMarker = "LoadRewardAd";
inline constexpr float kPollSeconds = 0.5f;

// The loading marker of a video button (nullptr when it has none).
rt::Node* LoadMarker(rt::Node& videoButton);
bool MuteReady(AdManager& ads);
// The readiness of a placement, reported by the ad service.
bool Ready(AdManager& ads, const std::string& placement);
// Waits 0.5 s, then while `ready` is false and `page` is open asks "mute" into `ready`, every
// 0.5 s; hides `marker` (when given) once it is true. `ready` must outlive the routine.
rt::Routine PollUntilReady(AdManager& ads, const BasePage& page, bool& ready, rt::Node* marker);
void LogVideoButtonClick(const std::string& placement);

}  // namespace RewardVideo
