#pragma once
// Keyframe clips for the UI: tracks of alpha, colour, position, scale, rotation, fill amount or
// the active flag of nodes below the animation's node, looped or played once, with a callback
// at the end. Enabling the component plays its default clip; disabling it stops the clip where
// it is (the reset button's attention pulse is switched on and off that way).
//
//   rt::UIAnimationClip pulse;
//   pulse.name = "attention";
//   pulse.length = 0.8f;
//   pulse.loops = -1;                 // endless
//   pulse.pingPong = true;            // forth and back
//   pulse.tracks.push_back({"Cover", rt::UIAnimationProperty::Alpha, {{0.0f, {0, 0, 0, 0}}, {0.8f, {0.6f, 0,
//   0, 0}}}}); auto* anim = resetButton->AddComponent<rt::UIAnimation>(); anim->AddClip(pulse);
//   anim->defaultClip = "attention";
//   anim->SetEnabled(true);           // plays; SetEnabled(false) stops
//   page->Play("close", [page] { page->CloseAnimationComplete(); });
//
// Values are Vec4: alpha and fill amount use x; position, scale and rotation (Euler degrees)
// use x, y, z; colour uses all four; active is on when x > 0.5 and steps instead of blending.
// Alpha sets the Graphic on the track's node, or its CanvasGroup when it has no graphic. A
// track whose path names no node is skipped. Clips can be read from JSON (ClipFromJson):
//   {"name": "open", "length": 0.3, "loops": 1, "pingPong": false,
//    "tracks": [{"path": "Panel", "property": "alpha", "keys": [[0, 0], [0.3, 1]]},
//               {"path": "", "property": "scale", "keys": [[0, [0.8, 0.8, 1]], [0.3, [1, 1, 1]]]}]}
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

enum class UIAnimationProperty { Alpha, Color, Position, Scale, Rotation, FillAmount, Active };

struct UIAnimationKey {
    float time = 0.0f;
    Vec4 value{0.0f};
};

struct UIAnimationTrack {
    std::string path;  // "" = the animation's own node, "a/b" below it
    UIAnimationProperty property = UIAnimationProperty::Alpha;
    std::vector<UIAnimationKey> keys;  // in time order
};

struct UIAnimationClip {
    std::string name;
    float length = 0.0f;
    int loops = 1;  // plays; -1 = endless
    bool pingPong = false;
    std::vector<UIAnimationTrack> tracks;
};

// Throws std::runtime_error naming `where` and the fault.
UIAnimationClip ClipFromJson(const std::string& text, const std::string& where);

class UIAnimation : public Component {
public:
    std::string defaultClip;
    bool playOnEnable = true;

    void AddClip(UIAnimationClip clip);
    bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }
    // Starts a clip from its beginning, replacing the one playing; onEnd runs once its last loop
    // ends (never for endless clips). An unknown name is logged as an error and plays nothing.
    bool Play(const std::string& name, std::function<void()> onEnd = nullptr);
    void Stop();
    bool IsPlaying() const { return !playing_.empty(); }
    const std::string& Playing() const { return playing_; }
    float PlayTime() const { return time_; }
    // Applies a clip's values at time t of one play.
    void Sample(const std::string& name, float t);

    void OnEnable() override;
    void OnDisable() override { Stop(); }
    void Update(float deltaTime) override;

private:
    void Apply(const UIAnimationClip& clip, float t);

    std::map<std::string, UIAnimationClip> clips_;
    std::string playing_;
    float time_ = 0.0f;
    std::function<void()> onEnd_;
};

}  // namespace rt
