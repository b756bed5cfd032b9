/*
 * Builds the display that lies over the board during a level and keeps it in step with the game.
 * BuildContent creates the widgets once, most of the changing ones hidden; two game events then
 * drive them. The start of a level puts them back to their initial state, and the end of the
 * furniture loading brings up the door button with its prompt and tapping finger, until a press on
 * that button clears the hints and closes the door. Button presses are passed on to the game or
 * open other pages, and Update fades the whole display out while a reward page is up.
 */
#include "pages/GamePage.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/vocab/GameEventManager.h"
#include "pages/FurniturePage.h"
#include "pages/GamePageKey.h"
#include "pages/GamePageKeys.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "pages/UiKit.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"
#include "runtime/ui/UiPrefabs.h"
#include "scene/GameAudioManager.h"
#include "util/UIAutoFix.h"

namespace {

using rt::Vec2;
using rt::Vec4;

constexpr int kKeySlots = 3;
constexpr float kSlotSize = 120.0f;
constexpr float kSlotGap = 24.0f;
// The reset button's attention: a halo behind it swelling in and out.
constexpr float kAttentionSeconds = 0.45f;
constexpr float kAttentionAlpha = 0.85f;
// Names the clip and also selects it as the default, so both uses have to stay the same string.
const char* const kAttentionClip = "attention";

}  // namespace

// The events are static and can outlive the page, and the callbacks capture `this`. The returned
// tokens are kept so that Unsubscribe can take the callbacks out again before the page is gone.
void GamePage::Awake() {
    BasePage::Awake();
    startSub_ = GameEventManager::OnGameStartEvent.Subscribe(
        [this](std::int32_t lvId, LEVELTYPE type) { OnGameStartEvent(lvId, type); });
    loadSub_ =
        GameEventManager::OnFurnitureLoadFinshedEvent.Subscribe([this] { OnFurnitureLoadFinshedEvent(); });
}

void GamePage::OnDestroy() {
    Unsubscribe();
}

GamePage::~GamePage() {
    Unsubscribe();
}

// Called from both OnDestroy and the destructor, whichever comes first. A token of 0 means not
// subscribed, and zeroing them makes the second call do nothing.
void GamePage::Unsubscribe() {
    if (startSub_) GameEventManager::OnGameStartEvent.Unsubscribe(startSub_);
    if (loadSub_) GameEventManager::OnFurnitureLoadFinshedEvent.Unsubscribe(loadSub_);
    startSub_ = 0;
    loadSub_ = 0;
}

// The order matters: the prefab components are registered before BuildKeyRow loads the flying
// key's prefab, and the touch pass and the screen fix come after the builders because they work on
// the nodes that exist by then.
void GamePage::BuildContent() {
    rt::ui::RegisterPrefabComponents();
    rt::Node& root = *content;
    BuildTopBar(root);
    BuildKeyRow(root);
    BuildBottomBar(root);
    BuildDoor(root);
    // Walks the tree once, so a picture added to the page after this point keeps its own touch
    // setting and may block the board.
    PassTouchesThroughDecorations(root);
    hudGroup_ = root.AddComponent<rt::CanvasGroup>();
    // On phones taller than the design the top bar comes down and the bottom bar up, clear of
    // the screen's rounded corners and notch.
    auto* fix = root.AddComponent<UIAutoFix>();
    // These names have to match those given in the builders. Groups are moved as a whole: the
    // warning badge follows FurnitureBtn, and the reset halo follows ResetGroup together with its
    // button.
    for (const char* top : {"SettingBtn", "FurnitureBtn", "LevelPlate", "keyGroup"})
        fix->UIAdaptList.push_back({AnchorPreSet::TOP, root.FindChild(top)});
    // The door button, its prompt and the finger are all listed, so they shift together and the
    // fingertip stays on the button.
    for (const char* bottom : {"unDOBtn", "ResetGroup", "passGameButton", "passGamePrompt", "passGameFinger"})
        fix->UIAdaptList.push_back({AnchorPreSet::BUTTOM, root.FindChild(bottom)});
    fix->Apply();
}

// The HUD lies over the board: only its buttons take presses. The level plate, the key row and
// the other pictures let a touch through to the stacks beneath them.
void GamePage::PassTouchesThroughDecorations(rt::Node& node) {
    // Stops at a button and leaves its whole subtree alone, so the button's own picture can still
    // be hit. A plain group is walked through: under ResetGroup the halo lets touches pass while
    // ResetBtn keeps them.
    if (node.GetComponent<rt::Button>()) return;
    if (auto* graphic = node.GetComponent<rt::Graphic>()) graphic->raycastTarget = false;
    for (rt::Node* child : node.Children()) PassTouchesThroughDecorations(*child);
}

// The reward pages come with their own title and coin counter; the HUD under their dim would
// only show through them (the level plate behind the counter, the door button behind the
// buttons), so it makes way while they are up.
void GamePage::Update(float deltaTime) {
    // The group is added near the end of BuildContent, so there is nothing to fade before that.
    if (!hudGroup_) return;
    const float target = Pages().ShownPassPage() ? 0.0f : 1.0f;
    const float step = deltaTime / kHudFadeSeconds;
    // Moves the opacity by one step towards the target and clamps it there: with target 1, a step
    // of 0.1 takes 0.95 to 1 and not to 1.05. A full fade lasts kHudFadeSeconds, and when the
    // target changes midway the fade turns back from the current value without a jump.
    hudGroup_->alpha = target > hudGroup_->alpha ? std::min(target, hudGroup_->alpha + step)
                                                 : std::max(target, hudGroup_->alpha - step);
}

void GamePage::BuildTopBar(rt::Node& root) {
    rt::Button* settings = UiKit::IconButton(root, "SettingBtn", "settings", {0.0f, 1.0f}, {70.0f, -90.0f});
    settings->onClick = [this] { OnSettingBtnClick(); };
    rt::Button* book = UiKit::IconButton(root, "FurnitureBtn", "weekend", {1.0f, 1.0f}, {-70.0f, -90.0f});
    book->onClick = [this] { OnFurnitureBtnClick(); };
    rt::Image* badge = UiKit::Image(book->GetNode(), "enableBuyFurnitureLable", UiKit::Sprite("Badge"),
                                    Vec2(56.0f), UiKit::kTerracotta, {1.0f, 1.0f}, {8.0f, 8.0f});
    UiKit::Icon(badge->GetNode(), "Icon", "priority_high", 40.0f);
    enableBuyFurnitureLable = &badge->GetNode();
    enableBuyFurnitureLable->SetActive(false);

    rt::Image* plate = UiKit::Image(root, "LevelPlate", UiKit::Sprite("Badge"), {330.0f, 160.0f},
                                    UiKit::kCream, {0.5f, 1.0f}, {0.0f, -80.0f});
    levelText = UiKit::Label(plate->GetNode(), "levelText", UiKit::Text("hud.stage") + "1", 58.0f,
                             {320.0f, 150.0f}, UiKit::kInk);
    levelText->lineSpacing = 0.9f;
    rt::Image* bonus =
        UiKit::Image(plate->GetNode(), "bonusImg", UiKit::Sprite("Badge"), {330.0f, 160.0f}, UiKit::kPlum);
    UiKit::Image(bonus->GetNode(), "Star", UiKit::Sprite("Star"), Vec2(96.0f), UiKit::kWhite, {0.0f, 0.5f},
                 {12.0f, 0.0f});
    UiKit::Label(bonus->GetNode(), "Label", UiKit::Text("hud.bonus"), 58.0f, {210.0f, 150.0f}, UiKit::kWhite,
                 {1.0f, 0.5f}, {-14.0f, 0.0f});
    // The bonus sign is as large as the plate and added after the level text, so it covers the
    // plate when shown. OnGameStartEvent switches between the two.
    bonusImg = &bonus->GetNode();
    bonusImg->SetActive(false);
}

void GamePage::BuildKeyRow(rt::Node& root) {
    // Three slots and two gaps: 3 * 120 + 2 * 24 = 408 units.
    const float width = kKeySlots * kSlotSize + (kKeySlots - 1) * kSlotGap;
    rt::Node* row = UiKit::Rect(root, "keyGroup", {width, kSlotSize}, {0.5f, 1.0f}, {0.0f, -270.0f});
    keyGroup = row->AddComponent<GamePageKeys>();
    // Keeps a pointer to the loaded prefab and not a copy, so the prefab has to stay loaded as
    // long as the key row may use it.
    keyGroup->keyFlyTemplate = &rt::Assets::LoadPrefab(kFlyKeyTemplate);
    for (int i = 0; i < kKeySlots; ++i) {
        // The centre of slot i, counted from the middle of the row: -204 + 60 = -144 for the
        // first, then 0 and 144.
        const float x = -width * 0.5f + kSlotSize * 0.5f + i * (kSlotSize + kSlotGap);
        GamePageKey* slot = GamePageKey::Build(*row, i + 1, {x, 0.0f}, kSlotSize);
        keyGroup->keyList.push_back(slot);
    }
    // Runs after the template and the slots have been handed over, so that Init finds them in
    // place.
    keyGroup->Init();
    // The row stays out of sight until FlyKey shows it for a key on its way.
    row->SetActive(false);
}

void GamePage::BuildBottomBar(rt::Node& root) {
    unDOBtn = UiKit::IconButton(root, "unDOBtn", "undo", {0.0f, 0.0f}, {70.0f, 90.0f});
    unDOBtn->onClick = [this] { OnUNDOBtnClick(); };
    unDOBtn->interactable = false;

    // The halo and the button share this parent because the clip below addresses them by the names
    // Cover and ResetBtn, starting from the node that carries the animation.
    rt::Node* group = UiKit::Rect(root, "ResetGroup", Vec2(240.0f), {1.0f, 0.0f}, {-30.0f, 50.0f});
    resetCover = UiKit::Image(*group, "Cover", "UI/Common/Dot", Vec2(240.0f), Vec4(1.0f, 1.0f, 1.0f, 0.0f));
    resetCover->raycastTarget = false;
    rt::Button* reset = UiKit::IconButton(*group, "ResetBtn", "refresh", {0.5f, 0.5f}, Vec2(0.0f));
    reset->onClick = [this] { OnResetBtnClick(); };

    rt::UIAnimationClip pulse;
    pulse.name = kAttentionClip;
    pulse.length = kAttentionSeconds;
    pulse.loops = -1;
    pulse.pingPong = true;
    // Both ends use the same colour and differ only in opacity, 0 against 0.85, so the halo
    // appears and vanishes without changing its tint.
    Vec4 faint = UiKit::kTerracotta, strong = UiKit::kTerracotta;
    faint.a = 0.0f;
    strong.a = kAttentionAlpha;
    pulse.tracks.push_back(
        {"Cover", rt::UIAnimationProperty::Color, {{0.0f, faint}, {kAttentionSeconds, strong}}});
    pulse.tracks.push_back({"ResetBtn",
                            rt::UIAnimationProperty::Scale,
                            {{0.0f, Vec4(1.0f)}, {kAttentionSeconds, Vec4(1.08f, 1.08f, 1.0f, 0.0f)}}});
    resetAnimation = group->AddComponent<rt::UIAnimation>();
    resetAnimation->AddClip(pulse);
    resetAnimation->defaultClip = kAttentionClip;
    // Off until EnableResetAnimation turns it on.
    resetAnimation->SetEnabled(false);
    // Full size is also the first key of the scale track, so the pulse starts without a jump.
    reset->GetNode().SetLocalScale(rt::Vec3(1.0f));
}

// Builds the door button, the prompt and the finger, all hidden. OnFurnitureLoadFinshedEvent shows
// them, and OnGameStartEvent hides them again for the next level.
void GamePage::BuildDoor(rt::Node& root) {
    rt::Button* door = UiKit::WideButton(root, "passGameButton", UiKit::Text("hud.doorButton"),
                                         "door_sliding", {0.5f, 0.0f}, {0.0f, 240.0f});
    door->onClick = [this] { OnPassGameBtnClick(); };
    passGameButton = &door->GetNode();
    passGameButton->SetActive(false);

    passGamePrompt = UiKit::Image(root, "passGamePrompt", UiKit::Sprite("Bubble"), {700.0f, 120.0f},
                                  UiKit::kCream, {0.5f, 0.0f}, {0.0f, 430.0f});
    // Lets the label fade together with its bubble; otherwise the fade would change the bubble
    // alone.
    passGamePrompt->alphaToChildren = true;
    passGamePrompt->raycastTarget = false;
    passGamePrompt->SetAlpha(0.0f);
    UiKit::Label(passGamePrompt->GetNode(), "Label", UiKit::Text("hud.doorPrompt"), 50.0f, {660.0f, 110.0f});
    passGamePrompt->GetNode().SetActive(false);

    // The finger's node is its fingertip, on the door button; the hand hangs below it.
    passGameFingerLiftUp = UiKit::Sprite("FingerLift");
    passGameFingerPress = UiKit::Sprite("FingerPress");
    passGameFinger = UiKit::Rect(root, "passGameFinger", Vec2(10.0f), {0.5f, 0.0f}, {130.0f, 290.0f});
    rt::Image* hand =
        UiKit::Image(*passGameFinger, "Hand", passGameFingerLiftUp, {160.0f, 200.0f}, UiKit::kWhite);
    hand->raycastTarget = false;
    auto* handRect = hand->GetNode().GetComponent<rt::RectTransform>();
    // Puts the picture's own pivot point on the finger's node. It is taken from the lifted hand,
    // and PassGameFinger later swaps just the sprite, so the pressed picture needs its fingertip
    // at the same place or the hand would jump. If the sprite cannot be resolved, the pivot stays
    // as it was.
    if (const rt::ui::Sprite* picture = hand->ResolveSprite()) handRect->SetPivot(picture->pivot);
    handRect->SetAnchoredPosition(Vec2(0.0f));
    // The particles sit on the finger's node and not on the hand, so they burst from the
    // fingertip. PassGameFinger sets them off at each press.
    auto* sparks = passGameFinger->AddComponent<rt::UIParticles>();
    sparks->sprite = "UI/Common/Spark";
    sparks->burstCount = 10;
    sparks->lifetime = 0.45f;
    sparks->speedMin = 220.0f;
    sparks->speedMax = 480.0f;
    sparks->gravity = -900.0f;
    sparks->startSize = 44.0f;
    sparks->startColor = UiKit::kGold;
    sparks->endColor = Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.0f);
    passGameFinger->SetActive(false);
}

void GamePage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"levelText", levelText});
}

void GamePage::EnableResetAnimation(bool enable) {
    resetAnimation->SetEnabled(enable);
    // The animation can be stopped in the middle of a swell, which would leave the halo standing
    // half visible.
    if (!enable) resetCover->color = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
}

void GamePage::InteractableUnDo(bool interactable) {
    unDOBtn->interactable = interactable;
}

// Turns a screen point into a world point on the canvas. With a UI camera it unprojects at the
// root canvas's plane distance, so the result lies on the canvas plane; without one it goes
// through canvas coordinates and the canvas node's transform. With no canvas at all the point
// comes back unchanged. The z of the input is not used for the conversion.
rt::Vec3 GamePage::ScreenToUiWorld(const rt::Vec3& screenPosition) const {
    const rt::Canvas* canvas = keyGroup->GetNode().GetComponent<rt::RectTransform>()->GetCanvas();
    if (canvas) canvas = canvas->RootCanvas();
    if (uiCamera && canvas)
        return uiCamera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, canvas->planeDistance});
    if (!canvas) return screenPosition;
    const Vec2 point = canvas->ScreenToCanvas(Vec2(screenPosition));
    return canvas->GetNode().TransformPoint(rt::Vec3(point, 0.0f));
}

// Shows the normally hidden key row as the target of the flight, and the callback hides it again
// afterwards. The row is made active first, before the flight towards it begins.
void GamePage::FlyKey(const rt::Vec3& screenPosition) {
    keyGroup->GetNode().SetActive(true);
    keyGroup->FlyObtainedKey(ScreenToUiWorld(screenPosition),
                             [this] { keyGroup->GetNode().SetActive(false); });
}

// Clears what the previous level may have left on screen. On a bonus level the sign replaces the
// level text, though the number is still updated underneath.
void GamePage::OnGameStartEvent(std::int32_t lvId, LEVELTYPE type) {
    const bool bonus = type == LEVELTYPE::BONUS;
    levelText->GetNode().SetActive(!bonus);
    bonusImg->SetActive(bonus);
    levelText->text = UiKit::Text("hud.stage") + std::to_string(lvId);
    // Besides hiding the finger this ends PassGameFinger, whose loop runs only while the node is
    // active; it notices when its current wait is over.
    passGameFinger->SetActive(false);
    passGamePrompt->GetNode().SetActive(false);
    // Faded out again, so that the prompt fades in on every level, not only the first.
    passGamePrompt->SetAlpha(0.0f);
    passGameButton->SetActive(false);
    unDOBtn->interactable = false;
    resetAnimation->SetEnabled(false);
    keyGroup->ReflashKey();
}

void GamePage::OnFurnitureLoadFinshedEvent() {
    passGameButton->SetActive(true);
    PlayPassGamePromp();
    // The handle is kept so that OnPassGameBtnClick can stop the tapping at once.
    passGameFingerCor = StartRoutine(PassGameFinger());
}

void GamePage::PlayPassGamePromp() {
    // The node has to be active for the fade to be seen. The fade starts from the current opacity,
    // which OnGameStartEvent has set back to 0.
    passGamePrompt->GetNode().SetActive(true);
    rt::tween::Fade(*passGamePrompt, 1.0f, kPromptFadeSeconds);
}

// Taps on the door button by swapping two pictures: the lifted hand, then the pressed one with a
// burst of sparks, each held for kFingerSeconds, so one tap takes twice that time.
rt::Routine GamePage::PassGameFinger() {
    passGameFinger->SetActive(true);
    // True when the lifted hand was the last picture shown, which makes the next one the press.
    // Starting with false means the hand is first seen raised.
    bool lifted = false;
    while (passGameFinger->ActiveSelf()) {
        auto* hand = passGameFinger->GetComponentInChildren<rt::Image>(true);
        if (lifted) {
            hand->sprite = passGameFingerPress;
            if (auto* sparks = passGameFinger->GetComponent<rt::UIParticles>()) sparks->Play();
        } else {
            hand->sprite = passGameFingerLiftUp;
        }
        lifted = !lifted;
        // Hands control back between pictures; without this wait the loop would never let the
        // frame finish.
        co_await rt::WaitSeconds{kFingerSeconds};
    }
}

// True when the game holds no locks and the level is not yet passed. The furniture and settings
// pages open only then, so they do not come up in the middle of a move or during the ending of a
// level.
bool GamePage::BoardAtRest() const {
    const GameManager& game = Pages().Game();
    return game.LockCnt() <= 0 && !game.PassGame();
}

void GamePage::OnUNDOBtnClick() {
    Pages().Game().UNDOOption();
    Pages().Audio().PlayButton();
}

void GamePage::OnResetBtnClick() {
    GameManager& game = Pages().Game();
    // The reset runs as a routine on this page, over as many frames as it needs, so the button's
    // sound does not wait for it.
    StartRoutine(game.ResetOption());
    Pages().Audio().PlayButton();
}

// The click sounds even when the board is busy and the page stays shut. OnSettingBtnClick differs:
// it checks the board first and stays silent.
void GamePage::OnFurnitureBtnClick() {
    Pages().Audio().PlayButton();
    if (BoardAtRest()) Pages().furniturePage->Open();
}

void GamePage::OnSettingBtnClick() {
    if (!BoardAtRest()) return;
    Pages().Audio().PlayButton();
    Pages().settingPage->Open();
}

// Clears the hints before the door closes. The handle is checked first because the routine may
// have ended already, and stopping it before hiding the finger spares it from lingering until its
// wait is over.
void GamePage::OnPassGameBtnClick() {
    if (passGameButton->ActiveSelf()) passGamePrompt->GetNode().SetActive(false);
    if (passGameFingerCor.IsRunning()) StopRoutine(passGameFingerCor);
    passGameFinger->SetActive(false);
    Pages().Game().CloseCarDoor();
}
