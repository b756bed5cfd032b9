#pragma once
// One piece on the board: a furniture piece, a bonus piece or a cover box.
#include <functional>
#include <optional>

#include "core/vocab/EnumModel.h"
#include "core/vocab/RowColModel.h"
#include "runtime/Component.h"
#include "runtime/Event.h"
#include "runtime/Math.h"

namespace rt {
class Node;
}
class GameManager;

class FurnitureController : public rt::Component {
public:
    // A piece of the level `game` is playing; it offers its stack heights to that level.
    explicit FurnitureController(GameManager& game) : game_(game) {}

    void Awake() override;      // subscribes to the flip event
    void OnDestroy() override;  // unsubscribes

    void Init(const RowColModel& initRowCol, FurnitureType type, const rt::Vec3& initPosition,
              bool isNewUnLock, rt::Node* newLable);
    // callBack runs when the cover has landed, and is dropped with what it holds if the drop is
    // cut short (the piece destroyed with its level).
    void PlayCoverLandingAnimation(std::function<void(int, rt::Vec3)> callBack, int idx, float delayTime);
    void Flip(FurnitureController* aimFTController);
    void FlipAimFT(FurnitureController* flipFTController);
    void RollBackFlipAimFT(FurnitureController* flipFTController);
    void RollbackFlip();
    void ChangeChildCurrentRowColWhenRollBackFlip(rt::Node* go);
    void OnFurnitureFlipEvent(const RowColModel& aimFTInitRowCol, const RowColModel& flipFTInitRowCol);
    void DisableNewLable();

    RowColModel initRowCol{0, 0};
    RowColModel currentRowCol{0, 0};
    std::optional<RowColModel> parentRowCol;
    rt::Vec3 initLocalPosition{0.0f};
    FurnitureType type = FurnitureType::NORMAL;
    float heightSelfStackUp = 0.0f;
    float heightTotalStackUp = 0.0f;
    float height = 0.0f;
    float heightTotal = 0.0f;
    bool enableFip = true;
    int order = 0;
    bool isKeyFurniture = false;
    bool isNewUnLock = false;
    rt::Node* key = nullptr;
    rt::Node* newLable = nullptr;

private:
    GameManager& game_;
    rt::SubscriptionId flipSubscription_ = 0;
};
