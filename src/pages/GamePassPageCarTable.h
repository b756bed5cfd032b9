#pragma once
// The turntable of the level-complete page: when a skin's bar is full its truck stands on the
// table, turning, in the page's 3D view. The table is a prefab ("Prefabs/Pages/CarTable") whose
// root carries this component with the paths of its parts:
//
//   {"type": "GamePassPageCarTable", "params": {"tableAnimator": "Table", "carRootAnimator":
//      "Table/Disc/CarHolder", "carRoot": "Table/Disc/CarHolder/CarRoot"}}
//
// The table's clips: "taizi3" (the empty table settling, played whenever the table is shown) and
// "taizi" (one turn of the disc, played again each time it ends, so the truck keeps turning);
// the holder's "Take 002" (the truck dropping onto the disc). A missing part is an
// rt::AssetError naming it.
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace rt {
class Animator;
class Node;
}  // namespace rt

class GamePassPageCarTable : public rt::Component {
public:
    static constexpr const char* kIdleClip = "taizi3";
    static constexpr const char* kTurnClip = "taizi";
    static constexpr const char* kDropClip = "Take 002";
    static constexpr float kDropDelay = 0.5f;
    static inline const std::string kRewardCarFolder = "Prefabs/RewardCar/";

    explicit GamePassPageCarTable(nlohmann::json prefabParams = nlohmann::json::object());
    // Makes "GamePassPageCarTable" known to prefabs (and the trucks' CarController); safe to
    // call more than once.
    static void RegisterComponent();

    void Awake() override;
    void OnEnable() override;

    // Removes the truck shown last time (the first child of carRoot).
    void Init();
    // The skin's display truck on the table, in its pose, turning. Throws rt::AssetError when the
    // template cannot be loaded.
    rt::Routine InstantiateCar(std::string carName);
    // The truck on the table, or nullptr.
    rt::Node* ShownCar() const;

    rt::Animator* tableAnimator = nullptr;
    rt::Animator* carRootAnimator = nullptr;
    rt::Node* carRoot = nullptr;

private:
    void Turn();
    rt::Node& Part(const char* field) const;

    nlohmann::json params_;
};
