#pragma once
// Keyframe clips played by name on a node tree. A clip has tracks, each animating one property
// (position, rotation as Euler degrees, scale, active) of a node found by its path below the
// animator's node ("" = the node itself). Keys are interpolated linearly; "active" steps.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

struct AnimationKey {
    float time = 0.0f;
    Vec3 value{0.0f};
};

struct AnimationTrack {
    std::string path;
    enum class Property { Position, Rotation, Scale, Active } property = Property::Position;
    std::vector<AnimationKey> keys;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;
    std::vector<AnimationTrack> tracks;
};

class Animator : public Component {
public:
    void AddClip(AnimationClip clip);
    bool HasClip(const std::string& name) const;
    const AnimationClip* Clip(const std::string& name) const;
    // Starts the clip from its beginning (replacing the one playing); onEnd runs when it reaches
    // its length. An unknown name is logged as an error and plays nothing.
    bool Play(const std::string& name, std::function<void()> onEnd = nullptr);
    void Stop();
    const std::string& Playing() const { return playing_; }
    float PlayTime() const { return time_; }
    bool IsPlaying() const { return !playing_.empty(); }
    // Applies the clip's pose at time t (used by Play and by tests).
    void Sample(const std::string& name, float t);

    void Update(float deltaTime) override;

private:
    std::map<std::string, AnimationClip> clips_;
    std::string playing_;
    float time_ = 0.0f;
    std::function<void()> onEnd_;
};

}  // namespace rt
