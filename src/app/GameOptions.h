#pragma once
// What the command line chooses for a run, shared by the game, the scenario runner and tests.
#include <cstdint>
#include <optional>
#include <string>

#include "ads/TestAdService.h"

// Which executable is starting: the game keeps the player's save and writes analytics to the
// save folder; the scenario runner starts from a fresh in-memory store and keeps analytics in
// memory unless told otherwise.
enum class RunMode { Game, Sim };

struct GameOptions {
    std::string assetsDir;                 // empty: the shipped assets
    std::optional<std::string> storePath;  // SQLite save file; none: the mode's default
    std::uint64_t seed = 1;
    int screenWidth = 720;
    int screenHeight = 1280;
    AdFill ads = AdFill::Ready;
    RewardOutcome reward = RewardOutcome::Earned;  // the command line makes Player the game's default
    bool showFps = false;  // the frame-time readout shown from the start (F toggles it)
};

// Process exit codes of both executables.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,      // the game could not run (broken assets, unreadable files)
    kExitUsage = 2,        // a wrong flag or flag value
    kExitScriptError = 3,  // an unknown or malformed script line, or a line used out of place
    kExitStepFailed = 4,   // a step that timed out, or a level that could not be solved
};
