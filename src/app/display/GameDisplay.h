#pragma once
// The game's window and renderer, put into a platform before its application is made: the SDL
// window becomes the platform's window (the screen, its events), the OpenGL ES renderer its
// renderer. Each frame draws every camera of the active scene, then its canvases (the UI, and
// the persistent scene's), then the overlay, then shows it.
//
//   rt::Platform platform(clock);
//   GameDisplay display(platform, DisplayOptions{720, 1280});   // throws rt::WindowError
//   rt::Application app(std::move(platform));
//   ... app.Step(); display.DrawFrame(app); ...
//
// With SDL_VIDEODRIVER=offscreen the window is an EGL pbuffer and nothing needs a display.
// A window that keeps its back buffer across the swap (the pbuffer, an X11 window through EGL)
// gets only what changed since the last frame.
#include <memory>
#include <string>

#include "app/FrameDisplay.h"

namespace rt {
class GlRenderer;
class Platform;
class SdlWindow;
class Window;
}  // namespace rt

struct DisplayOptions {
    int width = 720;  // drawable pixels; kept in aspect when the display is smaller
    int height = 1280;
    bool fullscreen = false;
    // Waits for each frame's drawing to finish before it counts as presented, so that measured
    // frame times hold all of their drawing (the software renderer draws on its own threads).
    bool finishEachFrame = false;
    // The canvases over the 3D view; off only to measure what the UI adds to a frame.
    bool drawUi = true;
    // On a window that keeps its last frame, draws again only what changed (see
    // rt::GlRenderer::DrawFrame); off, every frame is drawn whole.
    bool drawChangesOnly = true;
};

class GameDisplay final : public FrameDisplay {
public:
    // Opens the window and the renderer and hands both to `platform`, which owns them from then on.
    GameDisplay(rt::Platform& platform, const DisplayOptions& options);
    // The same on a window the platform opened itself, whose GL context is current (a browser's
    // canvas); Window() is then not there.
    GameDisplay(rt::Platform& platform, std::unique_ptr<rt::Window> window);

    void DrawFrame(rt::Application& app) override;
    void Screenshot(rt::Application& app, const std::string& path) override;

    rt::SdlWindow& Window() const { return *sdlWindow_; }
    rt::GlRenderer& Renderer() const { return *renderer_; }

private:
    void Draw(rt::Application& app);
    void Open(rt::Platform& platform, std::unique_ptr<rt::Window> window);

    rt::Window* window_ = nullptr;
    rt::SdlWindow* sdlWindow_ = nullptr;
    rt::GlRenderer* renderer_ = nullptr;
    bool finishEachFrame_ = false;
    bool drawUi_ = true;
    bool drawChangesOnly_ = true;
};
