#pragma once
// The truck of a level: drives in, loads the pile, closes three doors and drives off.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/vocab/EnumModel.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"
#include "runtime/Tween.h"

namespace rt {
class Animator;
class Node;
class ParticleEffect;
}  // namespace rt

class CarGamePort;
class GameAudioManager;

class CarController : public rt::Component {
public:
    CarController();
    // `prefabParams` name the child paths of the references (see Awake); absent ones fall back to
    // the paths the truck prefabs use.
    explicit CarController(nlohmann::json prefabParams);

    // Makes "CarController" known to prefabs; safe to call more than once.
    static void RegisterComponent();

    void Awake() override;  // initPosition, and resolves the child references of the prefab

    // The game this truck serves and the sounds it plays; a truck left unwired tells nobody and
    // plays no sound.
    void Wire(CarGamePort& game, GameAudioManager& audio);

    void Init();
    void PlayMoveIn(rt::Node* funitureParent, const rt::Vec3& furtureRootPos, std::function<void()> callBack);
    rt::SequenceHandle MoveUpFurniture(rt::Node* funitureParent, rt::SequenceHandle seq, float height);
    void CloseDoor();
    rt::Routine PlayTakeOne();
    rt::Routine PlayTakeTwo();
    rt::Routine PlayTakeThree();
    rt::Routine PlayTakeFour();
    void PlayCar05();

    rt::Animator* _animator = nullptr;
    rt::Node* loadPositionTransform = nullptr;
    rt::ParticleEffect* effectCarDoorOne = nullptr;
    rt::ParticleEffect* effectCarDoorTwo = nullptr;
    rt::ParticleEffect* effectCarDoorThree = nullptr;
    rt::ParticleEffect* effectFurnitureLoad = nullptr;
    rt::ParticleEffect* effectCarStartUp = nullptr;
    rt::ParticleEffect* effectCarSkid = nullptr;
    rt::Vec3 initPosition{0.0f};
    int takeStep = 0;

private:
    void ResolveReferences();
    rt::Node* FindChildParam(const char* field, const char* defaultPath) const;
    rt::ParticleEffect* FindEffectParam(const char* field, const char* defaultPath) const;
    void PlayClip(const std::string& clip);
    void OnPileLanded(rt::Node* funitureParent);
    rt::Routine CloseDoorStep(int step, const char* clip, rt::ParticleEffect* effect, CARDOOR door);

    nlohmann::json params_;
    CarGamePort* game_;
    GameAudioManager* audio_ = nullptr;
};
