#pragma once
// A scene stepped at 30 frames per second in an application of its own, with recorded sound and
// haptic devices, the shipped assets, a 720 x 1280 portrait screen and both settings on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "progress/ApplicationModel.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Audio.h"
#include "runtime/Haptics.h"
#include "runtime/Scene.h"

namespace scenetest {

constexpr float kFrame = 1.0f / 30.0f;

inline int Frames(float seconds) {
    return static_cast<int>(std::lround(seconds * 30.0f));
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
        ApplicationModel::isOpenSound = true;
        ApplicationModel::isOpenVibrations = true;
    }

    void TearDown() override {
        ApplicationModel::isOpenSound = false;
        ApplicationModel::isOpenVibrations = false;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Update(kFrame);
    }
    void StepSeconds(float seconds) { Step(Frames(seconds)); }

    const std::vector<std::string>& Played() const { return audio->played; }
    int PlayCount(const std::string& clip) const {
        return static_cast<int>(std::count(audio->played.begin(), audio->played.end(), clip));
    }
    std::size_t Pulses() const { return haptics->pulses.size(); }

    // The runtime of the test (fresh store, input and screen); the scene is stepped by hand.
    std::unique_ptr<rt::Application> app = std::make_unique<rt::Application>();
    rt::AudioRecorder* audio = &app->GetPlatform().RecordAudio();
    rt::HapticRecorder* haptics = &app->GetPlatform().RecordHaptics();
    std::unique_ptr<rt::Scene> scene = std::make_unique<rt::Scene>("scene-test");
};

// Test names from the `name` field of a table of cases.
template <class Info>
std::string CaseName(const Info& info) {
    return info.param.name;
}

}  // namespace scenetest
