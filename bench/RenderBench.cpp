// The renderer's figures at 720x1280 on this machine's driver, for the benchmark scene (a full
// board of 4 x 6 stacks, a tall pile in the truck, dust): frame time in this process, then
// start-up to the first frame, frame time, CPU time and peak memory of fresh processes, each
// beside the driver's floor (a bare window that only clears) measured the same way in runs
// taken in turn with it, for 15 cores and for 2 (CPUs 0 and 1, as `taskset -c 0,1`), and for
// several values of LP_NUM_THREADS (Mesa's software renderer's thread count; "auto" is the
// renderer's own choice, rt::SoftwareRendererThreads(), given to the floor too; the driver's
// default is one thread per CPU). The processes draw only what changed from frame to frame, as
// the game does on a window that keeps its last frame; the rows of "whole frames" draw all of
// every frame (--redraw-all).
//
// Goals: first frame within 65 ms, peak memory within 50 MB, frame p50 within 2.3 ms on 15
// cores, p95 within 8 ms on 2 cores. The machine is shared: every row carries the load average
// it was taken at, and cpu_ms (the work of every thread of a frame) moves far less with the load
// than the wall times do.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

using benchmeasure::Percentile;

// One frame as the game's loop has it: update, render, present, and a finish so the driver's
// work is counted in the frame that made it. Argument 1: only what changed is drawn again, as
// the game does on a window that keeps its last frame (the offscreen one does); 0: every frame
// whole.
void BM_RenderFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    rt::Assets::SetRoot(TRUCKLOAD_BENCH_ASSETS);
    rt::SdlWindow window(rt::WindowOptions{});
    rt::GlRenderer renderer;
    renderer.SetScreenKept(state.range(0) == 1 && window.KeepsLastFrame());
    state.SetLabel(renderer.ScreenKept() ? "changes only" : "whole frames");
    double damaged = 0.0;
    rt::Scene scene("Bench");
    benchscene::Build(scene);
    int frame = 0;
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = benchmeasure::ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        benchscene::Animate(scene, frame++ / 30.0);
        scene.Update(1.0f / 30.0f);
        renderer.GetOverlay().DrawText("Level 12", {360.0f, 1200.0f}, rt::TextStyle{});
        renderer.DrawFrame(&scene, false);
        damaged += static_cast<double>(renderer.LastDrawnArea());
        window.Present();
        glFinish();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(benchmeasure::ClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart);
    }
    const rt::RenderStats& stats = renderer.LastStats();
    state.counters["p50_ms"] = Percentile(times, 0.5);
    state.counters["p95_ms"] = Percentile(times, 0.95);
    state.counters["cpu_ms"] = Percentile(cpu, 0.5);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_draw_calls"] = stats.shadowDrawCalls;
    state.counters["meshes"] = stats.instances;
    state.counters["particles"] = stats.particles;
    // The share of the screen drawn again, on average.
    state.counters["drawn_share"] = damaged / static_cast<double>(state.iterations()) /
                                    (static_cast<double>(window.Width()) * window.Height());
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

struct Setup {
    const char* label;
    int cores;               // 0: every core of the machine; 2: CPUs 0 and 1
    const char* threads;     // LP_NUM_THREADS; empty: the renderer's own choice
    bool redrawAll = false;  // every frame whole, not only what changed
};

const Setup kSetups[] = {
    {"15 cores, LP_NUM_THREADS auto", 0, ""},
    {"2 cores, LP_NUM_THREADS auto", 2, ""},
    {"15 cores, LP_NUM_THREADS=2", 0, "2"},
    {"15 cores, LP_NUM_THREADS=8", 0, "8"},
    {"15 cores, LP_NUM_THREADS=15", 0, "15"},
    {"2 cores, LP_NUM_THREADS=1", 2, "1"},
    {"15 cores, LP_NUM_THREADS auto, whole frames", 0, "", true},
    {"2 cores, LP_NUM_THREADS auto, whole frames", 2, "", true},
};

struct ProcessRun {
    double firstFrameMs = 0.0;
    nlohmann::json report;
};

// Runs a measuring program as the setup says; times its start to the "first-frame" line it
// prints once the first frame is presented.
ProcessRun RunProcess(const char* program, const Setup& setup, int frames) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("no pipe");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (setup.cores == 2) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            CPU_SET(1, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        setenv("LP_NUM_THREADS",
               setup.threads[0] ? setup.threads : std::to_string(rt::SoftwareRendererThreads()).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string count = std::to_string(frames);
        if (setup.redrawAll)
            execl(program, program, "--frames", count.c_str(), "--redraw-all", static_cast<char*>(nullptr));
        else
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

// Medians over the runs of one program.
struct Figures {
    std::vector<double> first, p50, p95, cpu, mainCpu, rss;
    double threads = 0.0;

    void Add(const ProcessRun& run) {
        first.push_back(run.firstFrameMs);
        p50.push_back(run.report["frame_ms"]["p50"].get<double>());
        p95.push_back(run.report["frame_ms"]["p95"].get<double>());
        cpu.push_back(run.report["cpu_ms"]["p50"].get<double>());
        mainCpu.push_back(run.report["main_cpu_ms"]["p50"].get<double>());
        rss.push_back(run.report["peak_rss_kb"].get<double>() / 1024.0);
        if (run.report.contains("lp_num_threads")) threads = run.report["lp_num_threads"].get<double>();
    }
};

// The renderer and the floor in turn, so both see the same load.
void BM_ProcessBesideFloor(benchmark::State& state) {
    const Setup& setup = kSetups[state.range(0)];
    state.SetLabel(setup.label);
    Figures scene, floor;
    std::vector<double> load;
    for (auto _ : state) {
        load.push_back(LoadAverage());
        floor.Add(RunProcess(TRUCKLOAD_RENDER_FLOOR, setup, 240));
        scene.Add(RunProcess(TRUCKLOAD_RENDER_PROBE, setup, 240));
    }
    const auto median = [](const std::vector<double>& v) { return Percentile(v, 0.5); };
    state.counters["first_ms"] = median(scene.first);
    state.counters["floor_first_ms"] = median(floor.first);
    state.counters["p50_ms"] = median(scene.p50);
    state.counters["floor_p50_ms"] = median(floor.p50);
    state.counters["p95_ms"] = median(scene.p95);
    state.counters["floor_p95_ms"] = median(floor.p95);
    state.counters["cpu_ms"] = median(scene.cpu);
    state.counters["main_cpu_ms"] = median(scene.mainCpu);
    state.counters["floor_cpu_ms"] = median(floor.cpu);
    state.counters["rss_mb"] = median(scene.rss);
    state.counters["floor_rss_mb"] = median(floor.rss);
    state.counters["load"] = benchmeasure::Mean(load);
    state.counters["threads"] = scene.threads;
}
BENCHMARK(BM_ProcessBesideFloor)
    ->DenseRange(0, static_cast<int>(std::size(kSetups)) - 1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
