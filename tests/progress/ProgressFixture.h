#pragma once
// Shared set-up of the progress tests: an application of their own (so an empty in-memory
// store and fresh runtime state), the fixture asset root, a fresh ApplicationModel and a log
// that records what it was told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"
#include "runtime/Platform.h"
#include "runtime/Routine.h"

inline const std::string kProgressAssets = TRUCKLOAD_TEST_DATA "/progress";

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Platform platform;
        auto memory = std::make_unique<rt::MemoryStore>();
        store = memory.get();
        platform.SetStore(std::move(memory));
        app = std::make_unique<rt::Application>(std::move(platform));
        rt::Assets::SetRoot(kProgressAssets);
        ApplicationModel::ResetForTests();
        rt::Log::SetSink([this](rt::LogLevel level, std::string_view message) {
            logs.emplace_back(level, std::string(message));
        });
    }

    void TearDown() override {
        rt::Log::SetSink(nullptr);
        ApplicationModel::ResetForTests();
        app.reset();
    }

    bool Logged(rt::LogLevel level, const std::string& part) const {
        for (const auto& [l, m] : logs)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }

    // The catalogue as start-up would load it, then the progress on top of it.
    UserDataModel& LoadCatalogueAndProgress() {
        ApplicationModel::furnitureList = {"Sofa",  "Chair", "Table", "Lamp",  "Bed",
                                           "Shelf", "Desk",  "Clock", "Piano", "Vase"};
        ApplicationModel::userData = UserDataModel::Instance();
        return *ApplicationModel::userData;
    }

    std::unique_ptr<rt::Application> app;
    rt::MemoryStore* store = nullptr;
    std::vector<std::pair<rt::LogLevel, std::string>> logs;
};

// Drives step routines and asynchronous loads the way the application loop does, one frame
// of 1/30 s per call.
class FrameDriver {
public:
    void Start(rt::Routine routine) { routines_.Start(std::move(routine), time_); }
    void Frame() {
        time_ += 1.0 / 30.0;
        rt::Assets::UpdateAsync();
        routines_.Tick(time_);
    }
    std::size_t Running() const { return routines_.Count(); }

private:
    rt::RoutineSet routines_;
    double time_ = 0.0;
};
