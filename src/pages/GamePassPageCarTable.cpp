/*
 * Stands a truck on a turntable with clips on two animators, one for the table and one for the
 * holder that drops the truck. Awake resolves the parts, each activation plays the idle clip, and
 * InstantiateCar adds the truck and keeps the table turning. The first child of carRoot counts as
 * the shown truck, so Init has to remove the old one before InstantiateCar adds the next.
 */
#include "pages/GamePassPageCarTable.h"

#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "scene/CarController.h"

GamePassPageCarTable::GamePassPageCarTable(nlohmann::json prefabParams)
    : params_(prefabParams.is_object() ? std::move(prefabParams) : nlohmann::json::object()) {}

void GamePassPageCarTable::RegisterComponent() {
    CarController::RegisterComponent();
    if (rt::ComponentRegistry::Has("GamePassPageCarTable")) return;
    rt::ComponentRegistry::Register("GamePassPageCarTable", [](rt::Node& node, const nlohmann::json& params) {
        return node.AddComponent<GamePassPageCarTable>(params);
    });
}

// A missing or empty path means the component's own node; a path that leads nowhere throws.
rt::Node& GamePassPageCarTable::Part(const char* field) const {
    const std::string path = params_.value(field, std::string());
    rt::Node* part = path.empty() ? &GetNode() : GetNode().Find(path);
    if (!part)
        throw rt::AssetError(std::string("GamePassPageCarTable: no part \"") + path + "\" for " + field);
    return *part;
}

void GamePassPageCarTable::Awake() {
    tableAnimator = Part("tableAnimator").GetComponent<rt::Animator>();
    carRootAnimator = Part("carRootAnimator").GetComponent<rt::Animator>();
    carRoot = &Part("carRoot");
    if (!tableAnimator || !carRootAnimator)
        throw rt::AssetError("GamePassPageCarTable: the table and the truck holder need clips");
}

void GamePassPageCarTable::OnEnable() {
    tableAnimator->Play(kIdleClip);
}

void GamePassPageCarTable::Init() {
    if (carRoot->ChildCount() > 0) {
        rt::Node* shown = carRoot->Child(0);
        // Destroyed at the end of the frame; out of the way at once so the next truck is first.
        shown->SetActive(false);
        shown->SetParent(&GetNode(), false);
        shown->Destroy();
    }
}

rt::Node* GamePassPageCarTable::ShownCar() const {
    return carRoot->ChildCount() > 0 ? carRoot->Child(0) : nullptr;
}

// Each end of the clip calls this method again, which makes one turn into an endless one.
void GamePassPageCarTable::Turn() {
    tableAnimator->Play(kTurnClip, [this] { Turn(); });
}

// The name is taken by value because a routine can still run after the caller's string is gone.
rt::Routine GamePassPageCarTable::InstantiateCar(std::string carName) {
    rt::Node* truck = rt::Assets::LoadPrefab(kRewardCarFolder + carName).Instantiate(*carRoot);
    // The table's view draws only its own layer.
    truck->SetLayerInHierarchy(carRoot->Layer());
    if (auto* car = truck->GetComponent<CarController>()) car->PlayCar05();
    Turn();
    // The truck already exists during this wait; only its drop is delayed, by half a second.
    co_await rt::WaitSeconds{kDropDelay};
    carRootAnimator->Play(kDropClip);
}
