// truckload-sim: runs a scenario script against the real game, headless, in virtual time.
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"
#include "runtime/Platform.h"

int main(int argc, char** argv) {
    CommandLine commandLine;
    if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, RunMode::Sim, commandLine))
        return *exitCode;

    std::ifstream file;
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
        // Headless devices: the runner shows nothing and records what would be heard and felt.
        ScenarioRunner runner(commandLine.options, rt::Platform());
        return runner.Run(*script, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "truckload-sim: " << e.what() << '\n';
        return kExitFailure;
    }
}
