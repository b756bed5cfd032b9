/*
 * Builds scale tweens on a node, tags each with the caller's id and returns a handle for further
 * chaining.
 */
#include "pages/PageTweens.h"

#include "runtime/Node.h"

namespace PageTweens {

rt::TweenHandle Entrance(rt::Node& node, float d1, float d2, const std::string& id, float firstDelay) {
    rt::tween::Scale(node, kEntranceScale, d1)->SetDelay(firstDelay).SetEase(rt::Ease::Linear).SetId(id);
    // With d1 = 0.5 and d2 = 0.4 this runs from 0.4 s to 0.6 s, overlapping the growth for 0.1 s.
    // A callback on the returned handle therefore belongs to the settling half.
    rt::TweenHandle settle = rt::tween::Scale(node, 1.0f, kSettleSeconds);
    settle->SetDelay(d2).SetEase(rt::Ease::InQuad).SetId(id);
    return settle;
}

rt::TweenHandle Pulse(rt::Node& node, const std::string& id) {
    rt::TweenHandle pulse = rt::tween::Scale(node, kPulseScale, kPulseSeconds);
    pulse->SetLoops(-1, rt::LoopType::Yoyo).SetId(id);
    return pulse;
}

rt::TweenHandle ScaleTo(rt::Node& node, float to, float seconds, const std::string& id, float delay,
                        rt::Ease ease) {
    rt::TweenHandle tween = rt::tween::Scale(node, to, seconds);
    tween->SetDelay(delay).SetEase(ease).SetId(id);
    return tween;
}

}  // namespace PageTweens
