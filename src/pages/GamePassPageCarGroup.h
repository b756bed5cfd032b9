#pragma once
// The progress widget of the truck skin being filled, on the level-complete page: the skin's
// picture, the truck's outline with a fill rising inside its silhouette, its name and the
// percentage. Each skin has its own template, "Prefabs/PassPageCarGroup/" + skin name, a UI
// prefab whose root carries this component:
//
//   {"type": "GamePassPageCarGroup", "params": {
//      "carWarterButtomLocalPosition": [0, -300, 0], "carWaterTopLocalPosition": [0, 0, 0],
//      "clips": [{"name": "GamePassCarGroupShow", ...}, {"name": "GamePassCarGoupScaleShow", ...}]}}
//
// Its parts are the descendants named after the fields (carOutLine, carWater, scaleGroup,
// scaleGroupWater, scaleGroupOutLine, carImage, carNameBg, carNameText, progressText); the clips
// (UI clips, runtime/ui/UIAnimation.h) go on the root. A missing part or a malformed param is an
// rt::AssetError naming it.
//
// Fill: for a percentage p the fill's local position is (bottom - top) × (1 - p / 100), at the
// origin when full. ChangeSkinSchedule adds this level's share to the stored progress at once and
// then climbs in at most ten ticks of 0.1 s (the share itself when it is 10 or less, else ten of
// share / 10) and lands on the stored value 0.1 s later, then calls back: 70 + 25 reads 72, 74,
// ..., 90, then 95.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Image;
class Node;
class Text;
class UIAnimation;
}  // namespace rt

class GamePassPageCarGroup : public rt::Component {
public:
    static constexpr const char* kShowClip = "GamePassCarGroupShow";
    static constexpr const char* kScaleShowClip = "GamePassCarGoupScaleShow";
    static constexpr float kTickSeconds = 0.1f;
    static constexpr int kMaxTicks = 10;

    explicit GamePassPageCarGroup(nlohmann::json prefabParams = nlohmann::json::object());
    // Makes "GamePassPageCarGroup" known to prefabs; safe to call more than once.
    static void RegisterComponent();

    void Awake() override;  // reads the params and the clips
    // Finds the parts, once: the first time the widget is enabled or used (a prefab adds the
    // root's components before its children's, so they are not there yet in Awake).
    void BindParts();
    void OnEnable() override;

    void Init(const std::string& carName);
    rt::Routine ChangeSkinSchedule(std::function<void()> callback);
    void SkinScheduleCompleteOption();
    // Where the fill stands for a percentage.
    rt::Vec3 WaterPosition(int percent) const;

    rt::UIAnimation* _animator = nullptr;
    rt::Image* carOutLine = nullptr;
    rt::Image* carWater = nullptr;
    rt::Node* scaleGroup = nullptr;
    rt::Node* scaleGroupWater = nullptr;
    rt::Node* scaleGroupOutLine = nullptr;
    rt::Node* carImage = nullptr;
    rt::Image* carNameBg = nullptr;
    rt::Text* carNameText = nullptr;
    rt::Text* progressText = nullptr;
    rt::Vec3 carWarterButtomLocalPosition{0.0f};
    rt::Vec3 carWaterTopLocalPosition{0.0f};
    std::string carName;

private:
    void ShowPercent(int percent);
    rt::Node& Part(const char* name) const;

    nlohmann::json params_;
};
