// truckload-render-floor: the driver's floor, a bare SDL2 + GLES 3 window that only clears,
// measured the way truckload-render-probe measures the renderer (same output).
//
//   truckload-render-floor [--frames N] [--size WxH]
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <iostream>

#include "Measure.h"

int main(int argc, char** argv) {
    // Comes first because its clock starts on construction and later laps count from here.
    benchmeasure::StartupLaps laps;
    // The final 0 keeps a driver already chosen in the environment. SDL reads the variable during
    // SDL_Init, so it is set before that.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const benchmeasure::ProbeArgs args(argc, argv);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "truckload-render-floor: " << SDL_GetError() << "\n";
        return 1;
    }
    // Context attributes apply to windows created afterwards, so they precede SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width,
                                          args.height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window leaves the context null too, so one test covers both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::cerr << "truckload-render-floor: " << SDL_GetError() << "\n";
        return 1;
    }
    // Turns off waiting for vertical sync, which would otherwise set the frame time.
    SDL_GL_SetSwapInterval(0);
    laps.Lap("window");
    benchmeasure::FrameMeter meter(args.frames);
    for (int f = 0; f < args.frames; ++f) {
        meter.Begin();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glClearColor(0.96f, 0.90f, 0.80f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        // Waits for the driver to finish, so the clear's cost falls inside this frame's
        // measurement.
        glFinish();
        meter.End();
        // Printed after End, which keeps the output out of the frame's time; endl flushes it at
        // once to a waiting reader.
        if (f == 0) {
            std::cout << "first-frame" << std::endl;
            laps.Lap("first_frame");
        }
    }
    meter.Print("floor", laps.Json());
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
