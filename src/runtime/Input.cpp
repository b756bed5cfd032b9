#include "runtime/Input.h"

#include <algorithm>
#include <mutex>

namespace rt {
namespace {

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    Vec2 position;
};

struct InputState {
    std::mutex mutex;
    std::vector<PointerEvent> queue;
    // Latched by BeginFrame.
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
    // A press and release inside one frame shows its touch as Began now and Ended next frame.
    bool endTouchNextFrame = false;
    bool touchPresent = false;
    TouchPhase touchPhase = TouchPhase::Ended;
    Vec2 position{0.0f};
    Vec2 previousPosition{0.0f};
};

InputState& State() {
    static InputState state;
    return state;
}

struct ScreenState {
    int width = 720;
    int height = 1280;
    float dpi = 326.0f;
};

ScreenState& ScreenValues() {
    static ScreenState state;
    return state;
}

void Queue(PointerEvent::Kind kind, const Vec2& position) {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queue.push_back({kind, position});
}

TouchPhase PhaseOfFrame(const InputState& s, bool endedFromLastFrame) {
    if (endedFromLastFrame) return TouchPhase::Ended;
    if (s.downThisFrame) return TouchPhase::Began;
    if (s.upThisFrame) return TouchPhase::Ended;
    return s.position != s.previousPosition ? TouchPhase::Moved : TouchPhase::Stationary;
}

}  // namespace

void Input::FeedPointerDown(const Vec2& position) {
    Queue(PointerEvent::Kind::Down, position);
}
void Input::FeedPointerMove(const Vec2& position) {
    Queue(PointerEvent::Kind::Move, position);
}
void Input::FeedPointerUp(const Vec2& position) {
    Queue(PointerEvent::Kind::Up, position);
}

void Input::BeginFrame() {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<PointerEvent> events;
    events.swap(s.queue);

    const bool endedFromLastFrame = s.endTouchNextFrame;
    s.endTouchNextFrame = false;
    s.previousPosition = s.position;
    s.downThisFrame = false;
    s.upThisFrame = false;
    for (const PointerEvent& e : events) {
        s.position = e.position;
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                if (!s.held) s.downThisFrame = true;
                s.held = true;
                break;
            case PointerEvent::Kind::Up:
                if (s.held) s.upThisFrame = true;
                s.held = false;
                break;
            case PointerEvent::Kind::Move:
                break;
        }
    }
    if (s.downThisFrame && s.upThisFrame && !s.held) s.endTouchNextFrame = true;
    s.touchPresent = s.held || s.upThisFrame || endedFromLastFrame;
    s.touchPhase = PhaseOfFrame(s, endedFromLastFrame);
}

void Input::Reset() {
    InputState& s = State();
    std::lock_guard lock(s.mutex);
    s.queue.clear();
    s.held = s.downThisFrame = s.upThisFrame = s.endTouchNextFrame = s.touchPresent = false;
    s.touchPhase = TouchPhase::Ended;
    s.position = s.previousPosition = Vec2(0.0f);
}

bool Input::GetMouseButtonDown(int button) {
    std::lock_guard lock(State().mutex);
    return button == 0 && State().downThisFrame;
}

bool Input::GetMouseButtonUp(int button) {
    std::lock_guard lock(State().mutex);
    return button == 0 && State().upThisFrame;
}

bool Input::GetMouseButton(int button) {
    std::lock_guard lock(State().mutex);
    return button == 0 && State().held;
}

Vec3 Input::MousePosition() {
    std::lock_guard lock(State().mutex);
    return Vec3(State().position, 0.0f);
}

int Input::TouchCount() {
    std::lock_guard lock(State().mutex);
    return State().touchPresent ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    std::lock_guard lock(State().mutex);
    const InputState& s = State();
    Touch touch;
    touch.fingerId = 0;
    touch.position = s.position;
    touch.phase = (index == 0 && s.touchPresent) ? s.touchPhase : TouchPhase::Canceled;
    return touch;
}

int Screen::Width() {
    return ScreenValues().width;
}
int Screen::Height() {
    return ScreenValues().height;
}
float Screen::Dpi() {
    return ScreenValues().dpi;
}

void Screen::Set(int width, int height, float dpi) {
    ScreenState& s = ScreenValues();
    // A zero size would turn every aspect ratio into a division by zero.
    s.width = std::max(1, width);
    s.height = std::max(1, height);
    s.dpi = dpi > 0.0f ? dpi : 326.0f;
}

Screen::Orientation Screen::GetOrientation() {
    return Height() >= Width() ? Orientation::Portrait : Orientation::Landscape;
}

}  // namespace rt
