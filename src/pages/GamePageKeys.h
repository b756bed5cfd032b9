#pragma once
// The HUD's row of three key slots, shown only while a key the player has just won flies into
// the first empty slot. The flight: the key leaves its point and reaches the slot in 0.5 s, the
// slot fills, and 0.05 s later every slot pulses and fades out; 1.2 s after it began the flight
// ends and the callback runs.
#include <functional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Node;
class Prefab;
}  // namespace rt
class GamePageKey;

class GamePageKeys : public rt::Component {
public:
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kArrivalPause = 0.05f;

    std::vector<GamePageKey*> keyList;  // left to right
    const rt::Prefab* keyFlyTemplate = nullptr;

    void Start() override { Init(); }
    void Init() { ReflashKey(); }
    void ReflashKey();
    // Flies a key from `oriposition` (world space) to the first empty slot; with three keys
    // stored nothing flies and `callBack` runs at once.
    void FlyObtainedKey(const rt::Vec3& oriposition, std::function<void()> callBack);
    // The key in flight, while there is one.
    rt::Node* FlyingKey() const { return flying_; }

private:
    rt::Node* flying_ = nullptr;
};
