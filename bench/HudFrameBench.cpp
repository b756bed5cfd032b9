// What the HUD and an open settings page add to a frame of the game, at 720x1280 offscreen on
// this machine's driver: the same level (a 4-column board) drawn through its 3D cameras only,
// with the HUD over it, and with the settings page open as well. A frame is the game's: a step,
// the cameras, the canvases, the overlay, a present and a finish (so that the driver's work is
// counted in the frame that made it), as the game's display draws it. Then the UI's share of the
// processor alone: the layout and draw list of a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/ScenarioRunner.h"
#include "app/display/GameDisplay.h"
#include "render/Measure.h"
#include "runtime/Application.h"
#include "runtime/Platform.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/UiDrawer.h"
#include "runtime/ui/DrawList.h"

namespace {

enum class Shown { Board, Hud, Settings };

// The game at the first level past the tutorial, at rest, with the settings open when asked.
void Prepare(ScenarioRunner& runner, Shown shown) {
    std::ostringstream out;
    for (const char* line : {"set userNormalPassLevel 9", "start"}) runner.ExecuteLine(line, out);
    if (shown == Shown::Settings)
        for (const char* line : {"press SettingBtn", "wait 0.6"}) runner.ExecuteLine(line, out);
}

void BM_GameFrame(benchmark::State& state, Shown shown) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::Platform platform;
    DisplayOptions options;
    options.finishEachFrame = true;
    options.drawUi = shown != Shown::Board;
    GameDisplay display(platform, options);
    ScenarioRunner runner(GameOptions{}, std::move(platform));
    Prepare(runner, shown);
    runner.SetDisplay(&display);
    std::ostringstream out;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runner.ExecuteLine("frames 1", out);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const rt::UiDrawStats& ui = display.Renderer().Ui().LastStats();
    state.counters["p50_ms"] = benchmeasure::Percentile(times, 0.5);
    state.counters["p95_ms"] = benchmeasure::Percentile(times, 0.95);
    state.counters["ui_draw_calls"] = ui.drawCalls;
    state.counters["ui_quads"] = ui.quads;
    state.counters["ui_clips"] = ui.clips;
}
BENCHMARK_CAPTURE(BM_GameFrame, board_only, Shown::Board)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_GameFrame, with_hud, Shown::Hud)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_GameFrame, with_settings, Shown::Settings)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The processor's part of the UI in a frame: laying out every canvas and building the draw list
// (the event system lays them out once more in the step, for the pointer).
void BM_UiDrawList(benchmark::State& state, Shown shown) {
    ScenarioRunner runner;
    Prepare(runner, shown);
    rt::ui::DrawList list;
    for (auto _ : state) {
        rt::ui::BuildDrawList(*runner.App().ActiveScene(), list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK_CAPTURE(BM_UiDrawList, hud, Shown::Hud)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UiDrawList, with_settings, Shown::Settings)->Unit(benchmark::kMicrosecond);

}  // namespace
