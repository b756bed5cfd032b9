#pragma once
// The flags of `truckload` and `truckload-sim`. Both take the common flags (--assets, --store,
// --seed, --screen, --ads, --reward, --version); the game adds --frames, --screenshot, --stats,
// --uncapped and --fullscreen, the runner --render; both --stats; the runner a script or "-".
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
    bool version = false;
    std::optional<std::int64_t> frames;  // truckload: stop after this many frames
    std::string screenshot;              // truckload: the last frame as PNG here ("" for none)
    bool stats = false;                  // one JSON line of timings at exit
    bool uncapped = false;               // truckload: frames as fast as they come
    bool fullscreen = false;             // truckload
    bool redrawAll = false;              // both: every frame drawn whole, even on a window that keeps it
    bool render = false;                 // truckload-sim: draw every frame offscreen
    std::string script = "-";            // truckload-sim: script file, "-" for stdin
};

// "truckload 0.1.0": what --version prints.
std::string VersionText(RunMode mode);

const char* ProgramName(RunMode mode);
std::string CommandLineUsage(RunMode mode);
// `args` without the program name. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args, RunMode mode);
// What both mains do first: parse argv into `commandLine`. Returns the exit code when the run
// ends here (a wrong flag: message and usage on stderr; --help: usage on stdout; --version: the
// version on stdout).
std::optional<int> ReadCommandLine(int argc, char** argv, RunMode mode, CommandLine& commandLine);
