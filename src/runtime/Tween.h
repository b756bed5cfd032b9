#pragma once
// Tweens: values animated over time, updated once per frame by the TweenManager of the scene
// that owns their target node.
//
// - A tween created by one of the factories below is registered with its scene at once and
//   first advances in the scene's next tween pass (a tween created in frame N has run one step
//   after frame N+1's pass). A tween appended, joined or inserted into a Sequence is taken out
//   of the manager and driven by the sequence instead.
// - Start values are captured when the tween actually starts, after its delay, so a tween that
//   waits begins from whatever the value is then.
// - Time left over when a delay or a loop ends carries into what follows in the same frame; a
//   small epsilon (1e-4 s) absorbs float error, so 0.15 s + 0.15 s ends exactly at 0.3 s.
// - Tweens are updated in creation order; completion callbacks run inside the pass, in order.
// - Killing (by handle, id or target) stops a tween where it is, without its callbacks; with
//   complete = true it first jumps to its end values and then calls OnComplete. A tween whose
//   target node is destroyed is killed quietly.
// - Ease::Unset means the default ease, OutQuad.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Ease.h"
#include "runtime/Math.h"

namespace rt {

class Node;
class Graphic;
class TweenManager;

enum class LoopType { Restart, Yoyo, Incremental };
// Fast: the shortest way to the target orientation (slerp). FastBeyond360: Euler angles are
// interpolated component by component from the start angles, so (0, 360, 0) is a full turn.
enum class RotateMode { Fast, FastBeyond360 };

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // loops: number of plays (1 = once), -1 = endless. Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetId(std::string id);
    Tween& SetTarget(const void* target);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);

    const std::string& Id() const { return id_; }
    const void* Target() const { return target_; }
    float Delay() const { return delay_; }
    float Duration() const { return duration_; }
    Ease GetEase() const { return ease_; }
    // Duration of all loops (infinite for endless loops), without the delay.
    float FullDuration() const;
    float Elapsed() const { return elapsed_; }

    bool IsActive() const { return !killed_ && !completed_; }
    bool IsComplete() const { return completed_; }
    bool IsKilled() const { return killed_; }
    bool IsInSequence() const { return inSequence_; }

    void Kill(bool complete = false);
    // Jumps to the end values and fires OnComplete (the tween is then complete).
    void Complete();

    // Advances by dt seconds (delay first); returns leftover time after completion. Used by the
    // manager and by sequences; game code never calls it.
    float Advance(float dt);
    // Moves to position `time` (seconds since the tween started, delay excluded). Sequences use it.
    virtual void Goto(float time);

    // Runtime plumbing.
    void SetManager(TweenManager* m) { manager_ = m; }
    void MarkInSequence() { inSequence_ = true; }
    void SetDurationInternal(float d) { duration_ = d; }

protected:
    explicit Tween(float duration);
    // Called once when the tween starts (after its delay): capture start values.
    virtual void OnStart() {}
    // Apply the eased progress p of one loop (0..1, may overshoot).
    virtual void Apply(float easedProgress, int loopIndex) = 0;
    // Raw (uneased) progress for sequences, which drive their children by time.
    virtual bool UsesEase() const { return true; }

private:
    void Finish();

    std::string id_;
    const void* target_ = nullptr;
    float duration_ = 0.0f;
    float delay_ = 0.0f;
    float delayElapsed_ = 0.0f;
    float elapsed_ = 0.0f;
    Ease ease_ = Ease::Unset;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool inSequence_ = false;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    TweenManager* manager_ = nullptr;

    friend class TweenManager;
    friend class Sequence;
};

using TweenHandle = std::shared_ptr<Tween>;

// A timeline of tweens and callbacks. Positions are fixed when items are added:
//   Append     after everything so far;       Join       at the start of the last append;
//   Insert     at an absolute time;           AppendInterval / PrependInterval   a gap;
//   AppendCallback / InsertCallback           a call at that point of the timeline.
class Sequence : public Tween {
public:
    Sequence();
    Sequence& Append(const TweenHandle& tween);
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atTime, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    void Goto(float time) override;

protected:
    void OnStart() override;
    void Apply(float easedProgress, int loopIndex) override;
    bool UsesEase() const override { return false; }

private:
    struct Item {
        float start = 0.0f;
        TweenHandle tween;              // or
        std::function<void()> callback; // a callback at `start`
        bool fired = false;
    };
    std::vector<Item> items_;
    float lastAppendStart_ = 0.0f;
    float position_ = 0.0f;
};

using SequenceHandle = std::shared_ptr<Sequence>;

// Runs the tweens of one scene.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Add(const TweenHandle& tween);
    void Remove(const Tween* tween);
    void Update(float dt);
    // Returns how many tweens were killed.
    int KillById(std::string_view id, bool complete = false);
    int KillTarget(const void* target, bool complete = false);
    void KillAll();
    // Tweens still running (not in sequences).
    int ActiveCount() const;
    bool IsTweening(const void* target) const;

private:
    std::vector<TweenHandle> tweens_;
    std::vector<TweenHandle> pending_;
    bool updating_ = false;
};

// Factories. Every tween targets its node (or graphic) for KillTarget.
namespace tween {

TweenHandle Move(Node& node, const Vec3& to, float duration);
TweenHandle MoveX(Node& node, float to, float duration);
TweenHandle MoveY(Node& node, float to, float duration);
TweenHandle MoveZ(Node& node, float to, float duration);
TweenHandle LocalMove(Node& node, const Vec3& to, float duration);
TweenHandle LocalMoveX(Node& node, float to, float duration);
TweenHandle LocalMoveY(Node& node, float to, float duration);
TweenHandle LocalMoveZ(Node& node, float to, float duration);
TweenHandle Rotate(Node& node, const Vec3& toEulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Node& node, const Vec3& toEulerDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
TweenHandle Scale(Node& node, const Vec3& to, float duration);
TweenHandle Scale(Node& node, float uniform, float duration);
TweenHandle ScaleY(Node& node, float to, float duration);
// Alpha of a UI graphic's colour.
TweenHandle Fade(Graphic& graphic, float toAlpha, float duration);
// Any float through a getter and a setter, run by the scene of `owner`; `target` is what
// KillTarget matches (nullptr: the owner node).
TweenHandle Float(Node& owner, const void* target, std::function<float()> getter,
                  std::function<void(float)> setter, float to, float duration);
// World position along a cubic Bezier curve from the current position through control points
// c1, c2 to `end`.
TweenHandle Path(Node& node, const Vec3& c1, const Vec3& c2, const Vec3& end, float duration);
// An empty sequence registered with the scene of `owner`.
SequenceHandle NewSequence(Node& owner);

}  // namespace tween

}  // namespace rt
