// Level start: the fresh level record, the optional interstitial, the layout of the board, the
// key, the cover drop and the truck.
#include <exception>
#include <string>

#include "ads/AdManager.h"
#include "core/FurnitureController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "core/HoldModel.h"
#include "core/rules/BoardRules.h"
#include "core/vocab/GameEventManager.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "scene/CarController.h"
#include "scene/GameAudioManager.h"
#include "scene/GameEffectsModel.h"
#include "scene/SceneCameraRoot.h"

namespace {

constexpr int kFirstNormalPassWithInter = 2;
constexpr float kInterBreakSeconds = 0.3f;
constexpr float kCoverDropInterval = 0.15f;
constexpr int kKeysBeforeNoKeyLevels = 2;
constexpr int kFirstKeyLevel = 4;
constexpr int kKeyLevelPeriod = 3;
const char* const kInterPosition = "game_start";
const char* const kGameType = "default";

void KillTweensOfSubtree(const rt::Node& node) {
    rt::TweenManager::KillRegistered(node, nullptr, false);
    for (const rt::Node* child : node.Children()) KillTweensOfSubtree(*child);
}

// Stops at once what the subtree still plays (the tweens on its nodes, sequences included, and
// the routines of its components), then destroys it at the end of the frame.
void StopAndDestroy(rt::Node& node) {
    node.SetActive(false);
    KillTweensOfSubtree(node);
    node.Destroy();
}

bool IsKeyLevel(int lvId, LEVELTYPE type) {
    if (PlayerProgress().KeyCount() > kKeysBeforeNoKeyLevels || type == LEVELTYPE::BONUS) return false;
    if (lvId < kFirstKeyLevel) return false;
    return lvId == kFirstKeyLevel || lvId % kKeyLevelPeriod == 1;
}

}  // namespace

bool GameManager::ShouldShowInter() const {
    if (PlayerProgress().NormalPassLevel() < kFirstNormalPassWithInter) return false;
    if (ads_->AdRemoved()) return false;
    return ads_->IsInterReady(kInterPosition, kGameType);
}

void GameManager::StartGame() {
    StopLeftoverLevel();
    level = std::make_unique<LevelModel>();
    rollbackRunning_ = false;
    pileLoaded_ = false;

    LevelDataModel* data = ApplicationModel::GetNextLevel();
    level->SetCurrentLevelData(data);
    if (data != nullptr) {
        level->SetLvId(data->lvId);
        level->SetType(data->type);
    }
    startHold_ = HoldInput();
    level->SetStartGameTime(SceneTime());
    ResetGame();
    GameEventManager::SendOnGameStartEvent(level->LvId(), level->Type());
    if (data == nullptr) {
        rt::Log::Error("No level definition to play: the level list is empty or used up");
        return;
    }

    if (ShouldShowInter())
        ShowInter([this] { StartGameShowInterCallback(); });
    else
        StartGameShowInterCallback();
}

void GameManager::ResetGame() {
    // The pass move may still be carrying the board toward the truck.
    GetScene()->Tweens().KillTarget(*gameUI.furnitureRoot);
    gameUI.furnitureRoot->SetPosition(rt::Vec3(0.0f));
    gameUI.gameSceneCamera->ResetOption();
    std::vector<rt::Node*> cars = gameUI.carRoot->Children();
    for (rt::Node* car : cars) StopAndDestroy(*car);
}

// Whatever the last level still has running stops before the next one starts: its routines (the
// interstitial break; a reset ends by itself once its level is gone), the finger's hold, the
// hint, the caption, and the tweens, routines and callbacks of its pieces and its truck, which
// would otherwise play on until their nodes are freed at the end of the frame. Its lock holds
// expire with its record.
void GameManager::StopLeftoverLevel() {
    if (!level) return;
    StopAllRoutines();
    gameUI.adBreak->SetActive(false);
    HoldModel& hold = HoldModel::Instance();
    hold.isHold = false;
    hold.SetFurniture(nullptr);
    if (gameLearn != nullptr && gameLearn->IsPlaying()) gameLearn->StopPlayLearn();
    StopGameClunk();
    gameUI.gameClunk->GetNode().SetActive(false);
    // The pieces of a level left unsolved stand on the board (or in the pile holder); those of a
    // solved one may ride in its truck, which goes with the truck in ResetGame.
    for (FurnitureController* piece : level->FurnitureList()) {
        rt::Node* top = &piece->GetNode();
        while (top->Parent() != nullptr && top->Parent() != gameUI.furnitureRoot) top = top->Parent();
        if (top->Parent() == gameUI.furnitureRoot && top != gameUI.carRoot && !top->IsDestroyed())
            StopAndDestroy(*top);
    }
}

rt::Routine GameManager::WaitForInterShow(std::function<void()> callback) {
    gameUI.adBreak->SetActive(true);
    co_await rt::WaitSeconds{kInterBreakSeconds};
    ads_->ShowInter(kInterPosition, kGameType);
    gameUI.adBreak->SetActive(false);
    co_await rt::WaitSeconds{kInterBreakSeconds};
    if (callback) callback();
}

void GameManager::ShowInter(std::function<void()> callback) {
    StartRoutine(WaitForInterShow(std::move(callback)));
}

void GameManager::StartGameShowInterCallback() {
    ArrangeFurniture();
    SetKeyPostion();

    std::vector<FurnitureController*> covers;
    for (FurnitureController* piece : level->FurnitureList())
        if (piece->type == FurnitureType::COVER) covers.push_back(piece);

    audio_->PlayNext();
    const int coverCount = static_cast<int>(covers.size());
    for (int k = 1; k <= coverCount; ++k) {
        // Each drop holds the lock until its cover has landed and the landing is handled.
        auto hold = std::make_shared<LockHold>(HoldInput());
        covers[k - 1]->PlayCoverLandingAnimation(
            [this, coverCount, hold](int idx, rt::Vec3 position) {
                OnCoverLanded(idx, position, coverCount);
                hold->Release();
            },
            k, static_cast<float>(k - 1) * kCoverDropInterval);
    }

    CreateCar();
    LogLevelEvent("game_start");
}

void GameManager::OnCoverLanded(int idx, const rt::Vec3& position, int coverCount) {
    gameUI.gameEffects->PlayEffectFurnitureCoverLanding(position, idx);
    if (idx == coverCount && IsLearnLevel()) ShowLearnHint();
}

void GameManager::CreateCar() {
    const std::string path = "Prefabs/Cars/" + ApplicationModel::GetCurrentCar();
    try {
        rt::Node* car = rt::Assets::LoadPrefab(path).Instantiate(*gameUI.carRoot);
        level->SetCar(car->GetComponent<CarController>());
        if (level->Car() == nullptr)
            rt::Log::Error("Truck template " + path + " has no CarController");
        else
            level->Car()->Wire(*this, *audio_);
    } catch (const std::exception& e) {
        rt::Log::Error("Cannot create the truck: " + std::string(e.what()));
    }
}

void GameManager::ArrangeFurniture() {
    level->SetFurnitureList({});
    level->SetUnDoFurnitureList({});
    // The layout holds the lock by itself: the level start's hold ends here.
    startHold_.Release();
    LockHold layout = HoldInput();

    rules::CompactBoard board;
    try {
        board = rules::Compact(level->CurrentLevelData()->arrange2DList);
    } catch (const std::exception& e) {
        rt::Log::Error("Level " + std::to_string(level->LvId()) + " cannot be laid out: " + e.what());
    }
    gameUI.gameSceneCamera->ChangeCameraRootByCol(board.columns);

    const float columnCount = static_cast<float>(board.columns);
    const float rowCount = static_cast<float>(board.rows.size());
    const float rowOffset = board.columns == 4 ? 0.8f : 0.4f;
    for (std::size_t r = 0; r < board.rows.size(); ++r) {
        const float z = rowOffset + rowCount / 2.0f - static_cast<float>(r) - 0.5f;
        for (std::size_t c = 0; c < board.rows[r].size(); ++c) {
            const float x = static_cast<float>(c) + 0.5f - columnCount / 2.0f;
            InitFurniture(board.rows[r][c], rt::Vec3(x, 0.0f, z), static_cast<int>(r), static_cast<int>(c));
        }
    }
}

const rt::Prefab* GameManager::ChooseFurnitureTemplate(int cubeLabel, FurnitureType& type,
                                                       bool& isNewUnlock) {
    if (cubeLabel == 0) {
        type = FurnitureType::COVER;
        return gameUI.furnitureCover;
    }
    if (level->Type() == LEVELTYPE::BONUS) {
        type = FurnitureType::BONUS;
        const auto& list = gameUI.bonusCubeList;
        if (list.empty()) return nullptr;
        return list[static_cast<std::size_t>(rt::Random::Range(0, static_cast<int>(list.size())))];
    }
    type = FurnitureType::NORMAL;
    return ApplicationModel::GetFurniture(isNewUnlock);
}

void GameManager::InitFurniture(int cubeLabel, const rt::Vec3& localPosition, int row, int col) {
    if (cubeLabel < 0) return;
    FurnitureType type = FurnitureType::NORMAL;
    bool isNewUnlock = false;
    const rt::Prefab* prefab = nullptr;
    std::string reason = "no template";
    try {
        prefab = ChooseFurnitureTemplate(cubeLabel, type, isNewUnlock);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (prefab == nullptr) {
        rt::Log::Error("Level " + std::to_string(level->LvId()) + ": the piece at " +
                       RowColModel(row, col).ToString() + " is left out: " + reason);
        return;
    }
    rt::Node* node = prefab->Instantiate(*gameUI.furnitureRoot);
    rt::Node* label = nullptr;
    if (isNewUnlock) label = gameUI.newLableFurnitureTemplate->Instantiate(*node);
    auto* piece = node->AddComponent<FurnitureController>(*this);
    piece->Init(RowColModel(row, col), type, localPosition, isNewUnlock, label);
    level->FurnitureList().push_back(piece);
}

void GameManager::SetKeyPostion() {
    std::vector<FurnitureController*> candidates;
    for (FurnitureController* piece : level->FurnitureList())
        if (piece->type == FurnitureType::NORMAL) candidates.push_back(piece);
    if (!IsKeyLevel(level->LvId(), level->Type()) || candidates.empty()) return;

    const int index = rt::Random::Range(0, static_cast<int>(candidates.size()) - 1);
    FurnitureController* chosen = candidates[static_cast<std::size_t>(index)];
    chosen->key = gameUI.keyTemplate->Instantiate(chosen->GetNode());
    chosen->isKeyFurniture = true;
}
