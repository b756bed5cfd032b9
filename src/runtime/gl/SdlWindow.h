#pragma once
// The game's window: a portrait SDL2 window with an OpenGL ES 3.0 context, and its event pump.
//
//   rt::SdlWindow window(rt::WindowOptions{});      // throws WindowError naming the cause
//   for (;;) {
//       const rt::WindowEvents events = window.PollEvents();   // feeds rt::Input, rt::Screen
//       if (events.quit) break;
//       if (events.resized) { /* re-run the screen fits */ }
//       if (events.paused) continue;          // minimised or in the background: no frame, no time
//       ... update, render ...
//       window.Present();
//   }
//
// As the rt::Window of an application's platform it is the screen itself (Screen reads its
// size, PumpEvents feeds the application's input, Present shows the frame); used on its own
// (tools, tests) PollEvents feeds rt::Input and hands its size to rt::Screen.
//
// The drawable is measured in pixels (high-DPI aware) and becomes rt::Screen's size. The
// mouse's left button is the first finger; of SDL's touch fingers, the first one down drives
// the pointer until it lifts. Pointer positions are drawable pixels, origin at the bottom-left,
// y up. Letter keys go to rt::Input as their lower-case character. With SDL_VIDEODRIVER=offscreen
// the window draws into an EGL pbuffer with no display. Unless LP_NUM_THREADS is set, the first
// window sets it to SoftwareRendererThreads().
#include <stdexcept>
#include <string>

#include "runtime/Window.h"

struct SDL_Window;
union SDL_Event;

namespace rt {

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Truckload";
    int width = 720;  // drawable pixels wanted; kept in aspect when the display is smaller
    int height = 1280;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = false;
};

// What one PollEvents saw.
struct WindowEvents {
    bool quit = false;          // the window was closed or Escape pressed
    bool resized = false;       // the drawable size changed; rt::Screen has the new size
    bool paused = false;        // minimised, hidden or in the background right now
    bool pauseChanged = false;  // paused differs from the previous PollEvents
};

// The rasteriser threads Mesa's software renderer is given: the CPUs the process may use, at
// most four.
int SoftwareRendererThreads();

class SdlWindow final : public Window {
public:
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Handles every pending event; see WindowEvents.
    WindowEvents PollEvents();
    void Present() override;

    // rt::Window. Width and Height are the drawable's; Dpi is the display's (326 when it is not
    // known). Resize asks for a drawable size, fitted to the display, in a window that is not
    // fullscreen; the density stays the display's. PumpEvents is PollEvents feeding `input`.
    int Width() const override { return drawableWidth_; }
    int Height() const override { return drawableHeight_; }
    float Dpi() const override { return dpi_; }
    void Resize(int width, int height, float dpi) override;
    void PumpEvents(PointerInput& input) override;
    bool CloseRequested() const override { return closeRequested_; }
    bool Paused() const override { return paused_; }
    bool KeepsLastFrame() const override { return keepsLastFrame_; }
    // What the last PumpEvents or PollEvents saw.
    const WindowEvents& LastEvents() const { return lastEvents_; }

    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    void SetFullscreen(bool fullscreen);
    // The SDL video driver in use ("x11", "offscreen", ...).
    std::string VideoDriver() const;
    SDL_Window* Handle() const { return window_; }

    // The size a window of `width` x `height` gets on a display with `maxWidth` x `maxHeight`
    // free: the same when it fits, else scaled down with its aspect kept (at least 1 x 1).
    static void FitToDisplay(int& width, int& height, int maxWidth, int maxHeight);

private:
    WindowEvents Poll(PointerInput& input);
    void Handle(const SDL_Event& event, WindowEvents& events, PointerInput& input);
    void HandleWindowEvent(const SDL_Event& event, WindowEvents& events);
    void HandlePointer(const SDL_Event& event, PointerInput& input);
    void UpdateDrawableSize(WindowEvents& events);
    bool OpenWindow(const WindowOptions& options, int width, int height);
    bool AskToKeepFrames();
    // Window coordinates (points, origin top-left) to drawable pixels (origin bottom-left).
    void ToPixels(float x, float y, float& px, float& py) const;

    enum class PointerOwner { None, Mouse, Finger };

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    bool minimized_ = false;
    bool background_ = false;
    bool paused_ = false;
    bool fullscreen_ = false;
    bool closeRequested_ = false;
    bool keepsLastFrame_ = false;
    float dpi_ = kDefaultDpi;
    WindowEvents lastEvents_;
    PointerOwner owner_ = PointerOwner::None;
    long long finger_ = 0;
};

}  // namespace rt
