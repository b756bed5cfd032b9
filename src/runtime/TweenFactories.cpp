/*
 * Builds the tweens that move, turn, scale, fade or follow a curve, and hands each to the scene of
 * its node. Each class captures its start in OnStart and computes a value in Apply from start,
 * end, progress and loop rather than from the last step, so a jump in time or a backward loop adds
 * no drift. A factory finds the scene first, throwing when there is none, then makes the tween,
 * binds it to its nodes and adds it to the scene's manager.
 */
#include <cmath>
#include <stdexcept>

#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace rt {
namespace {

// Which vector of a transform a tween drives.
enum class Channel { Position, LocalPosition, LocalScale };

// Lies outside the indices 0 to 2, so it can't be mistaken for an axis.
constexpr int kAllAxes = -1;

// Read and Write must handle the same channels: a start value read in one space and written in
// another would make the node jump.
Vec3 Read(const Node& node, Channel channel) {
    switch (channel) {
        case Channel::Position:
            return node.Position();
        case Channel::LocalPosition:
            return node.LocalPosition();
        case Channel::LocalScale:
            return node.LocalScale();
    }
    // Reached only by a value that is no Channel.
    return Vec3(0.0f);
}

void Write(Node& node, Channel channel, const Vec3& v) {
    switch (channel) {
        case Channel::Position:
            node.SetPosition(v);
            break;
        case Channel::LocalPosition:
            node.SetLocalPosition(v);
            break;
        case Channel::LocalScale:
            node.SetLocalScale(v);
            break;
    }
}

// Moves or scales a transform, all three axes or one; a single-axis tween leaves the other
// axes to whatever else moves them.
class TransformTween final : public Tween {
public:
    TransformTween(Node& node, Channel channel, int axis, const Vec3& to, float duration)
        : Tween(duration), node_(node), channel_(channel), axis_(axis), to_(to) {}

protected:
    void OnStart() override { from_ = Read(node_, channel_); }
    void Apply(float p, int loop) override {
        // Each loop already played adds one whole distance: from 2 to 5, at progress 0.5 of loop
        // 1, the value is 2 + 3 * 1.5 = 6.5.
        const Vec3 value = from_ + (to_ - from_) * (p + static_cast<float>(loop));
        if (axis_ == kAllAxes) {
            Write(node_, channel_, value);
            return;
        }
        // Read anew at each step, not kept from the start, or a MoveX and a MoveY running together
        // on one node would undo each other.
        Vec3 current = Read(node_, channel_);
        current[axis_] = value[axis_];
        Write(node_, channel_, current);
    }

private:
    Node& node_;
    Channel channel_;
    int axis_;
    Vec3 to_;
    // Holds nothing of use until OnStart has run.
    Vec3 from_{0.0f};
};

// Spherical interpolation the short way round.
Quat Slerp(const Quat& a, Quat b, float t) {
    float d = glm::dot(a, b);
    // A quaternion and its negative are the same orientation, so a negative dot product means the
    // long arc: -0.8 becomes 0.8, about 37 degrees between the two instead of 143.
    if (d < 0.0f) {
        b = -b;
        d = -d;
    }
    // Near-equal orientations make the sine below almost 0, and dividing by it would lose
    // precision; a straight blend, brought back to unit length, is as good over so small an angle.
    if (d > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    return (a * std::sin((1.0f - t) * theta) + b * std::sin(t * theta)) / s;
}

// `q` raised to a whole power: the same turn repeated.
Quat Repeat(const Quat& q, int times) {
    // The identity turn, returned as it is when `times` is 0.
    Quat out{1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < times; ++i) out = q * out;
    return out;
}

// The mode picks the path: FastBeyond360 works on the Euler angles, Fast on the quaternions, so
// OnStart captures the start in both forms.
class RotateTween final : public Tween {
public:
    RotateTween(Node& node, bool local, const Vec3& toEuler, RotateMode mode, float duration)
        : Tween(duration),
          node_(node),
          local_(local),
          mode_(mode),
          toEuler_(toEuler),
          toQuat_(EulerToQuat(toEuler)) {}

protected:
    void OnStart() override {
        fromQuat_ = local_ ? node_.LocalRotation() : node_.Rotation();
        fromEuler_ = local_ ? node_.LocalEulerAngles() : node_.EulerAngles();
    }
    void Apply(float p, int loop) override {
        if (mode_ == RotateMode::FastBeyond360) {
            // From (0, 0, 0) to (0, 360, 0), progress 0.25 gives 90 degrees about y. Slerp would
            // not move at all here, since both ends are the same orientation.
            const Vec3 euler = fromEuler_ + (toEuler_ - fromEuler_) * (p + static_cast<float>(loop));
            local_ ? node_.SetLocalEulerAngles(euler) : node_.SetEulerAngles(euler);
            return;
        }
        Quat q = Slerp(fromQuat_, toQuat_, p);
        // The turn from start to end is repeated on top of the current one: from 0 to 90 degrees
        // about one axis, progress 0.5 of loop 2 shows 45 + 2 * 90 = 225 degrees.
        if (loop > 0) q = Repeat(toQuat_ * glm::inverse(fromQuat_), loop) * q;
        local_ ? node_.SetLocalRotation(q) : node_.SetRotation(q);
    }

private:
    Node& node_;
    bool local_;
    RotateMode mode_;
    Vec3 toEuler_;
    Quat toQuat_;
    Quat fromQuat_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 fromEuler_{0.0f};
};

class FadeTween final : public Tween {
public:
    FadeTween(Graphic& graphic, float to, float duration) : Tween(duration), graphic_(graphic), to_(to) {}

protected:
    void OnStart() override { from_ = graphic_.Alpha(); }
    void Apply(float p, int loop) override {
        // An overshooting ease or an Incremental loop goes past the end value: from 0 to 1,
        // halfway through loop 1 passes 1.5 to SetAlpha.
        graphic_.SetAlpha(from_ + (to_ - from_) * (p + static_cast<float>(loop)));
    }

private:
    Graphic& graphic_;
    float to_;
    float from_ = 0.0f;
};

// Reads through the getter at the start alone and writes through the setter at each step. Both
// functions, and what they capture, live as long as the tween object.
class FloatTween final : public Tween {
public:
    FloatTween(std::function<float()> getter, std::function<void(float)> setter, float to, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), to_(to) {}

protected:
    void OnStart() override { from_ = getter_(); }
    void Apply(float p, int loop) override {
        setter_(from_ + (to_ - from_) * (p + static_cast<float>(loop)));
    }

private:
    std::function<float()> getter_;
    std::function<void(float)> setter_;
    float to_;
    float from_ = 0.0f;
};

// Cubic Bezier from the position at the start through c1 and c2 to the end.
class PathTween final : public Tween {
public:
    PathTween(Node& node, bool local, const Vec3& c1, const Vec3& c2, const Vec3& end, float duration)
        : Tween(duration), node_(node), local_(local), c1_(c1), c2_(c2), end_(end) {}

protected:
    void OnStart() override { start_ = local_ ? node_.LocalPosition() : node_.Position(); }
    void Apply(float p, int loop) override {
        const float u = 1.0f - p;
        // The four weights add up to 1: at progress 0.5 they are 1/8, 3/8, 3/8 and 1/8. Progress 0
        // gives the start and 1 the end exactly.
        Vec3 point = u * u * u * start_ + 3.0f * u * u * p * c1_ + 3.0f * u * p * p * c2_ + p * p * p * end_;
        // Shifts the whole curve, so an Incremental loop begins where the one before it ended.
        point += (end_ - start_) * static_cast<float>(loop);
        local_ ? node_.SetLocalPosition(point) : node_.SetPosition(point);
    }

private:
    Node& node_;
    bool local_;
    Vec3 c1_, c2_, end_;
    Vec3 start_{0.0f};
};

// Turns a missing scene into an exception that names the node, so callers can use the reference
// without a check.
Scene& SceneOf(const Node& node) {
    Scene* scene = node.GetScene();
    if (!scene) throw std::logic_error("tween on node '" + node.Name() + "', which is in no scene");
    return *scene;
}

// Binds before adding, so the manager receives a tween that knows its owner and target. Keeps the
// concrete type, which lets NewSequence return a SequenceHandle.
template <class T>
std::shared_ptr<T> Register(Scene& scene, Node& owner, std::shared_ptr<T> tween, const TweenTarget& target) {
    tween->Bind(owner, target);
    // Repeated for each tween; it stores the same scene again.
    scene.Tweens().BindScene(&scene);
    scene.Tweens().Add(tween);
    return tween;
}

TweenHandle Transform(Node& node, Channel channel, int axis, const Vec3& to, float duration) {
    Scene& scene = SceneOf(node);
    return Register(scene, node, std::make_shared<TransformTween>(node, channel, axis, to, duration), node);
}

// The other two axes stay 0 and are never written, because a single-axis Apply copies its own axis
// alone: OnAxis(1, 5) is (0, 5, 0).
Vec3 OnAxis(int axis, float value) {
    Vec3 v(0.0f);
    v[axis] = value;
    return v;
}

}  // namespace

namespace tween {

TweenHandle Move(Node& node, const Vec3& to, float duration) {
    return Transform(node, Channel::Position, kAllAxes, to, duration);
}
TweenHandle MoveX(Node& node, float to, float duration) {
    return Transform(node, Channel::Position, 0, OnAxis(0, to), duration);
}
TweenHandle MoveY(Node& node, float to, float duration) {
    return Transform(node, Channel::Position, 1, OnAxis(1, to), duration);
}
TweenHandle MoveZ(Node& node, float to, float duration) {
    return Transform(node, Channel::Position, 2, OnAxis(2, to), duration);
}
TweenHandle LocalMove(Node& node, const Vec3& to, float duration) {
    return Transform(node, Channel::LocalPosition, kAllAxes, to, duration);
}
TweenHandle LocalMoveX(Node& node, float to, float duration) {
    return Transform(node, Channel::LocalPosition, 0, OnAxis(0, to), duration);
}
TweenHandle LocalMoveY(Node& node, float to, float duration) {
    return Transform(node, Channel::LocalPosition, 1, OnAxis(1, to), duration);
}
TweenHandle LocalMoveZ(Node& node, float to, float duration) {
    return Transform(node, Channel::LocalPosition, 2, OnAxis(2, to), duration);
}

TweenHandle Rotate(Node& node, const Vec3& toEulerDegrees, float duration, RotateMode mode) {
    Scene& scene = SceneOf(node);
    return Register(scene, node, std::make_shared<RotateTween>(node, false, toEulerDegrees, mode, duration),
                    node);
}
TweenHandle LocalRotate(Node& node, const Vec3& toEulerDegrees, float duration, RotateMode mode) {
    Scene& scene = SceneOf(node);
    return Register(scene, node, std::make_shared<RotateTween>(node, true, toEulerDegrees, mode, duration),
                    node);
}

TweenHandle Scale(Node& node, const Vec3& to, float duration) {
    return Transform(node, Channel::LocalScale, kAllAxes, to, duration);
}
TweenHandle Scale(Node& node, float uniform, float duration) {
    return Transform(node, Channel::LocalScale, kAllAxes, Vec3(uniform), duration);
}
TweenHandle ScaleY(Node& node, float to, float duration) {
    return Transform(node, Channel::LocalScale, 1, OnAxis(1, to), duration);
}

TweenHandle Fade(Graphic& graphic, float toAlpha, float duration) {
    Scene* scene = graphic.GetScene();
    // Checked before the graphic is asked for its node.
    if (!scene) throw std::logic_error("fade of a graphic that is on no node of a scene");
    Node& node = graphic.GetNode();
    return Register(*scene, node, std::make_shared<FadeTween>(graphic, toAlpha, duration), graphic);
}

TweenHandle Float(Node& owner, const TweenTarget& target, std::function<float()> getter,
                  std::function<void(float)> setter, float to, float duration) {
    // Refused here, at the faulty call, because an empty function would otherwise throw only once
    // the tween runs.
    if (!getter || !setter)
        throw std::invalid_argument("Float tween on node '" + owner.Name() + "' needs a getter and a setter");
    Scene& scene = SceneOf(owner);
    auto t = std::make_shared<FloatTween>(std::move(getter), std::move(setter), to, duration);
    // An empty target becomes the owner, so KillTarget on the owner node finds this tween.
    return Register(scene, owner, std::move(t), target ? target : TweenTarget(owner));
}

TweenHandle Path(Node& node, const Vec3& c1, const Vec3& c2, const Vec3& end, float duration) {
    Scene& scene = SceneOf(node);
    return Register(scene, node, std::make_shared<PathTween>(node, false, c1, c2, end, duration), node);
}
TweenHandle LocalPath(Node& node, const Vec3& c1, const Vec3& c2, const Vec3& end, float duration) {
    Scene& scene = SceneOf(node);
    return Register(scene, node, std::make_shared<PathTween>(node, true, c1, c2, end, duration), node);
}

SequenceHandle NewSequence(Node& owner) {
    Scene& scene = SceneOf(owner);
    // With an empty target the sequence itself never matches KillTarget, not even for its owner.
    return Register(scene, owner, std::make_shared<Sequence>(), TweenTarget());
}

}  // namespace tween
}  // namespace rt
