#pragma once
// The few tween figures the reward pages are built from, each carrying the page's tween id so
// that closing the page ends them.
//
//   PageTweens::Entrance(*button, 0.5f, 0.4f, kTweenId)->OnComplete([this] { ... });
//   PageTweens::Pulse(*button, kTweenId);
//
// Entrance(d1, d2): two scale tweens start together on the node; the first grows it to 1.2 over
// d1 (Linear), the second waits d2 and brings it to 1 over 0.2 s (InQuad). Where d1 is longer
// than d2 they overlap and the later one, updated after the first, takes over. `firstDelay`
// holds the first tween back (the second's wait counts from the call). The second is returned.
// Pulse: to 1.2 over 0.5 s with the default ease, back and forth without end.
#include <string>

#include "runtime/Tween.h"

namespace rt {
class Node;
}

namespace PageTweens {

inline constexpr float kEntranceScale = 1.2f;
inline constexpr float kSettleSeconds = 0.2f;
inline constexpr float kPulseScale = 1.2f;
inline constexpr float kPulseSeconds = 0.5f;

rt::TweenHandle Entrance(rt::Node& node, float d1, float d2, const std::string& id, float firstDelay = 0.0f);
rt::TweenHandle Pulse(rt::Node& node, const std::string& id);
// A scale to `to` over `seconds` after `delay`, default ease unless one is given.
rt::TweenHandle ScaleTo(rt::Node& node, float to, float seconds, const std::string& id, float delay = 0.0f,
                        rt::Ease ease = rt::Ease::Unset);

}  // namespace PageTweens
