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
// The drawable is measured in pixels (high-DPI aware) and becomes rt::Screen's size. The
// mouse's left button is the first finger; of SDL's touch fingers, the first one down drives
// the pointer until it lifts. Pointer positions are drawable pixels, origin at the bottom-left,
// y up. With SDL_VIDEODRIVER=offscreen the window draws into an EGL pbuffer with no display.
// Unless LP_NUM_THREADS is set, the first window sets it to SoftwareRendererThreads().
#include <stdexcept>
#include <string>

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

class SdlWindow {
public:
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Handles every pending event; see WindowEvents.
    WindowEvents PollEvents();
    void Present();

    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    bool Paused() const { return paused_; }
    void SetFullscreen(bool fullscreen);
    // The SDL video driver in use ("x11", "offscreen", ...).
    std::string VideoDriver() const;
    SDL_Window* Handle() const { return window_; }

    // The size a window of `width` x `height` gets on a display with `maxWidth` x `maxHeight`
    // free: the same when it fits, else scaled down with its aspect kept (at least 1 x 1).
    static void FitToDisplay(int& width, int& height, int maxWidth, int maxHeight);

private:
    void Handle(const SDL_Event& event, WindowEvents& events);
    void HandleWindowEvent(const SDL_Event& event, WindowEvents& events);
    void HandlePointer(const SDL_Event& event);
    void UpdateDrawableSize(WindowEvents& events);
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
    PointerOwner owner_ = PointerOwner::None;
    long long finger_ = 0;
};

}  // namespace rt
