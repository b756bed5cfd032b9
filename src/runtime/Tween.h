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
// - OnEnd runs exactly once whichever way a tween ends: after OnComplete when it completes, at
//   the kill when it is killed (also by its target's destruction or its sequence being killed),
//   so what it releases (a lock hold, say) is never left behind.
// - Ease::Unset means the default ease, OutQuad.
#include <cstdint>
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
class Scene;
class Sequence;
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
    Tween& OnEnd(std::function<void()> callback);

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
    TweenManager* Manager() const { return manager_; }
    void MarkInSequence() { inSequence_ = true; }
    void SetDurationInternal(float d) { duration_ = d; }
    // The node whose destruction ends the tween even when its target is something else (the
    // node of a faded graphic, the owner of a Float tween or of a sequence).
    void SetOwner(Node* owner) { owner_ = owner; }
    Node* Owner() const { return owner_; }
    LoopType GetLoopType() const { return loopType_; }
    int Loops() const { return loops_; }
    // Loops completed so far.
    int CompletedLoops() const { return loopIndex_; }

protected:
    explicit Tween(float duration);
    // Called once when the tween starts (after its delay): capture start values.
    virtual void OnStart() {}
    // Apply the eased progress p of one loop (0..1, may overshoot). loopIndex counts the loops
    // already played when the loop type is Incremental and is 0 otherwise.
    virtual void Apply(float easedProgress, int loopIndex) = 0;
    // Raw (uneased) progress for sequences, which drive their children by time.
    virtual bool UsesEase() const { return true; }
    // Shows the state at `loopTime` seconds into loop `loopIndex`; the default eases and applies.
    virtual void PlayAt(float loopTime, int loopIndex);
    // Drops callbacks (and what they capture) once the tween is finished with.
    virtual void ReleaseCallbacks();

private:
    void Begin();
    float StepLoops(float dt);
    void NotifyUpdate();
    void Finish();
    void RunEnd();
    // Puts the tween at `time` since its start without running callbacks.
    void Seek(float time);
    void Rewind();

    std::string id_;
    const void* target_ = nullptr;
    float duration_ = 0.0f;
    float delay_ = 0.0f;
    float delayElapsed_ = 0.0f;
    float elapsed_ = 0.0f;
    Ease ease_ = Ease::Unset;
    int loops_ = 1;
    int loopIndex_ = 0;
    float loopTime_ = 0.0f;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool inSequence_ = false;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    std::function<void()> onEnd_;
    TweenManager* manager_ = nullptr;
    Node* owner_ = nullptr;
    std::int64_t bornFrame_ = -1;

    friend class TweenManager;
    friend class Sequence;
};

using TweenHandle = std::shared_ptr<Tween>;

// A timeline of tweens and callbacks. Positions are fixed when items are added:
//   Append     after everything so far;       Join       at the start of the last append;
//   Insert     at an absolute time;           AppendInterval / PrependInterval   a gap;
//   AppendCallback / InsertCallback           a call at that point of the timeline.
// A nested tween keeps its own delay, ease and loops; set them before adding it, since its place
// and length on the timeline are fixed then (an endless nested tween plays once). Within one
// frame the timeline is played in time order; at one instant, tweens ending there come first,
// then callbacks, then tweens starting there. Incremental loops of a sequence replay like Restart.
class Sequence : public Tween {
public:
    Sequence();
    Sequence& Append(const TweenHandle& tween);
    Sequence& Join(const TweenHandle& tween);
    Sequence& Insert(float atTime, const TweenHandle& tween);
    // The same for a tween reached through its chained setters (it must be held by a handle).
    Sequence& Append(Tween& tween) { return Append(tween.shared_from_this()); }
    Sequence& Join(Tween& tween) { return Join(tween.shared_from_this()); }
    Sequence& Insert(float atTime, Tween& tween) { return Insert(atTime, tween.shared_from_this()); }
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atTime, std::function<void()> callback);

    void Goto(float time) override;

    // Kills the nested tweens (at any depth) that match; returns how many.
    int KillNested(const std::function<bool(const Tween&)>& match, bool complete);
    bool HasActiveNested(const std::function<bool(const Tween&)>& match) const;

protected:
    void OnStart() override;
    void Apply(float easedProgress, int loopIndex) override;
    bool UsesEase() const override { return false; }
    void PlayAt(float loopTime, int loopIndex) override;
    void ReleaseCallbacks() override;

private:
    struct Item {
        float start = 0.0f;
        TweenHandle tween;               // or
        std::function<void()> callback;  // a callback at `start`
        bool fired = false;
        bool entered = false;   // the timeline has reached `start`
        float consumed = 0.0f;  // time fed to the tween so far
    };
    Sequence& Add(float atTime, const TweenHandle& tween);
    void Grow(float end);
    void RunForward(float time);
    void StepTo(float time);
    void SeekChildren(float time);
    void RewindChildren();

    std::vector<Item> items_;
    float lastAppendStart_ = 0.0f;
    float position_ = 0.0f;
    int playedLoop_ = 0;
};

using SequenceHandle = std::shared_ptr<Sequence>;

// Runs the tweens of one scene.
class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The scene whose frame counter tells which tweens were created in the running frame.
    void BindScene(const Scene* scene) { scene_ = scene; }
    void Add(const TweenHandle& tween);
    void Remove(const Tween* tween);
    void Update(float dt);
    // Returns how many tweens were killed; tweens nested in sequences are matched too (the
    // sequence goes on without them). KillTarget also ends the tweens run for a node that is
    // being destroyed (see Tween::SetOwner).
    int KillById(std::string_view id, bool complete = false);
    int KillTarget(const void* target, bool complete = false);
    void KillAll();
    // Tweens still running (not in sequences).
    int ActiveCount() const;
    bool IsTweening(const void* target) const;

private:
    int KillMatching(const std::function<bool(const Tween&)>& match, bool complete);
    void Sweep();

    std::vector<TweenHandle> tweens_;
    std::vector<TweenHandle> pending_;
    bool updating_ = false;
    const Scene* scene_ = nullptr;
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
TweenHandle Rotate(Node& node, const Vec3& toEulerDegrees, float duration,
                   RotateMode mode = RotateMode::Fast);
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
// The same in the node's local space, from its current local position.
TweenHandle LocalPath(Node& node, const Vec3& c1, const Vec3& c2, const Vec3& end, float duration);
// An empty sequence registered with the scene of `owner`.
SequenceHandle NewSequence(Node& owner);

}  // namespace tween

}  // namespace rt
