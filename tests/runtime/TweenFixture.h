#pragma once
// A scene stepped at the game's fixed 30 frames per second.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace tweentest {

constexpr float kFrame = 1.0f / 30.0f;

// Runs a function in the component update step of every frame.
class UpdateHook : public rt::Component {
public:
    std::function<void()> onUpdate;
    void Update(float) override {
        if (onUpdate) onUpdate();
    }
};

// Test names from the `name` field of a table of cases.
template <class Info>
std::string CaseName(const Info& info) {
    return info.param.name;
}

class SceneFixture : public ::testing::Test {
protected:
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.Update(kFrame);
    }
    // Steps until `done` holds and returns the frame it first held in (-1 if not within max).
    long long StepUntil(const std::function<bool()>& done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            if (done()) return static_cast<long long>(scene.FrameCount());
        }
        return -1;
    }

    rt::Scene scene{"tween-test"};
};

}  // namespace tweentest
