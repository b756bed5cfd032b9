#pragma once
// The game's screen in a browser page: a canvas with a WebGL 2 context, current from creation
// on, through which the OpenGL ES 3 renderer draws; the canvas's touches and the mouse; its
// size; and whether the page is shown.
//
//   auto window = std::make_unique<rt::WebWindow>("#canvas");   // throws WindowError
//   window->SetOnFirstGesture([&audio] { audio.Open(); });       // inside the first tap
//   platform.SetWindow(std::move(window));
//
// The page lays the canvas out (its CSS size); each PumpEvents measures it and gives the canvas
// that size times the device pixel ratio, at most kMaxPixelRatio, as its drawable: the camera
// and the UI fit themselves to a new size as on the desktop. Pointer positions are drawable
// pixels, origin bottom-left (see WebPointer); letter keys come in as their lower-case character
// (without Ctrl, Alt or Meta, which are the browser's). While the page is hidden the window is Paused and
// the browser runs no frames; the pointer lets go. The browser shows each frame when the frame
// callback returns, so Present does nothing, and a page is never closed from inside.
#include <functional>
#include <string>
#include <vector>

#include "runtime/Window.h"
#include "runtime/web/WebPointer.h"

struct EmscriptenKeyboardEvent;
struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenVisibilityChangeEvent;

namespace rt {

class WebWindow final : public Window {
public:
    // Phones of three device pixels to the CSS pixel draw at two: a third more pixels to fill
    // per frame for little to see.
    static constexpr double kMaxPixelRatio = 2.0;
    // Pixel density of a CSS pixel: touch screens hold about 160 to the inch, desktop screens 96.
    static constexpr float kTouchCssDpi = 160.0f;
    static constexpr float kDesktopCssDpi = 96.0f;

    explicit WebWindow(std::string canvas = "#canvas");
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    float Dpi() const override { return dpi_; }
    // The page decides the canvas's size; a request keeps it.
    void Resize(int, int, float) override {}
    void PumpEvents(PointerInput& input) override;
    bool CloseRequested() const override { return false; }
    bool Paused() const override { return hidden_; }

    // Runs once, inside the handler of the first touch or click that ends, where browsers let
    // sound start.
    void SetOnFirstGesture(std::function<void()> callback) { onFirstGesture_ = std::move(callback); }
    // Runs inside the page's visibility change, with true when the page was hidden.
    void SetOnVisibility(std::function<void(bool hidden)> callback) { onVisibility_ = std::move(callback); }

    // The drawable size for a canvas of `cssWidth` x `cssHeight` at `pixelRatio`, each side at least 1.
    static void DrawableSize(double cssWidth, double cssHeight, double pixelRatio, int& width, int& height);

private:
    static int OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
    static int OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static int OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
    void Listen(bool on);
    void Measure();
    void Gestured();

    std::string canvas_;
    int context_ = 0;
    int width_ = 1;
    int height_ = 1;
    float dpi_ = kDefaultDpi;
    double cssLeft_ = 0.0, cssTop_ = 0.0;
    bool hidden_ = false;
    bool releasePointer_ = false;
    bool gestured_ = false;
    WebPointer pointer_;
    std::vector<char> keys_;
    std::function<void()> onFirstGesture_;
    std::function<void(bool)> onVisibility_;
};

}  // namespace rt
