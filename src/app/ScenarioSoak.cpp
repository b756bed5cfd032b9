#include "app/ScenarioSoak.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <vector>

#if defined(__EMSCRIPTEN__) || defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/ScenarioRunner.h"
#include "app/ScenarioScript.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/LevelModel.h"
#include "pages/GamePassPage.h"
#include "pages/PageManager.h"
#include "runtime/Application.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

constexpr float kHeightTolerance = 1e-3f;

std::size_t SubtreeSize(const rt::Node& node) {
    std::size_t count = 1;
    for (const rt::Node* child : node.Children()) count += SubtreeSize(*child);
    return count;
}

FurnitureController* NearestPieceAbove(const FurnitureController& piece) {
    for (rt::Node* n = piece.GetNode().Parent(); n; n = n->Parent())
        if (auto* p = n->GetComponent<FurnitureController>()) return p;
    return nullptr;
}

// The pieces flipped directly onto `piece`: those whose nearest piece ancestor it is.
std::vector<const FurnitureController*> StackedOn(const FurnitureController& piece,
                                                  const std::vector<FurnitureController*>& pieces) {
    std::vector<const FurnitureController*> out;
    for (FurnitureController* p : pieces)
        if (NearestPieceAbove(*p) == &piece) out.push_back(p);
    return out;
}

}  // namespace

std::string BookkeepingFault(GameManager& game) {
    LevelModel& level = *game.level;
    const auto& pieces = level.FurnitureList();
    std::ostringstream fault;
    int bases = 0;
    for (const FurnitureController* piece : pieces) {
        const FurnitureController* base = piece;
        while (const FurnitureController* above = NearestPieceAbove(*base)) base = above;
        if (base == piece) ++bases;
        if (!(base->currentRowCol == base->initRowCol))
            fault << "base " << base->initRowCol.ToString() << " is not in its own cell; ";
        if (!(piece->currentRowCol == base->initRowCol))
            fault << "piece " << piece->initRowCol.ToString() << " has cell " << piece->currentRowCol.ToString()
                  << " but stands on the stack of " << base->initRowCol.ToString() << "; ";
        float total = piece->height;
        float stackUp = piece->heightSelfStackUp;
        for (const FurnitureController* on : StackedOn(*piece, pieces)) {
            total += on->heightTotal;
            stackUp += on->heightTotalStackUp;
        }
        if (std::abs(total - piece->heightTotal) > kHeightTolerance ||
            std::abs(stackUp - piece->heightTotalStackUp) > kHeightTolerance)
            fault << "heights of " << piece->initRowCol.ToString() << " do not add up; ";
    }
    if (static_cast<int>(pieces.size()) - bases != static_cast<int>(level.UnDoFurnitureList().size()))
        fault << pieces.size() << " pieces in " << bases << " stacks but " << level.UnDoFurnitureList().size()
              << " recorded flips; ";
    if (level.LockCnt() != 0) fault << "lock is " << level.LockCnt() << " at rest; ";
    if (level.LiveHolds() != 0) fault << level.LiveHolds() << " holds of the lock alive at rest; ";
    return fault.str();
}

long ResidentKb() {
#if defined(__EMSCRIPTEN__)
    // WebAssembly memory never shrinks: the allocator's bytes in use are the live figure there.
    return static_cast<long>(mallinfo().uordblks / 1024);
#else
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
#endif
}

ScenarioSoak::ScenarioSoak(ScenarioRunner& runner, std::uint32_t seed) : runner_(runner), random_(seed) {}

bool ScenarioSoak::Start() {
    return Do("start") && CheckLevelStart();
}

bool ScenarioSoak::PlayLevel() {
    if (!fault_.empty()) return false;
    if (!Wander()) return false;
    if (!Game().PassGame() && !ResetBeforeSolving()) return false;
    if (!Solve() || !Leave()) return false;
    ++counts_.levels;
    return CheckLevelStart();
}

bool ScenarioSoak::Do(const std::string& line) {
    try {
        runner_.ExecuteLine(line, out_);
    } catch (const std::exception& e) {
        return Fail("'" + line + "': " + e.what());
    }
    out_.str("");
    return true;
}

// The pile of a passed level is regrouped for the truck, so only boards in play are checked.
bool ScenarioSoak::Check(const std::string& where) {
    ++counts_.checks;
    if (Game().PassGame()) return true;
    const std::string fault = BookkeepingFault(Game());
    if (!fault.empty()) return Fail(where + ": " + fault);
    const int tweens = runner_.App().ActiveScene()->Tweens().ActiveCount();
    if (tweens > kTweenLimitAtRest)
        return Fail(where + ": " + std::to_string(tweens) + " tweens running at rest");
    return true;
}

// A level starts at rest with a sound board, and everything but its pieces (with their key
// markers and labels) and the skin widget is the same at every level start: nothing of earlier
// levels or pages stays behind.
bool ScenarioSoak::CheckLevelStart() {
    const std::string where = "start of level " + std::to_string(Game().level->LvId());
    if (!runner_.AcceptsInput()) return Fail(where + ": the level does not accept input");
    if (!Check(where)) return false;
    const rt::Scene& scene = *runner_.App().ActiveScene();
    std::size_t besides = scene.NodeCount();
    for (const FurnitureController* piece : Game().level->FurnitureList())
        besides -= SubtreeSize(piece->GetNode());
    // The level-complete page holds the widget of the skin being filled, swapped for another
    // skin's (of its own size) when the target changes.
    if (const rt::Node* skin = PageManager::Instance->gamePassPage->carGroupRoot) besides -= SubtreeSize(*skin);
    if (nodesBesidesPieces_ == 0) nodesBesidesPieces_ = besides;
    if (besides != nodesBesidesPieces_)
        return Fail(where + ": " + std::to_string(besides) + " nodes besides the pieces, not " +
                    std::to_string(nodesBesidesPieces_));
    return true;
}

// Random slides (any stack, any direction), undos and resets, each followed by a check.
bool ScenarioSoak::Wander() {
    const int actions = Pick(2, 8);
    for (int i = 0; i < actions && !Game().PassGame(); ++i) {
        const int roll = Pick(0, 9);
        const bool done = roll < 7 ? RandomSlide() : Do(roll < 9 ? "undo" : "reset");
        ++counts_.moves;
        if (!done || !Do("settle")) return false;
        if (!Check("level " + std::to_string(Game().level->LvId()) + " after action " + std::to_string(i)))
            return false;
    }
    return true;
}

// Random moves may leave no way to pass, or only ways through a stack hidden behind a taller
// pile (the runner's solution plays visible moves only, as a finger would); the laid-out board
// always has a way the finger can play, so the solution starts from there.
bool ScenarioSoak::ResetBeforeSolving() {
    if (Game().level->UnDoFurnitureList().empty()) return true;
    ++counts_.moves;
    return Do("reset") && Do("settle") &&
           Check("level " + std::to_string(Game().level->LvId()) + " after the reset of the wandered board");
}

// Plays the level to its pass, checking the board after every move of the solution.
bool ScenarioSoak::Solve() {
    const std::string level = "level " + std::to_string(Game().level->LvId());
    int move = 0;
    bool sound = true;
    runner_.SetSolveMoveObserver([&] {
        ++counts_.moves;
        sound = sound && Check(level + " after solve move " + std::to_string(move++));
    });
    const bool solved = Do("solve");
    runner_.SetSolveMoveObserver(nullptr);
    if (!solved || !sound) return false;
    if (!Game().PassGame()) return Fail(level + ": not passed after solve");
    return true;
}

// The three doors, the truck driving off, the pages after the pass, the next level.
bool ScenarioSoak::Leave() {
    for (int door = 0; door < 3; ++door)
        if (!Do("door")) return false;
    if (!Do("wait 3")) return false;
    runner_.Dump();  // drains the records of the level
    return Do("next") && Do("settle");
}

bool ScenarioSoak::RandomSlide() {
    const auto stacks = runner_.CurrentBoard().Stacks();
    const auto& stack = stacks[static_cast<std::size_t>(Pick(0, static_cast<int>(stacks.size()) - 1))];
    return Do(SlideLine(stack.base, kSlideDirections[static_cast<std::size_t>(Pick(0, 3))]));
}

int ScenarioSoak::Pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool ScenarioSoak::Fail(const std::string& what) {
    if (fault_.empty()) fault_ = what + "\n" + runner_.Dump().dump();
    return false;
}

GameManager& ScenarioSoak::Game() const {
    return *runner_.Game();
}
