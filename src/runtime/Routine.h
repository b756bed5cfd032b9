#pragma once
// Step routines: C++20 coroutines that wait seconds, frames or a condition.
//
//   rt::Routine Blink(rt::Node* n) {
//       n->SetActive(true);
//       co_await rt::WaitSeconds{1.0f};
//       n->SetActive(false);
//   }
//   handle = component->StartRoutine(Blink(node));
//
// A routine is owned by the component that started it (RoutineSet). Started during a frame it
// runs at once up to its first wait. Waiting resumes it in a later update pass of its scene:
//   WaitFrames{n}   after n further passes (NextFrame() is WaitFrames{1});
//   WaitSeconds{s}  in the first pass whose scene time is at least start + s (a small epsilon
//                   absorbs float error, so 0.3 s at 30 fps is exactly 9 frames);
//   WaitUntil{f}    in the first pass where f() is true (tested from the next pass on);
//   co_await other  runs the routine `other` nested and resumes when it ends.
// Stopping a routine (handle, owner deactivated or destroyed) destroys its coroutine frame and
// runs the destructors of its locals; it never resumes again.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/Coroutine.h"

namespace rt {

struct WaitSeconds {
    float seconds = 0.0f;
};
struct WaitFrames {
    int frames = 1;
};
struct WaitUntil {
    std::function<bool()> condition;
};
inline WaitFrames NextFrame() {
    return WaitFrames{1};
}

struct RoutineSlot;

namespace detail {
// What a suspended routine is waiting for; filled by the awaiters, read by the scheduler.
struct WaitState {
    enum class Kind { None, Frames, Seconds, Until, Child } kind = Kind::None;
    std::int64_t resumeFrame = 0;
    double resumeAt = 0.0;
    std::function<bool()> condition;
};
// Time and frame of the pass that is running routines right now (set by RoutineSet).
double& CurrentRoutineTime();
std::int64_t& CurrentRoutineFrame();
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::WaitState wait;
        std::coroutine_handle<promise_type> child;   // nested routine being awaited
        std::coroutine_handle<promise_type> parent;  // set on a nested routine
        RoutineSlot* slot = nullptr;                 // the running routine this frame belongs to
        std::exception_ptr error;
        bool done = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }

        // A nested routine hands control straight back to the routine that awaited it.
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        struct TimedAwaiter {
            promise_type* promise;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        struct ChildAwaiter {
            promise_type* promise;
            std::coroutine_handle<promise_type> child;
            bool await_ready() const noexcept { return !child; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume();
        };
        TimedAwaiter await_transform(WaitSeconds w);
        TimedAwaiter await_transform(WaitFrames w);
        TimedAwaiter await_transform(WaitUntil w);
        ChildAwaiter await_transform(Routine&& child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_ = nullptr;
};

// Weak handle to a running routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineSlot> slot) : slot_(std::move(slot)) {}
    bool IsRunning() const;
    void Stop();
    void Reset() { slot_.reset(); }

private:
    std::weak_ptr<RoutineSlot> slot_;
};

// The routines of one owner. Tick resumes those whose wait is over, in start order; routines
// started during a Tick are first resumed by the next Tick.
class RoutineSet {
public:
    RoutineSet() = default;
    RoutineSet(const RoutineSet&) = delete;
    RoutineSet& operator=(const RoutineSet&) = delete;
    ~RoutineSet();

    // Runs the routine up to its first wait (using `now` as the start time of a WaitSeconds).
    // Without a frame number the set counts its own ticks as frames.
    RoutineHandle Start(Routine routine, double now);
    void Tick(double now);
    // `frame` numbers the update pass; a routine never resumes twice in one frame, nor in the
    // frame it was started in.
    RoutineHandle Start(Routine routine, double now, std::int64_t frame);
    void Tick(double now, std::int64_t frame);
    void StopAll();
    std::size_t Count() const;

private:
    void Sweep();

    std::vector<std::shared_ptr<RoutineSlot>> slots_;
    std::int64_t ownTicks_ = 0;
    int tickDepth_ = 0;
};

}  // namespace rt
