#include "runtime/gl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

#include "runtime/Input.h"
#include "runtime/Runtime.h"
#include "runtime/gl/GlApi.h"

namespace rt {

namespace {

// Room left for the window's frame and the desktop's panels when fitting to a display.
constexpr int kDisplayMargin = 64;

std::string SdlProblem(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

void RequestContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The UI's masks clip through the stencil buffer.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// Fits a window size to the first display's usable area, leaving room for the window's frame;
// an offscreen window has no display to fit.
void FitToUsableDisplay(int& width, int& height) {
    SDL_Rect usable{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen") return;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        SdlWindow::FitToDisplay(width, height, usable.w, usable.h - kDisplayMargin);
}

}  // namespace

// Mesa's software renderer would start one rasteriser thread per CPU the process may use. A
// frame ends with every thread meeting: past four, on a machine shared with other work, waiting
// for the slowest costs more than the extra threads save (see the render benchmark's rows).
int SoftwareRendererThreads() {
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cpus = CPU_COUNT(&allowed);
#endif
    return std::clamp(cpus, 1, 4);
}

void SdlWindow::FitToDisplay(int& width, int& height, int maxWidth, int maxHeight) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (maxWidth <= 0 || maxHeight <= 0 || (width <= maxWidth && height <= maxHeight)) return;
    const double scale =
        std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    width = std::max(1, static_cast<int>(std::floor(width * scale)));
    height = std::max(1, static_cast<int>(std::floor(height * scale)));
}

SdlWindow::SdlWindow(const WindowOptions& options) {
    // Mouse and touch each report themselves; the pump decides which one is the pointer.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Only Mesa's software renderer reads it; a phone's GPU driver ignores it, and a value set
    // outside stands.
    if (!std::getenv("LP_NUM_THREADS"))
        setenv("LP_NUM_THREADS", std::to_string(SoftwareRendererThreads()).c_str(), 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw WindowError(SdlProblem("no video"));
    RequestContext();

    int width = options.width, height = options.height;
    fullscreen_ = options.fullscreen;
    if (!fullscreen_) FitToUsableDisplay(width, height);

    // On X11 the context comes through EGL rather than GLX when it can: EGL lets a window keep
    // its back buffer across the swap (see AskToKeepFrames). A value set outside stands.
#if !defined(__EMSCRIPTEN__)
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
#endif
    bool opened = OpenWindow(options, width, height);
#if !defined(__EMSCRIPTEN__)
    if (!opened) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        opened = OpenWindow(options, width, height);
    }
#endif
    if (!opened) {
        const std::string problem = SdlProblem("cannot open a window with an OpenGL ES 3.0 context");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw WindowError(problem);
    }
    keepsLastFrame_ = AskToKeepFrames();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    WindowEvents ignored;
    UpdateDrawableSize(ignored);
}

bool SdlWindow::OpenWindow(const WindowOptions& options, int width, int height) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) return true;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
}

// A window's back buffer is undefined after a swap unless EGL is asked to keep it; SDL's
// offscreen driver draws into an EGL pbuffer, which has no swap and always keeps what it holds.
// A browser's canvas is cleared after each frame is shown.
bool SdlWindow::AskToKeepFrames() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    if (VideoDriver() == "offscreen") return true;
    using GetDisplay = void* (*)();
    using GetSurface = void* (*)(int);
    using SurfaceAttrib = unsigned (*)(void*, void*, int, int);
    using QuerySurface = unsigned (*)(void*, void*, int, int*);
    constexpr int kDraw = 0x3059, kSwapBehavior = 0x3093, kBufferPreserved = 0x3094;
    auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
    auto getSurface = reinterpret_cast<GetSurface>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
    auto attrib = reinterpret_cast<SurfaceAttrib>(SDL_GL_GetProcAddress("eglSurfaceAttrib"));
    auto query = reinterpret_cast<QuerySurface>(SDL_GL_GetProcAddress("eglQuerySurface"));
    if (!getDisplay || !getSurface || !attrib || !query) return false;
    void* display = getDisplay();
    void* surface = display ? getSurface(kDraw) : nullptr;
    if (!surface) return false;
    int behavior = 0;
    return attrib(display, surface, kSwapBehavior, kBufferPreserved) == 1 &&
           query(display, surface, kSwapBehavior, &behavior) == 1 && behavior == kBufferPreserved;
#endif
}

SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlWindow::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void SdlWindow::SetFullscreen(bool fullscreen) {
    fullscreen_ = fullscreen;
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::Resize(int width, int height, float) {
    if (fullscreen_) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == drawableWidth_ && height == drawableHeight_) return;
    FitToUsableDisplay(width, height);
    // The window is sized in points, the drawable in pixels: a high-density display has more.
    int pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    const double scale =
        pointsW > 0 && drawableWidth_ > 0 ? static_cast<double>(drawableWidth_) / pointsW : 1.0;
    SDL_SetWindowSize(window_, std::max(1, static_cast<int>(std::lround(width / scale))),
                      std::max(1, static_cast<int>(std::lround(height / scale))));
    WindowEvents ignored;
    UpdateDrawableSize(ignored);
}

WindowEvents SdlWindow::PollEvents() {
    return Poll(Runtime::Current().input);
}

void SdlWindow::PumpEvents(PointerInput& input) {
    Poll(input);
}

WindowEvents SdlWindow::Poll(PointerInput& input) {
    WindowEvents events;
    const bool wasPaused = paused_;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, events, input);
    paused_ = minimized_ || background_;
    events.paused = paused_;
    events.pauseChanged = paused_ != wasPaused;
    // A finger or button held when the window went away is let go there.
    if (events.pauseChanged && paused_) {
        input.Reset();
        owner_ = PointerOwner::None;
    }
    if (events.quit) closeRequested_ = true;
    lastEvents_ = events;
    return events;
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::Handle(const SDL_Event& event, WindowEvents& events, PointerInput& input) {
    switch (event.type) {
        case SDL_QUIT:
            events.quit = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                events.quit = true;
            else if (event.key.repeat == 0 && event.key.keysym.sym >= SDLK_a &&
                     event.key.keysym.sym <= SDLK_z)
                input.FeedKeyDown(static_cast<char>(event.key.keysym.sym));
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event, events);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            break;
        case SDL_APP_TERMINATING:
            events.quit = true;
            break;
        default:
            HandlePointer(event, input);
            break;
    }
}

void SdlWindow::HandleWindowEvent(const SDL_Event& event, WindowEvents& events) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            events.quit = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateDrawableSize(events);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            break;
        default:
            break;
    }
}

void SdlWindow::UpdateDrawableSize(WindowEvents& events) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == drawableWidth_ && h == drawableHeight_) return;
    drawableWidth_ = w;
    drawableHeight_ = h;
    float dpi = 0.0f;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0.0f) dpi = kDefaultDpi;
    dpi_ = dpi;
    // On its own the window tells the running application's screen; as that screen it is read.
    if (&Runtime::Current().platform.GetWindow() != this) Screen::Set(w, h, dpi);
    events.resized = true;
}

void SdlWindow::ToPixels(float x, float y, float& px, float& py) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const float sx = w > 0 ? static_cast<float>(drawableWidth_) / w : 1.0f;
    const float sy = h > 0 ? static_cast<float>(drawableHeight_) / h : 1.0f;
    px = x * sx;
    py = static_cast<float>(drawableHeight_) - y * sy;
}

void SdlWindow::HandlePointer(const SDL_Event& event, PointerInput& input) {
    float x = 0.0f, y = 0.0f;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            if (owner_ != PointerOwner::None) return;
            owner_ = PointerOwner::Mouse;
            ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y), x, y);
            input.FeedPointerDown({x, y});
            return;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || owner_ == PointerOwner::Finger) return;
            ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), x, y);
            input.FeedPointerMove({x, y});
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
            if (owner_ != PointerOwner::Mouse) return;
            owner_ = PointerOwner::None;
            ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y), x, y);
            input.FeedPointerUp({x, y});
            return;
        default:
            break;
    }
    if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERMOTION && event.type != SDL_FINGERUP) return;
    // Finger positions are fractions of the window.
    x = event.tfinger.x * static_cast<float>(drawableWidth_);
    y = (1.0f - event.tfinger.y) * static_cast<float>(drawableHeight_);
    const long long finger = static_cast<long long>(event.tfinger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
        if (owner_ != PointerOwner::None) return;
        owner_ = PointerOwner::Finger;
        finger_ = finger;
        input.FeedPointerDown({x, y});
    } else if (owner_ == PointerOwner::Finger && finger == finger_) {
        if (event.type == SDL_FINGERMOTION) {
            input.FeedPointerMove({x, y});
        } else {
            owner_ = PointerOwner::None;
            input.FeedPointerUp({x, y});
        }
    }
}

}  // namespace rt
