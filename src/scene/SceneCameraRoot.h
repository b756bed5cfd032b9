#pragma once
// The game camera rig: framing for three or four columns, the swing to the truck, door jolts.
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace rt {
class Camera;
class Node;
}  // namespace rt

class SceneCameraRoot : public rt::Component {
public:
    void Awake() override;  // records the root's starting pose (the own node when no root is wired)

    void ResetOption();
    void ChangeCameraRootByCol(int colNumber);
    void GamePassMoveCamera(rt::Node* funitureParent, rt::Node* furnitureRoot,
                            rt::Vec3& furnitureRootEndPostion);
    void PlayRootEffectInsideDoorClose();
    void PlayRootEffectOutSideDoorClose();
    void PlayRootEffectBehindDoorClose();

    rt::Node* root = nullptr;
    rt::Camera* _camera = nullptr;
    rt::Node* cameraFourCol = nullptr;
    rt::Node* cameraThreeCol = nullptr;
    rt::Vec3 rotatePass{0.0f};
    rt::Vec3 rotatePassCar{0.0f};
    rt::Vec3 passMove{0.0f};
    rt::Vec3 rootInitEulerAngles{0.0f};
    rt::Vec3 rootInitPosition{0.0f};
    rt::Vec3 rootPassEndPosition{0.0f};

private:
    void StartJolt(const rt::TweenHandle& jolt);
    void ReturnToRestPoint();
};
