#pragma once
// The window the game is shown in: its drawable size in pixels and its pixel density (what
// Screen reports), and the pointer events it receives. A desktop window, a phone's screen and a
// browser canvas implement it. The headless window has the size it is given and no events.
//
// A host runs no frames while the window is paused (minimised, hidden, the app in the
// background): it pumps the events now and then until the pause ends, with the clock paused.
namespace rt {

class PointerInput;

constexpr int kDefaultScreenWidth = 720;
constexpr int kDefaultScreenHeight = 1280;
constexpr float kDefaultDpi = 326.0f;

class Window {
public:
    virtual ~Window() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual float Dpi() const = 0;
    // Asks for a size (each side at least 1 pixel, a density above 0); a window that cannot
    // change its size (a phone's screen) keeps its own.
    virtual void Resize(int width, int height, float dpi) = 0;
    // Hands the events that arrived since the last call to `input`. The application calls it
    // once per frame, before the frame's input is latched.
    virtual void PumpEvents(PointerInput& input) = 0;
    // The player asked to close the window; the game loop ends at the next frame.
    virtual bool CloseRequested() const = 0;
    // Minimised, hidden or in the background, as of the last PumpEvents.
    virtual bool Paused() const { return false; }
    // Shows what was drawn since the last call; a window that draws nothing has nothing to show.
    virtual void Present() {}
    // Whether what was drawn is still there to draw over after Present (a back buffer kept
    // across the swap), so that a frame may draw only what changed.
    virtual bool KeepsLastFrame() const { return false; }
};

class HeadlessWindow final : public Window {
public:
    HeadlessWindow() = default;
    HeadlessWindow(int width, int height, float dpi = kDefaultDpi) { Resize(width, height, dpi); }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    float Dpi() const override { return dpi_; }
    // Takes the size as given, a side below 1 as 1 and a density of 0 or less as the default.
    void Resize(int width, int height, float dpi) override;
    void PumpEvents(PointerInput&) override {}
    bool CloseRequested() const override { return false; }

private:
    int width_ = kDefaultScreenWidth;
    int height_ = kDefaultScreenHeight;
    float dpi_ = kDefaultDpi;
};

}  // namespace rt
