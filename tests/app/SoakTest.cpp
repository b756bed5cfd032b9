// A bot plays 200 levels of the shipped content in one run, mixing random slides (legal and
// not), undos and resets, then passes each level with `solve`, and checks the stack
// bookkeeping after every move at rest (its own and those of `solve`) and that nothing
// accumulates from level to level.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSolver.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/LevelModel.h"
#include "runtime/Application.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

// AddressSanitizer holds freed memory in quarantine, so resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryMeaningful = false;
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif

constexpr int kLevels = 200;
constexpr int kMemoryFromLevel = 20;
constexpr long kResidentGrowthLimitKb = 2 * 1024;
constexpr int kTweenLimitAtRest = 64;
constexpr float kHeightTolerance = 1e-3f;

// Free heap goes back to the system first, so the figure is live memory rather than the peak
// left behind by the solver on a large board.
long ResidentKb() {
#if defined(__EMSCRIPTEN__)
    // WebAssembly memory never shrinks: the allocator's bytes in use are the live figure there.
    return static_cast<long>(mallinfo().uordblks / 1024);
#else
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
#endif
}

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

// Cells, heights, undo record and lock agree with the node tree. Empty when consistent.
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
            fault << "piece " << piece->initRowCol.ToString() << " has cell "
                  << piece->currentRowCol.ToString() << " but stands on the stack of "
                  << base->initRowCol.ToString() << "; ";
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

class Bot {
public:
    explicit Bot(ScenarioRunner& runner) : runner_(runner), random_(20240611u) {}

    void Do(const std::string& line) {
        try {
            runner_.ExecuteLine(line, out_);
        } catch (const std::exception& e) {
            FAIL() << "'" << line << "': " << e.what() << "\n" << runner_.Dump().dump();
        }
    }

    // Random slides (any stack, any direction), undos and resets, each followed by a check.
    void Wander(int level) {
        const int actions = Pick(2, 8);
        for (int i = 0; i < actions && !Game().PassGame(); ++i) {
            const int roll = Pick(0, 9);
            if (roll < 7)
                RandomSlide();
            else if (roll < 9)
                Do("undo");
            else
                Do("reset");
            Do("settle");
            CheckAtRest("level " + std::to_string(level) + " after action " + std::to_string(i));
            if (testing::Test::HasFailure()) return;
        }
    }

    // Plays the level to its pass, checking the board after every move it makes.
    void Solve(int level) {
        int move = 0;
        runner_.SetSolveMoveObserver([this, level, &move] {
            CheckAtRest("level " + std::to_string(level) + " after solve move " + std::to_string(move++));
        });
        Do("solve");
        runner_.SetSolveMoveObserver(nullptr);
    }

    // The pile of a passed level is regrouped for the truck, so only boards in play are checked.
    void CheckAtRest(const std::string& where) {
        if (Game().PassGame()) return;
        const std::string fault = BookkeepingFault(Game());
        EXPECT_TRUE(fault.empty()) << where << ": " << fault;
        EXPECT_LE(Tweens(), kTweenLimitAtRest) << where;
    }

    // Random moves may leave no way to pass; the laid-out board always has one.
    void ResetWhenLost() {
        const LevelModel& level = *Game().level;
        const bool tutorial = level.type == LEVELTYPE::NORMAL && level.lvId <= 5;
        if (ScenarioSolver::Plan(runner_.CurrentBoard(), tutorial)) return;
        Do("reset");
        Do("settle");
        CheckAtRest("level " + std::to_string(level.lvId) + " after the reset of a lost board");
    }

    GameManager& Game() { return *runner_.Game(); }
    int Tweens() { return runner_.App().ActiveScene()->Tweens().ActiveCount(); }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void RandomSlide() {
        const auto stacks = runner_.CurrentBoard().Stacks();
        const auto& stack = stacks[static_cast<std::size_t>(Pick(0, static_cast<int>(stacks.size()) - 1))];
        Do(SlideLine(stack.base, kSlideDirections[static_cast<std::size_t>(Pick(0, 3))]));
    }

    ScenarioRunner& runner_;
    std::mt19937 random_;
    std::ostringstream out_;
};

TEST(SoakTest, TwoHundredLevelsKeepTheBookkeepingAndMemoryFlat) {
    ScenarioRunner runner;
    Bot bot(runner);
    bot.Do("start");

    long residentAtMark = 0;
    std::size_t sceneNodesOutsideBoard = 0;
    for (int level = 1; level <= kLevels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameManager& game = bot.Game();
        ASSERT_TRUE(game.level);
        ASSERT_TRUE(runner.AcceptsInput());
        ASSERT_TRUE(BookkeepingFault(game).empty()) << BookkeepingFault(game);
        ASSERT_LE(bot.Tweens(), kTweenLimitAtRest);

        // Everything but the new level's pieces (and their key markers and labels) is the same
        // at every level start: nothing of earlier levels stays behind, under the board or elsewhere.
        rt::Scene& scene = *runner.App().ActiveScene();
        std::size_t outside = scene.NodeCount();
        for (const FurnitureController* piece : game.level->FurnitureList())
            outside -= SubtreeSize(piece->GetNode());
        if (level == 1) sceneNodesOutsideBoard = outside;
        ASSERT_EQ(outside, sceneNodesOutsideBoard) << "nodes besides the pieces grew at level start";
        if (level == kMemoryFromLevel) residentAtMark = ResidentKb();

        bot.Wander(level);
        if (testing::Test::HasFailure()) return;
        if (!game.PassGame()) bot.ResetWhenLost();
        bot.Solve(level);
        if (testing::Test::HasFailure()) return;
        ASSERT_TRUE(game.PassGame());
        for (int door = 0; door < 3; ++door) bot.Do("door");
        bot.Do("wait 3");
        runner.Dump();  // drains the records of the level
        bot.Do("next");
        bot.Do("settle");
    }
    const long growth = ResidentKb() - residentAtMark;
    std::cout << "[ soak     ] resident memory grew " << growth << " kB from level " << kMemoryFromLevel
              << " to " << kLevels
              << (kResidentMemoryMeaningful ? "\n" : " (not checked under AddressSanitizer)\n");
    if (kResidentMemoryMeaningful) {
        EXPECT_LT(growth, kResidentGrowthLimitKb);
    }
}

}  // namespace
