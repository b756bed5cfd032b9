/*
 * Turns raw pointer and key events into state that holds still for a whole frame. The Feed methods
 * only append to queues under the mutex; BeginFrame takes the queues, replays the events in order
 * and derives the button edges, the held state and the single touch, which the getters then read
 * under the same mutex. It has to run once per frame before the getters are used, as the edges
 * last until the next call. Input and Screen forward to the current runtime's objects and keep no
 * state of their own.
 */
#include "runtime/Input.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {

// --- PointerInput ------------------------------------------------------------------------------

void PointerInput::Queue(Event::Kind kind, const Vec2& position) {
    std::lock_guard lock(mutex_);
    queue_.push_back({kind, position});
}

void PointerInput::FeedPointerDown(const Vec2& position) {
    Queue(Event::Kind::Down, position);
}
void PointerInput::FeedPointerMove(const Vec2& position) {
    Queue(Event::Kind::Move, position);
}
void PointerInput::FeedPointerUp(const Vec2& position) {
    Queue(Event::Kind::Up, position);
}

// Called by BeginFrame with the mutex already held; it must not lock, because std::mutex is not
// recursive. The order of the tests matters: a press and release in one frame sets both flags, and
// testing the press first makes it Began.
TouchPhase PointerInput::PhaseOfFrame(bool endedFromLastFrame) const {
    if (endedFromLastFrame) return TouchPhase::Ended;
    if (downThisFrame_) return TouchPhase::Began;
    if (upThisFrame_) return TouchPhase::Ended;
    return position_ != previousPosition_ ? TouchPhase::Moved : TouchPhase::Stationary;
}

void PointerInput::FeedKeyDown(char key) {
    std::lock_guard lock(mutex_);
    keyQueue_ += key;
}

void PointerInput::BeginFrame() {
    std::lock_guard lock(mutex_);
    std::vector<Event> events;
    // Takes the whole queue at once, so an event fed after this call waits for the next frame.
    events.swap(queue_);
    // Cleared before the swap so that the key queue is left empty; otherwise last frame's keys
    // would come back one frame later.
    keysDown_.clear();
    keysDown_.swap(keyQueue_);

    const bool endedFromLastFrame = endTouchNextFrame_;
    endTouchNextFrame_ = false;
    // Kept from before the events are replayed, so several moves in one frame compare only the
    // first and last positions: a pointer that leaves and returns counts as Stationary.
    previousPosition_ = position_;
    downThisFrame_ = false;
    upThisFrame_ = false;
    for (const Event& e : events) {
        position_ = e.position;
        switch (e.kind) {
            case Event::Kind::Down:
                // A second Down while held, or an Up with nothing held, still moves the position
                // but raises no edge.
                if (!held_) downThisFrame_ = true;
                held_ = true;
                break;
            case Event::Kind::Up:
                if (held_) upThisFrame_ = true;
                held_ = false;
                break;
            case Event::Kind::Move:
                break;
        }
    }
    // A tap within frame 5 reads as Began in frame 5 and Ended in frame 6, with the touch present
    // in both. The test on held_ leaves out a release followed by a new press, where the touch
    // goes on and no end is owed.
    if (downThisFrame_ && upThisFrame_ && !held_) endTouchNextFrame_ = true;
    touchPresent_ = held_ || upThisFrame_ || endedFromLastFrame;
    touchPhase_ = PhaseOfFrame(endedFromLastFrame);
}

void PointerInput::Reset() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    keyQueue_.clear();
    keysDown_.clear();
    // The held pointer is dropped without an up edge, so code waiting for GetMouseButtonUp will
    // not see one for this press.
    held_ = downThisFrame_ = upThisFrame_ = endTouchNextFrame_ = touchPresent_ = false;
    touchPhase_ = TouchPhase::Ended;
    position_ = previousPosition_ = Vec2(0.0f);
}

bool PointerInput::GetMouseButtonDown(int button) const {
    std::lock_guard lock(mutex_);
    return button == 0 && downThisFrame_;
}

bool PointerInput::GetMouseButtonUp(int button) const {
    std::lock_guard lock(mutex_);
    return button == 0 && upThisFrame_;
}

bool PointerInput::GetMouseButton(int button) const {
    std::lock_guard lock(mutex_);
    return button == 0 && held_;
}

Vec3 PointerInput::MousePosition() const {
    std::lock_guard lock(mutex_);
    return Vec3(position_, 0.0f);
}

int PointerInput::TouchCount() const {
    std::lock_guard lock(mutex_);
    return touchPresent_ ? 1 : 0;
}

Touch PointerInput::GetTouch(int index) const {
    std::lock_guard lock(mutex_);
    Touch touch;
    touch.fingerId = 0;
    touch.position = position_;
    // Any other index, or no touch at all, gives Canceled along with the pointer's last position
    // instead of failing.
    touch.phase = (index == 0 && touchPresent_) ? touchPhase_ : TouchPhase::Canceled;
    return touch;
}

bool PointerInput::GetKeyDown(char key) const {
    std::lock_guard lock(mutex_);
    // The match is exact, so 'F' does not find a key fed as 'f'.
    return keysDown_.find(key) != std::string::npos;
}

// --- Input -------------------------------------------------------------------------------------

namespace {

PointerInput& Current() {
    return Runtime::Current().input;
}

}  // namespace

void Input::FeedPointerDown(const Vec2& position) {
    Current().FeedPointerDown(position);
}
void Input::FeedPointerMove(const Vec2& position) {
    Current().FeedPointerMove(position);
}
void Input::FeedPointerUp(const Vec2& position) {
    Current().FeedPointerUp(position);
}
void Input::FeedKeyDown(char key) {
    Current().FeedKeyDown(key);
}
void Input::BeginFrame() {
    Current().BeginFrame();
}
void Input::Reset() {
    Current().Reset();
}
bool Input::GetMouseButtonDown(int button) {
    return Current().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return Current().GetMouseButtonUp(button);
}
bool Input::GetMouseButton(int button) {
    return Current().GetMouseButton(button);
}
Vec3 Input::MousePosition() {
    return Current().MousePosition();
}
int Input::TouchCount() {
    return Current().TouchCount();
}
Touch Input::GetTouch(int index) {
    return Current().GetTouch(index);
}
bool Input::GetKeyDown(char key) {
    return Current().GetKeyDown(key);
}

// --- Screen ------------------------------------------------------------------------------------

int Screen::Width() {
    return Runtime::Current().platform.GetWindow().Width();
}
int Screen::Height() {
    return Runtime::Current().platform.GetWindow().Height();
}
float Screen::Dpi() {
    return Runtime::Current().platform.GetWindow().Dpi();
}

void Screen::Set(int width, int height, float dpi) {
    Runtime::Current().platform.GetWindow().Resize(std::max(1, width), std::max(1, height),
                                                   dpi > 0.0f ? dpi : kDefaultDpi);
}

Screen::Orientation Screen::GetOrientation() {
    return Height() >= Width() ? Orientation::Portrait : Orientation::Landscape;
}

}  // namespace rt
