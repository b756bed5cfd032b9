/*
 * Runs the game's window on a browser canvas through Emscripten: it creates the WebGL 2 context,
 * listens to page events and keeps the canvas's pixel size in step with its CSS box. The browser's
 * callbacks have no PointerInput at hand, so they fill pointer_, keys_ and releasePointer_, and
 * PumpEvents passes these on. Pointer positions are converted with the box found by the last
 * Measure, which is why the constructor measures once and PumpEvents does so on each call.
 */
#include "runtime/web/WebWindow.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "runtime/Input.h"
#include "runtime/gl/SdlWindow.h"

namespace {

// The canvas's box on the page, in CSS pixels: left, top, width, height.
EM_JS(void, truckload_canvas_box, (const char* selector, double* box), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var r = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0, width : 0, height : 0};
    var at = box >> 3;
    HEAPF64[at] = r.left;
    HEAPF64[at + 1] = r.top;
    HEAPF64[at + 2] = r.width;
    HEAPF64[at + 3] = r.height;
});

// Measure picks the CSS dpi by this. A browser without matchMedia counts as having a fine pointer.
EM_JS(int, truckload_coarse_pointer, (),
      { return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0; });

}  // namespace

namespace rt {

// Sizes round to the nearest pixel: 101 CSS pixels at a ratio of 1.5 are 151.5 and become 152, if
// the cap allows that ratio. A canvas with no size still gets 1 x 1, so neither side is ever zero.
void WebWindow::DrawableSize(double cssWidth, double cssHeight, double pixelRatio, int& width, int& height) {
    const double ratio = std::clamp(pixelRatio, 0.0, kMaxPixelRatio);
    width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
}

WebWindow::WebWindow(std::string canvas) : canvas_(std::move(canvas)) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // Without an alpha channel, the page behind does not show through pixels the game leaves
    // transparent.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // The UI's masks clip through the stencil buffer.
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    context_ = emscripten_webgl_create_context(canvas_.c_str(), &attributes);
    // Thrown before Listen, so a failed constructor leaves no page handler holding a pointer to a
    // dead window.
    if (context_ <= 0) throw WindowError("this browser cannot draw WebGL 2 on " + canvas_);
    emscripten_webgl_make_context_current(context_);

    Listen(true);

    // The event reports only changes, so a page opened in a background tab has to be asked for its
    // state.
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        hidden_ = visibility.hidden;
    Measure();
}

WebWindow::~WebWindow() {
    // The handlers hold `this`, and the page lives on after the window, so they must come off.
    Listen(false);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Puts this window's handlers on the page's events, or takes them off.
void WebWindow::Listen(bool on) {
    // Emscripten takes a null callback as removal, so the same calls serve both ways and the two
    // lists of events cannot drift apart.
    const char* target = canvas_.c_str();
    void* self = on ? this : nullptr;
    const auto touch = on ? OnTouch : nullptr;
    const auto mouse = on ? OnMouse : nullptr;
    emscripten_set_touchstart_callback(target, self, EM_TRUE, touch);
    emscripten_set_touchmove_callback(target, self, EM_TRUE, touch);
    emscripten_set_touchend_callback(target, self, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(target, self, EM_TRUE, touch);
    emscripten_set_mousedown_callback(target, self, EM_TRUE, mouse);
    // A drag goes on, and ends, outside the canvas too.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, on ? OnVisibility : nullptr);
}

void WebWindow::Measure() {
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    truckload_canvas_box(canvas_.c_str(), box);
    cssLeft_ = box[0];
    cssTop_ = box[1];
    // Capped here as well as in DrawableSize, because the dpi below uses the ratio too and must
    // match the pixels really drawn.
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
    int width = 0, height = 0;
    DrawableSize(box[2], box[3], ratio, width, height);
    // Setting a canvas's size clears it, even to the same value, so it is done only on a real
    // change.
    if (width != width_ || height != height_) {
        emscripten_set_canvas_element_size(canvas_.c_str(), width, height);
        width_ = width;
        height_ = height;
    }
    // Passed on even when the pixel size stayed the same, since the CSS box may have changed. The
    // scale is taken from the rounded size, so the far edge of a 101 px box drawn 152 wide maps to
    // 152.
    pointer_.SetSizes(box[2], box[3], width_, height_);
    dpi_ = static_cast<float>(ratio) * (truckload_coarse_pointer() ? kTouchCssDpi : kDesktopCssDpi);
}

void WebWindow::PumpEvents(PointerInput& input) {
    // Reset comes before Deliver: hiding the page emptied the queue, so what is in it now came
    // later and must not be wiped.
    if (releasePointer_) {
        releasePointer_ = false;
        input.Reset();
    }
    Measure();
    pointer_.Deliver(input);
    // Keys follow all pointer events, so the order between a key and a tap within one call is not
    // kept.
    for (const char key : keys_) input.FeedKeyDown(key);
    keys_.clear();
}

// Runs inside the browser's event callback, where actions that need a user gesture, such as
// starting sound, are allowed. The flag is set first so that the callback cannot run twice.
void WebWindow::Gestured() {
    if (gestured_) return;
    gestured_ = true;
    if (onFirstGesture_) onFirstGesture_();
}

int WebWindow::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& window = *static_cast<WebWindow*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        // The list also holds fingers that are merely resting on the screen; only the changed ones
        // belong to this event.
        if (!touch.isChanged) continue;
        // These are already relative to the canvas, so unlike the mouse's they need no cssLeft_ or
        // cssTop_.
        const double x = static_cast<double>(touch.targetX), y = static_cast<double>(touch.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                window.pointer_.TouchStart(touch.identifier, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                window.pointer_.TouchMove(touch.identifier, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                window.pointer_.TouchEnd(touch.identifier, x, y);
                break;
            default:
                window.pointer_.TouchCancel(touch.identifier);
                break;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) window.Gestured();
    // The page neither scrolls nor zooms under the game, and no mouse events follow the touch.
    return EM_TRUE;
}

int WebWindow::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& window = *static_cast<WebWindow*>(self);
    // Moves and releases come from the whole window, so positions are in the page's view and are
    // shifted to the canvas: 120 with the canvas at 50 gives 70. Left of or above the canvas they
    // turn negative.
    const double x = static_cast<double>(event->clientX) - window.cssLeft_;
    const double y = static_cast<double>(event->clientY) - window.cssTop_;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (event->button != 0) return EM_FALSE;
            window.pointer_.MouseDown(x, y);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            window.pointer_.MouseMove(x, y);
            return EM_FALSE;
        // Heard anywhere on the page. MouseUp ignores a release whose press did not take the
        // pointer, yet it still counts as the first gesture.
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (event->button != 0) return EM_FALSE;
            window.pointer_.MouseUp(x, y);
            window.Gestured();
            return EM_FALSE;
        default:
            return EM_FALSE;
    }
}

int WebWindow::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    auto& window = *static_cast<WebWindow*>(self);
    const char letter = event->key[0];
    const bool plain = !event->ctrlKey && !event->altKey && !event->metaKey && !event->repeat;
    // A zero second byte means a one-character key, so "a" passes and "Enter" does not. Lower case
    // makes Shift and Caps Lock irrelevant.
    if (plain && event->key[1] == '\0' && std::isalpha(static_cast<unsigned char>(letter)))
        window.keys_.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    return EM_FALSE;
}

int WebWindow::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    auto& window = *static_cast<WebWindow*>(self);
    window.hidden_ = event->hidden;
    if (window.hidden_) {
        window.pointer_.Release();
        // The PointerInput is out of reach here, so its reset waits for the next PumpEvents.
        window.releasePointer_ = true;
    }
    if (window.onVisibility_) window.onVisibility_(window.hidden_);
    return EM_FALSE;
}

}  // namespace rt
