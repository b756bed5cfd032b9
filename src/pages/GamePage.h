#pragma once
// The in-game HUD: level number, key slots, undo, reset, book and settings buttons, and the
// door button once the truck is loaded.
#include <cstdint>

#include "core/EnumModel.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}

class GamePage : public rt::Component {
public:
    void Awake() override;  // subscribes to the game start and load finished events
    void OnDestroy() override;
    ~GamePage() override;

    void EnableResetAnimation(bool enable);
    void InteractableUnDo(bool interactable);
    // Flies a collected key from a screen position to the key row.
    void FlyKey(const rt::Vec3& screenPosition);

    void OnGameStart(std::int32_t lvId, LEVELTYPE type);
    void OnFurnitureLoadFinshed();
    // The door button (shown after the truck is loaded).
    void OnPassBtnClick();

    rt::Node* content = nullptr;
    bool resetAnimationOn = false;
    bool undoInteractable = false;
    bool passButtonShown = false;
    std::int32_t shownLevel = 0;
    LEVELTYPE shownType = LEVELTYPE::NORMAL;
    int keysFlown = 0;

private:
    void Unsubscribe();

    rt::SubscriptionId startSub_ = 0;
    rt::SubscriptionId loadSub_ = 0;
};
