// The level-complete page's widgets: the title with the coin counter, the skin's progress widget
// and turntable, the bonus decoration, the reward with its buttons, and the skin-complete group.
#include "pages/FlyCoinManager.h"
#include "pages/GamePassPage.h"
#include "pages/GamePassPageCarGroup.h"
#include "pages/GamePassPageCarTable.h"
#include "pages/RewardWidgets.h"
#include "pages/UiKit.h"
#include "progress/ApplicationModel.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"
#include "runtime/ui/UiPrefabs.h"

namespace {

using rt::Vec2;
using rt::Vec4;

// Canvas units from the middle of the screen (1080 × 1920), clear of the banner at the bottom.
// Wide enough that the turning picture's edges never come into a tall screen.
constexpr float kRaysDiameter = 2400.0f;
// The group is 720 × 480 around this point, so it covers y from 60 to 540. The truck's view below
// covers -410 to 150, so the two overlap between 60 and 150.
const Vec2 kCarGroupAt{0.0f, 300.0f};
const Vec2 kCarGroupSize{720.0f, 480.0f};
const Vec2 kCarViewAt{0.0f, -130.0f};
const Vec2 kCarViewSize{1000.0f, 560.0f};
// The turntable's stage, well away from the board, and the camera that films it into the view.
const rt::Vec3 kStagePosition{0.0f, -60.0f, 0.0f};
// An offset from the stage and not a world position: with the stage at y -60 the camera stands at
// y -55.4. Moving the stage therefore moves the camera with it.
const rt::Vec3 kCarCameraAt{0.0f, 4.6f, -10.5f};
constexpr float kCarCameraPitch = 18.0f;  // down onto the middle of the disc
constexpr float kCarCameraFieldOfView = 30.0f;
// One texture pixel for each canvas unit of kCarViewSize. The two must keep the same ratio, or the
// truck is stretched in the picture.
constexpr int kCarViewPixelsWide = 1000;
constexpr int kCarViewPixelsHigh = 560;
const Vec2 kRewardAt{0.0f, -400.0f};
// The first slot is used twice in each button group, so two buttons built here cover each other
// exactly if both are active.
const Vec2 kFirstButtonAt{0.0f, -585.0f};
const Vec2 kSecondButtonAt{0.0f, -755.0f};
// This and the counter's offset are used with the anchor (0.5, 1.0), so they run down from the
// parent's top edge and not from the middle of the screen.
const Vec2 kHeadingAt{0.0f, -215.0f};
const Vec2 kCounterAt{0.0f, -70.0f};

}  // namespace

// Registration comes first because a prefab can only create components whose names are known by
// then, and both the template loading and the turntable in BuildSkin depend on that.
void GamePassPage::BuildContent() {
    rt::ui::RegisterPrefabComponents();
    GamePassPageCarGroup::RegisterComponent();
    GamePassPageCarTable::RegisterComponent();
    LoadSkinTemplates();
    rt::Node& root = *content;
    RewardWidgets::Dim(root);
    openEffect = RewardWidgets::Rays(root, "openEffect", kRaysDiameter, {0.5f, 0.5f}, {0.0f, 200.0f});
    BuildTitle(root);
    BuildSkin(root);
    BuildBonus(root);
    BuildPassGroup(root);
    BuildScheduleComplete(root);
}

// The loaded prefabs are not kept. Each name in the list needs both a progress widget and a
// display truck, and a template that cannot be loaded stops the page from being built instead of
// failing when the player reaches that skin.
void GamePassPage::LoadSkinTemplates() {
    for (const std::string& skin : ApplicationModel::CarSkinNameList) {
        rt::Assets::LoadPrefab(kCarGroupFolder + skin);
        rt::Assets::LoadPrefab(GamePassPageCarTable::kRewardCarFolder + skin);
    }
}

void GamePassPage::BuildTitle(rt::Node& root) {
    titleGroup = UiKit::Rect(root, "titleGroup", {1080.0f, 500.0f}, {0.5f, 1.0f});
    RewardWidgets::Heading(*titleGroup, "Heading", UiKit::Text("pass.title"), {0.5f, 1.0f}, kHeadingAt);
    const RewardWidgets::Counter counter =
        RewardWidgets::CoinCounter(*titleGroup, "TitleMoney", {0.5f, 1.0f}, kCounterAt);
    titleMoneyImage = counter.icon;
    titleMoney = counter.text;
}

// When TargetSkin returns nothing, carGroupRoot simply stays empty.
void GamePassPage::BuildSkin(rt::Node& root) {
    BuildCarView(root);
    carGroupRoot = UiKit::Rect(root, "carGroupRoot", kCarGroupSize, {0.5f, 0.5f}, kCarGroupAt);
    // The widget of the skin being filled is there from the start, as a scene would hold it.
    if (const std::optional<std::string> target = TargetSkin()) ShowCarGroup(*target);
}

// The turntable stands on a stage of its own layer, which only its camera draws, into a texture
// that a picture on the page shows.
void GamePassPage::BuildCarView(rt::Node& root) {
    // The stage belongs to the scene and not to the page's content, so hiding the content does not
    // hide it. The table, the camera and the picture each have their own active flag, and all
    // three are off when this method ends.
    rt::Node* stage = GetScene()->CreateNode("GamePassPageCarStage");
    stage->SetPosition(kStagePosition);
    stage->SetLayer(kCarViewLayer);
    // The component is looked for on the instance's root only, so a table template that carries it
    // on a child is rejected below.
    carTable =
        rt::Assets::LoadPrefab(kCarTableTemplate).Instantiate(*stage)->GetComponent<GamePassPageCarTable>();
    if (!carTable) throw rt::AssetError(kCarTableTemplate + " has no GamePassPageCarTable");
    // The camera selects by layer, so a part of the table left on another layer would be missing
    // from the picture.
    carTable->GetNode().SetLayerInHierarchy(kCarViewLayer);
    // Switching the table on later is what plays its idle clip, through OnEnable.
    carTable->GetNode().SetActive(false);

    rt::Node* eye = stage->CreateChild("CarCamera");
    eye->SetLayer(kCarViewLayer);
    eye->SetLocalPosition(kCarCameraAt);
    eye->SetLocalEulerAngles({kCarCameraPitch, 0.0f, 0.0f});
    _carCamera = eye->AddComponent<rt::Camera>();
    _carCamera->fieldOfView = kCarCameraFieldOfView;
    _carCamera->clearFlags = rt::CameraClearFlags::SolidColor;
    // Alpha 0 leaves the texture transparent around the truck, so the page behind the picture
    // shows through.
    _carCamera->backgroundColor = Vec4(0.0f);
    // The mask has one bit for each layer: layer 5, for example, gives 1u << 5 = 32. The layer
    // number must stay below 32 for the shift to be valid.
    _carCamera->cullingMask = 1u << kCarViewLayer;
    // The camera and the picture share ownership of this texture. It has to be set before the
    // picture copies the pointer below.
    _carCamera->targetTexture = std::make_shared<rt::RenderTexture>(kCarViewPixelsWide, kCarViewPixelsHigh);
    eye->SetActive(false);

    rt::Node* view = UiKit::Rect(root, "carView", kCarViewSize, {0.5f, 0.5f}, kCarViewAt);
    auto* picture = view->AddComponent<rt::RawImage>();
    picture->renderTexture = _carCamera->targetTexture;
    // The picture only displays the truck, so it must not take taps from anything it overlaps.
    picture->raycastTarget = false;
    carView_ = view;
    view->SetActive(false);
}

// The group is built complete and then hidden, so showing the bonus needs no more than activating
// one node.
void GamePassPage::BuildBonus(rt::Node& root) {
    bonusGroup = UiKit::Rect(root, "bonusGroup", {900.0f, 600.0f}, {0.5f, 0.5f}, {0.0f, 260.0f});
    rt::Image* ribbon = UiKit::Image(*bonusGroup, "Ribbon", UiKit::Sprite("Badge"), {520.0f, 170.0f},
                                     UiKit::kPlum, {0.5f, 1.0f}, {0.0f, -20.0f});
    UiKit::Image(ribbon->GetNode(), "Star", UiKit::Sprite("Star"), Vec2(110.0f), UiKit::kWhite, {0.0f, 0.5f},
                 {20.0f, 0.0f});
    UiKit::Label(ribbon->GetNode(), "Label", UiKit::Text("pass.bonus"), 80.0f, {360.0f, 150.0f},
                 UiKit::kWhite, {1.0f, 0.5f}, {-30.0f, 0.0f})
        ->wrap = false;
    // Two coins lie side by side and the third sits 70 units higher between them. It is also the
    // larger one: i = 2 gives "Coin3", 300 units wide at (0, 10), against 240 for the others.
    const Vec2 pile[] = {{-150.0f, -60.0f}, {150.0f, -60.0f}, {0.0f, 10.0f}};
    for (int i = 0; i < 3; ++i)
        UiKit::Image(*bonusGroup, "Coin" + std::to_string(i + 1), UiKit::Sprite("Coin"),
                     Vec2(i == 2 ? 300.0f : 240.0f), UiKit::kWhite, {0.5f, 0.5f}, pile[i])
            ->raycastTarget = false;
    bonusGroup->SetActive(false);
}

// Two pairs of buttons share two slots: collect and furniture for the plain reward, video and
// no-thanks for the bonus. Code that shows this group has to leave only one pair active.
void GamePassPage::BuildPassGroup(rt::Node& root) {
    passGroup = UiKit::Fill(root, "passGroup");
    rt::Image* plate = UiKit::Image(*passGroup, "passGroupRewardMoney", UiKit::Sprite("Badge"),
                                    {460.0f, 170.0f}, UiKit::kCream, {0.5f, 0.5f}, kRewardAt);
    // The coin and the amount are children of this plate, so switching this node shows or hides
    // the whole reward.
    passGroupRewardMoney = &plate->GetNode();
    rt::Image* coin = UiKit::Image(*passGroupRewardMoney, "passGroupRewardMoneyImage", UiKit::Sprite("Coin"),
                                   Vec2(150.0f), UiKit::kWhite, {0.0f, 0.5f}, {50.0f, 0.0f});
    coin->raycastTarget = false;
    passGroupRewardMoneyImage = &coin->GetNode();
    passGroupRewardMoneyText = UiKit::Label(*passGroupRewardMoney, "passGroupRewardMoneyText", "+0", 96.0f,
                                            {220.0f, 150.0f}, UiKit::kInk, {1.0f, 0.5f}, {-40.0f, 0.0f});
    // Without wrapping, a long amount stays on one line even when it is wider than the 220 units
    // of its box.
    passGroupRewardMoneyText->wrap = false;

    rt::Button* collect = UiKit::WideButton(*passGroup, "passGroupCollectBtn", UiKit::Text("pass.collect"),
                                            "", {0.5f, 0.5f}, kFirstButtonAt, UiKit::kLeaf, {560.0f, 160.0f});
    // The handlers capture the page itself, so the buttons must not outlive it.
    collect->onClick = [this] { OnNormalCollectBtnClick(); };
    passGroupCollectBtn = &collect->GetNode();
    rt::Button* book =
        UiKit::WideButton(*passGroup, "passGroupGetFurnitureBtn", UiKit::Text("pass.getFurniture"), "weekend",
                          {0.5f, 0.5f}, kSecondButtonAt, UiKit::kOrange, {560.0f, 130.0f});
    book->onClick = [this] { OnFurnitureCollectionClick(); };
    passGroupGetFurnitureBtn = &book->GetNode();

    // From here on the bonus pair is built over the first two buttons, at the same positions.
    rt::Button* video =
        RewardWidgets::VideoButton(*passGroup, "passGroupBounsVideoCollectBtn",
                                   UiKit::Text("pass.bonusVideo"), {0.5f, 0.5f}, kFirstButtonAt);
    video->onClick = [this] { OnPassGroupBounsVideoBtnClick(); };
    passGroupBounsVideoCollectBtn = &video->GetNode();
    rt::Button* noThanks = RewardWidgets::TextButton(
        *passGroup, "passGroupBounsNoThanksBtn", UiKit::Text("pass.noThanks"), {0.5f, 0.5f}, kSecondButtonAt);
    noThanks->onClick = [this] { OnPassGroupBounsNoTnanksBtnClick(); };
    passGroupBounsNoThanksBtn = &noThanks->GetNode();
    passGroup->SetActive(false);
}

// The video and claim buttons share the first slot, so only one of them can be active at a time;
// the lose-it button has the second slot to itself.
void GamePassPage::BuildScheduleComplete(rt::Node& root) {
    scheduleCompleteGroup = UiKit::Fill(root, "scheduleCompleteGroup");
    RewardWidgets::Heading(*scheduleCompleteGroup, "Heading", UiKit::Text("pass.newTruck"), {0.5f, 1.0f},
                           kHeadingAt);
    rt::Button* video =
        RewardWidgets::VideoButton(*scheduleCompleteGroup, "scheduleCompleteVideoBtn",
                                   UiKit::Text("pass.getTruck"), {0.5f, 0.5f}, kFirstButtonAt);
    video->onClick = [this] { OnScheduleCompleteVideoBtnClick(); };
    scheduleCompleteVideoBtn = &video->GetNode();
    rt::Button* loseIt = RewardWidgets::TextButton(*scheduleCompleteGroup, "scheduleCompleteLoseItBtn",
                                                   UiKit::Text("pass.loseIt"), {0.5f, 0.5f}, kSecondButtonAt);
    loseIt->onClick = [this] { OnScheduleCompleteLoseItBtnClick(); };
    scheduleCompleteLoseItBtn = &loseIt->GetNode();
    // Built at the video button's position, with the callback that takes the truck without going
    // through the video button.
    rt::Button* claim =
        UiKit::WideButton(*scheduleCompleteGroup, "scheduleCompleteClaimBtn", UiKit::Text("pass.claim"), "",
                          {0.5f, 0.5f}, kFirstButtonAt, UiKit::kLeaf, {560.0f, 160.0f});
    claim->onClick = [this] { OnScheduleCompleteClaimBtnClick(); };
    scheduleCompleteClaimBtn = &claim->GetNode();
    scheduleCompleteGroup->SetActive(false);
}
