/*
 * Acts as the scene's single game controller and answers questions about the level being played,
 * passing many of them on to level. Wire supplies the outside services and CheckWiring confirms
 * them; Start uses them, so wiring has to come first. Awake keeps the first instance and retires
 * later ones, and OnDestroy frees the slot for the next scene. Without a level, queries return
 * neutral values such as 0, false or null, and setters do nothing.
 */
#include "core/GameManager.h"

#include <stdexcept>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/HoldModel.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

GameManager* GameManager::Instance = nullptr;

UserDataModel& PlayerProgress() {
    // ApplicationModel's data wins over the shared instance when both exist.
    return ApplicationModel::userData != nullptr ? *ApplicationModel::userData : *UserDataModel::Instance();
}

void GameManager::Awake() {
    if (Instance != nullptr && Instance != this) {
        // Makes Start and Update return at once should they still run on this node, so a duplicate
        // never starts a second game.
        duplicate_ = true;
        GetNode().Destroy();
        return;
    }
    Instance = this;
}

void GameManager::Wire(HudPort& hud, PassPageOpener& passPages, GameAudioManager& audio, AdManager& ads,
                       StatisticsController& stats) {
    hud_ = &hud;
    passPages_ = &passPages;
    audio_ = &audio;
    ads_ = &ads;
    stats_ = &stats;
}

void GameManager::CheckWiring() const {
    // Names are gathered first and thrown as one message, so a single run reports everything
    // missing, for example "gameLearn, the HUD".
    std::string missing;
    auto need = [&missing](bool present, const char* name) {
        if (!present) missing += std::string(missing.empty() ? "" : ", ") + name;
    };
    need(gameUI.furnitureRoot, "gameUI.furnitureRoot");
    need(gameUI.furnitureCover, "gameUI.furnitureCover");
    need(gameUI.keyTemplate, "gameUI.keyTemplate");
    need(gameUI.newLableFurnitureTemplate, "gameUI.newLableFurnitureTemplate");
    need(gameUI.gameEffects, "gameUI.gameEffects");
    need(gameUI.gameSceneCamera, "gameUI.gameSceneCamera");
    need(gameUI.carRoot, "gameUI.carRoot");
    need(!gameUI.bonusCubeList.empty(), "gameUI.bonusCubeList");
    for (const rt::Prefab* bonus : gameUI.bonusCubeList) need(bonus, "an entry of gameUI.bonusCubeList");
    need(gameUI.gameClunk, "gameUI.gameClunk");
    need(gameUI.gameCamera, "gameUI.gameCamera");
    need(gameUI.adBreak, "gameUI.adBreak");
    need(gameLearn, "gameLearn");
    // A null gameLearn passes here because the check above has already reported it, and the short
    // circuit keeps it from being dereferenced.
    need(gameLearn == nullptr || gameLearn->gameManager == this, "gameLearn.gameManager");
    need(hud_, "the HUD");
    need(passPages_, "the pages after a pass");
    need(audio_, "the sound manager");
    need(ads_, "the ad service");
    need(stats_, "the analytics service");
    if (!missing.empty()) throw std::logic_error("GameManager is not wired: " + missing + " missing");
}

void GameManager::Start() {
    if (duplicate_) return;
    StartGame();
    if (!ads_->AdRemoved()) ads_->ShowBanner();
}

void GameManager::Update(float /*deltaTime*/) {
    if (duplicate_) return;
    MouseOption();
}

void GameManager::OnDestroy() {
    // A duplicate going away must leave Instance and the real controller's held piece alone.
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

LockHold GameManager::HoldInput(LockHold::Kind kind) {
    // Without a level the caller gets a default LockHold, so it can handle the result the same way
    // in both cases.
    return level ? LockHold(*level, kind) : LockHold();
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
    return level && level->LiveHolds() > 0;
}

bool GameManager::IsRollingBack() const {
    return level && level->LiveRollbacks() > 0;
}

bool GameManager::IsLearnLevel() const {
    return level && ApplicationModel::IsLearnLevel(level->Type(), level->LvId());
}

// Looks up a piece by where it began, wherever it is now. After the piece of (0, 1) flips onto (0,
// 2), the cell (0, 1) still finds it here, while FindBaseAt no longer does.
FurnitureController* GameManager::FindPieceByInitRowCol(const RowColModel& cell) const {
    if (!level) return nullptr;
    for (FurnitureController* piece : level->FurnitureList())
        if (piece->initRowCol.Equals(cell)) return piece;
    return nullptr;
}

FurnitureController* GameManager::FindBaseAt(const RowColModel& cell) const {
    if (!level) return nullptr;
    // Both cells must match, which leaves out pieces carried here from elsewhere and pieces that
    // started here but have moved on.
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
    if (!level) return;
    EventAttributes attributes{{"stage", std::to_string(level->LvId())},
                               {"type", LevelTypeName(level->Type())}};
    // Tests whether a time was given, not its value, so a time of 0 is still sent.
    if (time) attributes.emplace_back("time", *time);
    stats_->LogEvent(name, attributes);
}
