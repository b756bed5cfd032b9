/*
 * Animates values over time and manages the lifetime of those animations. A manager's Update
 * passes frame time to Advance, which uses up the delay, starts the tween and lets StepLoops turn
 * the rest into loop positions that PlayAt hands to Apply. A Sequence is itself a tween, whose
 * position drives the items on its timeline. Nodes keep linked lists of the tweens bound to them,
 * so that kills and queries by target also find nested ones. User callbacks can kill or add tweens
 * in the middle of a step, which is why the activity checks are repeated after calls and lists are
 * changed with care during a pass.
 */
#include "runtime/Tween.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "runtime/Component.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace rt {
namespace {

// Absorbs float error in accumulated frame times, so 0.15 s + 0.15 s ends exactly at 0.3 s.
constexpr float kEpsilon = 1e-4f;

// Loop indexes count from 0, so a Yoyo tween plays loops 0, 2, 4 forward and 1, 3, 5 backward.
bool IsBackwardLoop(LoopType type, int loopIndex) {
    return type == LoopType::Yoyo && loopIndex % 2 == 1;
}

}  // namespace

TweenTarget::TweenTarget(const Component& component) : node_(&component.GetNode()), component_(&component) {}

// --- Tween -----------------------------------------------------------------------------------

Tween::Tween(float duration) : duration_(std::max(duration, 0.0f)) {}

Tween::~Tween() {
    UnregisterAll();
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count becomes -1, the one value that stands for endless, and 0 is raised to a
    // single play.
    loops_ = loops < 0 ? -1 : std::max(loops, 1);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    id_ = std::move(id);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

Tween& Tween::OnEnd(std::function<void()> callback) {
    onEnd_ = std::move(callback);
    return *this;
}

// Puts the tween on the list of its owner and, when the target sits on another node, on that
// node's list too. Binding again first leaves the old lists. With owner and target on the same
// node only one slot is used, so the tween is not listed twice.
void Tween::Bind(Node& owner, const TweenTarget& target) {
    UnregisterAll();
    target_ = target;
    Register(owner, registrations_[0]);
    if (const Node* aimed = target.GetNode(); aimed && aimed != &owner) Register(*aimed, registrations_[1]);
}

// Appended last, so a node's list keeps the order the tweens were made in.
void Tween::Register(const Node& node, Registration& registration) {
    registration = {&node, nullptr};
    if (node.lastTween_)
        node.lastTween_->RegistrationOn(node).next = this;
    else
        node.firstTween_ = this;
    node.lastTween_ = this;
}

// A node's list is short (the tweens it has running), so finding the one before is cheap.
void Tween::Unregister(Registration& registration) {
    // A slot with a node set means this tween is on that node's list; the search below relies on
    // it, as it stops only on reaching this tween. Clearing the slot at the end makes a second
    // call do nothing.
    const Node* node = registration.node;
    if (!node) return;
    Tween* previous = nullptr;
    for (Tween* t = node->firstTween_; t != this; t = t->RegistrationOn(*node).next) previous = t;
    if (previous)
        previous->RegistrationOn(*node).next = registration.next;
    else
        node->firstTween_ = registration.next;
    if (node->lastTween_ == this) node->lastTween_ = previous;
    registration = {};
}

void Tween::UnregisterAll() {
    for (Registration& registration : registrations_) Unregister(registration);
}

// Each tween has a separate next link for each of its two lists. The tween must be on the node's
// list: the second slot is returned without a check when the first does not match.
Tween::Registration& Tween::RegistrationOn(const Node& node) {
    return registrations_[0].node == &node ? registrations_[0] : registrations_[1];
}

// Climbs through the enclosing sequences, because a nested tween can still be active itself while
// the sequence that drives it has been killed or retired.
bool Tween::IsRunning() const {
    for (const Tween* t = this; t; t = t->sequence_)
        if (!t->IsActive() || t->retired_) return false;
    return true;
}

// Covers the loops but not the delay: 0.5 s with 4 loops gives 2 s. Callers that place a tween on
// a timeline add Delay() themselves.
float Tween::FullDuration() const {
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(loops_);
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) Complete();
    killed_ = true;
    // If Complete already ran the end callback, it has been moved out by now, so this call does
    // nothing and the callback runs once.
    RunEnd();
}

void Tween::Complete() {
    if (!IsActive()) return;
    // An endless tween completes at the end of the loop it is playing.
    if (loops_ < 0) loops_ = loopIndex_ + 1;
    delayElapsed_ = delay_;
    if (!started_) {
        Begin();
        if (!IsActive()) return;
    }
    // Deliberately more than what is left, so rounding cannot stop it short of the end. With 2 s
    // loops, 3 of them and 3 s elapsed, this passes 6 - 3 + 2 + 1 = 6 s where 3 s would do;
    // StepLoops stops at the last loop and the surplus is ignored.
    StepLoops(FullDuration() - elapsed_ + duration_ + 1.0f);
}

// Returns the part of dt the tween did not need, or all of it when the tween is no longer active.
// With a delay of 0.5 s and steps of 0.3 s, the first step only waits; the second uses 0.2 s for
// the rest of the delay and plays the remaining 0.1 s.
float Tween::Advance(float dt) {
    if (!IsActive()) return dt;
    if (!started_) {
        const float wait = delay_ - delayElapsed_;
        if (dt < wait - kEpsilon) {
            delayElapsed_ += dt;
            return 0.0f;
        }
        dt = std::max(dt - wait, 0.0f);
        delayElapsed_ = delay_;
        Begin();
        // OnStart may have ended the tween, in which case nothing must be applied.
        if (!IsActive()) return 0.0f;
    }
    return StepLoops(dt);
}

void Tween::Goto(float time) {
    if (!IsActive()) return;
    delayElapsed_ = delay_;
    if (!started_) {
        Begin();
        if (!IsActive()) return;
    }
    time = std::max(time, 0.0f);
    // Going forward plays through the loops and can finish the tween with its callbacks. Going
    // back only repositions it and reports an update.
    if (time >= elapsed_) {
        StepLoops(time - elapsed_);
    } else {
        Seek(time);
        NotifyUpdate();
    }
}

void Tween::PlayAt(float loopTime, int loopIndex) {
    float progress = duration_ > 0.0f ? loopTime / duration_ : 1.0f;
    // Mirrored before easing, so a backward loop retraces the forward curve: a quarter of the way
    // into loop 1 gives progress 0.75, the same eased value as three quarters into loop 0.
    if (IsBackwardLoop(loopType_, loopIndex)) progress = 1.0f - progress;
    const float eased = UsesEase() ? EaseValue(ease_, progress) : progress;
    Apply(eased, loopType_ == LoopType::Incremental ? loopIndex : 0);
}

// Dropping the callbacks also frees what they captured, even while someone still holds a handle to
// the tween. A repeated call is harmless, since the end callback is moved out when it runs.
void Tween::ReleaseCallbacks() {
    onComplete_ = nullptr;
    onUpdate_ = nullptr;
    retired_ = true;
    // It never plays again, so no node needs to end it.
    UnregisterAll();
    // A tween dropped unfinished (its sequence killed) still ends.
    RunEnd();
}

void Tween::Begin() {
    started_ = true;
    OnStart();
}

// Plays dt seconds of loops; returns the time left over when the last loop ends.
float Tween::StepLoops(float dt) {
    if (duration_ <= kEpsilon) {
        // Loops of no length would repeat forever within one frame: play them as one.
        loopIndex_ = loops_ > 0 ? loops_ - 1 : 0;
        loopTime_ = duration_;
        elapsed_ = FullDuration() < std::numeric_limits<float>::infinity() ? FullDuration() : duration_;
        PlayAt(duration_, loopIndex_);
        if (!IsActive()) return 0.0f;
        NotifyUpdate();
        if (!IsActive()) return 0.0f;
        Finish();
        return dt;
    }
    float t = loopTime_ + dt;
    // Each loop end crossed is played exactly, so a long frame cannot skip an end value. With 1 s
    // loops at 0.75 s, a step of 0.5 s gives t = 1.25: loop 0 is played at its end and the
    // leftover 0.25 s goes into loop 1. The update callback still runs just once per call, after
    // the last position.
    while (t >= duration_ - kEpsilon) {
        const float leftover = std::max(t - duration_, 0.0f);
        loopTime_ = duration_;
        elapsed_ = duration_ * static_cast<float>(loopIndex_ + 1);
        PlayAt(duration_, loopIndex_);
        if (!IsActive()) return 0.0f;
        if (loops_ >= 0 && loopIndex_ + 1 >= loops_) {
            NotifyUpdate();
            if (!IsActive()) return 0.0f;
            Finish();
            return leftover;
        }
        ++loopIndex_;
        loopTime_ = 0.0f;
        t = leftover;
    }
    loopTime_ = t;
    elapsed_ = duration_ * static_cast<float>(loopIndex_) + t;
    PlayAt(t, loopIndex_);
    if (IsActive()) NotifyUpdate();
    return 0.0f;
}

void Tween::NotifyUpdate() {
    if (onUpdate_) onUpdate_();
}

void Tween::Finish() {
    // Set before the callbacks run, so that they already see the tween as completed.
    completed_ = true;
    // Moved out first: the callback may replace it or drop the last reference to what it captured.
    auto callback = std::move(onComplete_);
    onComplete_ = nullptr;
    if (callback) callback();
    RunEnd();
}

void Tween::RunEnd() {
    auto callback = std::move(onEnd_);
    onEnd_ = nullptr;
    if (callback) callback();
}

// Moves to a time counted from the end of the delay, without running this tween's callbacks or
// finishing it. A tween that has not started is left alone.
void Tween::Seek(float time) {
    if (!started_) return;
    if (duration_ <= kEpsilon) {
        PlayAt(time > 0.0f ? duration_ : 0.0f, 0);
        return;
    }
    const float full = FullDuration();
    time = std::clamp(time, 0.0f, full);
    int loop = static_cast<int>(std::floor(time / duration_));
    // The very end belongs to the last loop: 3 s into three 1 s loops gives index 3, which becomes
    // 2 with a loop time of 1 s. An inner boundary such as 2 s counts as the start of loop 2.
    if (loops_ >= 0 && loop >= loops_) loop = loops_ - 1;
    loopIndex_ = loop;
    loopTime_ = std::clamp(time - duration_ * static_cast<float>(loop), 0.0f, duration_);
    elapsed_ = time;
    PlayAt(loopTime_, loopIndex_);
}

// Back to the moment before the tween started, keeping the captured start values.
void Tween::Rewind() {
    if (killed_) return;
    if (started_) Seek(0.0f);
    completed_ = false;
    started_ = false;
    delayElapsed_ = 0.0f;
    elapsed_ = 0.0f;
    loopIndex_ = 0;
    loopTime_ = 0.0f;
}

// --- Sequence --------------------------------------------------------------------------------

Sequence::Sequence() : Tween(0.0f) {}

// Nested tweens that outlive their sequence (held by a handle) never play again.
Sequence::~Sequence() {
    for (Item& item : items_) {
        if (!item.tween || item.tween->sequence_ != this) continue;
        item.tween->sequence_ = nullptr;
        item.tween->retired_ = true;
        item.tween->UnregisterAll();
    }
}

// The checks come before any change, so a throw leaves both the sequence and the tween as they
// were. The child's delay and loops are read here to set the sequence's length; changing them
// afterwards does not lengthen it.
Sequence& Sequence::Add(float atTime, const TweenHandle& tween) {
    if (!tween) throw std::invalid_argument("Sequence: cannot add a null tween");
    if (tween.get() == this) throw std::logic_error("Sequence: cannot add a sequence to itself");
    if (tween->IsInSequence()) throw std::logic_error("Sequence: the tween is already in a sequence");
    // A tween has one driver at a time; left in its manager, it would be advanced by both.
    if (TweenManager* manager = tween->Manager()) manager->Remove(tween.get());
    tween->MarkInSequence();
    tween->sequence_ = this;
    // A nested endless tween would hold the sequence forever: it plays once.
    if (tween->loops_ < 0) tween->loops_ = 1;
    Item item;
    item.start = std::max(atTime, 0.0f);
    item.tween = tween;
    items_.push_back(std::move(item));
    Grow(items_.back().start + tween->Delay() + tween->FullDuration());
    return *this;
}

void Sequence::Grow(float end) {
    SetDurationInternal(std::max(Duration(), end));
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    const float at = Duration();
    Add(at, tween);
    // Remembered for Join. After appending A (1 s), a joined B starts at 0 along with A, and the
    // next Append starts at 1 s or at B's end if that is later.
    lastAppendStart_ = at;
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    return Add(lastAppendStart_, tween);
}

Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
    return Add(atTime, tween);
}

Sequence& Sequence::AppendInterval(float seconds) {
    // A Join after the interval starts together with the gap: at length 1 s with a 0.5 s interval,
    // Join lands at 1 s and Append at 1.5 s.
    lastAppendStart_ = Duration();
    SetDurationInternal(Duration() + std::max(seconds, 0.0f));
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    seconds = std::max(seconds, 0.0f);
    for (Item& item : items_) item.start += seconds;
    lastAppendStart_ += seconds;
    SetDurationInternal(Duration() + seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(Duration(), std::move(callback));
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
    Item item;
    item.start = std::max(atTime, 0.0f);
    item.callback = std::move(callback);
    items_.push_back(std::move(item));
    Grow(items_.back().start);
    return *this;
}

void Sequence::Goto(float time) {
    Tween::Goto(time);
}

void Sequence::OnStart() {
    // Before every item, so that items starting at time 0 still lie ahead of the position.
    position_ = -1.0f;
    playedLoop_ = 0;
}

void Sequence::Apply(float easedProgress, int loopIndex) {
    PlayAt(easedProgress * Duration(), loopIndex);
}

void Sequence::PlayAt(float loopTime, int loopIndex) {
    // Entering a new loop. Resetting the position lets the next forward run pass every item again;
    // the rewind also clears the fired flags, without which callbacks would stay silent.
    if (loopIndex != playedLoop_) {
        // A backward loop starts where the forward one ended; a forward loop replays from the start.
        if (!IsBackwardLoop(GetLoopType(), loopIndex)) RewindChildren();
        playedLoop_ = loopIndex;
        position_ = -1.0f;
    }
    if (IsBackwardLoop(GetLoopType(), loopIndex)) {
        // In a 2 s sequence, 0.5 s into a backward loop puts the children at 1.5 s. Only tweens
        // are moved here, so timeline callbacks do not run on the way back.
        SeekChildren(Duration() - loopTime);
        return;
    }
    if (loopTime < position_) {
        SeekChildren(loopTime);
        position_ = loopTime;
        return;
    }
    RunForward(loopTime);
}

// Moves forward through every start, delay end and end of an item on the way, so the items
// see one another's changes in timeline order.
void Sequence::RunForward(float time) {
    std::vector<float> stops;
    for (const Item& item : items_) {
        if (item.tween) {
            const float begin = item.start + item.tween->Delay();
            // Both bounds are exclusive: the current position has been played and the target time
            // gets its own step below. Going from 0.8 to 2 past a tween that starts at 1 with a
            // 0.5 s delay stops at 1 and 1.5, so it captures its start values as they are at 1.5.
            // Equal stops are harmless, as the second one feeds no time.
            for (float t : {item.start, begin, begin + item.tween->FullDuration()})
                if (t > position_ && t < time) stops.push_back(t);
        } else if (item.start > position_ && item.start < time) {
            stops.push_back(item.start);
        }
    }
    std::sort(stops.begin(), stops.end());
    for (float stop : stops) {
        StepTo(stop);
        if (!IsActive()) return;
    }
    StepTo(time);
}

// At one time: running tweens first (they may end here), then callbacks, then tweens that
// start here, which therefore capture the values the others just left.
void Sequence::StepTo(float time) {
    position_ = time;
    auto feed = [&](Item& item) {
        item.entered = true;
        const float local = time - item.start;
        const float delta = std::max(local - item.consumed, 0.0f);
        // Records how much local time the tween has been given: for a start at 1 and 0.25 already
        // consumed, time 1.5 feeds another 0.25. This is written before Advance, whose callbacks
        // may add items and so move the storage this reference points into.
        item.consumed = std::max(local, item.consumed);
        item.tween->Advance(delta);
    };
    // Walked by index with a handle held, since a callback can grow the item list during the loop.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.tween && item.entered && item.tween->started_ && item.tween->IsActive()) {
            TweenHandle keep = item.tween;
            feed(items_[i]);
            if (!IsActive()) return;
        }
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].tween || items_[i].fired || items_[i].start > time + kEpsilon) continue;
        items_[i].fired = true;
        // Copied because the callback may add items and relocate the one it is stored in; the
        // fired flag is set first for the same reason.
        auto callback = items_[i].callback;
        if (callback) callback();
        if (!IsActive()) return;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        // Tweens still waiting out their delay also count as not started, so they are fed here
        // until they begin.
        if (!item.tween || item.tween->started_ || !item.tween->IsActive()) continue;
        if (item.start > time + kEpsilon) continue;
        TweenHandle keep = item.tween;
        feed(items_[i]);
        if (!IsActive()) return;
    }
}

void Sequence::SeekChildren(float time) {
    for (Item& item : items_) {
        if (!item.tween || item.tween->IsKilled() || !item.tween->started_) continue;
        // Seek clamps to the child's own range: for a start at 1 with a 0.5 s delay, time 2
        // becomes 0.5, while time 1 becomes -0.5 and puts the child at its beginning.
        item.tween->Seek(time - item.start - item.tween->Delay());
    }
}

void Sequence::RewindChildren() {
    // Last item first, so that when several tweens change the same value the earliest one restores
    // it last. If one went from 0 to 5 and the next from 5 to 9, this order ends at 0, the other
    // at 5.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        it->fired = false;
        it->entered = false;
        it->consumed = 0.0f;
        if (it->tween) it->tween->Rewind();
    }
}

// Kills matching tweens at any depth and returns how many. A matching nested sequence is killed as
// a whole and counts as one; only sequences that do not match are searched further.
int Sequence::KillNested(const std::function<bool(const Tween&)>& match, bool complete) {
    int killed = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TweenHandle child = items_[i].tween;
        if (!child || !child->IsActive()) continue;
        if (match(*child)) {
            child->Kill(complete);
            ++killed;
        } else if (auto* nested = dynamic_cast<Sequence*>(child.get())) {
            killed += nested->KillNested(match, complete);
        }
    }
    return killed;
}

void Sequence::ReleaseCallbacks() {
    Tween::ReleaseCallbacks();
    for (Item& item : items_) {
        item.callback = nullptr;
        if (item.tween) item.tween->ReleaseCallbacks();
    }
}

// --- TweenManager ----------------------------------------------------------------------------

TweenManager::~TweenManager() {
    // Tweens may outlive the manager through other handles and must not keep a pointer to it. Only
    // tweens_ can contain holes, as Remove erases from pending_ directly.
    for (const auto& t : tweens_)
        if (t) t->SetManager(nullptr);
    for (const auto& t : pending_) t->SetManager(nullptr);
}

void TweenManager::Add(const TweenHandle& tween) {
    if (!tween) throw std::invalid_argument("TweenManager: cannot add a null tween");
    if (tween->IsInSequence()) throw std::logic_error("TweenManager: the tween is driven by a sequence");
    // Adding a tween again changes nothing, including the frame it was recorded as born in.
    if (tween->Manager() == this) return;
    if (TweenManager* other = tween->Manager()) other->Remove(tween.get());
    tween->SetManager(this);
    tween->bornFrame_ = scene_ ? scene_->FrameCount() : -1;
    (updating_ ? pending_ : tweens_).push_back(tween);
}

void TweenManager::Remove(const Tween* tween) {
    if (!tween) return;
    auto pending = std::find_if(pending_.begin(), pending_.end(),
                                [&](const TweenHandle& t) { return t.get() == tween; });
    if (pending != pending_.end()) {
        (*pending)->SetManager(nullptr);
        pending_.erase(pending);
        return;
    }
    // Searched from the back: a tween is usually removed right after it was created.
    auto found = std::find_if(tweens_.rbegin(), tweens_.rend(),
                              [&](const TweenHandle& t) { return t.get() == tween; });
    if (found == tweens_.rend()) return;
    auto it = std::next(found).base();
    (*it)->SetManager(nullptr);
    // The list is being walked: leave a hole for the sweep after the pass.
    if (updating_)
        it->reset();
    else
        tweens_.erase(it);
}

void TweenManager::Update(float dt) {
    // An Update called from a tween's callback is ignored, so no tween is advanced twice in one
    // pass.
    if (updating_) return;
    struct PassScope {
        TweenManager& m;
        // Runs on every way out, so an exception from a callback cannot leave the manager stuck in
        // its updating state.
        ~PassScope() {
            m.updating_ = false;
            m.Sweep();
        }
    };
    updating_ = true;
    PassScope scope{*this};
    // Without a scene, this -2 never equals the -1 that Add stores, so no tween is skipped as
    // newly created.
    const std::int64_t frame = scene_ ? scene_->FrameCount() : -2;
    // Tweens added during the pass wait in pending_, so the end is fixed here.
    const std::size_t end = tweens_.size();
    for (std::size_t i = 0; i < end; ++i) {
        // The copied handle keeps the tween alive through its own step, even if a callback removes
        // it and empties the slot.
        TweenHandle tween = tweens_[i];
        if (!tween || !tween->IsActive()) continue;
        if (tween->bornFrame_ == frame) continue;  // created in this frame: first step next frame
        tween->Advance(dt);
    }
}

// Runs after a pass or a kill: drops holes and ended tweens, then appends the pending ones, so
// those are played after the older tweens.
void TweenManager::Sweep() {
    auto dead = [](const TweenHandle& t) { return !t || !t->IsActive(); };
    for (auto& t : tweens_) {
        if (t && !t->IsActive()) {
            t->SetManager(nullptr);
            t->ReleaseCallbacks();
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), dead), tweens_.end());
    for (auto& t : pending_) {
        if (t->IsActive())
            tweens_.push_back(std::move(t));
        else
            t->SetManager(nullptr);
    }
    pending_.clear();
}

int TweenManager::KillMatching(const std::function<bool(const Tween&)>& match, bool complete) {
    int killed = 0;
    // Snapshot: completing a tween may run callbacks that add or kill others.
    std::vector<TweenHandle> all;
    all.reserve(tweens_.size() + pending_.size());
    for (const auto& t : tweens_)
        if (t) all.push_back(t);
    all.insert(all.end(), pending_.begin(), pending_.end());
    for (const auto& t : all) {
        if (!t->IsActive()) continue;
        if (match(*t)) {
            t->Kill(complete);
            ++killed;
        } else if (auto* sequence = dynamic_cast<Sequence*>(t.get())) {
            killed += sequence->KillNested(match, complete);
        }
    }
    if (!updating_) Sweep();
    return killed;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    // An empty id kills nothing instead of matching tweens whose id is empty.
    if (id.empty()) return 0;
    return KillMatching([id](const Tween& t) { return t.Id() == id; }, complete);
}

int TweenManager::KillTarget(const TweenTarget& target, bool complete) {
    if (!target) return 0;
    return KillRegistered(*target.GetNode(), &target, complete);
}

int TweenManager::KillRegistered(const Node& node, const TweenTarget* target, bool complete) {
    int killed = 0;
    // A snapshot: a callback run by a kill may start or kill other tweens of the node.
    for (const TweenHandle& t : node.RegisteredTweens()) {
        // A null target stands for all the node's tweens. IsRunning is checked at each turn
        // because an earlier kill's callback may have ended later entries of the snapshot.
        if ((target && t->Target() != *target) || !t->IsRunning()) continue;
        t->Kill(complete);
        ++killed;
        // What the sweep after a kill would do: a tween of no sequence lets go of its callbacks
        // at once, unless its manager's pass is running (the sweep at its end does it then).
        if (TweenManager* manager = t->Manager(); manager && !manager->updating_) t->ReleaseCallbacks();
    }
    return killed;
}

void TweenManager::KillAll() {
    for (const auto& t : tweens_)
        if (t) t->Kill(false);
    for (const auto& t : pending_) t->Kill(false);
    if (!updating_) Sweep();
}

// Counts top-level tweens, including those waiting for the current pass to end; a sequence counts
// as one whatever it contains.
int TweenManager::ActiveCount() const {
    auto count = [](const std::vector<TweenHandle>& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [](const TweenHandle& t) { return t && t->IsActive(); }));
    };
    return count(tweens_) + count(pending_);
}

// Asks the node's list instead of the manager's own, so tweens nested in sequences are found too,
// as are those still waiting to start.
bool TweenManager::IsTweening(const TweenTarget& target) const {
    if (!target) return false;
    for (const TweenHandle& t : target.GetNode()->RegisteredTweens())
        if (t->Target() == target && t->IsRunning()) return true;
    return false;
}

}  // namespace rt
