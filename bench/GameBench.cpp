// The game's logic per frame on a full 4 x 6 board while a stack flips, and a whole simulated
// level from start-up to its pass, both headless in virtual time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ScenarioRunner.h"
#include "core/GameManager.h"
#include "runtime/Application.h"
#include "runtime/Input.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The shipped assets with a level list of full 4 x 6 boards: furniture everywhere but two covers.
fs::path FullBoardAssets() {
    const fs::path root = fs::temp_directory_path() / "truckload_bench_assets";
    fs::remove_all(root);
    fs::copy(TRUCKLOAD_BENCH_ASSETS, root, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(root / "GameData"))
        if (entry.path().stem() == "Level") fs::remove(entry.path());
    const std::string board = "[[0,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,0]]";
    std::ofstream out(root / "GameData" / "Level.json");
    out << "[";
    for (int i = 0; i < 10; ++i) out << (i ? "," : "") << "{\"arrange2DList\":" << board << "}";
    out << "]";
    return root;
}

// One iteration is one frame of a flip; between flips the move is undone, untimed.
void BM_FlipFrameFullBoard(benchmark::State& state) {
    const fs::path assets = FullBoardAssets();
    GameOptions options;
    options.assetsDir = assets.string();
    options.ads = AdFill::None;
    ScenarioRunner runner(options);
    std::ostringstream out;
    runner.ExecuteLine("set userNormalPassLevel 7", out);  // level 8: no tutorial, no bonus
    runner.ExecuteLine("start", out);
    const rt::Vec2 touch = runner.StackTouchPoint(1, 1).value();
    bool flipping = false;
    std::int64_t flips = 0;

    for (auto _ : state) {
        if (!flipping) {
            if (!runner.Game()->level->UnDoFurnitureList().empty()) {
                runner.ExecuteLine("undo", out);
                runner.ExecuteLine("settle", out);
            }
            rt::Input::FeedPointerDown(touch);
            runner.App().Step();
            rt::Input::FeedPointerMove(touch + rt::Vec2(ScenarioRunner::kSlidePixels, 0.0f));
            ++flips;
        }
        const auto begin = Clock::now();
        runner.App().Step();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        flipping = runner.Game()->IsAnimating();
        if (!flipping) {
            rt::Input::FeedPointerUp(touch);
            runner.App().Step();
        }
    }
    state.counters["flips"] = static_cast<double>(flips);
    state.counters["pieces"] = static_cast<double>(runner.Game()->level->FurnitureList().size());
    fs::remove_all(assets);
}
BENCHMARK(BM_FlipFrameFullBoard)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Level 10 of the shipped content: start-up, the solution, the doors and the drive-off.
void BM_WholeLevel(benchmark::State& state) {
    std::int64_t frames = 0;
    std::int64_t totalFrames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        ScenarioRunner runner;
        const ScenarioResult result =
            runner.RunScript("set userNormalPassLevel 9\nstart\nsolve\ndoor\ndoor\ndoor\nwait 3\n");
        if (result.exitCode != kExitOk) {
            state.SkipWithError(result.errors.c_str());
            break;
        }
        frames = runner.App().Clock().Current().frame;
        totalFrames += frames;
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    state.counters["frames"] = static_cast<double>(frames);
    if (totalFrames > 0) state.counters["frame_us"] = seconds * 1e6 / static_cast<double>(totalFrames);
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond);

}  // namespace
