#pragma once
// The scenario runner behind `truckload-sim`: drives the real game headless at 30 frames per
// second of virtual time from a script, line by line, printing one JSON line per `dump`.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/GameBoot.h"
#include "app/GameOptions.h"
#include "app/RunStats.h"
#include "app/ScenarioScript.h"
#include "core/rules/BoardRules.h"
#include "runtime/Math.h"
#include "runtime/Platform.h"

namespace rt {
class Application;
class Button;
}  // namespace rt
class BasePage;
class FrameDisplay;
class FurnitureController;
class GameManager;
class PageManager;

// A step that could not complete; Code() is the exit code (a timeout or an unsolvable level
// is kExitStepFailed, a game that cannot load is kExitFailure).
class ScenarioFailure : public std::runtime_error {
public:
    ScenarioFailure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

struct ScenarioResult {
    int exitCode = kExitOk;
    std::vector<std::string> output;  // one line per dump
    std::string errors;               // what went to stderr
};

class ScenarioRunner {
public:
    static constexpr int kFramesPerSecond = kScriptFrameRate;
    static constexpr double kStartTimeoutSeconds = 20.0;
    static constexpr double kSettleTimeoutSeconds = 10.0;
    static constexpr float kSlidePixels = 80.0f;
    static constexpr int kSlideFrames = 4;

    // Runs on the devices of `platform`, recorded, with a clock of fixed 1/30 s steps; applies
    // the options at once (a fresh in-memory store unless --store). Throws std::runtime_error
    // when the store cannot be created.
    explicit ScenarioRunner(GameOptions options = {}, rt::Platform platform = rt::Platform());
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Runs the script to its end or its first failing line; returns the exit code.
    int Run(std::istream& script, std::ostream& out, std::ostream& err);
    ScenarioResult RunScript(const std::string& script);

    // One command; dump lines go to `out`. Throws ScriptError or ScenarioFailure.
    void Execute(const ScriptCommand& command, std::ostream& out);
    // Parses and runs one script line.
    void ExecuteLine(const std::string& line, std::ostream& out, int lineNumber = 0);

    rt::Application& App() { return *app_; }
    GameBoot& Boot() { return boot_; }
    bool Started() const { return started_; }
    // The puzzle controller of the game scene, once it is active.
    GameManager* Game() const;
    // The page registry of the game scene, once it is active.
    PageManager* Pages() const;
    // The dump's object; takes the page, events, sounds and pulses recorded since the last one.
    nlohmann::ordered_json Dump();
    // The stacks standing on the board, as the board rules see them.
    rules::Board CurrentBoard() const;
    bool AcceptsInput() const;
    // Accepts input, or is passed with the pile loaded into the truck (the doors can close).
    bool Settled() const;
    // Level starts since the runner was made (the game start event).
    int LevelStarts() const { return levelStarts_; }
    // The screen point a `slide` at (row, col) puts the finger on; nothing when no stack is there.
    std::optional<rt::Vec2> StackTouchPoint(int row, int col) const;
    // Draws every frame from now on, and lets `screenshot` write pictures (--render); nullptr
    // runs headless again. The display must outlive its use here.
    void SetDisplay(FrameDisplay* display) { display_ = display; }
    // Each frame's step and drawing, timed (RunStats), from here on.
    const RunStats& Stats() const { return stats_; }
    // Called after each move of `solve` has come to rest, so a bot can check the board there.
    void SetSolveMoveObserver(std::function<void()> observer) { solveMoveObserver_ = std::move(observer); }

private:
    void Set(const ScriptCommand& command);
    void Start(const ScriptCommand& command);
    void Settle(const ScriptCommand& command);
    void Slide(int line, const RowColModel& cell, GAMEDIRECT direction);
    void Pointer(const ScriptCommand& command);
    void BeginStartUp();
    // Presses the button named `name` of the test-ad screen that is up, else of the top-most open
    // page that has one, through the UI's event system; a hidden or unpressable one is not
    // pressed. A name that neither a page nor the ad screens have is a script error.
    void Press(int line, const std::string& name);
    // Pointer down and up at a screen point, one frame each.
    void TapAt(const rt::Vec2& point);
    void Drag(const ScriptCommand& command);
    void Next(int line);
    // Whether the page's way forward takes presses now.
    static bool LeadsOn(const BasePage& page);
    // The way forward of a page with widgets once it takes presses (a ScenarioFailure when none
    // comes within 10 s); nullptr for a page without widgets.
    rt::Button* AwaitWayForward(BasePage& page);
    void Solve(const ScriptCommand& command);
    void Screenshot(const ScriptCommand& command);
    GameManager& RequireGame(const ScriptCommand& command) const;

    void Step(int frames);
    bool StepUntil(const std::function<bool()>& done, double seconds);
    std::vector<FurnitureController*> StackAt(const RowColModel& cell) const;
    rt::Vec2 TouchPoint(const std::vector<FurnitureController*>& stack, const RowColModel& cell) const;
    rules::Move VisibleMove(const rules::Board& board, const rules::Move& planned, bool tutorial) const;

    GameBoot boot_;
    std::unique_ptr<rt::Application> app_;
    bool started_ = false;
    bool bootStarted_ = false;
    rt::Vec2 pointer_{0.0f};
    int levelStarts_ = 0;
    bool pileLoaded_ = false;
    std::uint64_t levelStartSubscription_ = 0;
    std::uint64_t loadFinishedSubscription_ = 0;
    std::function<void()> solveMoveObserver_;
    FrameDisplay* display_ = nullptr;
    RunStats stats_;
};
