/*
 * Plays clips by evaluating each track at a moment in time and writing the result straight to a
 * node's local properties. Play poses the nodes at time zero, then Update moves the time on and
 * samples again until the clip's length is reached, when the clip is let go and the end callback
 * runs. The playing name is also the state: empty means idle.
 */
#include "runtime/Animator.h"

#include <utility>

#include "runtime/Log.h"
#include "runtime/Node.h"

namespace rt {

namespace {

// The value of a track at time t: linear between keys, held before the first and after the last.
Vec3 Interpolate(const std::vector<AnimationKey>& keys, float t) {
    // Needs at least one key, which Sample ensures. After these two returns t lies before the last
    // key's time, so the search below cannot run off the end.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    std::size_t next = 1;
    while (keys[next].time < t) ++next;
    const AnimationKey& a = keys[next - 1];
    const AnimationKey& b = keys[next];
    const float span = b.time - a.time;
    // With keys at times 1 and 3, t = 1.5 gives (1.5 - 1) / 2 = 0.25, a quarter of the way from a
    // to b.
    return span > 0.0f ? glm::mix(a.value, b.value, (t - a.time) / span) : b.value;
}

// The value of the last key at or before t (the first key before it starts).
float Step(const std::vector<AnimationKey>& keys, float t) {
    float value = keys.front().value.x;
    for (const auto& key : keys) {
        // A key counts from exactly its own time: with 1 at time 0 and 0 at time 2, t = 1.9 gives
        // 1 and t = 2 gives 0.
        if (key.time > t) break;
        value = key.value.x;
    }
    return value;
}

void ApplyTrack(Node& target, const AnimationTrack& track, float t) {
    using P = AnimationTrack::Property;
    switch (track.property) {
        case P::Position:
            target.SetLocalPosition(Interpolate(track.keys, t));
            break;
        case P::Rotation:
            target.SetLocalEulerAngles(Interpolate(track.keys, t));
            break;
        case P::Scale:
            target.SetLocalScale(Interpolate(track.keys, t));
            break;
        case P::Active: {
            const bool active = Step(track.keys, t) != 0.0f;
            if (target.ActiveSelf() != active) target.SetActive(active);
            break;
        }
    }
}

}  // namespace

void Animator::AddClip(AnimationClip clip) {
    // Copied first, because the move below may empty the clip's own name. A clip already held
    // under that name is replaced.
    std::string name = clip.name;
    clips_[name] = std::move(clip);
}

bool Animator::HasClip(const std::string& name) const {
    return clips_.count(name) > 0;
}

const AnimationClip* Animator::Clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

bool Animator::Play(const std::string& name, std::function<void()> onEnd) {
    if (!HasClip(name)) {
        Log::Error("Animator on " + GetNode().Path() + " has no clip \"" + name + "\"");
        return false;
    }
    playing_ = name;
    time_ = 0.0f;
    // The callback of a clip that is cut short is dropped here without being called.
    onEnd_ = std::move(onEnd);
    Sample(name, 0.0f);
    return true;
}

void Animator::Stop() {
    playing_.clear();
    onEnd_ = nullptr;
}

void Animator::Sample(const std::string& name, float t) {
    const AnimationClip* clip = Clip(name);
    if (!clip) return;
    for (const auto& track : clip->tracks) {
        if (track.keys.empty()) continue;
        Node* target = track.path.empty() ? &GetNode() : GetNode().Find(track.path);
        if (target) ApplyTrack(*target, track, t);
    }
}

void Animator::Update(float deltaTime) {
    if (playing_.empty()) return;
    // Not null: playing_ is set only after HasClip, and clips are never removed.
    const AnimationClip* clip = Clip(playing_);
    time_ += deltaTime;
    if (time_ < clip->length) {
        Sample(playing_, time_);
        return;
    }
    // Held to the length so the last pose is exact: 0.95 + 0.1 in a clip of length 1 samples at 1,
    // not 1.05.
    time_ = clip->length;
    Sample(playing_, time_);
    playing_.clear();
    // Taken out first: the callback may start another clip.
    auto onEnd = std::move(onEnd_);
    onEnd_ = nullptr;
    if (onEnd) onEnd();
}

}  // namespace rt
