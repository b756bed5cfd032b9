// truckload-sim: runs a scenario script against the real game, headless, in virtual time.
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"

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
        ScenarioRunner runner(commandLine.options);
        return runner.Run(*script, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "truckload-sim: " << e.what() << '\n';
        return kExitFailure;
    }
}
