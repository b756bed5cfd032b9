// truckload in a browser page, until the page draws: the game runs on the headless devices at 30
// frames per second, stepped from the browser's animation frames on a hosted clock, and reports
// its start-up and frame times on the console.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "app/GameBoot.h"
#include "app/GameLoader.h"
#include "core/GameManager.h"
#include "runtime/Application.h"
#include "runtime/Platform.h"

namespace {

// Frames between two reports of the frame time.
constexpr std::int64_t kReportFrames = 300;
constexpr double kFrameMs = 1000.0 / GameLoader::kFrameRate;
// Animation frames come at the display's rate, a little early or late: a game frame is due once
// this little short of its time has passed, so a 60 Hz display gives exactly every other one.
constexpr double kEarlyMs = 4.0;

class WebGame {
public:
    WebGame()
        : boot_(GameOptions{}, RunMode::Game),
          app_(rt::Platform(rt::FrameClock(rt::FrameClock::Mode::Hosted, GameLoader::kFrameRate))) {}

    void Start() {
        std::printf("truckload: starting %.0f ms after the page was opened\n", emscripten_get_now());
        boot_.Boot(app_);
        for (const std::string& notice : boot_.Notices()) std::printf("truckload: %s\n", notice.c_str());
    }

    // One animation frame of the browser: a game frame when one is due (the hosted clock
    // measures how long it was, and never sleeps); false once the game cannot go on.
    bool Tick() {
        const double now = emscripten_get_now();
        if (frames_ > 0 && now - lastStep_ < kFrameMs - kEarlyMs) return true;
        lastStep_ = now;
        return Step();
    }

private:
    bool Step() {
        const double begin = emscripten_get_now();
        app_.Step();
        const double spent = emscripten_get_now() - begin;
        ++frames_;
        stepSum_ += spent;
        stepMax_ = std::max(stepMax_, spent);
        if (boot_.Loader()->Failed()) {
            std::printf("truckload: %s\n", boot_.Loader()->Error().c_str());
            return false;
        }
        if (!levelReady_ && FirstLevelAcceptsInput()) {
            levelReady_ = true;
            std::printf(
                "truckload: level 1 accepts input after %lld frames, %.0f ms after the page was opened\n",
                static_cast<long long>(frames_), emscripten_get_now());
        }
        if (frames_ % kReportFrames == 0) ReportFrameTimes();
        return true;
    }

    bool FirstLevelAcceptsInput() const {
        const GameManager* game = GameManager::Instance;
        return game && game->level && game->LockCnt() <= 0 && !game->IsAnimating();
    }

    void ReportFrameTimes() {
        std::printf("truckload: %lld frames, game step %.2f ms on average, %.2f ms at most\n",
                    static_cast<long long>(frames_), stepSum_ / static_cast<double>(kReportFrames), stepMax_);
        stepSum_ = 0.0;
        stepMax_ = 0.0;
    }

    GameBoot boot_;
    rt::Application app_;
    std::int64_t frames_ = 0;
    double stepSum_ = 0.0;
    double stepMax_ = 0.0;
    bool levelReady_ = false;
    double lastStep_ = 0.0;
};

void TickGame(void* game) {
    auto* web = static_cast<WebGame*>(game);
    bool goOn = false;
    try {
        goOn = web->Tick();
    } catch (const std::exception& e) {
        std::printf("truckload: %s\n", e.what());
    }
    if (!goOn) {
        emscripten_cancel_main_loop();
        delete web;
    }
}

}  // namespace

int main() {
    WebGame* game = nullptr;
    try {
        game = new WebGame();
        game->Start();
    } catch (const std::exception& e) {
        std::printf("truckload: %s\n", e.what());
        delete game;
        return 1;
    }
    // The browser owns the loop from here, calling it once per animation frame.
    emscripten_set_main_loop_arg(TickGame, game, 0, 0);
    return 0;
}
