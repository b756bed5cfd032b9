/*
 * Plays keyframe clips on a node and its descendants, and reads such clips from JSON. Play picks a
 * clip by name and shows its start; Update then adds up time, works out the current pass and the
 * time within it, and hands that to Apply. Apply finds each track's node, gets a value from
 * ValueAt and writes it with ApplyTrack. The name of the playing clip is the playback state: when
 * it is empty, Update does nothing.
 */
#include "runtime/ui/UIAnimation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "runtime/Graphic.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/ui/CanvasGroup.h"

namespace rt {

namespace {

using nlohmann::json;

// Needs keys sorted by time, as the JSON reader leaves them. Before the first key and after the
// last the value is held.
Vec4 ValueAt(const UIAnimationTrack& track, float t) {
    const auto& keys = track.keys;
    if (keys.empty()) return Vec4(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The two tests above guarantee that it exists and has a key
    // before it, so stepping back is valid.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const UIAnimationKey& k) { return time < k.time; });
    auto prev = next - 1;
    // Active switches at its keys and is not blended: the earlier key's value holds until the next
    // key's time.
    if (track.property == UIAnimationProperty::Active) return prev->value;
    const float span = next->time - prev->time;
    // With value 0 at time 0 and value 10 at time 2, t 0.5 gives f 0.25 and the result 2.5.
    const float f = span > 0.0f ? (t - prev->time) / span : 1.0f;
    return glm::mix(prev->value, next->value, f);
}

void ApplyAlpha(Node& node, float alpha) {
    // The graphic takes precedence: on a node with both, the group's alpha is left alone.
    if (auto* graphic = node.GetComponent<Graphic>()) {
        graphic->SetAlpha(alpha);
    } else if (auto* group = node.GetComponent<CanvasGroup>()) {
        group->alpha = alpha;
    }
}

void ApplyTrack(Node& node, const UIAnimationTrack& track, const Vec4& v) {
    switch (track.property) {
        case UIAnimationProperty::Alpha:
            ApplyAlpha(node, v.x);
            break;
        case UIAnimationProperty::Color:
            if (auto* graphic = node.GetComponent<Graphic>()) graphic->color = v;
            break;
        case UIAnimationProperty::Position:
            node.SetLocalPosition(Vec3(v));
            break;
        case UIAnimationProperty::Scale:
            node.SetLocalScale(Vec3(v));
            break;
        case UIAnimationProperty::Rotation:
            node.SetLocalEulerAngles(Vec3(v));
            break;
        case UIAnimationProperty::FillAmount:
            if (auto* image = node.GetComponent<Image>()) image->SetFillAmount(v.x);
            break;
        case UIAnimationProperty::Active:
            node.SetActive(v.x > 0.5f);
            break;
    }
}

UIAnimationProperty PropertyNamed(const std::string& name, const std::string& where) {
    static const std::map<std::string, UIAnimationProperty> names = {
        {"alpha", UIAnimationProperty::Alpha},       {"color", UIAnimationProperty::Color},
        {"position", UIAnimationProperty::Position}, {"scale", UIAnimationProperty::Scale},
        {"rotation", UIAnimationProperty::Rotation}, {"fillAmount", UIAnimationProperty::FillAmount},
        {"active", UIAnimationProperty::Active}};
    auto it = names.find(name);
    if (it == names.end()) throw std::runtime_error(where + ": unknown property \"" + name + "\"");
    return it->second;
}

UIAnimationKey KeyFrom(const json& k, const std::string& where) {
    if (!k.is_array() || k.size() != 2 || !k[0].is_number())
        throw std::runtime_error(where + ": a key is [time, value]");
    UIAnimationKey key;
    key.time = k[0].get<float>();
    const json& v = k[1];
    if (v.is_number()) {
        // A plain number fills x alone, the component that alpha, fillAmount and active read.
        key.value = Vec4(v.get<float>(), 0.0f, 0.0f, 0.0f);
    } else if (v.is_array() && !v.empty() && v.size() <= 4) {
        // Components left out stay 0, except the fourth, which is 1, so a colour of three numbers
        // is opaque.
        key.value = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) throw std::runtime_error(where + ": key values are numbers");
            key.value[static_cast<int>(i)] = v[i].get<float>();
        }
    } else {
        throw std::runtime_error(where + ": a key value is a number or 1 to 4 numbers");
    }
    return key;
}

UIAnimationClip ClipFromDocument(const std::string& text, const std::string& where);

}  // namespace

UIAnimationClip ClipFromJson(const std::string& text, const std::string& where) {
    try {
        return ClipFromDocument(text, where);
    } catch (const json::exception& e) {
        // Covers fields of the wrong type, such as a text for "length", so callers get
        // std::runtime_error with the source's name for these too.
        throw std::runtime_error(where + ": " + e.what());
    }
}

namespace {

UIAnimationClip ClipFromDocument(const std::string& text, const std::string& where) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(where + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("name") || !doc["name"].is_string())
        throw std::runtime_error(where + ": a clip is an object with a \"name\"");
    UIAnimationClip clip;
    clip.name = doc["name"].get<std::string>();
    clip.length = doc.value("length", 0.0f);
    // A negative count repeats without end, and Update treats 0 as 1.
    clip.loops = doc.value("loops", 1);
    clip.pingPong = doc.value("pingPong", false);
    for (const json& t : doc.value("tracks", json::array())) {
        UIAnimationTrack track;
        track.path = t.value("path", std::string());
        track.property = PropertyNamed(t.value("property", std::string()), where);
        for (const json& k : t.value("keys", json::array())) track.keys.push_back(KeyFrom(k, where));
        // Keys at the same time keep their order in the file, which matters for a sudden jump: the
        // value leads up to the first of them and goes on from the last.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const UIAnimationKey& a, const UIAnimationKey& b) { return a.time < b.time; });
        // The clip is stretched to its last key so that none is cut off: length 1 with a key at
        // 1.5 becomes 1.5.
        clip.length = std::max(clip.length, track.keys.empty() ? 0.0f : track.keys.back().time);
        clip.tracks.push_back(std::move(track));
    }
    return clip;
}

}  // namespace

void UIAnimation::AddClip(UIAnimationClip clip) {
    std::string name = clip.name;
    // A clip of the same name is replaced. Update looks the clip up by name at each call, so a
    // running playback goes on with the new one.
    clips_[std::move(name)] = std::move(clip);
}

// An unknown name leaves the current playback running. A known one replaces it, and the earlier
// callback is dropped without being called.
bool UIAnimation::Play(const std::string& name, std::function<void()> onEnd) {
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        Log::Error("UIAnimation on '" + GetNode().Path() + "': no clip named '" + name + "'");
        return false;
    }
    playing_ = name;
    time_ = 0.0f;
    onEnd_ = std::move(onEnd);
    // Shows the first pose at once, without waiting for the next Update.
    Apply(it->second, 0.0f);
    return true;
}

// The nodes keep the pose they have, and the end callback is not called.
void UIAnimation::Stop() {
    playing_.clear();
    onEnd_ = nullptr;
}

// Takes t as it is, without loops or ping-pong, and leaves any playback untouched. An unknown name
// is ignored.
void UIAnimation::Sample(const std::string& name, float t) {
    if (auto it = clips_.find(name); it != clips_.end()) Apply(it->second, t);
}

void UIAnimation::OnEnable() {
    if (playOnEnable && !defaultClip.empty()) Play(defaultClip);
}

void UIAnimation::Apply(const UIAnimationClip& clip, float t) {
    for (const UIAnimationTrack& track : clip.tracks) {
        // A track whose path finds no node is skipped, and the other tracks still run.
        Node* target = track.path.empty() ? &GetNode() : GetNode().Find(track.path);
        if (target) ApplyTrack(*target, track, ValueAt(track, t));
    }
}

void UIAnimation::Update(float deltaTime) {
    if (playing_.empty()) return;
    const UIAnimationClip& clip = clips_.at(playing_);
    time_ += deltaTime;
    // The minimum keeps the division below valid for a clip of length 0.
    const float length = std::max(clip.length, 1e-4f);
    // Counts completed passes: with length 2, time 5 gives loop 2 and, further down, t 1.
    const int loop = static_cast<int>(std::floor(time_ / length));
    const bool finished = clip.loops >= 0 && loop >= std::max(clip.loops, 1);
    if (finished) {
        // Passes count from 0 and odd ones run backwards, so the last pass decides the final pose.
        // Two ping-pong loops end at the clip's start, three at its end.
        const bool backwards = clip.pingPong && (std::max(clip.loops, 1) - 1) % 2 == 1;
        Apply(clip, backwards ? 0.0f : length);
        // The callback is moved out and the state cleared before the call, so that it may call
        // Play: clearing afterwards would stop the new clip, and running it from the member would
        // let Play replace the function while it runs.
        std::function<void()> onEnd = std::move(onEnd_);
        playing_.clear();
        onEnd_ = nullptr;
        if (onEnd) onEnd();
        return;
    }
    float t = time_ - static_cast<float>(loop) * length;
    // On a backward pass the time is mirrored: with length 2, time 2.5 is 0.5 into pass 1 and
    // samples the clip at 1.5.
    if (clip.pingPong && loop % 2 == 1) t = length - t;
    Apply(clip, t);
}

}  // namespace rt
