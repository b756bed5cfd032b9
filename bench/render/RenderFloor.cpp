// truckload-render-floor: the driver's floor, a bare SDL2 + GLES 3 window that only clears,
// measured the way truckload-render-probe measures the renderer (same output).
//
//   truckload-render-floor [--frames N] [--size WxH]
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Measure.h"

using benchmeasure::PeakRssKb;
using benchmeasure::Percentile;

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int frames = 300, width = 720, height = 1280;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--size") == 0) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "truckload-render-floor: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::cerr << "truckload-render-floor: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glClearColor(0.96f, 0.90f, 0.80f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (f == 0) std::cout << "first-frame" << std::endl;
    }
    std::printf(
        "{\"mode\": \"floor\", \"frames\": %d, \"frame_ms\": {\"p50\": %.3f, \"p95\": %.3f, \"max\": %.3f}, "
        "\"peak_rss_kb\": %ld, \"draw_calls\": 0, \"shadow_draw_calls\": 0, \"instances\": 0, \"particles\": "
        "0}\n",
        frames, Percentile(times, 0.5), Percentile(times, 0.95),
        *std::max_element(times.begin(), times.end()), PeakRssKb());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
