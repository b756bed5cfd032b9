// truckload-render-probe: one measured run of the renderer in its own process, so start-up,
// memory and the driver's thread count (LP_NUM_THREADS) are those of a fresh program.
//
//   truckload-render-probe [--frames N] [--size WxH] [--screenshot FILE] [--redraw-all]
//
// Draws the benchmark scene. Prints "first-frame" as soon as the first frame is presented (the
// parent times the line), then the FrameMeter's JSON line with "draw_calls", "shadow_draw_calls",
// "instances" and "particles" of the last frame. A frame is update, render, present and a
// finish that waits for the driver's threads, so no work leaks into the next.
#include <cstdlib>
#include <iostream>
#include <string>

#include "BenchScene.h"
#include "Measure.h"
#include "runtime/Assets.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"

int main(int argc, char** argv) {
    benchmeasure::StartupLaps laps;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const benchmeasure::ProbeArgs args(argc, argv);
    try {
        rt::WindowOptions options;
        options.width = args.width;
        options.height = args.height;
        rt::SdlWindow window(options);
        laps.Lap("window");
        const char* lp = std::getenv("LP_NUM_THREADS");
        const int threads = lp ? std::atoi(lp) : 0;
        rt::Assets::SetRoot(TRUCKLOAD_BENCH_ASSETS);
        rt::GlRenderer renderer;
        renderer.SetScreenKept(window.KeepsLastFrame() && !args.redrawAll);
        laps.Lap("renderer");
        rt::Scene scene("Bench");
        benchscene::Build(scene);
        laps.Lap("scene");
        benchmeasure::FrameMeter meter(args.frames);
        rt::RenderStats stats;
        for (int f = 0; f < args.frames; ++f) {
            meter.Begin();
            window.PollEvents();
            benchscene::Animate(scene, f / 30.0);
            scene.Update(1.0f / 30.0f);
            renderer.GetOverlay().DrawText("Level 12", {360.0f, 1200.0f}, rt::TextStyle{});
            renderer.DrawFrame(&scene, false);
            if (f == 0) laps.Lap("first_render");
            stats = renderer.LastStats();
            if (f + 1 == args.frames && !args.screenshot.empty())
                renderer.ReadScreen().WritePng(args.screenshot);
            window.Present();
            glFinish();
            meter.End();
            if (f == 0) {
                std::cout << "first-frame" << std::endl;
                laps.Lap("first_frame");
            }
        }
        meter.Print("scene", "\"draw_calls\": " + std::to_string(stats.drawCalls) +
                                 ", \"shadow_draw_calls\": " + std::to_string(stats.shadowDrawCalls) +
                                 ", \"instances\": " + std::to_string(stats.instances) +
                                 ", \"particles\": " + std::to_string(stats.particles) +
                                 ", \"lp_num_threads\": " + std::to_string(threads) + ", " + laps.Json());
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "truckload-render-probe: " << error.what() << "\n";
        return 1;
    }
}
