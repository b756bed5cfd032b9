// truckload: the game. Until the window, sound and haptic back ends exist it runs on the
// headless devices (no window, silent sound and haptics), in real time.
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameBoot.h"
#include "app/GameLoader.h"
#include "runtime/Application.h"
#include "runtime/Platform.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
    stopRequested = 1;
}

std::string RunDescription(const CommandLine& commandLine) {
    if (commandLine.frames) return "for " + std::to_string(*commandLine.frames) + " frames";
    return "until interrupted (Ctrl+C)";
}

// The devices of the game: each headless one gives way to its back end once that exists.
rt::Platform GamePlatform() {
    return rt::Platform(rt::FrameClock(rt::FrameClock::Mode::Real, GameLoader::kFrameRate));
}

int RunLoop(rt::Application& app, const GameBoot& boot, const CommandLine& commandLine) {
    const rt::Window& window = app.GetPlatform().GetWindow();
    std::int64_t frames = 0;
    while (!stopRequested && !window.CloseRequested() &&
           (!commandLine.frames || frames < *commandLine.frames)) {
        app.Step();
        ++frames;
        if (boot.Loader()->Failed()) {
            std::cerr << "truckload: " << boot.Loader()->Error() << '\n';
            return kExitFailure;
        }
    }
    std::cout << "truckload: stopped after " << frames << " frames" << std::endl;
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine commandLine;
    if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, RunMode::Game, commandLine))
        return *exitCode;

    try {
        GameBoot boot(commandLine.options, RunMode::Game);
        rt::Application app(GamePlatform());
        boot.Boot(app);
        for (const std::string& notice : boot.Notices()) std::cerr << "truckload: " << notice << '\n';
        std::cout << "truckload: no window yet; running headless in real time at " << GameLoader::kFrameRate
                  << " fps " << RunDescription(commandLine) << " (save: " << boot.StorePath() << ")"
                  << std::endl;
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        return RunLoop(app, boot, commandLine);
    } catch (const std::exception& e) {
        std::cerr << "truckload: " << e.what() << '\n';
        return kExitFailure;
    }
}
