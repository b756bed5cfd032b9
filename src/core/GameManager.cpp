#include "core/GameManager.h"

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "core/FurnitureController.h"
#include "core/HoldModel.h"
#include "progress/ApplicationModel.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

GameManager* GameManager::Instance = nullptr;

void GameManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        duplicate_ = true;
        GetNode().Destroy();
        return;
    }
    Instance = this;
}

void GameManager::Start() {
    if (duplicate_) return;
    StartGame();
    if (AdManager::Instance != nullptr && !AdManager::Instance->AdRemoved())
        AdManager::Instance->ShowBanner();
}

void GameManager::Update(float /*deltaTime*/) {
    if (duplicate_) return;
    MouseOption();
}

void GameManager::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    // The held piece dies with this scene; a later scene must not inherit the hold.
    HoldModel& hold = HoldModel::Instance();
    hold.isHold = false;
    hold.SetFurniture(nullptr);
}

std::int32_t GameManager::LockCnt() const {
    return level ? level->LockCnt() : 0;
}

void GameManager::SetLockCnt(std::int32_t v) {
    if (level) level->SetLockCnt(v);
}

bool GameManager::PassGame() const {
    return level && level->PassGame();
}

float GameManager::MaxHeightTotal() const {
    return level ? level->MaxHeightTotal() : 0.0f;
}

void GameManager::SetMaxHeightTotal(float v) {
    if (level) level->SetMaxHeightTotal(v);
}

std::vector<FurnitureController*>& GameManager::GetFurnitureList() {
    return level ? level->FurnitureList() : noFurniture_;
}

bool GameManager::IsAnimating() const {
    return runningFlips_ > 0 || runningRollbacks_ > 0 || runningResets_ > 0;
}

bool GameManager::IsLearnLevel() const {
    return level && level->Type() == LEVELTYPE::NORMAL &&
           level->LvId() <= ApplicationModel::GameLearnMaxLevel;
}

FurnitureController* GameManager::FindPieceByInitRowCol(const RowColModel& cell) const {
    if (!level) return nullptr;
    for (FurnitureController* piece : level->FurnitureList())
        if (piece->initRowCol.Equals(cell)) return piece;
    return nullptr;
}

FurnitureController* GameManager::FindBaseAt(const RowColModel& cell) const {
    if (!level) return nullptr;
    for (FurnitureController* piece : level->FurnitureList())
        if (piece->currentRowCol.Equals(cell) && piece->initRowCol.Equals(cell)) return piece;
    return nullptr;
}

// The piece a collision box belongs to: the box may sit on a child of the piece.
FurnitureController* GameManager::PieceOfNode(rt::Node* node) const {
    for (rt::Node* n = node; n != nullptr; n = n->Parent())
        if (auto* piece = n->GetComponent<FurnitureController>()) return piece;
    return nullptr;
}

float GameManager::SceneTime() const {
    return static_cast<float>(GetScene()->TimeSinceLoad());
}

void GameManager::LogLevelEvent(const std::string& name, std::optional<double> time) const {
    if (StatisticsController::Instance == nullptr || !level) return;
    EventAttributes attributes{{"stage", std::to_string(level->LvId())},
                               {"type", LevelTypeName(level->Type())}};
    if (time) attributes.emplace_back("time", *time);
    StatisticsController::Instance->LogEvent(name, attributes);
}
