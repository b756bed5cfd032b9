#pragma once
// The flags of `truckload` and `truckload-sim`. Both take the common flags (--assets, --store,
// --seed, --screen, --ads, --reward); the game adds --frames, the runner a script path or "-".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameOptions.h"

// A wrong flag or value; what() names it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    GameOptions options;
    bool help = false;
    std::optional<std::int64_t> frames;  // truckload: stop after this many frames
    std::string script = "-";            // truckload-sim: script file, "-" for stdin
};

const char* ProgramName(RunMode mode);
std::string CommandLineUsage(RunMode mode);
// `args` without the program name. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args, RunMode mode);
// What both mains do first: parse argv into `commandLine`. Returns the exit code when the run
// ends here (a wrong flag: message and usage on stderr; --help: usage on stdout).
std::optional<int> ReadCommandLine(int argc, char** argv, RunMode mode, CommandLine& commandLine);
