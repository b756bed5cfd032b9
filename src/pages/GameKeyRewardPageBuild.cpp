// The key reward page's widgets: the title with the coin counter, the best-reward banner, the
// nine chests over their 3D view, the key row, the buttons and the won piece's pop-up.
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePageKey.h"
#include "pages/KeyRewardBoxController.h"
#include "pages/RewardFurniture.h"
#include "pages/RewardWidgets.h"
#include "pages/UiKit.h"
#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIParticles.h"

namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

// Canvas units from the middle of the screen (1080 × 1920), clear of the banner at the bottom.
const Vec2 kBannerAt{0.0f, 470.0f};
// The nine cells reach 480 units either way from here, so the grid runs from y 395 down to -565
// and ends just above the key row, whose top edge is at -580.
const Vec2 kGridAt{0.0f, -85.0f};
constexpr float kCell = 320.0f;
// Smaller than a cell, which leaves 30 units between neighbouring chest buttons, so a touch never
// falls on two of them.
constexpr float kChestSize = 290.0f;
const Vec2 kKeysAt{0.0f, -640.0f};
constexpr float kKeySize = 120.0f;
constexpr float kKeyGap = 160.0f;
// The same spot as the key row, and kNextAt is only 20 units lower. The video button, the next
// button and the keys therefore have to take turns on screen.
const Vec2 kObtainAt{0.0f, -640.0f};
const Vec2 kNoThanksAt{0.0f, -800.0f};
const Vec2 kNextAt{0.0f, -660.0f};

// Each 3D view has a stage of its own, far beyond the board camera's reach.
const Vec3 kChestStage{4000.0f, 0.0f, 0.0f};
// The stages stand 100 units apart, while the chests' view is only 10.2 units wide, so no stage
// reaches into its neighbour's picture.
const Vec3 kBannerStage{4100.0f, 0.0f, 0.0f};
const Vec3 kPopStage{4200.0f, 0.0f, 0.0f};
// World units per canvas unit in the chests' view: a chest cell is 3.2 units wide.
constexpr float kChestWorldPerUnit = 0.01f;
// The chests' view looks straight ahead with a pitch of 0, so the tilt that shows a chest's depth
// has to come from the chest itself. Being orthographic, the view shows this pose alike in each of
// the nine cells.
const Vec3 kChestPose{-24.0f, 14.0f, 0.0f};
// World units, taken off the height of each chest: 0.55 is 55 canvas units below the middle of its
// button.
constexpr float kChestDrop = 0.55f;

}  // namespace

// The order of the calls is the drawing order, because later children lie over earlier ones. The
// pop-up has to come last to cover the chests, keys and buttons.
void GameKeyRewardPage::BuildContent() {
    rt::Node& root = *content;
    const RewardWidgets::Counter counter = RewardPageTitle(root, UiKit::Text("key.title"));
    titleMoneyImage = counter.icon;
    titleMoneyNumber = counter.text;
    BuildBanner(root);
    BuildChests(root);
    BuildKeys(root);
    BuildButtons(root);
    BuildPopup(root);
    // The stages stay dark until the page opens.
    chestView_.SetActive(false);
    // The pop-up's view needs no line here, as BuildPopup has already switched it off.
    bannerView_.SetActive(false);
}

// The right half of the plate holds two alternatives in nearly the same place: the coin amount and
// the furniture piece. Both are built here and neither is hidden, so showing the banner means
// choosing one root and switching off the other.
void GameKeyRewardPage::BuildBanner(rt::Node& root) {
    rt::Image* plate = UiKit::Image(root, "BestReward", UiKit::Sprite("Badge"), {760.0f, 190.0f},
                                    UiKit::kCream, {0.5f, 0.5f}, kBannerAt);
    rt::Node& banner = plate->GetNode();
    UiKit::Label(banner, "Label", UiKit::Text("key.best"), 54.0f, {360.0f, 150.0f}, UiKit::kInk, {0.0f, 0.5f},
                 {40.0f, 0.0f})
        ->wrap = false;

    bestMoneyRoot = UiKit::Rect(banner, "bestMoneyRoot", {360.0f, 170.0f}, {1.0f, 0.5f}, {-30.0f, 0.0f});
    UiKit::Image(*bestMoneyRoot, "Coin", UiKit::Sprite("Coin"), Vec2(120.0f), UiKit::kWhite, {0.0f, 0.5f})
        ->raycastTarget = false;
    bestMoneyNumber = UiKit::Label(*bestMoneyRoot, "bestMoneyNumber", "+0", 76.0f, {230.0f, 150.0f},
                                   UiKit::kTerracotta, {1.0f, 0.5f});
    bestMoneyNumber->wrap = false;

    bestFurintureRoot =
        UiKit::Rect(banner, "bestFurintureRoot", {360.0f, 190.0f}, {1.0f, 0.5f}, {-20.0f, 0.0f});
    // The camera aims 0.35 above the stage's origin, because a piece stands on the origin and its
    // middle is higher up. A model put into this view has to be on kBannerLayer.
    bannerView_ = RewardModelView::Build(*bestFurintureRoot, {.name = "bestFurnitureImage",
                                                              .layer = kBannerLayer,
                                                              .stageAt = kBannerStage,
                                                              .size = {200.0f, 200.0f},
                                                              .anchor = {0.0f, 0.5f},
                                                              .at = {0.0f, 10.0f},
                                                              .distance = 1.9f,
                                                              .pitch = 22.0f,
                                                              .lookAt = {0.0f, 0.35f, 0.0f}});
    bestFurnitureImage = bannerView_.picture;
    // The turn sits on a parent node, so whichever piece is put under it is seen at an angle
    // without a change to the model's own rotation.
    bannerFurnitureRoot_ = bannerView_.stage->CreateChild("Furniture");
    bannerFurnitureRoot_->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    bestFurnitureName_ = UiKit::Label(*bestFurintureRoot, "bestFurnitureName", "", 40.0f, {170.0f, 150.0f},
                                      UiKit::kTerracotta, {1.0f, 0.5f});
}

// Builds each chest twice under one name: a model on the 3D stage and a transparent button in the
// canvas grid. The KeyRewardBoxController on the button's node holds pointers to both halves, and
// both positions come from the same `at`, which keeps them aligned.
void GameKeyRewardPage::BuildChests(rt::Node& root) {
    rt::Node* grid = UiKit::Rect(root, "Chests", Vec2(kCell * 3.0f), {0.5f, 0.5f}, kGridAt);
    // The highlights lie under the view, so a chosen chest stands in front of its glow.
    rt::Node* glows = UiKit::Fill(*grid, "Glows");
    // The view is 1020 units wide against the grid's 960, a margin of 30 on each side for the
    // parts of a tilted chest that stick out of its cell.
    const float viewSide = kCell * 3.0f + 60.0f;
    // The orthographic size is half the view's height in world units: 1020 * 0.5 * 0.01 = 5.1.
    // That makes one canvas unit of the picture show 0.01 world units, so chests land behind their
    // buttons. Changing the size without the orthographic size would shift them apart.
    chestView_ = RewardModelView::Build(*grid, {.name = "ChestView",
                                                .layer = kChestLayer,
                                                .stageAt = kChestStage,
                                                .size = Vec2(viewSide),
                                                .distance = 12.0f,
                                                .pitch = 0.0f,
                                                .orthographicSize = viewSide * 0.5f * kChestWorldPerUnit});
    const rt::Prefab& chest = rt::Assets::LoadPrefab(kBoxTemplate);
    for (int i = 0; i < kBoxCount; ++i) {
        // Fills the grid row by row from the top left, relying on the integer division i / 3 for
        // the row. Box1 (i = 0) gets (-320, 320), Box6 (i = 5) gets (320, 0) and Box9 (i = 8) gets
        // (320, -320).
        const Vec2 at((static_cast<float>(i % 3) - 1.0f) * kCell, (1.0f - static_cast<float>(i / 3)) * kCell);
        const std::string name = "Box" + std::to_string(i + 1);

        // The holder takes the position and the pose, which leaves the model's own transform as
        // the prefab has it, free for the clips of its animator.
        rt::Node* holder = chestView_.stage->CreateChild(name);
        // For Box1 this gives x = -3.2 and y = 3.2 - 0.55 = 2.65.
        holder->SetLocalPosition(
            Vec3(at.x * kChestWorldPerUnit, at.y * kChestWorldPerUnit - kChestDrop, 0.0f));
        holder->SetLocalEulerAngles(kChestPose);
        rt::Node* model = chest.Instantiate(*holder);
        // Done for the whole hierarchy, since the lid and other parts may be nodes of their own
        // and the view needs them on its layer too.
        model->SetLayerInHierarchy(kChestLayer);

        // Fully transparent, but it still takes touches: this is the pressable area over the
        // chest. The cells are added to the grid after the view, so the rewards and sparks beneath
        // them are drawn in front of the chests.
        rt::Image* hit = UiKit::Image(*grid, name, "", Vec2(kChestSize), Vec4(0.0f), {0.5f, 0.5f}, at);
        rt::Node& cell = hit->GetNode();
        auto* box = cell.AddComponent<KeyRewardBoxController>();
        box->keyRewardController = this;
        box->boxBtn = cell.AddComponent<rt::Button>();
        box->boxBtn->onClick = [box] { box->OnBoxBtnClick(); };
        box->box = model;
        box->boxAnimator = model->GetComponent<rt::Animator>();
        // The animator is looked up on the model's root node only. A prefab without one there
        // stops the building of the page at once, instead of leaving a null pointer for the moment
        // a chest is opened.
        if (!box->boxAnimator) throw rt::AssetError(kBoxTemplate + " has no clips");

        rt::Image* glow =
            UiKit::Image(*glows, name + "Glow", UiKit::Sprite("Card"), Vec2(kChestSize),
                         Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.55f), {0.5f, 0.5f}, at);
        glow->raycastTarget = false;
        // The glow belongs to the shared layer under the view and not to the cell, so it has to be
        // switched through this pointer; hiding the cell does not hide it.
        box->selectedBg = &glow->GetNode();

        // The coin reward and the furniture reward below fill the same square, so an opened chest
        // should show just one of the two roots.
        box->moneyRewardRoot = UiKit::Rect(cell, "moneyRewardRoot", Vec2(kChestSize));
        UiKit::Image(*box->moneyRewardRoot, "Coin", UiKit::Sprite("Coin"), Vec2(150.0f), UiKit::kWhite,
                     {0.5f, 0.5f}, {0.0f, 30.0f})
            ->raycastTarget = false;
        box->moneyNumberText = UiKit::Label(*box->moneyRewardRoot, "moneyNumberText", "0", 64.0f,
                                            {280.0f, 90.0f}, UiKit::kWhite, {0.5f, 0.0f}, {0.0f, 30.0f});
        box->moneyNumberText->wrap = false;

        box->rewardFurnitureRoot = UiKit::Rect(cell, "rewardFurnitureRoot", Vec2(kChestSize));
        box->furnitureImage =
            UiKit::Image(*box->rewardFurnitureRoot, "furnitureImage", UiKit::Sprite("RoundButton"),
                         Vec2(160.0f), UiKit::kPlum, {0.5f, 0.5f}, {0.0f, 30.0f});
        box->furnitureImage->raycastTarget = false;
        UiKit::Icon(box->furnitureImage->GetNode(), "Icon", "weekend", 100.0f);
        box->furnitureNameText = UiKit::Label(*box->rewardFurnitureRoot, "furnitureName", "", 40.0f,
                                              {290.0f, 80.0f}, UiKit::kWhite, {0.5f, 0.0f}, {0.0f, 20.0f});
        box->furnitureNameText->wrap = false;

        // A tiny node in the middle of the cell, from which the sparks fly out.
        rt::Node* burst = UiKit::Rect(cell, "openBoxEffect", Vec2(10.0f));
        box->openBoxEffect = burst->AddComponent<rt::UIParticles>();
        box->openBoxEffect->sprite = "UI/Common/Spark";
        box->openBoxEffect->burstCount = 14;
        box->openBoxEffect->lifetime = 0.7f;
        box->openBoxEffect->speedMin = 200.0f;
        box->openBoxEffect->speedMax = 520.0f;
        box->openBoxEffect->gravity = -600.0f;
        box->openBoxEffect->startSize = 44.0f;
        box->openBoxEffect->startColor = UiKit::kGold;
        // The same gold with no opacity, so the sparks fade away without changing their colour.
        box->openBoxEffect->endColor = Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.0f);
        // Seeds 1 to 9, one per chest, so that two chests do not throw the same pattern of sparks.
        box->openBoxEffect->seed = static_cast<std::uint64_t>(i + 1);
        // The list follows the node names with an offset of one: Box1 is at index 0.
        boxControllerList.push_back(box);
    }
}

// Places the keys at x -160, 0 and 160, with key i at index i - 1 of keyList. The 2.0 in the
// formula and the row's width of three gaps both assume three keys, so another kRefilledKeys needs
// them changed as well.
void GameKeyRewardPage::BuildKeys(rt::Node& root) {
    keyRoot = UiKit::Rect(root, "keyRoot", {kKeyGap * 3.0f, kKeySize}, {0.5f, 0.5f}, kKeysAt);
    for (int i = 1; i <= kRefilledKeys; ++i)
        keyList.push_back(
            GamePageKey::Build(*keyRoot, i, {(static_cast<float>(i) - 2.0f) * kKeyGap, 0.0f}, kKeySize));
}

void GameKeyRewardPage::BuildButtons(rt::Node& root) {
    obtainButton =
        RewardWidgets::VideoButton(root, "obtainButton", UiKit::Text("key.obtain"), {0.5f, 0.5f}, kObtainAt);
    obtainButton->onClick = [this] { OnObtainBtnClick(); };
    noThranksButton = RewardWidgets::TextButton(root, "noThranksButton", UiKit::Text("key.noThanks"),
                                                {0.5f, 0.5f}, kNoThanksAt);
    noThranksButton->onClick = [this] { OnNoThankBtnClick(); };
    // The text is expected on the button's own node; on a child node this lookup would not find
    // it.
    noThanksText = noThranksButton->GetNode().GetComponent<rt::Text>();
    nextButton = UiKit::WideButton(root, "nextButton", UiKit::Text("key.next"), "", {0.5f, 0.5f}, kNextAt,
                                   UiKit::kLeaf, {560.0f, 160.0f});
    nextButton->onClick = [this] { OnNextBtnClick(); };
}

void GameKeyRewardPage::BuildPopup(rt::Node& root) {
    rewardFurniturePop = UiKit::Fill(root, "rewardFurniturePop");
    // Added before the card, so the dimming lies behind it and over the rest of the page.
    RewardWidgets::Dim(*rewardFurniturePop);
    rt::Image* card = UiKit::Image(*rewardFurniturePop, "Card", UiKit::Sprite("Card"), {880.0f, 1060.0f},
                                   UiKit::kCream, {0.5f, 0.5f}, {0.0f, 60.0f});
    rt::Node& panel = card->GetNode();
    RewardWidgets::Heading(panel, "Heading", UiKit::Text("key.newFurniture"), {0.5f, 1.0f}, {0.0f, -90.0f},
                           84.0f, UiKit::kTerracotta);
    // Centred on the same point as the view and added before it, so the light shines from behind
    // the piece.
    RewardLight(panel, "Light", 620.0f, {0.0f, 80.0f});
    popView_ = RewardModelView::Build(panel, {.name = "RewardFurnitureView",
                                              .layer = kPopLayer,
                                              .stageAt = kPopStage,
                                              .size = {600.0f, 480.0f},
                                              .at = {0.0f, 80.0f},
                                              .distance = 2.4f,
                                              .pitch = 22.0f,
                                              .lookAt = {0.0f, 0.35f, 0.0f}});
    // Same turn, pitch and aim as on the banner, so the player sees the won piece from the angle
    // at which it was offered, only larger.
    rewardFurnitureRoot = popView_.stage->CreateChild("rewardFurnitureRoot");
    rewardFurnitureRoot->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    rewardFurnitureName_ = UiKit::Label(panel, "rewardFurnitureName", "", 64.0f, {800.0f, 100.0f},
                                        UiKit::kInk, {0.5f, 0.0f}, {0.0f, 290.0f});
    rewardFurnitureName_->wrap = false;
    rewardFurniturePopOkBtn = UiKit::WideButton(panel, "rewardFurniturePopOkBtn", UiKit::Text("key.ok"), "",
                                                {0.5f, 0.0f}, {0.0f, 110.0f}, UiKit::kLeaf, {420.0f, 150.0f});
    rewardFurniturePopOkBtn->onClick = [this] { OnRewardFurniturePopOkBtnClick(); };
    rewardFurniturePop->SetActive(false);
    // The view has a switch of its own besides the pop-up's node, so showing the pop-up with its
    // piece means turning on both.
    popView_.SetActive(false);
}
