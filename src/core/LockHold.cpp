/*
 * Keeps a level's lock count raised through a weak pointer to that level: the constructor raises
 * it, Release lowers it, and the destructor and move assignment go through Release. Moves empty
 * their source, so each raise is undone at most once.
 */
#include "core/LockHold.h"

#include <utility>

#include "core/LevelModel.h"
#include "runtime/Tween.h"

LockHold::LockHold(LevelModel& level, Kind kind) : level_(level.self_), kind_(kind) {
    ++level.lockCnt;
    ++level.liveHolds_;
    if (kind_ == Kind::Rollback) ++level.liveRollbacks_;
}

LockHold::LockHold(LockHold&& other) noexcept : level_(std::move(other.level_)), kind_(other.kind_) {
    other.level_.reset();
}

LockHold& LockHold::operator=(LockHold&& other) noexcept {
    if (this != &other) {
        // Drop the hold already kept before taking over the other, or its raise would never be
        // undone.
        Release();
        level_ = std::move(other.level_);
        kind_ = other.kind_;
        other.level_.reset();
    }
    return *this;
}

LockHold::~LockHold() {
    Release();
}

void LockHold::Release() {
    if (const std::shared_ptr<LevelModel*> level = level_.lock()) {
        --(*level)->lockCnt;
        --(*level)->liveHolds_;
        if (kind_ == Kind::Rollback) --(*level)->liveRollbacks_;
    }
    level_.reset();
}

void WhenComplete(rt::Tween& tween, std::function<void()> done) {
    // OnEnd runs once, right after completion or at the kill; its callback is dropped after it.
    tween.OnEnd([&tween, done = std::move(done)] {
        if (tween.IsComplete() && done) done();
    });
}
