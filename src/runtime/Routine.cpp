/*
 * Drives coroutines pass by pass. Start and Tick open a PassScope, which puts the pass's time and
 * frame where the awaiters read them, and call Resume, which runs a slot's innermost frame until
 * it waits again or ends. The awaiters leave a WaitState in the promise, and a later Tick tests it
 * with WaitIsOver. Nested routines hang below the slot's top frame by child and parent links. An
 * ended or stopped slot loses its frames in Finish but stays listed until Sweep, which is held
 * back while a Tick walks the list.
 */
#include "runtime/Routine.h"

#include <algorithm>
#include <string>

#include "runtime/Log.h"

namespace rt {

// A started routine: the outermost coroutine frame and the bookkeeping of its owner.
struct RoutineSlot {
    Routine::Handle top = nullptr;
    std::int64_t lastFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

namespace detail {

double& CurrentRoutineTime() {
    static thread_local double time = 0.0;
    return time;
}

std::int64_t& CurrentRoutineFrame() {
    static thread_local std::int64_t frame = 0;
    return frame;
}

}  // namespace detail

namespace {

// A pass at 0.29995 ends a wait until 0.3, since 0.30005 >= 0.3; a pass at 0.2998 does not.
constexpr double kSecondsEpsilon = 1e-4;

// Restores the pass time and frame of an outer pass when a nested start or tick ends.
class PassScope {
public:
    PassScope(double now, std::int64_t frame)
        : savedTime_(detail::CurrentRoutineTime()), savedFrame_(detail::CurrentRoutineFrame()) {
        detail::CurrentRoutineTime() = now;
        detail::CurrentRoutineFrame() = frame;
    }
    ~PassScope() {
        detail::CurrentRoutineTime() = savedTime_;
        detail::CurrentRoutineFrame() = savedFrame_;
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    double savedTime_;
    std::int64_t savedFrame_;
};

Routine::Handle Innermost(Routine::Handle h) {
    while (h && h.promise().child) h = h.promise().child;
    return h;
}

bool WaitIsOver(const detail::WaitState& wait, double now, std::int64_t frame) {
    using Kind = detail::WaitState::Kind;
    switch (wait.kind) {
        case Kind::None:
            return true;
        case Kind::Frames:
            return frame >= wait.resumeFrame;
        case Kind::Seconds:
            return now + kSecondsEpsilon >= wait.resumeAt;
        case Kind::Until:
            // An empty condition counts as met, because calling an empty std::function would
            // throw.
            return !wait.condition || wait.condition();
        case Kind::Child:
            return false;
    }
    return false;
}

void ReportError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("step routine failed: ") + e.what());
    } catch (...) {
        Log::Error("step routine failed with an unknown exception");
    }
}

// Destroys the nested frames innermost first, as unwinding would.
void DestroyFrames(RoutineSlot& slot) {
    std::vector<Routine::Handle> chain;
    // The links live in the promises, so the chain is collected before the first frame is
    // destroyed.
    for (Routine::Handle h = slot.top; h; h = h.promise().child) chain.push_back(h);
    slot.top = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

void Finish(RoutineSlot& slot) {
    if (slot.finished) return;
    // Set before the frames go, so that a local's destructor that stops this routine returns at
    // once instead of destroying the frames twice.
    slot.finished = true;
    DestroyFrames(slot);
}

void StopSlot(RoutineSlot& slot) {
    if (slot.finished) return;
    // A coroutine frame must not be destroyed while it executes; Resume sees the flag once control
    // is back and finishes the slot then.
    if (slot.running) {
        slot.stopRequested = true;
        return;
    }
    Finish(slot);
}

void Resume(RoutineSlot& slot, std::int64_t frame) {
    slot.running = true;
    slot.lastFrame = frame;
    Routine::Handle h = Innermost(slot.top);
    h.promise().wait = {};
    h.resume();
    slot.running = false;
    const auto& top = slot.top.promise();
    // The error lives in the promise, so it is reported before Finish frees the frame. A nested
    // routine's error gets here only when the routines awaiting it let it through.
    if (top.done && top.error) ReportError(top.error);
    if (top.done || slot.stopRequested) Finish(slot);
}

}  // namespace

// --- Routine ---------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    error = std::current_exception();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // The outermost frame has no parent, so control returns to Resume. The frame stays suspended
    // at its end, where done and error can still be read.
    if (auto parent = h.promise().parent) return parent;
    return std::noop_coroutine();
}

Routine::promise_type::TimedAwaiter Routine::promise_type::await_transform(WaitSeconds w) {
    wait.kind = detail::WaitState::Kind::Seconds;
    wait.resumeAt = detail::CurrentRoutineTime() + static_cast<double>(w.seconds);
    return TimedAwaiter{this};
}

Routine::promise_type::TimedAwaiter Routine::promise_type::await_transform(WaitFrames w) {
    wait.kind = detail::WaitState::Kind::Frames;
    // At frame 10, WaitFrames{3} resumes at 13; WaitFrames{0} is raised to 1 and resumes at 11.
    wait.resumeFrame = detail::CurrentRoutineFrame() + std::max(1, w.frames);
    return TimedAwaiter{this};
}

Routine::promise_type::TimedAwaiter Routine::promise_type::await_transform(WaitUntil w) {
    wait.kind = detail::WaitState::Kind::Until;
    wait.condition = std::move(w.condition);
    return TimedAwaiter{this};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{this, child.Release()};
}

std::coroutine_handle<> Routine::promise_type::ChildAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
    // Linked before the stop check, so that DestroyFrames also finds a child that never got to
    // run.
    promise->wait.kind = detail::WaitState::Kind::Child;
    promise->child = child;
    child.promise().parent = self;
    child.promise().slot = promise->slot;
    // A routine stopped while running may not start anything new.
    if (promise->slot && promise->slot->stopRequested) return std::noop_coroutine();
    return child;
}

void Routine::promise_type::ChildAwaiter::await_resume() {
    if (!child) return;
    // Copied first, because destroying the child frees its promise. The link is cleared before the
    // destroy so that no chain leads to a freed frame, and the rethrow lands at the co_await in
    // the parent.
    std::exception_ptr childError = child.promise().error;
    promise->child = nullptr;
    promise->wait = {};
    child.destroy();
    child = nullptr;
    if (childError) std::rethrow_exception(childError);
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// --- RoutineHandle -----------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    auto slot = slot_.lock();
    return slot && !slot->finished && !slot->stopRequested;
}

void RoutineHandle::Stop() {
    if (auto slot = slot_.lock()) StopSlot(*slot);
}

// --- RoutineSet --------------------------------------------------------------------------------

RoutineSet::~RoutineSet() {
    StopAll();
}

RoutineHandle RoutineSet::Start(Routine routine, double now) {
    return Start(std::move(routine), now, ownTicks_);
}

void RoutineSet::Tick(double now) {
    // Counts up first: a routine started before the first Tick has lastFrame 0 and may resume in
    // frame 1.
    Tick(now, ++ownTicks_);
}

RoutineHandle RoutineSet::Start(Routine routine, double now, std::int64_t frame) {
    if (!routine.Valid()) return {};
    // Tick walks slots_ by index, so entries must not be removed while one is under way.
    if (tickDepth_ == 0) Sweep();
    auto slot = std::make_shared<RoutineSlot>();
    slot->top = routine.Release();
    slot->top.promise().slot = slot.get();
    // Listed before its first run, so that a StopAll made by the routine itself reaches it.
    slots_.push_back(slot);
    PassScope scope(now, frame);
    Resume(*slot, frame);
    return RoutineHandle(slot);
}

void RoutineSet::Tick(double now, std::int64_t frame) {
    if (slots_.empty()) return;
    PassScope scope(now, frame);
    ++tickDepth_;
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        // Copied, because a routine that starts others can make the vector reallocate.
        std::shared_ptr<RoutineSlot> slot = slots_[i];
        if (slot->finished || slot->running || slot->lastFrame >= frame) continue;
        if (!WaitIsOver(Innermost(slot->top).promise().wait, now, frame)) continue;
        Resume(*slot, frame);
    }
    --tickDepth_;
    if (tickDepth_ == 0) Sweep();
}

void RoutineSet::StopAll() {
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        std::shared_ptr<RoutineSlot> slot = slots_[i];
        StopSlot(*slot);
    }
    if (tickDepth_ == 0) Sweep();
}

std::size_t RoutineSet::Count() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const auto& s) { return !s->finished && !s->stopRequested; }));
}

void RoutineSet::Sweep() {
    std::erase_if(slots_, [](const auto& s) { return s->finished; });
}

}  // namespace rt
