#pragma once
// What the puzzle controller asks of the in-game HUD. The HUD page fills it; the scene builder
// hands it to the controller.
#include "runtime/Math.h"

class HudPort {
public:
    // The reset button's attention animation, on when the board is stuck.
    virtual void EnableResetAnimation(bool enable) = 0;
    virtual void InteractableUnDo(bool interactable) = 0;
    // A collected key flies from this screen point to the key row.
    virtual void FlyKey(const rt::Vec3& screenPosition) = 0;

protected:
    ~HudPort() = default;
};
