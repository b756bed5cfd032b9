#pragma once
// Widgets the reward pages share, built from UiKit's look: the coin counter of a page's title,
// a video button with its loading marker, a quiet text button for declining, the dim behind a
// page and the turning rays behind a reward.
//
//   RewardWidgets::Counter title = RewardWidgets::CoinCounter(root, "titleGroup", {0.5f, 1.0f}, {0, -90});
//   rt::Button* video = RewardWidgets::VideoButton(root, "videoBtn", UiKit::Text("gift.open"), {0.5f, 0.5f},
//                                                  {0, -600});
//   RewardVideo::LoadMarker(video->GetNode())->SetActive(!ready);
#include <string>

#include "pages/UiKit.h"
#include "runtime/Math.h"

namespace rt {
class Button;
class Image;
class Node;
class Text;
}  // namespace rt

namespace RewardWidgets {

struct Counter {
    rt::Node* group = nullptr;  // the pill
    rt::Node* icon = nullptr;   // the coin picture, where coin flights land
    rt::Text* text = nullptr;
};

// A cream pill with a coin on its left and the amount beside it.
Counter CoinCounter(rt::Node& parent, std::string name, rt::Vec2 anchor, rt::Vec2 at, float height = 110.0f);
// A wide button with a video icon before its label and the loading marker "LoadRewardAd" (a
// turning hourglass on a badge at its top-right corner, hidden) as a child.
rt::Button* VideoButton(rt::Node& parent, std::string name, const std::string& label, rt::Vec2 anchor,
                        rt::Vec2 at, rt::Vec4 color = UiKit::kOrange, rt::Vec2 size = {560.0f, 160.0f});
// A label that is a button: the way on that asks for nothing.
rt::Button* TextButton(rt::Node& parent, std::string name, const std::string& label, rt::Vec2 anchor,
                       rt::Vec2 at, rt::Vec2 size = {520.0f, 110.0f});
// The full-screen shade over the board behind a reward page; it takes every press beneath.
rt::Image* Dim(rt::Node& parent, float alpha = 1.0f);
// Soft rays turning slowly behind a reward, with a burst of sparks when shown.
rt::Node* Rays(rt::Node& parent, std::string name, float diameter, rt::Vec2 anchor, rt::Vec2 at);
// A large label in the page's title style.
rt::Text* Heading(rt::Node& parent, std::string name, const std::string& text, rt::Vec2 anchor, rt::Vec2 at,
                  float fontSize = 104.0f, rt::Vec4 color = UiKit::kWhite);

}  // namespace RewardWidgets
