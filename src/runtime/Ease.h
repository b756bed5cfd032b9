#pragma once
// Easing curves. Each maps normalised time t in [0, 1] to progress (0 at t = 0, 1 at t = 1;
// Back and Elastic overshoot in between).
namespace rt {

enum class Ease {
    Unset,  // means the default ease, OutQuad
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace rt
