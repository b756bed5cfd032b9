#include "app/GameScene.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "core/GameLearnController.h"
#include "core/GameManager.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurniturePage.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageManager.h"
#include "pages/PageView3D.h"
#include "pages/SettingPage.h"
#include "pages/UiKit.h"
#include "progress/PieceTemplateCheck.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Environment.h"
#include "runtime/Graphic.h"
#include "runtime/Light.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/UiPrefabs.h"
#include "scene/CameraAutoFix.h"
#include "scene/CarController.h"
#include "scene/GameAudioManager.h"
#include "scene/GameEffectsModel.h"
#include "scene/SceneCameraRoot.h"
#include "util/DragThresholdUtil.h"

namespace {

using namespace GameSceneLayout;

constexpr int kLearnDotCount = 5;
// The UI: its camera's layer and depth (after the game camera), and the canvases' sort orders.
constexpr int kUiLayer = 5;
constexpr float kUiCameraDepth = 10.0f;
constexpr int kHudOrder = 0;
constexpr int kCaptionOrder = 10;
constexpr int kBoardPageOrder = 20;
constexpr int kRewardPageOrder = 30;
// The book opens from the HUD and over the level-complete page's shortcut to it; the gift page
// opens over it.
constexpr int kBookPageOrder = 33;
constexpr int kGiftPageOrder = 35;
constexpr int kCoinFlightOrder = 40;
constexpr int kAdBreakOrder = 50;

// Every template the scene needs, loaded before anything is built so that a missing one leaves
// the scene untouched.
struct GameSceneTemplates {
    const rt::Prefab* cover = nullptr;
    const rt::Prefab* key = nullptr;
    const rt::Prefab* newLabel = nullptr;
    std::vector<const rt::Prefab*> bonus;
    const rt::Prefab* effectFlipFurniture = nullptr;
    const rt::Prefab* effectFlipBonus = nullptr;
    const rt::Prefab* effectCoverLandingOne = nullptr;
    const rt::Prefab* effectCoverLandingTwo = nullptr;
    const rt::Prefab* learnFinger = nullptr;
};

GameSceneTemplates LoadTemplates() {
    GameSceneTemplates t;
    t.cover = &rt::Assets::LoadPrefab("Prefabs/Game/Cover");
    t.key = &rt::Assets::LoadPrefab("Prefabs/Game/Key");
    t.newLabel = &rt::Assets::LoadPrefab("Prefabs/Game/NewLabel");
    for (int i = 1; i <= kBonusTemplateCount; ++i)
        t.bonus.push_back(&rt::Assets::LoadPrefab("Prefabs/Game/Bonus" + std::to_string(i)));
    PieceTemplateCheck::Validate(*t.cover);
    for (const rt::Prefab* bonus : t.bonus) PieceTemplateCheck::Validate(*bonus);
    t.effectFlipFurniture = &rt::Assets::LoadPrefab("Prefabs/Game/EffectFlipFurniture");
    t.effectFlipBonus = &rt::Assets::LoadPrefab("Prefabs/Game/EffectFlipBonus");
    t.effectCoverLandingOne = &rt::Assets::LoadPrefab("Prefabs/Game/EffectCoverLandingOne");
    t.effectCoverLandingTwo = &rt::Assets::LoadPrefab("Prefabs/Game/EffectCoverLandingTwo");
    t.learnFinger = &rt::Assets::LoadPrefab("Prefabs/Game/LearnFinger");
    return t;
}

// What the steps below build and the puzzle controller is wired with at the end.
struct GameSceneParts {
    rt::Node* furnitureRoot = nullptr;
    rt::Node* carRoot = nullptr;
    SceneCameraRoot* cameraRig = nullptr;
    rt::Camera* camera = nullptr;
    GameEffectsModel* effects = nullptr;
    GameLearnController* learn = nullptr;
    rt::Image* clunk = nullptr;
    rt::Node* adBreak = nullptr;
    rt::Camera* uiCamera = nullptr;
    PageManager* pages = nullptr;
};

rt::MeshRenderer* AddMesh(rt::Node& node, rt::MeshShape shape, const rt::Vec3& size, const rt::Vec4& color,
                          const rt::Vec3& offset = rt::Vec3(0.0f)) {
    auto* mesh = node.AddComponent<rt::MeshRenderer>();
    mesh->shape = shape;
    mesh->size = size;
    mesh->offset = offset;
    mesh->color = color;
    return mesh;
}

// The floor is the renderer's endless ground under the scene's sky; the pad is a mesh of ours.
void BuildGround(rt::Scene& scene) {
    rt::Node* ground = scene.CreateNode("Ground");
    auto* environment = ground->AddComponent<rt::Environment>();
    environment->groundColor = kFloorColor;
    environment->skyTop = kSkyTop;
    environment->skyHorizon = kSkyHorizon;
    environment->ambientSky = kAmbientSky;
    environment->ambientGround = kAmbientGround;
    rt::Node* sun = ground->CreateChild("Sun");
    sun->SetEulerAngles(kSunEulerAngles);
    sun->AddComponent<rt::Light>()->intensity = kSunIntensity;

    rt::Node* pad = ground->CreateChild("BoardMat");
    const rt::Vec3 edge(2.0f * kPadEdge, 0.0f, 2.0f * kPadEdge);
    AddMesh(*pad, rt::MeshShape::Box, kPadSize, kPadEdgeColor, kPadCentre)->castShadows = false;
    AddMesh(*pad->CreateChild("Inner"), rt::MeshShape::Box, kPadSize - edge + rt::Vec3(0.0f, 0.004f, 0.0f),
            kPadColor, kPadCentre)
        ->castShadows = false;
}

void BuildBoardRoots(rt::Scene& scene, GameSceneParts& parts) {
    parts.furnitureRoot = scene.CreateNode("FurnitureRoot");
    parts.carRoot = parts.furnitureRoot->CreateChild("CarRoot");
    parts.carRoot->SetLocalPosition(kCarRootLocalPosition);
}

void BuildCameraRig(rt::Scene& scene, GameSceneParts& parts) {
    rt::Node* rig = scene.CreateNode("CameraRig");
    rig->SetPosition(kRigRootPosition);
    rig->SetEulerAngles(kRigRootEulerAngles);

    rt::Node* fourCol = rig->CreateChild("CameraFourCol");
    fourCol->SetPosition(kCameraFourCol);
    rt::Node* threeCol = rig->CreateChild("CameraThreeCol");
    threeCol->SetPosition(kCameraThreeCol);

    rt::Node* cameraNode = rig->CreateChild("GameCamera");
    cameraNode->SetLocalEulerAngles(rt::Vec3(kCameraPitch, 0.0f, 0.0f));
    parts.camera = cameraNode->AddComponent<rt::Camera>();
    parts.camera->fieldOfView = kCameraFieldOfView;
    // The pages' 3D views, and the level-complete page's turntable, have cameras of their own.
    parts.camera->cullingMask = ~(PageView3D::kLayerMask | (1u << GamePassPage::kCarViewLayer));
    cameraNode->AddComponent<CameraAutoFix>();
    scene.SetMainCamera(parts.camera);

    // Its pose is recorded when the component is added, so the rig is placed first.
    parts.cameraRig = rig->AddComponent<SceneCameraRoot>();
    parts.cameraRig->root = rig;
    parts.cameraRig->_camera = parts.camera;
    parts.cameraRig->cameraFourCol = fourCol;
    parts.cameraRig->cameraThreeCol = threeCol;
    parts.cameraRig->rotatePass = kRotatePass;
    parts.cameraRig->rotatePassCar = kRotatePassCar;
    parts.cameraRig->passMove = kPassMove;
    parts.cameraRig->ChangeCameraRootByCol(4);
}

rt::Node* InstantiateHidden(const rt::Prefab& prefab, rt::Node& parent) {
    rt::Node* node = prefab.Instantiate(parent);
    node->SetActive(false);
    return node;
}

void BuildEffects(rt::Scene& scene, const GameSceneTemplates& templates, GameSceneParts& parts) {
    rt::Node* node = scene.CreateNode("Effects");
    parts.effects = node->AddComponent<GameEffectsModel>();
    parts.effects->effectFlipFurniture = InstantiateHidden(*templates.effectFlipFurniture, *node);
    parts.effects->effectFlipBonus = InstantiateHidden(*templates.effectFlipBonus, *node);
    parts.effects->effectFurnitureCoverLandingOne =
        InstantiateHidden(*templates.effectCoverLandingOne, *node);
    parts.effects->effectFurnitureCoverLandingTwo =
        InstantiateHidden(*templates.effectCoverLandingTwo, *node);
}

// The hint's dots are small round beads, so the five of them read as a dotted path; the finger
// prefab points its tip at the hint's start, as the finger's offset from the dots expects.
void BuildLearn(rt::Scene& scene, const GameSceneTemplates& templates, GameSceneParts& parts) {
    rt::Node* node = scene.CreateNode("GameLearn");
    parts.learn = node->AddComponent<GameLearnController>();
    rt::Node* learnRoot = node->CreateChild("LearnRoot");
    learnRoot->SetActive(false);
    parts.learn->learnRoot = learnRoot;
    for (int i = 0; i < kLearnDotCount; ++i) {
        rt::Node* dot = learnRoot->CreateChild("Round" + std::to_string(i));
        dot->SetLocalEulerAngles(rt::Vec3(kLearnDotTilt, 0.0f, 0.0f));
        dot->SetLocalScale(rt::Vec3(0.0f));
        AddMesh(*dot, rt::MeshShape::Sphere, rt::Vec3(kLearnDotSize), kLearnDotColor);
        parts.learn->learnRoundList.push_back(dot);
    }
    parts.learn->learnFinger = templates.learnFinger->Instantiate(*learnRoot);
}

// The event system comes first in the scene, so that button handlers run before the game's update
// in each frame; its drag threshold follows the screen's pixel density.
void BuildEventSystem(rt::Scene& scene) {
    rt::Node* node = scene.CreateNode("EventSystem");
    node->AddComponent<rt::ui::EventSystem>();
    node->AddComponent<DragThresholdUtil>();
}

rt::Camera* BuildUiCamera(rt::Scene& scene) {
    rt::Node* node = scene.CreateNode("UICamera");
    node->SetLayer(kUiLayer);
    auto* camera = node->AddComponent<rt::Camera>();
    camera->orthographic = true;
    camera->clearFlags = rt::CameraClearFlags::Nothing;
    camera->cullingMask = 1u << kUiLayer;
    camera->depth = kUiCameraDepth;
    return camera;
}

// A page on a canvas of its own sort order, filling the screen, its content closed or open.
template <class Page>
Page* AddPage(rt::Node& pages, const std::string& name, int sortOrder, bool contentActive = false) {
    rt::Node* node = UiKit::Fill(pages, name);
    auto* canvas = node->AddComponent<rt::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortOrder = sortOrder;
    auto* page = node->AddComponent<Page>();
    rt::Node* content = UiKit::Fill(*node, "Content");
    content->SetActive(contentActive);
    page->content = content;
    page->BuildContent();
    return page;
}

void BuildPages(rt::Node& canvas, GameSceneParts& parts) {
    rt::Node* pages = UiKit::Fill(canvas, "Pages");
    auto* manager = pages->AddComponent<PageManager>();
    parts.pages = manager;
    manager->gamePage = AddPage<GamePage>(*pages, "GamePage", kHudOrder, true);
    manager->gamePage->uiCamera = parts.uiCamera;
    manager->settingPage = AddPage<SettingPage>(*pages, "SettingPage", kBoardPageOrder);
    manager->gamePassPage = AddPage<GamePassPage>(*pages, "GamePassPage", kRewardPageOrder);
    manager->furniturePage = AddPage<FurniturePage>(*pages, "FurniturePage", kBookPageOrder);
    manager->flyCoin = AddPage<FlyCoinManager>(*pages, "FlyCoin", kCoinFlightOrder);
    manager->furnitureGiftPage = AddPage<FurnitureGiftPage>(*pages, "FurnitureGiftPage", kGiftPageOrder);
    manager->surpriseGiftPage = AddPage<GameSurpriseGiftPage>(*pages, "SurpriseGiftPage", kRewardPageOrder);
    manager->keyRewardPage = AddPage<GameKeyRewardPage>(*pages, "KeyRewardPage", kRewardPageOrder);
}

// The caption that pops up as a truck door closes: a comic burst with its word, faded together.
rt::Image* BuildClunk(rt::Node& canvas) {
    rt::Node* layer = UiKit::Fill(canvas, "ClunkCanvas");
    auto* sorting = layer->AddComponent<rt::Canvas>();
    sorting->overrideSorting = true;
    sorting->sortOrder = kCaptionOrder;
    rt::Image* burst =
        UiKit::Image(*layer, "GameClunk", UiKit::Sprite("Burst"), {460.0f, 300.0f}, UiKit::kWhite);
    burst->raycastTarget = false;
    burst->alphaToChildren = true;
    burst->SetAlpha(0.0f);
    rt::Text* word = UiKit::Label(burst->GetNode(), "Word", UiKit::Text("hud.clunk"), 96.0f, {420.0f, 200.0f},
                                  UiKit::kTerracotta);
    word->wrap = false;
    burst->GetNode().SetActive(false);
    return burst;
}

rt::Node* BuildAdBreak(rt::Node& canvas) {
    rt::Node* node = UiKit::Fill(canvas, "AdBreak");
    auto* sorting = node->AddComponent<rt::Canvas>();
    sorting->overrideSorting = true;
    sorting->sortOrder = kAdBreakOrder;
    rt::Image* dim = node->AddComponent<rt::Image>();
    dim->color = UiKit::kDim;
    UiKit::Label(*node, "Title", UiKit::Text("adBreak.title"), 72.0f, {900.0f, 160.0f}, UiKit::kWhite);
    node->SetActive(false);
    return node;
}

void BuildCanvas(rt::Scene& scene, GameSceneParts& parts) {
    parts.uiCamera = BuildUiCamera(scene);
    rt::Node* canvas = scene.CreateNode("Canvas");
    auto* root = canvas->AddComponent<rt::Canvas>();
    root->worldCamera = parts.uiCamera;
    parts.clunk = BuildClunk(*canvas);
    parts.adBreak = BuildAdBreak(*canvas);
    BuildPages(*canvas, parts);
}

GameManager* BuildGameManager(rt::Scene& scene, const GameSceneTemplates& templates,
                              const GameSceneParts& parts) {
    rt::Node* node = scene.CreateNode("GameManager");
    auto* manager = node->AddComponent<GameManager>();
    GameUIModel& ui = manager->gameUI;
    ui.furnitureRoot = parts.furnitureRoot;
    ui.furnitureCover = templates.cover;
    ui.keyTemplate = templates.key;
    ui.newLableFurnitureTemplate = templates.newLabel;
    ui.bonusCubeList = templates.bonus;
    ui.gameEffects = parts.effects;
    ui.gameSceneCamera = parts.cameraRig;
    ui.carRoot = parts.carRoot;
    ui.gameClunk = parts.clunk;
    ui.gameCamera = parts.camera;
    ui.adBreak = parts.adBreak;
    manager->gameLearn = parts.learn;
    parts.learn->gameManager = manager;
    return manager;
}

// The executables keep the sound manager in their persistent scene; a scene built on its own
// (tools, tests) gets one of its own so that every sound call has a receiver.
GameAudioManager& EnsureGameAudio(rt::Scene& scene) {
    if (!GameAudioManager::Instance) CreateGameAudio(scene);
    return *GameAudioManager::Instance;
}

template <class Service>
Service& RequireService(Service* service, const char* what) {
    if (!service) throw std::logic_error(std::string("the game scene needs ") + what + " created first");
    return *service;
}

// The calls that run up the folders are wired here, once; the controller and the pages check
// that nothing is missing, and from then on take what they were given.
void WireGame(GameManager& manager, PageManager& pages, GameAudioManager& audio) {
    AdManager& ads = RequireService(AdManager::Instance, "the ad service (AdManager)");
    StatisticsController& stats =
        RequireService(StatisticsController::Instance, "the analytics service (StatisticsController)");
    pages.Wire(manager, ads, audio);
    pages.CheckWiring();
    manager.Wire(*pages.gamePage, pages, audio, ads, stats);
    manager.CheckWiring();
}

}  // namespace

void BuildGameScene(rt::Scene& scene) {
    CarController::RegisterComponent();
    rt::ui::RegisterPrefabComponents();
    const GameSceneTemplates templates = LoadTemplates();
    GameSceneParts parts;
    BuildEventSystem(scene);
    BuildGround(scene);
    BuildBoardRoots(scene, parts);
    BuildCameraRig(scene, parts);
    BuildEffects(scene, templates, parts);
    BuildLearn(scene, templates, parts);
    BuildCanvas(scene, parts);
    GameAudioManager& audio = EnsureGameAudio(scene);
    GameManager* manager = BuildGameManager(scene, templates, parts);
    WireGame(*manager, *parts.pages, audio);
}
