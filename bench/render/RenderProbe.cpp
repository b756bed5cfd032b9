// truckload-render-probe: one measured run of the renderer in its own process, so start-up,
// memory and the driver's thread count (LP_NUM_THREADS) are those of a fresh program.
//
//   truckload-render-probe [--frames N] [--size WxH] [--screenshot FILE]
//
// Draws the benchmark scene. Prints "first-frame" as soon as the first frame is presented (the parent times
// the line), then one JSON line: {"mode", "frames", "frame_ms": {"p50", "p95", "max"}, "peak_rss_kb",
// "draw_calls", "shadow_draw_calls", "instances", "particles"}. A frame is update, render,
// present and a finish that waits for the driver's threads, so no work leaks into the next.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "Measure.h"
#include "runtime/Assets.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"

using benchmeasure::PeakRssKb;
using benchmeasure::Percentile;

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int frames = 300, width = 720, height = 1280;
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    try {
        rt::WindowOptions options;
        options.width = width;
        options.height = height;
        rt::SdlWindow window(options);
        rt::Assets::SetRoot(TRUCKLOAD_BENCH_ASSETS);
        rt::GlRenderer renderer;
        rt::Scene scene("Bench");
        benchscene::Build(scene);
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(frames));
        rt::RenderStats stats;
        for (int f = 0; f < frames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            window.PollEvents();
            benchscene::Animate(scene, f / 30.0);
            scene.Update(1.0f / 30.0f);
            renderer.RenderScene(scene);
            renderer.GetOverlay().DrawText("Level 12", {360.0f, 1200.0f}, rt::TextStyle{});
            renderer.FinishFrame();
            stats = renderer.LastStats();
            if (f + 1 == frames && !screenshot.empty()) renderer.ReadScreen().WritePng(screenshot);
            window.Present();
            glFinish();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (f == 0) {
                std::cout << "first-frame" << std::endl;
            }
        }
        std::printf(
            "{\"mode\": \"%s\", \"frames\": %d, \"frame_ms\": {\"p50\": %.3f, \"p95\": %.3f, \"max\": %.3f}, "
            "\"peak_rss_kb\": %ld, \"draw_calls\": %d, \"shadow_draw_calls\": %d, \"instances\": %d, "
            "\"particles\": %d}\n",
            "scene", frames, Percentile(times, 0.5), Percentile(times, 0.95),
            *std::max_element(times.begin(), times.end()), PeakRssKb(), stats.drawCalls,
            stats.shadowDrawCalls, stats.instances, stats.particles);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "truckload-render-probe: " << error.what() << "\n";
        return 1;
    }
}
