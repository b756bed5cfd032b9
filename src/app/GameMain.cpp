// truckload: the game, in a portrait window, in real time at 30 frames per second, with sound
// and haptics. With SDL_VIDEODRIVER=offscreen it draws with no display.
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/GameBoot.h"
#include "app/GameLoader.h"
#include "app/GameWindowLoop.h"
#include "app/display/GameDisplay.h"
#include "runtime/Application.h"
#include "runtime/MixerAudio.h"
#include "runtime/Platform.h"
#include "runtime/SdlHaptics.h"
#include "runtime/gl/SdlWindow.h"

namespace {

// A signal handler may portably write only a few kinds of object, and volatile std::sig_atomic_t
// is one of them.
volatile std::sig_atomic_t stopRequested = 0;

// Only raises the flag. RunLoop reads it before each frame, so a frame in progress is finished and
// the screenshot and statistics still follow.
extern "C" void RequestStop(int) {
    stopRequested = 1;
}

// A Real clock sleeps out the rest of each frame; --uncapped takes a clock that never waits.
rt::FrameClock GameClock(const CommandLine& commandLine) {
    return rt::FrameClock(commandLine.uncapped ? rt::FrameClock::Mode::Hosted : rt::FrameClock::Mode::Real,
                          GameLoader::kFrameRate);
}

DisplayOptions WindowOf(const CommandLine& commandLine) {
    DisplayOptions options;
    options.width = commandLine.options.screenWidth;
    options.height = commandLine.options.screenHeight;
    options.fullscreen = commandLine.fullscreen;
    options.finishEachFrame = commandLine.stats;
    // The flag asks for whole frames and the option for partial ones, hence the negation.
    options.drawChangesOnly = !commandLine.redrawAll;
    return options;
}

// Sound opens once the first frame is up, so that start-up does not wait for the clips.
void OpenSound(rt::MixerAudio& audio) {
    // A failure here is only reported; the game plays on.
    if (!audio.Open()) std::cerr << "truckload: " << audio.Notice() << '\n';
}

void Announce(const GameBoot& boot, const GameDisplay& display, const CommandLine& commandLine) {
    for (const std::string& notice : boot.Notices()) std::cerr << "truckload: " << notice << '\n';
    // The size is read from the window itself rather than from the options, since the two can
    // differ, for example in fullscreen. The save path is known only after Boot, so this must be
    // called after it.
    std::cout << "truckload: playing in a " << display.Window().Width() << "x" << display.Window().Height()
              << " window (" << display.Window().VideoDriver() << ")";
    if (commandLine.uncapped)
        std::cout << ", uncapped";
    else
        std::cout << " at " << GameLoader::kFrameRate << " fps";
    if (commandLine.frames) std::cout << " for " << *commandLine.frames << " frames";
    std::cout << " (save: " << boot.StorePath() << ")" << std::endl;
}

// Runs frames until a signal, the frame limit, a closed window or a failed start-up. The first
// three end normally and go on to the screenshot and statistics; a failed start-up returns at once
// without them.
int RunLoop(rt::Application& app, const GameBoot& boot, GameDisplay& display, rt::MixerAudio& audio,
            const CommandLine& commandLine) {
    GameWindowLoop loop(app, display);
    loop.SetOnFirstFrame([&audio] { OpenSound(audio); });
    // Checked before the frame is run: with --frames 3 the loop ends as soon as Frames() reaches
    // 3.
    while (!stopRequested && (!commandLine.frames || loop.Frames() < *commandLine.frames)) {
        const bool open = loop.RunFrame();
        // Loading goes on while frames run, so its failure can only be noticed here. It is tested
        // before the window's state, so a broken start-up gives a failure code even if the window
        // closed in the same frame.
        if (boot.Loader()->Failed()) {
            std::cerr << "truckload: " << boot.Loader()->Error() << '\n';
            return kExitFailure;
        }
        if (!open) break;
    }
    if (!commandLine.screenshot.empty()) {
        try {
            display.Screenshot(app, commandLine.screenshot);
        } catch (const std::exception& e) {
            std::cerr << "truckload: screenshot: " << e.what() << '\n';
            return kExitFailure;
        }
    }
    std::cout << "truckload: stopped after " << loop.Frames() << " frames" << std::endl;
    if (commandLine.stats) std::cout << loop.Stats().Json() << std::endl;
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine commandLine;
    // Usage errors, --help and --version end here, before a window is opened.
    if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, RunMode::Game, commandLine))
        return *exitCode;

    try {
        GameBoot boot(commandLine.options, RunMode::Game);
        rt::Platform platform(GameClock(commandLine));
        GameDisplay display(platform, WindowOf(commandLine));
        auto audio = std::make_unique<rt::MixerAudio>();
        // Taken before ownership moves to the platform. The move passes on the pointer, not the
        // object, so the reference stays good for opening the sound later.
        rt::MixerAudio& sound = *audio;
        platform.SetAudio(std::move(audio));
        platform.SetHaptics(std::make_unique<rt::SdlHaptics>());
        // The platform must be fully equipped by now: after this move the local one is no longer
        // to be used, and its devices are reached through the application.
        rt::Application app(std::move(platform));
        boot.Boot(app);
        Announce(boot, display, commandLine);
        // Installed after the boot, so an interrupt during it still has its default effect. From
        // here on one asks the loop to stop.
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        return RunLoop(app, boot, display, sound, commandLine);
    } catch (const rt::WindowError& e) {
        // Stands above the general handler so that a window failure gets the hint about running
        // without a display.
        std::cerr << "truckload: " << e.what()
                  << " (with no display, set SDL_VIDEODRIVER=offscreen or run under xvfb-run)\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "truckload: " << e.what() << '\n';
        return kExitFailure;
    }
}
