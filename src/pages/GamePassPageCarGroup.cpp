/*
 * Shows how far a truck skin has been filled and animates the gain of a level. Awake reads the
 * fill's end positions and the clips, while the parts are looked up later by BindParts, which the
 * methods that touch them call first. Init puts the widget into its invisible starting state,
 * ChangeSkinSchedule stores the gain before it plays the climb, and SkinScheduleCompleteOption
 * swaps the outline for the scaling group. ShowPercent is the one place that sets the fill and the
 * text, so the two stay in step.
 */
#include "pages/GamePassPageCarGroup.h"

#include <cmath>

#include "core/GameManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/UIAnimation.h"

namespace {

const rt::Vec3 kWidgetPosition{0.0f, 15.0f, 0.0f};
// White with no alpha: the part is invisible, and raising the alpha alone brings it back untinted.
const rt::Vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};

// Searches depth first and does not test the root itself. With duplicate names, a match deep
// inside the first child wins over a direct child that comes later.
rt::Node* FindDescendant(rt::Node& root, const std::string& name) {
    for (rt::Node* child : root.Children()) {
        if (child->Name() == name) return child;
        if (rt::Node* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

template <class T>
T* Require(rt::Node& node, const char* what) {
    T* component = node.GetComponent<T>();
    if (!component) throw rt::AssetError("GamePassPageCarGroup: \"" + node.Name() + "\" has no " + what);
    return component;
}

// A missing field counts as zero, while a malformed one throws. With both positions missing, the
// fill stays at the origin for every percentage.
rt::Vec3 ReadVector(const nlohmann::json& params, const char* field) {
    if (!params.contains(field)) return rt::Vec3(0.0f);
    const nlohmann::json& v = params[field];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw rt::AssetError(std::string("GamePassPageCarGroup: \"") + field + "\" must be three numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::string PercentText(int percent) {
    return std::to_string(percent) + "%";
}

}  // namespace

// Params that are not an object, such as null, become an empty object, so later lookups find no
// fields instead of failing.
GamePassPageCarGroup::GamePassPageCarGroup(nlohmann::json prefabParams)
    : params_(prefabParams.is_object() ? std::move(prefabParams) : nlohmann::json::object()) {}

void GamePassPageCarGroup::RegisterComponent() {
    if (rt::ComponentRegistry::Has("GamePassPageCarGroup")) return;
    rt::ComponentRegistry::Register("GamePassPageCarGroup", [](rt::Node& node, const nlohmann::json& params) {
        return node.AddComponent<GamePassPageCarGroup>(params);
    });
}

rt::Node& GamePassPageCarGroup::Part(const char* name) const {
    rt::Node* part = FindDescendant(GetNode(), name);
    if (!part) throw rt::AssetError(std::string("GamePassPageCarGroup: no part named \"") + name + "\"");
    return *part;
}

void GamePassPageCarGroup::Awake() {
    carWarterButtomLocalPosition = ReadVector(params_, "carWarterButtomLocalPosition");
    carWaterTopLocalPosition = ReadVector(params_, "carWaterTopLocalPosition");

    _animator = GetNode().AddComponent<rt::UIAnimation>();
    // OnEnable picks the clip itself, after the parts are bound.
    _animator->playOnEnable = false;
    if (params_.contains("clips")) {
        const nlohmann::json& clips = params_["clips"];
        if (!clips.is_array())
            throw rt::AssetError("GamePassPageCarGroup: \"clips\" must be a list of clips");
        for (const nlohmann::json& clip : clips) {
            try {
                // The parser takes text, so the clip is written back to a string. Its errors are
                // rethrown as rt::AssetError, the type used for the other faults in a template.
                _animator->AddClip(rt::ClipFromJson(clip.dump(), "GamePassPageCarGroup clip"));
            } catch (const std::runtime_error& e) {
                throw rt::AssetError(e.what());
            }
        }
    }
}

void GamePassPageCarGroup::BindParts() {
    // progressText is bound last, so a value here proves that the other parts were found too. If a
    // lookup throws halfway, the next call starts again from the beginning.
    if (progressText) return;
    carOutLine = Require<rt::Image>(Part("carOutLine"), "image");
    carWater = Require<rt::Image>(Part("carWater"), "image");
    scaleGroup = &Part("scaleGroup");
    scaleGroupWater = &Part("scaleGroupWater");
    scaleGroupOutLine = &Part("scaleGroupOutLine");
    carImage = &Part("carImage");
    // Only a check: Init dereferences this component without testing it.
    Require<rt::Graphic>(*carImage, "picture");
    carNameBg = Require<rt::Image>(Part("carNameBg"), "image");
    carNameText = Require<rt::Text>(Part("carNameText"), "text");
    progressText = Require<rt::Text>(Part("progressText"), "text");
}

void GamePassPageCarGroup::OnEnable() {
    BindParts();
    if (_animator && _animator->HasClip(kShowClip)) _animator->Play(kShowClip);
}

// With the bottom at y -300 and the top at 0, 72 percent leaves a share of 0.28 and gives y -84.
// The percentage is not clamped, so a value above 100 moves the fill past the origin.
rt::Vec3 GamePassPageCarGroup::WaterPosition(int percent) const {
    const float share = 1.0f - static_cast<float>(percent) / 100.0f;
    return (carWarterButtomLocalPosition - carWaterTopLocalPosition) * share;
}

void GamePassPageCarGroup::ShowPercent(int percent) {
    BindParts();
    carWater->GetNode().SetLocalPosition(WaterPosition(percent));
    progressText->text = PercentText(percent);
}

void GamePassPageCarGroup::Init(const std::string& name) {
    BindParts();
    GetNode().SetLocalPosition(kWidgetPosition);
    carName = name;
    carNameText->text = name;
    // This and the next line undo SkinScheduleCompleteOption, so a widget that was completed can
    // start over.
    scaleGroup->SetActive(false);
    carOutLine->GetNode().SetActive(true);
    carWater->GetNode().SetActive(true);
    carWater->color = kClear;
    carOutLine->color = kClear;
    carImage->SetActive(true);
    carImage->GetComponent<rt::Graphic>()->color = kClear;
    carNameText->color = kClear;
    carNameBg->color = kClear;
    progressText->color = kClear;
    ShowPercent(PlayerProgress().CurrentCarSkinSchedule());
}

rt::Routine GamePassPageCarGroup::ChangeSkinSchedule(std::function<void()> callback) {
    const std::int32_t increase = ApplicationModel::GetCarSinScheduleIncressPercent();
    // Read before the change below, or the climb would start from the value it should end on.
    int currentPrecent = PlayerProgress().CurrentCarSkinSchedule();
    // Stored before the first wait, so stopping the routine during the climb loses no progress.
    ApplicationModel::ChangeCarSkinSchedule(increase);
    int count = increase;
    int singleAdd = 1;
    if (increase > kMaxTicks) {
        count = kMaxTicks;
        // The fraction is dropped: a gain of 37 climbs by 3 in each of ten ticks, and the
        // remaining 7 arrive in one jump after the loop. A gain of 4 takes four ticks of 1, and a
        // gain of 0 skips the loop.
        singleAdd =
            static_cast<int>(std::trunc(static_cast<float>(increase) / static_cast<float>(kMaxTicks)));
    }
    while (count > 0) {
        currentPrecent += singleAdd;
        --count;
        ShowPercent(currentPrecent);
        co_await rt::WaitSeconds{kTickSeconds};
    }
    ShowPercent(PlayerProgress().CurrentCarSkinSchedule());
    co_await rt::WaitSeconds{kTickSeconds};
    if (callback) callback();
}

void GamePassPageCarGroup::SkinScheduleCompleteOption() {
    BindParts();
    carOutLine->GetNode().SetActive(false);
    scaleGroup->SetActive(true);
    if (_animator && _animator->HasClip(kScaleShowClip)) _animator->Play(kScaleShowClip);
}
