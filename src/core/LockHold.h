#pragma once
// A hold of a level's input lock: it raises LockCnt by 1 when taken and lowers it once when it is
// released or destroyed, so whatever takes one (an animation, a step routine, a page that covers
// the board) cannot leave the lock raised by ending early. Move-only. A hold that outlives its
// level lowers nothing: the next level's lock is its own.
//
//   LockHold hold = game.HoldInput();          // LockCnt + 1
//   co_await rt::WaitSeconds{1.0f};            // a stopped routine destroys `hold` here too
//   hold.Release();                            // LockCnt - 1; later calls do nothing
//
// A tween keeps a hold through WhenComplete: a hold shared into its callback is let go when the
// tween ends, however it ends.
#include <functional>
#include <memory>

namespace rt {
class Tween;
}
class LevelModel;

class LockHold {
public:
    // What the hold is for: an animation or a page, or a rollback (an undo's, a reset's, the
    // tutorial's take-back), during which not even a stack picked up before it began may slide.
    enum class Kind { Input, Rollback };

    // Holds nothing.
    LockHold() = default;
    // Raises the level's lock.
    explicit LockHold(LevelModel& level, Kind kind = Kind::Input);
    LockHold(LockHold&& other) noexcept;
    LockHold& operator=(LockHold&& other) noexcept;
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
    ~LockHold();

    void Release();
    // Not yet released, and its level is still the one in play.
    bool Holds() const { return !level_.expired(); }

private:
    std::weak_ptr<LevelModel*> level_;
    Kind kind_ = Kind::Input;
};

// Runs `done` when the tween completes. However the tween ends (completed, killed, or killed with
// its node), `done` is then dropped with everything it captured, such as a shared LockHold.
void WhenComplete(rt::Tween& tween, std::function<void()> done);
