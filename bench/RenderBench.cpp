// The renderer's figures at 720x1280 on this machine's driver, for the benchmark scene (a full
// board of 4 x 6 stacks, a tall pile in the truck, dust): frame time in this process, then
// start-up to the first frame, frame time and peak memory of fresh processes, each beside the
// driver's floor (a bare window that only clears) measured the same way, for several values
// of LP_NUM_THREADS (Mesa's software renderer's thread count; "default" leaves it unset).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "render/BenchScene.h"
#include "render/Measure.h"
#include "runtime/Assets.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"

namespace {

// One frame as the game's loop has it: update, render, present, and a finish so the driver's
// work is counted in the frame that made it.
void BM_RenderFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::Assets::SetRoot(TRUCKLOAD_BENCH_ASSETS);
    rt::SdlWindow window(rt::WindowOptions{});
    rt::GlRenderer renderer;
    rt::Scene scene("Bench");
    benchscene::Build(scene);
    int frame = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchscene::Animate(scene, frame++ / 30.0);
        scene.Update(1.0f / 30.0f);
        renderer.RenderScene(scene);
        renderer.GetOverlay().DrawText("Level 12", {360.0f, 1200.0f}, rt::TextStyle{});
        renderer.FinishFrame();
        window.Present();
        glFinish();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const rt::RenderStats& stats = renderer.LastStats();
    state.counters["p50_ms"] = benchmeasure::Percentile(times, 0.5);
    state.counters["p95_ms"] = benchmeasure::Percentile(times, 0.95);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_draw_calls"] = stats.shadowDrawCalls;
    state.counters["meshes"] = stats.instances;
    state.counters["particles"] = stats.particles;
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

struct ProcessRun {
    double firstFrameMs = 0.0;
    nlohmann::json report;
};

// Runs a measuring program with LP_NUM_THREADS set (empty: unset); times its start to the
// "first-frame" line it prints once the first frame is presented.
ProcessRun RunProcess(const char* program, const std::string& threads, int frames) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (threads.empty())
            unsetenv("LP_NUM_THREADS");
        else
            setenv("LP_NUM_THREADS", threads.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string count = std::to_string(frames);
        execl(program, program, "--frames", count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    ProcessRun run;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        const bool hadFirst = text.find("first-frame\n") != std::string::npos;
        text.append(buffer, static_cast<std::size_t>(n));
        if (!hadFirst && text.find("first-frame\n") != std::string::npos)
            run.firstFrameMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto brace = text.find('{');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || brace == std::string::npos)
        throw std::runtime_error(std::string(program) + " failed");
    run.report = nlohmann::json::parse(text.substr(brace));
    return run;
}

void Report(benchmark::State& state, const char* program) {
    static const char* const kThreads[] = {"", "1", "2", "4", "8", "15"};
    const std::string threads = kThreads[state.range(0)];
    state.SetLabel("LP_NUM_THREADS=" + (threads.empty() ? std::string("default") : threads));
    std::vector<double> firstFrames;
    ProcessRun run;
    for (auto _ : state) {
        run = RunProcess(program, threads, 240);
        firstFrames.push_back(run.firstFrameMs);
    }
    std::sort(firstFrames.begin(), firstFrames.end());
    state.counters["first_frame_ms"] = firstFrames[firstFrames.size() / 2];
    state.counters["p50_ms"] = run.report["frame_ms"]["p50"].get<double>();
    state.counters["p95_ms"] = run.report["frame_ms"]["p95"].get<double>();
    state.counters["peak_rss_mb"] = run.report["peak_rss_kb"].get<double>() / 1024.0;
}

void BM_ProcessScene(benchmark::State& state) {
    Report(state, TRUCKLOAD_RENDER_PROBE);
}
void BM_ProcessFloor(benchmark::State& state) {
    Report(state, TRUCKLOAD_RENDER_FLOOR);
}
// Floor and scene side by side for each thread count.
BENCHMARK(BM_ProcessFloor)->DenseRange(0, 5)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessScene)->DenseRange(0, 5)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
