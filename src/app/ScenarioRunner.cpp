/*
 * Turns script commands into touches and frames of the running game, then reads the game's own
 * objects to decide when a step is done. Run takes a script line by line, and the first exception
 * ends it and picks the exit code. Touches go to rt::Input and are followed by Step, which
 * advances the application; waits are built on StepUntil, so their limits count frames and not
 * wall-clock time. Two game events keep levelStarts_ and pileLoaded_ current, and pointer_
 * remembers where the finger last was. Settings come first, then the start-up, then `start`, and
 * commands that act on the level check through RequireGame that it is there.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "ads/StatisticsController.h"
#include "app/FrameDisplay.h"
#include "app/GameLoader.h"
#include "app/ScenarioDump.h"
#include "app/ScenarioSolver.h"
#include "app/ScenarioUi.h"
#include "app/StackTouch.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/HoldModel.h"
#include "core/LevelModel.h"
#include "core/vocab/GameEventManager.h"
#include "pages/BasePage.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "progress/ApplicationModel.h"
#include "runtime/Application.h"
#include "runtime/Audio.h"
#include "runtime/Graphic.h"
#include "runtime/Haptics.h"
#include "runtime/Input.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/RectTransform.h"

namespace {

// Enough for every chest of the key reward page and the pages after it.
constexpr int kPageChainLimit = 32;
constexpr double kDumpFlushSeconds = 5.0;
// The HUD's buttons that `undo`, `reset` and `door` press.
const std::string kUndoButton = "unDOBtn";
const std::string kResetButton = "ResetBtn";
const std::string kDoorButton = "passGameButton";

// A run in the same process as an earlier one (tests) starts from the same game state as a new
// one; the runtime's state is new with the application.
void ResetProcessState() {
    // This runs for each new runner, since the constructor calls it, and not only in tests.
    ApplicationModel::ResetForTests();
    HoldModel& hold = HoldModel::Instance();
    // HoldModel is a singleton that outlives a runner, so a piece still held when an earlier run
    // ended would otherwise count as held here, through pointers into that run's level.
    hold.isHold = false;
    hold.furniture = nullptr;
    hold.FTContoller = nullptr;
}

// Rounds up, so a wait is never shorter than asked: 0.5 s gives 15 frames, and 0.51 s gives 15.3,
// hence 16. The small subtraction keeps a product that floating-point error puts just above a
// whole number from costing an extra frame. Zero seconds gives 0 frames, which Step ignores.
int FramesFor(double seconds) {
    return static_cast<int>(std::ceil(seconds * ScenarioRunner::kFramesPerSecond - 1e-6));
}

std::string CellText(const RowColModel& cell) {
    return "(" + std::to_string(cell.Row()) + ", " + std::to_string(cell.Col()) + ")";
}

std::string MoveText(const rules::Move& move) {
    return SlideLine(move.from, move.dir);
}

// Compares the stacks position by position, so the same stacks in another order count as
// different. Whether either board is solved plays no part.
bool SameStacks(const rules::Board& a, const rules::Board& b) {
    return std::equal(a.Stacks().begin(), a.Stacks().end(), b.Stacks().begin(), b.Stacks().end(),
                      [](const rules::Stack& x, const rules::Stack& y) {
                          return x.base == y.base && x.baseIsCover == y.baseIsCover && x.pieces == y.pieces;
                      });
}

}  // namespace

// The clock has to be replaced before the platform is moved into the application, and the boot is
// configured on the finished application. Nothing of the game is started here; that waits for
// BeginStartUp, which leaves room for `set` commands.
ScenarioRunner::ScenarioRunner(GameOptions options, rt::Platform platform)
    : boot_(std::move(options), RunMode::Sim) {
    ResetProcessState();
    platform.Clock() = rt::FrameClock(rt::FrameClock::Mode::Fixed, kFramesPerSecond);
    app_ = std::make_unique<rt::Application>(std::move(platform));
    boot_.Configure(*app_);
    // Both callbacks capture `this`, which is why the runner cannot be copied and the destructor
    // must unsubscribe. A level start clears pileLoaded_, so a pile loaded in the previous level
    // cannot make the next one look settled.
    levelStartSubscription_ = GameEventManager::OnGameStartEvent.Subscribe([this](std::int32_t, LEVELTYPE) {
        ++levelStarts_;
        pileLoaded_ = false;
    });
    loadFinishedSubscription_ =
        GameEventManager::OnFurnitureLoadFinshedEvent.Subscribe([this] { pileLoaded_ = true; });
}

// The subscriptions go first, so an event raised while the application is torn down cannot reach
// this runner. The application is then destroyed while boot_ and the other members still exist.
ScenarioRunner::~ScenarioRunner() {
    GameEventManager::OnGameStartEvent.Unsubscribe(levelStartSubscription_);
    GameEventManager::OnFurnitureLoadFinshedEvent.Unsubscribe(loadFinishedSubscription_);
    app_.reset();
}

// Lines are counted from 1, including those that hold no command. Output written before a failing
// line stays in `out`, and lines after it are not read.
int ScenarioRunner::Run(std::istream& script, std::ostream& out, std::ostream& err) {
    for (const std::string& notice : boot_.Notices()) err << notice << '\n';
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        try {
            ExecuteLine(line, out, lineNumber);
        } catch (const ScriptError& e) {
            err << "line " << e.Line() << ": " << e.what() << '\n';
            // The order of the handlers matters: ScenarioFailure is a std::runtime_error, so the
            // general handler placed first would swallow it and lose its own exit code.
            return kExitScriptError;
        } catch (const ScenarioFailure& e) {
            err << "line " << lineNumber << ": " << e.what() << '\n';
            return e.Code();
        } catch (const std::exception& e) {
            err << "line " << lineNumber << ": the game stopped: " << e.what() << '\n';
            return kExitFailure;
        }
    }
    return kExitOk;
}

ScenarioResult ScenarioRunner::RunScript(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    ScenarioResult result;
    result.exitCode = Run(in, out, err);
    // Splits the collected text back into lines, so each dump becomes one entry of `output`.
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) result.output.push_back(line);
    result.errors = err.str();
    return result;
}

void ScenarioRunner::ExecuteLine(const std::string& line, std::ostream& out, int lineNumber) {
    // A line that parses to no command is skipped without running a frame.
    if (const auto command = ParseScriptLine(line, lineNumber)) Execute(*command, out);
}

void ScenarioRunner::Execute(const ScriptCommand& command, std::ostream& out) {
    switch (command.verb) {
        case ScriptVerb::Set:
            Set(command);
            break;
        case ScriptVerb::Start:
            Start(command);
            break;
        case ScriptVerb::Frames:
            // `frames` and `wait` do not need `start`: they begin the start-up themselves, so a
            // script can step through the loading scene and dump it.
            BeginStartUp();
            Step(command.frames);
            break;
        case ScriptVerb::Wait:
            BeginStartUp();
            Step(FramesFor(command.seconds));
            break;
        case ScriptVerb::Settle:
            Settle(command);
            break;
        case ScriptVerb::Slide:
            RequireGame(command);
            Slide(command.line, command.cell, command.direction);
            break;
        case ScriptVerb::PointerDown:
        case ScriptVerb::PointerMove:
        case ScriptVerb::PointerUp:
            // Raw pointer input and `drag` are not checked with RequireGame, so they can also be
            // sent while another scene is active.
            Pointer(command);
            break;
        case ScriptVerb::Press:
            RequireGame(command);
            Press(command.line, command.name);
            break;
        case ScriptVerb::Drag:
            Drag(command);
            break;
        case ScriptVerb::Undo:
            RequireGame(command);
            Press(command.line, kUndoButton);
            break;
        case ScriptVerb::Reset:
            RequireGame(command);
            Press(command.line, kResetButton);
            break;
        case ScriptVerb::Door:
            RequireGame(command);
            Press(command.line, kDoorButton);
            break;
        case ScriptVerb::Next:
            RequireGame(command);
            Next(command.line);
            // Next can return without having run a frame, for instance when no page was open and
            // it started the level directly; this gives the new level its first one.
            Step(1);
            break;
        case ScriptVerb::Solve:
            Solve(command);
            break;
        case ScriptVerb::Dump:
            out << Dump().dump() << '\n' << std::flush;
            break;
        case ScriptVerb::Screenshot:
            Screenshot(command);
            break;
    }
}

// The instance may exist while its scene still waits behind the loading scene. Comparing scenes
// hides it until the game scene is the active one, so callers must expect null during the
// start-up.
GameManager* ScenarioRunner::Game() const {
    GameManager* game = GameManager::Instance;
    if (!game || !app_->ActiveScene() || game->GetScene() != app_->ActiveScene()) return nullptr;
    return game;
}

PageManager* ScenarioRunner::Pages() const {
    PageManager* pages = PageManager::Instance;
    if (!pages || !app_->ActiveScene() || pages->GetScene() != app_->ActiveScene()) return nullptr;
    return pages;
}

// Taking the records empties their sources, so a second dump straight after the first reports no
// page, events, sounds or pulses unless something new happened.
nlohmann::ordered_json ScenarioRunner::Dump() {
    // What a dump shows of the store is on disk by the time it is printed.
    boot_.Store().Flush(kDumpFlushSeconds);
    DumpRecords records;
    // Outside the active game scene the page is not taken, and the record keeps its empty string.
    if (Pages() && Game()) records.page = Pages()->TakeLastOpenedPage();
    if (StatisticsController::Instance) records.events = StatisticsController::Instance->TakeRecent();
    // The record's list is empty at this point, so the swap hands over the played sounds and
    // clears the log in one step.
    records.sounds.swap(boot_.SoundLog().played);
    records.haptics = boot_.PulseLog().pulses.size();
    boot_.PulseLog().pulses.clear();
    const rt::FrameTime& now = app_->Clock().Current();
    const std::string scene = app_->ActiveScene() ? app_->ActiveScene()->Name() : "";
    return ScenarioDump::Build(now.frame, now.time, scene, Game(), Pages(), boot_.Store(), records);
}

// Rebuilds the stacks from the pieces' cells. A piece still on its initial cell is the base of a
// stack there, and the stack's height is the number of pieces now on that cell, base included.
// Example: A starts on (0, 0) and B on (0, 1); after B slides onto A, B is skipped as a base and A
// gives one stack of 2 at (0, 0). This relies on no two pieces sharing an initial cell, since each
// would add a stack for it. Without a level the board is empty.
rules::Board ScenarioRunner::CurrentBoard() const {
    std::vector<rules::Stack> stacks;
    GameManager* game = Game();
    if (!game || !game->level) return rules::Board::FromStacks(stacks);
    const auto& pieces = game->level->FurnitureList();
    for (const FurnitureController* base : pieces) {
        if (!(base->currentRowCol == base->initRowCol)) continue;
        rules::Stack stack;
        stack.base = base->initRowCol;
        stack.baseIsCover = base->type == FurnitureType::COVER;
        stack.pieces = static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [base](const auto* p) {
            return p->currentRowCol == base->initRowCol;
        }));
        stacks.push_back(stack);
    }
    // A passed level was closed by a cover-onto-cover move.
    return rules::Board::FromStacks(std::move(stacks), game->PassGame());
}

// Stricter than Settled: a passed level never accepts input, though it can be settled.
bool ScenarioRunner::AcceptsInput() const {
    const GameManager* game = Game();
    return game && game->level && game->LockCnt() <= 0 && !game->IsAnimating() && !game->PassGame();
}

bool ScenarioRunner::Settled() const {
    const GameManager* game = Game();
    if (!game || !game->level) return false;
    // After a pass the locks and animations are not consulted; only the load-finished event of
    // this level counts.
    if (game->PassGame()) return pileLoaded_;
    return game->LockCnt() <= 0 && !game->IsAnimating();
}

void ScenarioRunner::Set(const ScriptCommand& command) {
    // Tested before bootStarted_ because `start` sets both flags, and this message names the
    // command that actually came too early.
    if (started_) throw ScriptError(command.line, "'set' must come before 'start'");
    if (bootStarted_)
        throw ScriptError(command.line, "'set' must come before the start-up (the first 'frames' or 'wait')");
    rt::KeyValueStore& store = boot_.Store();
    if (command.integer)
        store.SetInt(command.key, *command.integer);
    else
        store.SetString(command.key, command.text);
}

// The checks come before each step, so a game that already accepts input costs no frame, and the
// state after the last permitted frame is still looked at. 20 s allow 600 steps, and frames run by
// earlier commands do not count against them. A loader failure ends the wait at once with its own
// error instead of running into the timeout.
void ScenarioRunner::Start(const ScriptCommand& command) {
    if (started_) throw ScriptError(command.line, "'start' given twice");
    started_ = true;
    BeginStartUp();
    const int maxFrames = FramesFor(kStartTimeoutSeconds);
    for (int frame = 0;; ++frame) {
        if (boot_.Loader()->Failed())
            throw ScenarioFailure(kExitFailure, "start: " + boot_.Loader()->Error());
        if (AcceptsInput()) return;
        if (frame >= maxFrames) break;
        Step(1);
    }
    throw ScenarioFailure(kExitStepFailed, "start: the first level did not accept input within 20 s");
}

// The start-up (the services, the loading scene and, behind it, the game scene) begins with the
// first command that runs frames, so a script can watch it before `start`.
void ScenarioRunner::BeginStartUp() {
    if (bootStarted_) return;
    // Set before the boot runs, so a start-up that throws is not begun a second time.
    bootStarted_ = true;
    boot_.Start(*app_);
}

void ScenarioRunner::Settle(const ScriptCommand& command) {
    RequireGame(command);
    if (!StepUntil([this] { return Settled(); }, kSettleTimeoutSeconds))
        throw ScenarioFailure(kExitStepFailed, "settle: the level did not come to rest within 10 s");
}

// Only a missing stack gives an empty result. A stack that is there but has no point on screen
// makes TouchPoint throw a ScenarioFailure.
std::optional<rt::Vec2> ScenarioRunner::StackTouchPoint(int row, int col) const {
    const RowColModel cell(row, col);
    const std::vector<FurnitureController*> stack = StackAt(cell);
    if (stack.empty()) return std::nullopt;
    return TouchPoint(stack, cell);
}

// Touches down on the stack, moves for four frames and lifts, six frames in all. With 80 pixels
// over 4 frames, each move adds 20 times the direction's screen vector. It returns as soon as the
// finger is up, without waiting for the stack to land, so a script follows it with `settle` and
// Solve waits by itself.
void ScenarioRunner::Slide(int line, const RowColModel& cell, GAMEDIRECT direction) {
    const std::vector<FurnitureController*> stack = StackAt(cell);
    if (stack.empty()) throw ScriptError(line, "slide: no stack at " + CellText(cell));
    const rt::Vec2 from = TouchPoint(stack, cell);
    const rt::Vec2 step = ScreenVector(direction) * (kSlidePixels / kSlideFrames);
    rt::Input::FeedPointerDown(from);
    // Every touch event gets a frame of its own, so the game meets down, moves and up one after
    // another.
    Step(1);
    for (int i = 1; i <= kSlideFrames; ++i) {
        pointer_ = from + step * static_cast<float>(i);
        rt::Input::FeedPointerMove(pointer_);
        Step(1);
    }
    rt::Input::FeedPointerUp(pointer_);
    Step(1);
}

// Callers must have made sure that Pages() is not null; RequireGame does so.
void ScenarioRunner::Press(int line, const std::string& name) {
    const ScenarioUi::Found found = ScenarioUi::FindButton(*Pages(), name);
    if (!found.known) throw ScriptError(line, "press: no button named '" + name + "'");
    // A known button that cannot be pressed is no error, and no frame runs. A script sees the
    // difference only in a later dump.
    if (!found.button || !ScenarioUi::Pressable(*found.button)) return;
    TapAt(found.button->GetNode().GetComponent<rt::RectTransform>()->ScreenRect().Center());
}

void ScenarioRunner::TapAt(const rt::Vec2& point) {
    pointer_ = point;
    rt::Input::FeedPointerDown(point);
    Step(1);
    rt::Input::FeedPointerUp(point);
    Step(1);
}

// Moves in equal parts from start to end: with 4 frames from x = 0 to x = 100 the finger is at 25,
// 50, 75 and 100. The last part is the full distance, so the release happens at the end point.
// Down and up add one frame each.
void ScenarioRunner::Drag(const ScriptCommand& command) {
    const rt::Vec2 from(command.x, command.y), to(command.toX, command.toY);
    rt::Input::FeedPointerDown(from);
    Step(1);
    for (int i = 1; i <= command.frames; ++i) {
        pointer_ = from + (to - from) * (static_cast<float>(i) / static_cast<float>(command.frames));
        rt::Input::FeedPointerMove(pointer_);
        Step(1);
    }
    rt::Input::FeedPointerUp(pointer_);
    Step(1);
}

void ScenarioRunner::Pointer(const ScriptCommand& command) {
    if (command.verb == ScriptVerb::PointerUp) {
        // A release carries no position of its own; it happens where the last down, move, tap,
        // slide or drag left the finger.
        rt::Input::FeedPointerUp(pointer_);
    } else {
        pointer_ = {command.x, command.y};
        if (command.verb == ScriptVerb::PointerDown)
            rt::Input::FeedPointerDown(pointer_);
        else
            rt::Input::FeedPointerMove(pointer_);
    }
    Step(1);
}

// Leaves the pages of the chain after a pass with the buttons that lead on (pressed through the
// UI; a page without one is closed as its button would), each leading on to the next, until the
// level-complete page's closing starts the next level. A way on that is not pressable yet (still
// coming in, or waiting for coins or a chest) is waited for. When no page of the chain is open,
// the next level starts directly.
void ScenarioRunner::Next(int line) {
    // A change in this count is the sign that the chain is over, whichever page's closing started
    // the level.
    const int startsBefore = levelStarts_;
    PageManager& pages = *Pages();
    for (int round = 0; round < kPageChainLimit && levelStarts_ == startsBefore; ++round) {
        BasePage* open = pages.ShownPassPage();
        if (!open) break;
        // Ends early when the page closes by itself or offers no button. Running out of time is
        // not an error here: Press then does nothing, and the next round waits for the page again.
        StepUntil(
            [open] {
                // The button is asked for anew each frame, because a page may come to offer
                // another one while it is awaited.
                const rt::Button* way = open->NextButton();
                return !open->IsOpen() || !way || ScenarioUi::Pressable(*way);
            },
            kSettleTimeoutSeconds);
        // The page went away on its own; the next round looks up whichever page is shown now.
        if (!open->IsOpen()) continue;
        if (rt::Button* button = open->NextButton())
            Press(line, button->GetNode().Name());
        else
            open->Close();
        // A page with a close clip closes when the clip ends.
        if (open->IsClosing() && !StepUntil([open] { return !open->IsClosing(); }, kSettleTimeoutSeconds))
            throw ScenarioFailure(kExitStepFailed, "next: a page did not close within 10 s");
    }
    // Reached without a new level when no page was open, the chain ended without starting one, or
    // the round limit ran out.
    if (levelStarts_ == startsBefore) Game()->StartGame();
}

// Plays one move at a time, planning again from each position it reaches. A planned move of a
// stack hidden behind a taller one is swapped for a visible move that keeps the level passable.
void ScenarioRunner::Solve(const ScriptCommand& command) {
    GameManager& game = RequireGame(command);
    if (game.PassGame()) return;
    if (!StepUntil([this] { return Settled(); }, kSettleTimeoutSeconds))
        throw ScenarioFailure(kExitStepFailed, "solve: the level did not come to rest within 10 s");
    const bool tutorial = game.IsLearnLevel();
    // One slide per piece at most, so a level of 6 pieces gets up to 6 slides before Solve gives
    // up.
    const int moveLimit = static_cast<int>(game.level->FurnitureList().size());
    for (int moves = 0; moves < moveLimit && !game.PassGame(); ++moves) {
        const rules::Board board = CurrentBoard();
        const auto plan = ScenarioSolver::Plan(board, tutorial);
        if (!plan || plan->empty())
            throw ScenarioFailure(kExitStepFailed, "solve: the position on the board has no solution");
        // Only the first move of the plan is used, since the next round plans afresh from the
        // board as it then stands.
        const rules::Move move = VisibleMove(board, plan->front(), tutorial);
        // The move is applied to a copy, which gives the stacks the game should show once the
        // slide has come to rest.
        rules::Board expected = board;
        expected.Apply(move);
        Slide(command.line, move.from, move.dir);
        if (!StepUntil([this] { return Settled(); }, kSettleTimeoutSeconds))
            throw ScenarioFailure(kExitStepFailed,
                                  "solve: '" + MoveText(move) + "' did not come to rest within 10 s");
        const rules::Board landed = CurrentBoard();
        // Stops at the first difference between the rules and the game, for example a slide the
        // game did not carry out, instead of planning on from an unexpected position. The observer
        // below therefore sees only moves that landed as planned.
        if (!SameStacks(landed, expected))
            throw ScenarioFailure(kExitStepFailed, "solve: '" + MoveText(move) +
                                                       "' did not land as planned (stacks " + landed.Key() +
                                                       " instead of " + expected.Key() + ")");
        if (solveMoveObserver_) solveMoveObserver_();
    }
    if (!game.PassGame())
        throw ScenarioFailure(kExitStepFailed, "solve: the level was not passed after the planned moves");
}

// Looks for a replacement only when the planned stack cannot be seen. A candidate must be legal,
// visible, not a move the tutorial takes back, and must leave a board that is solved or still has
// a plan. The solver runs last, only for candidates that passed the simpler tests. If none
// qualifies the planned move is returned anyway, and Slide throws if it finds no point to touch.
rules::Move ScenarioRunner::VisibleMove(const rules::Board& board, const rules::Move& planned,
                                        bool tutorial) const {
    auto visible = [this](const rules::Move& m) {
        const auto stack = StackAt(m.from);
        return !stack.empty() && StackTouch::Visible(*app_->ActiveScene(), stack, m.from).has_value();
    };
    if (visible(planned)) return planned;
    for (const rules::Move& move : board.LegalMoves()) {
        if (rules::TakenBackInTutorial(board, move, tutorial) || !visible(move)) continue;
        rules::Board after = board;
        if (after.Apply(move) && (after.IsSolved() || ScenarioSolver::Plan(after, tutorial))) return move;
    }
    return planned;
}

void ScenarioRunner::Screenshot(const ScriptCommand& command) {
    if (!display_) throw ScriptError(command.line, "'screenshot' needs --render");
    try {
        display_->Screenshot(*app_, command.text);
    } catch (const std::runtime_error& e) {
        // Turned into a ScenarioFailure so that a picture that cannot be written ends with
        // kExitStepFailed; left alone, Run would report that the game stopped.
        throw ScenarioFailure(kExitStepFailed, std::string("screenshot: ") + e.what());
    }
}

// After this returns, Game(), its level and Pages() are not null, which Press, Next and Solve rely
// on when they dereference them. A missing `start` is the script's mistake; a missing scene after
// it is a failed step.
GameManager& ScenarioRunner::RequireGame(const ScriptCommand& command) const {
    if (!started_) throw ScriptError(command.line, "this command needs 'start' first");
    GameManager* game = Game();
    if (!game || !game->level || !Pages())
        throw ScenarioFailure(kExitStepFailed, "the game scene is not running");
    return *game;
}

// Without a display the application takes all frames in one call. With one, each frame is stepped,
// drawn and timed separately, and the time recorded covers both the step and the drawing.
void ScenarioRunner::Step(int frames) {
    if (frames <= 0) return;
    if (!display_) {
        app_->Step(frames);
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const RunStats::Clock::time_point start = RunStats::Clock::now();
        app_->Step();
        display_->DrawFrame(*app_);
        const RunStats::Clock::time_point drawn = RunStats::Clock::now();
        stats_.AddFrame(drawn - start, drawn);
    }
}

// Tests the condition before each frame and once more at the end, so a condition that already
// holds runs no frame and one met by the very last frame still counts. `done` is called
// repeatedly, also after it has returned true, and must not change anything.
bool ScenarioRunner::StepUntil(const std::function<bool()>& done, double seconds) {
    const int maxFrames = FramesFor(seconds);
    for (int frame = 0; frame < maxFrames && !done(); ++frame) Step(1);
    return done();
}

// Pieces come in the order of the level's list, not sorted by height, and still belong to the
// level. The result is empty when there is no level or the cell holds nothing.
std::vector<FurnitureController*> ScenarioRunner::StackAt(const RowColModel& cell) const {
    std::vector<FurnitureController*> stack;
    GameManager* game = Game();
    if (!game || !game->level) return stack;
    for (FurnitureController* piece : game->level->FurnitureList())
        if (piece->currentRowCol == cell) stack.push_back(piece);
    return stack;
}

// Needs an active scene, which a non-empty stack from StackAt guarantees.
rt::Vec2 ScenarioRunner::TouchPoint(const std::vector<FurnitureController*>& stack,
                                    const RowColModel& cell) const {
    const auto point = StackTouch::Point(*app_->ActiveScene(), stack, cell);
    if (!point)
        throw ScenarioFailure(kExitStepFailed, "slide: the stack at " + CellText(cell) + " is not on screen");
    return *point;
}
