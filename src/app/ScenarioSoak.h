#pragma once
// A bot that plays level after level through the scenario runner the way a restless player
// would: random slides (onto a stack or into nothing), undos and resets, a reset when the board
// can no longer be passed, then the level checker's solution, the three doors and the next level.
// After every move, once the board is at rest, it checks the stack bookkeeping against the node
// tree, and at every level start that nothing of the earlier levels stayed behind.
//
//   ScenarioRunner runner;
//   ScenarioSoak soak(runner, 20240611u);
//   soak.Start();
//   while (soak.Progress().levels < 1000 && soak.PlayLevel()) {}
//   if (!soak.Fault().empty()) ...   // where and what went wrong
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

class GameManager;
class ScenarioRunner;

// The stack bookkeeping of the level in play at rest: every piece's cell is its stack's base
// cell, every stack's heights add up, the undo record holds one flip per piece off its own cell,
// and no hold of the lock is alive. Empty when all of it holds, else what does not.
std::string BookkeepingFault(GameManager& game);

// The resident memory of this process in kB, once free heap has gone back to the system (so it
// tells live memory, not the peak a large board's solve left behind). Under AddressSanitizer,
// which keeps freed memory in quarantine, it tells nothing about leaks.
long ResidentKb();

class ScenarioSoak {
public:
    static constexpr int kTweenLimitAtRest = 64;

    struct Counts {
        int levels = 0;           // levels passed and left
        std::int64_t moves = 0;   // slides, undos and resets, the solutions' slides included
        std::int64_t checks = 0;  // boards checked at rest
    };

    ScenarioSoak(ScenarioRunner& runner, std::uint32_t seed);

    // Starts the game; false (see Fault) when it does not come up.
    bool Start();
    // Plays the level in play from its start to the start of the next. False at the first fault.
    bool PlayLevel();

    const Counts& Progress() const { return counts_; }
    // Where and what went wrong first; empty while nothing has.
    const std::string& Fault() const { return fault_; }

private:
    bool Do(const std::string& line);
    bool Check(const std::string& where);
    bool CheckLevelStart();
    bool Wander();
    bool ResetBeforeSolving();
    bool Solve();
    bool Leave();
    bool RandomSlide();
    int Pick(int low, int high);
    bool Fail(const std::string& what);
    GameManager& Game() const;

    ScenarioRunner& runner_;
    std::mt19937 random_;
    std::ostringstream out_;
    Counts counts_;
    std::string fault_;
    // Nodes of the scene besides the pieces of the level, taken at the first level start.
    std::size_t nodesBesidesPieces_ = 0;
};
