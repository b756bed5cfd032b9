/*
 * Picks a furniture piece the player does not own yet and puts its model on a page's stage. A
 * piece is known by its index in ApplicationModel::furnitureList: Draw returns one, and Name and
 * ShowModel take it.
 */
#include "pages/RewardFurniture.h"

#include <algorithm>

#include "core/GameManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Random.h"

namespace RewardFurniture {

namespace {
const std::string kFurnitureFolder = "Prefabs/Cubes/";
}

std::vector<std::int32_t> Locked() {
    const std::vector<std::int32_t>& owned = PlayerProgress().UnlockFurnitureList();
    std::vector<std::int32_t> locked;
    const auto count = static_cast<std::int32_t>(ApplicationModel::furnitureList.size());
    // Walking the catalogue by index gives ascending order whatever the order of the owned list.
    for (std::int32_t i = 0; i < count; ++i)
        if (std::find(owned.begin(), owned.end(), i) == owned.end()) locked.push_back(i);
    return locked;
}

std::optional<std::int32_t> Draw() {
    const std::vector<std::int32_t> locked = Locked();
    if (locked.empty()) return std::nullopt;
    // The upper bound is exclusive: with locked pieces 2, 5 and 7, Range(0, 2) gives 0 or 1, so 2
    // or 5 is drawn. A single piece skips the call, as its range would be empty.
    const int r = locked.size() == 1 ? 0 : rt::Random::Range(0, static_cast<int>(locked.size()) - 1);
    return locked[static_cast<std::size_t>(r)];
}

std::string Name(std::int32_t furnitureIdx) {
    const auto& list = ApplicationModel::furnitureList;
    if (furnitureIdx < 0 || furnitureIdx >= static_cast<std::int32_t>(list.size())) return "";
    return list[static_cast<std::size_t>(furnitureIdx)];
}

rt::Node* ShowModel(rt::Node& parent, std::int32_t furnitureIdx, int layer) {
    rt::Node* model = rt::Assets::LoadPrefab(kFurnitureFolder + Name(furnitureIdx)).Instantiate(parent);
    model->SetLayerInHierarchy(layer);
    for (rt::BoxCollider* box : model->GetComponentsInChildren<rt::BoxCollider>(true)) box->SetEnabled(false);
    return model;
}

void ClearModels(rt::Node& root) {
    for (rt::Node* child : root.Children()) child->Destroy();
}

}  // namespace RewardFurniture
