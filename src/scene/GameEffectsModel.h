/*
 * Callers pass a position and a wired effect node is moved there, switched on and switched off
 * again after a fixed time. Flips choose their node by level type, cover landings by index.
 */
#pragma once
// The board's particle effects: flip landings and cover landings. Each is one reused node.
#include "core/vocab/EnumModel.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Node;
}

class GameEffectsModel : public rt::Component {
public:
    void PlayEffectFlip(const rt::Vec3& position, LEVELTYPE type);
    void PlayEffectFlipFurniture(const rt::Vec3& position);
    void PlayEffectFlipBonus(const rt::Vec3& position);
    void PlayEffectFurnitureCoverLanding(const rt::Vec3& position, int idx);

    // A node left null makes its play call do nothing.
    rt::Node* effectFlipFurniture = nullptr;
    rt::Node* effectFlipBonus = nullptr;
    rt::Node* effectFurnitureCoverLandingOne = nullptr;
    rt::Node* effectFurnitureCoverLandingTwo = nullptr;

private:
    void RestartFlipEffect(rt::Node* effect, rt::RoutineHandle& handle, const rt::Vec3& position);

    // Separate handles let a furniture flip restart without cutting off a bonus flip.
    rt::RoutineHandle flipFurnitureRoutine_;
    rt::RoutineHandle flipBonusRoutine_;
};
