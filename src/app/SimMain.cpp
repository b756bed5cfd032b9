// truckload-sim: runs a scenario script against the real game, headless, in virtual time.
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine commandLine;
    try {
        commandLine = ParseCommandLine(args, RunMode::Sim);
    } catch (const UsageError& e) {
        std::cerr << "truckload-sim: " << e.what() << "\n\n" << CommandLineUsage(RunMode::Sim);
        return kExitUsage;
    }
    if (commandLine.help) {
        std::cout << CommandLineUsage(RunMode::Sim);
        return kExitOk;
    }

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
