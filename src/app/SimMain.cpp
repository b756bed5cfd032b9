// truckload-sim: runs a scenario script against the real game in virtual time: headless, or
// drawing every frame offscreen with --render.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"
#include "app/display/GameDisplay.h"
#include "runtime/Platform.h"

int main(int argc, char** argv) {
    CommandLine commandLine;
    // An exit code here ends the program before a script is opened or a device made.
    if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, RunMode::Sim, commandLine))
        return *exitCode;

    std::ifstream file;
    // "-" leaves the script on standard input. `file` is declared outside the branch because
    // `script` may point to it until the run ends.
    std::istream* script = &std::cin;
    if (commandLine.script != "-") {
        file.open(commandLine.script);
        if (!file) {
            std::cerr << "truckload-sim: script: cannot read '" << commandLine.script << "'\n";
            return kExitUsage;
        }
        script = &file;
    }
    try {
        // Headless devices unless --render: the runner records what would be heard and felt.
        rt::Platform platform;
        std::unique_ptr<GameDisplay> display;
        if (commandLine.render) {
            // SDL picks its video driver from the environment, so this is set before the display
            // is made. The 1 replaces a value that is already there.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            DisplayOptions options;
            options.width = commandLine.options.screenWidth;
            options.height = commandLine.options.screenHeight;
            options.finishEachFrame = commandLine.stats;
            options.drawChangesOnly = !commandLine.redrawAll;
            display = std::make_unique<GameDisplay>(platform, options);
        }
        // The display is made from the platform first, since the platform is moved away here.
        // Being declared earlier, the display also outlives the runner that gets a bare pointer to
        // it.
        ScenarioRunner runner(commandLine.options, std::move(platform));
        runner.SetDisplay(display.get());
        const int exitCode = runner.Run(*script, std::cout, std::cerr);
        // Printed after a failed script too, as long as Run returned a code and did not throw.
        if (commandLine.stats) std::cout << runner.Stats().Json() << std::endl;
        return exitCode;
    } catch (const std::exception& e) {
        std::cerr << "truckload-sim: " << e.what() << '\n';
        return kExitFailure;
    }
}
