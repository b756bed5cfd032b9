#pragma once
// Tweens: values animated over time, updated once per frame by the TweenManager of the scene
// of their owner node.
//
// - Every tween has an owner node and may have a target: a node, or a component of a node (a
//   graphic). A transform tween's owner and target are its node; a fade's are the graphic's node
//   and the graphic; a Float tween names its owner and, optionally, another target; a sequence
//   has an owner and no target. KillTarget and IsTweening match the target exactly (a node's
//   tweens, not those of its components).
// - A tween is registered on its owner node and on its target's node, so it ends with either:
//   destroying a node kills, quietly, the tweens registered on it and nothing else, at a cost
//   that follows that node's own tweens, not the number of tweens in the scene. KillTarget and
//   IsTweening look at the target's node alone in the same way, so their target must be alive.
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
//   owner or target node is destroyed is killed quietly; one nested in a sequence is taken out
//   of it and the sequence goes on.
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
class Component;
class Graphic;
class Scene;
class Sequence;
class TweenManager;

// What a tween animates: a node, or a component of a node. Empty for a sequence. A tween keeps
// its target to compare it, never to reach it, so it may outlive what it names.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(const Node& node) : node_(&node) {}
    TweenTarget(const Component& component);

    // The node that is the target or carries it; nullptr when empty.
    const Node* GetNode() const { return node_; }
    // The component, or nullptr when the target is a node.
    const Component* GetComponent() const { return component_; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const TweenTarget& other) const = default;

private:
    const Node* node_ = nullptr;
    const Component* component_ = nullptr;
};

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
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnEnd(std::function<void()> callback);

    const std::string& Id() const { return id_; }
    const TweenTarget& Target() const { return target_; }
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
    // Active, and so is every sequence it is nested in: it may still play.
    bool IsRunning() const;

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
    // Gives the tween its owner and target and registers it on their nodes (by the factories).
    void Bind(Node& owner, const TweenTarget& target);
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

    // Its place in the list of tweens registered on a node: on the owner, and on the target's
    // node when that is another.
    struct Registration {
        const Node* node = nullptr;
        Tween* next = nullptr;
    };
    void Register(const Node& node, Registration& registration);
    void Unregister(Registration& registration);
    void UnregisterAll();
    Registration& RegistrationOn(const Node& node);

    // What the frame's pass reads comes first, so a tween's hot state shares few cache lines.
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
    // Finished with for good: it ended and let go of its callbacks, or its sequence did.
    bool retired_ = false;
    std::int64_t bornFrame_ = -1;
    TweenManager* manager_ = nullptr;
    // The sequence this tween is nested in (cleared when that sequence goes).
    Sequence* sequence_ = nullptr;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
    std::function<void()> onEnd_;
    std::string id_;
    TweenTarget target_;
    Registration registrations_[2];

    friend class TweenManager;
    friend class Sequence;
    friend class Node;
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
    ~Sequence() override;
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
    // sequence goes on without them). KillById looks through this manager's tweens; KillTarget
    // through those registered on the target's node, whichever scene runs them, in the order
    // they were made.
    int KillById(std::string_view id, bool complete = false);
    int KillTarget(const TweenTarget& target, bool complete = false);
    void KillAll();
    // Tweens still running (not in sequences).
    int ActiveCount() const;
    // A running tween, nested or not, has exactly this target.
    bool IsTweening(const TweenTarget& target) const;

    // Runtime plumbing for a node's teardown: kills the running tweens registered on `node`
    // (only those aimed at `target` when one is given).
    static int KillRegistered(const Node& node, const TweenTarget* target, bool complete);

private:
    int KillMatching(const std::function<bool(const Tween&)>& match, bool complete);
    void Sweep();

    std::vector<TweenHandle> tweens_;
    std::vector<TweenHandle> pending_;
    bool updating_ = false;
    const Scene* scene_ = nullptr;
};

// Factories. Each tween's owner is the node it moves (for Fade, the graphic's node); its target
// is that node, or the graphic for Fade.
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
// KillTarget matches, a node or a component ({}: the owner node). The tween ends with the owner
// and with the target's node.
TweenHandle Float(Node& owner, const TweenTarget& target, std::function<float()> getter,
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
