#pragma once
// One slot of the HUD's key row: a background and a key picture, filled while the player's
// stored key count reaches the slot's index (counted from 1), so the row fills from the left.
#include <cstdint>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace rt {
class Image;
class Node;
}  // namespace rt

class GamePageKey : public rt::Component {
public:
    static constexpr float kFadeInSeconds = 0.2f;
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseSeconds = 0.2f;
    static constexpr float kFadeOutSeconds = 0.3f;
    // The key picture's share of the slot.
    static constexpr float kKeyShare = 92.0f / 120.0f;

    rt::Image* keyBg = nullptr;
    rt::Image* key = nullptr;
    std::string keySpriteBgObtain;
    std::string keySpriteBgUnObtain;
    int keyIndex = 1;

    // A slot of `size` canvas units at `at` from the middle of `parent`, named "Key" + index,
    // with its two pictures, shown by the stored count.
    static GamePageKey* Build(rt::Node& parent, int index, rt::Vec2 at, float size);

    void Init() { Reflash(); }
    // Filled or empty by the stored key count.
    void Reflash();
    // Filled, whatever the count says (the flying key has just arrived).
    void ReflashFlyKey();
    bool Filled() const;
    // Both pictures from transparent to opaque in 0.2 s.
    void PlayFadeZeroToOne();
    // The slot's pulse and fade-out: 1.2 times its size in 0.2 s and back in 0.2 s, then both
    // pictures fade out in 0.3 s. The slot's running tweens stop and it is made opaque first.
    rt::SequenceHandle PlayFadeOneTwoZero();

private:
    void Show(bool filled);
};
