/*
 * Shows the furniture book as a board that slides in over a shade, with a buy button, a video
 * button and a scrolling list of pieces. Open refreshes the counters through ChangeProcress,
 * chooses which button pulses and polls for a video if none is ready. OnFurnitureUnLockEvent makes
 * the same choices again when a piece is unlocked while the book is open. enableDrag guards the
 * sliding: it is off while the board rushes in, bounces back or leaves. The user's ways out go
 * through SlideOut, whose fade ends in Close.
 */
#include "pages/FurniturePage.h"

#include <algorithm>
#include <cmath>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "core/vocab/GameEventManager.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurnitureImg.h"
#include "pages/FurniturePictures.h"
#include "pages/PageCanvas.h"
#include "pages/PageManager.h"
#include "pages/UiKit.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"
#include "runtime/ui/UiPrefabs.h"
#include "scene/GameAudioManager.h"
#include "util/UITouch.h"

namespace {

using rt::Vec2;
using rt::Vec3;
using rt::Vec4;

const std::string kGameType = "default";
const std::string kVideoPlacement = "extra_coin";
const std::string kMute = "mute";
// The board: as wide as the list with its margins, its top and bottom clear of the screen's
// edges and of the banner strip.
constexpr float kBoardWidth = 1000.0f;
constexpr float kBoardTop = 70.0f;
constexpr float kBoardBottom = 110.0f;
constexpr float kHeaderHeight = 540.0f;
constexpr float kListBottom = 24.0f;
const Vec2 kButtonSize{400.0f, 150.0f};
constexpr float kBarWidth = 640.0f;

// The list's scroll view; a drag that goes more across than along slides the board instead, so
// the book closes with a swipe wherever it starts.
class BookScroll : public rt::ScrollRect {
public:
    // Set by BuildList right after the component is added; the drag handlers use it unchecked.
    FurniturePage* page = nullptr;

protected:
    void OnBeginDrag(const rt::ui::PointerEventData& e) override {
        const Vec2 moved = e.canvasPosition - e.canvasPressPosition;
        // Decided once, at the start, and kept until the drag ends, so one gesture never both
        // scrolls and slides. A move of (30, -10) slides the board; equal amounts scroll the list.
        across_ = std::fabs(moved.x) > std::fabs(moved.y);
        if (!across_) return ScrollRect::OnBeginDrag(e);
        // These drags do not come through the board's own touch handler, so the press position has
        // to be handed over here before the slide begins.
        page->slidePressPosition = e.canvasPressPosition;
        page->OnCloseBeginSlide();
    }
    void OnDrag(const rt::ui::PointerEventData& e) override {
        if (!across_) return ScrollRect::OnDrag(e);
        page->OnCloseSlide();
    }
    void OnEndDrag(const rt::ui::PointerEventData& e) override {
        if (!across_) return ScrollRect::OnEndDrag(e);
        across_ = false;
        page->OnCloseEndSlide();
    }

private:
    bool across_ = false;
};

// A coin with the amount beside it, centred on the button.
rt::Text* CoinAmount(rt::Node& button, rt::Node*& coin, const char* textName, float fontSize) {
    rt::Image* icon = UiKit::Image(button, "Coin", UiKit::Sprite("Coin"), Vec2(78.0f), UiKit::kWhite,
                                   {0.5f, 0.5f}, {-70.0f, 0.0f});
    icon->raycastTarget = false;
    // Handed back to the caller because the video button's coin is where the coin flight starts.
    coin = &icon->GetNode();
    rt::Text* amount = UiKit::Label(button, textName, "", fontSize, {220.0f, 110.0f}, UiKit::kWhite,
                                    {0.5f, 0.5f}, {70.0f, 0.0f});
    amount->alignment = rt::ui::TextAnchor::MiddleLeft;
    amount->wrap = false;
    return amount;
}

void LogEvent(const std::string& id, const std::optional<EventAttributes>& attributes = std::nullopt) {
    if (StatisticsController::Instance) StatisticsController::Instance->LogEvent(id, attributes);
}

}  // namespace

FurniturePage::~FurniturePage() {
    Unsubscribe();
}

void FurniturePage::Awake() {
    BasePage::Awake();
    // The handler captures this page, so the subscription must not outlive it; both OnDestroy and
    // the destructor end it.
    unlockSub_ = GameEventManager::OnFurnitureUnLockEvent.Subscribe(
        [this](std::int32_t index) { OnFurnitureUnLockEvent(index); });
    initFurnitureComplete = false;
    furnitureImgList.clear();
}

void FurniturePage::Start() {
    // Skipped when the pictures have been made already, so they are not built twice.
    if (!initFurnitureComplete) InitFunitureImage();
}

void FurniturePage::OnDestroy() {
    Unsubscribe();
}

void FurniturePage::Unsubscribe() {
    if (unlockSub_) GameEventManager::OnFurnitureUnLockEvent.Unsubscribe(unlockSub_);
    // Zero marks the handle as released, which makes the second call, from the destructor after
    // OnDestroy, do nothing.
    unlockSub_ = 0;
}

// ---- widgets ----

void FurniturePage::BuildContent() {
    // A prefab names its components by registered type, so both registrations come before the
    // template is loaded and copied.
    rt::ui::RegisterPrefabComponents();
    FurnitureImg::RegisterComponent();
    furnitureImgTemplate = &rt::Assets::LoadPrefab(FurnitureImg::kTemplate);
    furnitureAtlas = FurniturePictures::kAtlas;
    ComputeLayout();

    bg = UiKit::Fill(*content, "bg")->AddComponent<rt::Image>();
    bg->sprite = UiKit::Sprite("Shade");
    panelTouch = bg->GetNode().AddComponent<UITouch>();

    rt::Image* board =
        UiKit::Image(*content, "boardRoot", UiKit::Sprite("Card"), {kBoardWidth, 0.0f}, UiKit::kCream);
    boardRoot = &board->GetNode();
    auto* rect = boardRoot->GetComponent<rt::RectTransform>();
    rect->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    // The anchors stretch the board over the content's height, so the delta is negative: 70 + 110
    // = 180 less. The offset of (110 - 70) / 2 = 20 then shares that out unevenly, leaving more
    // room below than above.
    rect->SetSizeDelta({kBoardWidth, -(kBoardTop + kBoardBottom)});
    rect->SetAnchoredPosition({0.0f, (kBoardBottom - kBoardTop) * 0.5f});
    boardTouch = boardRoot->AddComponent<UITouch>();

    BuildHeader(*boardRoot);
    BuildButtons(*boardRoot);
    BuildList(*boardRoot);
    WireSlides();
}

void FurniturePage::ComputeLayout() {
    const Vec2 big = bigFurnitureSize, little = littleFurnitureSize;
    // A block is four lines of cells, two as high as a big cell and two as high as a little one,
    // with three gaps between them.
    fourLineHeight = 2.0f * big.y + 3.0f * bigDistance + 2.0f * little.y;
    // The gap between two little cells stacked beside a big one, chosen so that the pair is
    // exactly as high. Heights of 300 and 140, for example, would leave 20.
    littleDistance1 = big.y - 2.0f * little.y;
}

void FurniturePage::BuildHeader(rt::Node& board) {
    UiKit::Label(board, "Title", UiKit::Text("book.title"), 72.0f, {460.0f, 120.0f}, UiKit::kInk,
                 {0.5f, 1.0f}, {-40.0f, -40.0f})
        ->wrap = false;
    rt::Button* close = UiKit::IconButton(board, "CloseBtn", "close", {0.0f, 1.0f}, {30.0f, -30.0f},
                                          UiKit::kTerracotta, 120.0f);
    closeBtn = close;
    close->onClick = [this] { OnCloseBtnClick(); };

    // The coin counter at the top right.
    rt::Image* plate = UiKit::Image(board, "MoneyPlate", UiKit::Sprite("Bar"), {220.0f, 90.0f}, UiKit::kSand,
                                    {1.0f, 1.0f}, {-40.0f, -55.0f});
    rt::Image* coin = UiKit::Image(plate->GetNode(), "titleMoney", UiKit::Sprite("Coin"), Vec2(96.0f),
                                   UiKit::kWhite, {0.0f, 0.5f}, {-24.0f, 0.0f});
    coin->raycastTarget = false;
    titleMoney = &coin->GetNode();
    titleMoneyText = UiKit::Label(plate->GetNode(), "titleMoneyText", "0", 56.0f, {170.0f, 80.0f},
                                  UiKit::kInk, {1.0f, 0.5f}, {-16.0f, 0.0f});
    titleMoneyText->alignment = rt::ui::TextAnchor::MiddleRight;
    titleMoneyText->wrap = false;

    // The progress bar: a track, its fill, and a marker riding from one end to the other.
    rt::Image* track = UiKit::Image(board, "ProcressBar", UiKit::Sprite("Bar"), {kBarWidth, 56.0f},
                                    UiKit::kSand, {0.5f, 1.0f}, {0.0f, -210.0f});
    rt::Node& bar = track->GetNode();
    procressFill = UiKit::Image(bar, "Fill", UiKit::Sprite("Bar"), {kBarWidth, 56.0f}, UiKit::kLeaf);
    // Filled from the left, the way the marker travels.
    procressFill->fillOrigin = rt::Image::FillOrigin::Left;
    procressFill->raycastTarget = false;
    // The marker's rail stops 28 short of each end of the bar, half the bar's height, so its
    // middle runs from -320 + 28 = -292 to 292.
    processStart =
        UiKit::Rect(bar, "processStart", Vec2(1.0f), {0.5f, 0.5f}, {-kBarWidth * 0.5f + 28.0f, 0.0f});
    processEnd = UiKit::Rect(bar, "processEnd", Vec2(1.0f), {0.5f, 0.5f}, {kBarWidth * 0.5f - 28.0f, 0.0f});
    rt::Image* marker =
        UiKit::Image(bar, "procress", UiKit::Sprite("RoundButton"), Vec2(84.0f), UiKit::kGold);
    marker->raycastTarget = false;
    procress = &marker->GetNode();
    UiKit::Icon(*procress, "Icon", "weekend", 48.0f);
    procressText = UiKit::Label(board, "procressText", "", 48.0f, {400.0f, 70.0f}, UiKit::kInk, {0.5f, 1.0f},
                                {0.0f, -270.0f});
    procressText->wrap = false;
}

void FurniturePage::BuildButtons(rt::Node& board) {
    // Their middles on one line, so that the pulse swells them about it.
    const float y = -(kHeaderHeight - kButtonSize.y * 0.5f - 40.0f);
    // The anchor stays at the board's top while the pivot moves to the button's middle. With y =
    // -(540 - 75 - 40) = -425 the lower edge lies at -500, 40 above the list.
    auto centred = [](rt::Button* button) {
        button->GetNode().GetComponent<rt::RectTransform>()->SetPivot({0.5f, 0.5f});
    };
    rt::Button* buy = UiKit::WideButton(board, "obtainFurnitureBtn", "", "", {0.5f, 1.0f},
                                        {-kButtonSize.x * 0.5f - 20.0f, y}, UiKit::kOrange, kButtonSize);
    centred(buy);
    obtainFurnitureBtn = &buy->GetNode();
    buy->onClick = [this] { OnObtainBtnClick(); };
    rt::Node* buyCoin = nullptr;
    obtainFurnitureMoneyText = CoinAmount(*obtainFurnitureBtn, buyCoin, "obtainFurnitureMoneyText", 64.0f);
    rt::Image* cover = UiKit::Image(*obtainFurnitureBtn, "obtainFurnitureCover", UiKit::Sprite("WideButton"),
                                    kButtonSize, Vec4(0.35f, 0.3f, 0.27f, 0.6f));
    // The shade lets presses through to the button, so a press on a covered button still clicks,
    // and OnObtainBtnClick refuses it if coins are short.
    cover->raycastTarget = false;
    obtainFurnitureCover = &cover->GetNode();

    rt::Button* video = UiKit::WideButton(board, "obtainMoneyVideoBtn", "", "", {0.5f, 1.0f},
                                          {kButtonSize.x * 0.5f + 20.0f, y}, UiKit::kLeaf, kButtonSize);
    centred(video);
    obtainMoneyVideoBtn = &video->GetNode();
    video->onClick = [this] { OnVideoBtnClick(); };
    UiKit::Icon(*obtainMoneyVideoBtn, "VideoIcon", "smart_display", 84.0f, UiKit::kWhite, {0.0f, 0.5f},
                {30.0f, 0.0f});
    obtainMoneyVideoText =
        CoinAmount(*obtainMoneyVideoBtn, obtainVideoMoneyImage, "obtainMoneyVideoText", 64.0f);
    // Coin and amount move right from -70 and 70 to make room for the video icon at the button's
    // left.
    obtainVideoMoneyImage->GetComponent<rt::RectTransform>()->SetAnchoredPosition({-20.0f, 0.0f});
    obtainMoneyVideoText->GetNode().GetComponent<rt::RectTransform>()->SetAnchoredPosition({110.0f, 0.0f});
    rt::Image* badge = UiKit::Image(*obtainMoneyVideoBtn, "LoadRewardAd", UiKit::Sprite("Badge"), Vec2(76.0f),
                                    UiKit::kTerracotta, {1.0f, 1.0f}, {12.0f, 12.0f});
    badge->raycastTarget = false;
    UiKit::Icon(badge->GetNode(), "Icon", "hourglass_top", 50.0f);
    obtainMoneyVideoBtnLoadReward = &badge->GetNode();
}

void FurniturePage::BuildList(rt::Node& board) {
    rt::Node* view = UiKit::Rect(board, "furnitureScroll", {0.0f, 0.0f});
    auto* rect = view->GetComponent<rt::RectTransform>();
    rect->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    rect->SetPivot({0.5f, 0.5f});
    // The view takes the board's height less 540 + 24 = 564. Moving its middle by (24 - 540) / 2 =
    // -258 puts its top 540 below the board's top and its bottom 24 above the board's bottom.
    rect->SetSizeDelta({kBoardWidth - 12.0f, -(kHeaderHeight + kListBottom)});
    rect->SetAnchoredPosition({0.0f, (kListBottom - kHeaderHeight) * 0.5f});
    view->AddComponent<rt::RectMask>();
    // The scroll view catches presses on the cells' gaps as well.
    view->AddComponent<rt::Image>()->color = Vec4(0.0f);

    furnitureContent = view->CreateChild("furnitureContent");
    auto* list = furnitureContent->AddComponent<rt::RectTransform>();
    list->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    // Hung from its top edge, so a greater height only extends the list downwards and the cells
    // keep their places.
    list->SetPivot({0.5f, 1.0f});
    // The height of an empty list; InitFunitureImage sets the real one when it knows the number of
    // pieces.
    list->SetSizeDelta({0.0f, ContentHeight(0)});
    list->SetAnchoredPosition({0.0f, 0.0f});

    auto* scroll = view->AddComponent<BookScroll>();
    scroll->page = this;
    scroll->content = list;
    scroll->horizontal = false;
    scroll->vertical = true;
    furnitureScroll = scroll;
}

void FurniturePage::WireSlides() {
    boardTouch->OnBeginSlider().AddListener([this] {
        // Stored before OnCloseBeginSlide, which takes the press position as the origin of the
        // slide.
        slidePressPosition = boardTouch->OnBeginSlider().eventData.canvasPressPosition;
        OnCloseBeginSlide();
    });
    boardTouch->OnSlider().AddListener([this] { OnCloseSlide(); });
    boardTouch->OnEndSlider().AddListener([this] { OnCloseEndSlide(); });
    // The shade has only an end handler: the board does not follow such a slide, and its end
    // closes the book whatever its direction.
    panelTouch->OnEndSlider().AddListener([this] { OnPanelCloseEndSlide(); });
}

void FurniturePage::TextFields(std::vector<TextField>& out) const {
    out.push_back({"titleMoneyText", titleMoneyText});
    out.push_back({"obtainFurnitureMoneyText", obtainFurnitureMoneyText});
    out.push_back({"obtainMoneyVideoText", obtainMoneyVideoText});
    out.push_back({"procressText", procressText});
}

rt::Button* FurniturePage::NextButton() const {
    return closeBtn;
}

// ---- pictures ----

float FurniturePage::ContentHeight(int count) const {
    // Rounds up to whole blocks of twelve: 13 pieces give (13 + 11) / 12 = 2. A block that is only
    // partly filled still takes its full height.
    const int blocks = (std::max(count, 0) + kBlockCells - 1) / kBlockCells;
    if (blocks == 0) return baseTopDistance;
    // There is a gap between blocks but none after the last, hence one gap fewer than blocks.
    return baseTopDistance + fourLineHeight * static_cast<float>(blocks) +
           bigDistance * static_cast<float>(blocks - 1);
}

void FurniturePage::InitFunitureImage() {
    ComputeLayout();
    // A rebuild removes the old cells first, skipping those already destroyed along with their
    // parent.
    for (FurnitureImg* img : furnitureImgList)
        if (img && !img->GetNode().IsDestroyed()) img->GetNode().Destroy();
    furnitureImgList.clear();
    const std::vector<std::string>& names = ApplicationModel::furnitureList;
    const int n = static_cast<int>(names.size());
    furnitureContent->GetComponent<rt::RectTransform>()->SetHeight(ContentHeight(n));
    const std::vector<std::int32_t>& owned = UserDataModel::Instance()->UnlockFurnitureList();
    for (int i = 0; i < n; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        Vec3 centre(0.0f);
        const Vec2 size = getFurnitureSizeByIndex(i, centre);
        rt::Node* copy = furnitureImgTemplate->Instantiate(*furnitureContent);
        copy->SetName(name);
        auto* img = copy->GetComponent<FurnitureImg>();
        const bool unlocked = std::find(owned.begin(), owned.end(), i) != owned.end();
        img->Init(FurniturePictures::Sprite(name), unlocked, name, size, centre);
        // Pushed in the order of furnitureList, one for each piece, because the unlock event finds
        // a picture by the piece's index.
        furnitureImgList.push_back(img);
    }
    initFurnitureComplete = true;
}

rt::Vec2 FurniturePage::getFurnitureSizeByIndex(int index, rt::Vec3& localPosition) const {
    const float Bw = bigFurnitureSize.x, Bh = bigFurnitureSize.y;
    const float Lw = littleFurnitureSize.x, Lh = littleFurnitureSize.y;
    const float g = bigDistance, s = littleDistance, t = littleDistance1;
    const float X0 = baseLeftX, H = fourLineHeight;
    // The block and the cell within it: index 14 is block 1, cell 2, the lower of the two little
    // cells in that block's first line.
    const int q = index / kBlockCells, c = index % kBlockCells;
    // All y values here are measured downwards from the list's top; the sign is turned only when
    // the position is stored.
    const float top = baseTopDistance + static_cast<float>(q) * (H + g);
    const float m = top + H * 0.5f;
    // The three x places of a line of small cells, and the y of each line's middle.
    const float small0 = X0 + Lw * 0.5f, small1 = X0 + Lw + s + Lw * 0.5f,
                small2 = X0 + 2.0f * Lw + 2.0f * s + Lw * 0.5f;
    // The lines are placed from the block's middle m. Each half holds a line of big height above a
    // line of little height, with half a gap on either side of m.
    const float line1 = m - g * 0.5f - Lh - g - Bh * 0.5f;
    const float line2 = m - g * 0.5f - Lh * 0.5f;
    const float line3 = m + g * 0.5f + Bh * 0.5f;
    const float line4 = m + g * 0.5f + Bh + g + Lh * 0.5f;
    // How far a stacked cell's middle lies from its line's middle: half the gap plus half the
    // cell. With heights of 300 and 140 it is 10 + 70 = 80, so the cell reaches 80 + 70 = 150,
    // level with the big cell's edge.
    const float stackedUp = t * 0.5f + Lh * 0.5f;
    struct Cell {
        bool big;
        float x, y;
    };
    // The order is that of the piece indices. The first line has its big cell at the left and the
    // third at the right, so the pattern alternates down the list.
    const Cell cells[kBlockCells] = {
        {true, X0 + Bw * 0.5f, line1},
        {false, X0 + Bw + g + Lw * 0.5f, line1 - stackedUp},
        {false, X0 + Bw + g + Lw * 0.5f, line1 + stackedUp},
        {false, small0, line2},
        {false, small1, line2},
        {false, small2, line2},
        {false, small0, line3 - stackedUp},
        {false, small0, line3 + stackedUp},
        {true, X0 + Lw + g + Bw * 0.5f, line3},
        {false, small0, line4},
        {false, small1, line4},
        {false, small2, line4},
    };
    const Cell& cell = cells[c];
    // The list hangs from its top, where going down means a negative y.
    localPosition = Vec3(cell.x, -cell.y, 0.0f);
    return cell.big ? bigFurnitureSize : littleFurnitureSize;
}

// ---- progress and price ----

int FurniturePage::Money() {
    return UserDataModel::Instance()->MoneyCount();
}

int FurniturePage::Price() {
    return ApplicationModel::GetUnlockFurnitureCostMoney();
}

int FurniturePage::UnlockedCount() {
    return static_cast<int>(UserDataModel::Instance()->UnlockFurnitureList().size());
}

bool FurniturePage::AllUnlocked() const {
    // An empty furniture list counts as complete, 0 >= 0, so the buttons are then switched off as
    // well.
    return UnlockedCount() >= static_cast<int>(ApplicationModel::furnitureList.size());
}

// Returns the price it has just displayed, so that Open and the unlock handler compare the balance
// with the same number the user sees.
int FurniturePage::ChangeProcress() {
    const int price = Price();
    titleMoneyText->text = std::to_string(Money());
    obtainFurnitureMoneyText->text = std::to_string(price);
    const int unlocked = UnlockedCount();
    const int total = static_cast<int>(ApplicationModel::furnitureList.size());
    // An empty list gives 0 instead of a division by zero.
    const float share = total > 0 ? static_cast<float>(unlocked) / static_cast<float>(total) : 0.0f;
    const float startX = processStart->LocalPosition().x, endX = processEnd->LocalPosition().x;
    Vec3 at = procress->LocalPosition();
    // Interpolates between the rail's ends: 9 of 36 pieces is a share of 0.25, which puts the
    // marker at 0.25 * 584 - 292 = -146.
    at.x = share * (endX - startX) + startX;
    procress->SetLocalPosition(at);
    procressFill->SetFillAmount(share);
    procressText->text = std::to_string(unlocked) + "/" + std::to_string(total);
    return price;
}

// ---- opening and closing ----

float FurniturePage::CanvasWidth() const {
    return PageCanvas::Width(*content);
}

void FurniturePage::SetBoardX(float x) {
    Vec3 at = boardRoot->LocalPosition();
    at.x = x;
    boardRoot->SetLocalPosition(at);
}

void FurniturePage::SetButtonsInteractable(bool interactable) {
    obtainFurnitureBtn->GetComponent<rt::Button>()->interactable = interactable;
    obtainMoneyVideoBtn->GetComponent<rt::Button>()->interactable = interactable;
}

void FurniturePage::Pulse(rt::Node& button) {
    // Swells and shrinks without end, so it has to be killed before the button may pulse again or
    // rest.
    rt::tween::Scale(button, kPulseScale, kPulseSeconds)->SetLoops(-1, rt::LoopType::Yoyo).SetId(kTweenId);
}

void FurniturePage::KillButtonTweens(rt::Node& button) {
    GetScene()->Tweens().KillTarget(button);
    // A killed pulse leaves the button at whatever size it had reached, so the scale is put back
    // by hand.
    button.SetLocalScale(Vec3(1.0f));
}

void FurniturePage::Open() {
    if (IsOpen()) return;
    // A slide-out cut short by a closing from elsewhere must not close this opening.
    rt::TweenManager& tweens = GetScene()->Tweens();
    tweens.KillTarget(*boardRoot);
    tweens.KillTarget(*bg);
    const float width = CanvasWidth();
    // The board is moved out and the shade made clear before the page is shown, so the book does
    // not appear in its final place for a moment.
    SetBoardX(width + kOffscreenMargin);
    bg->SetAlpha(0.0f);
    BasePage::Open();
    enableDrag = false;
    // The entry has two legs: a rush to half a canvas width from the middle, then a bouncing
    // settle to 0 whose delay equals the first leg's time. Dragging is allowed from the end of the
    // first.
    rt::tween::LocalMoveX(*boardRoot, width * 0.5f, kRushSeconds)->SetId(kTweenId).OnComplete([this] {
        enableDrag = true;
    });
    rt::tween::LocalMoveX(*boardRoot, 0.0f, kSettleSeconds)
        ->SetDelay(kRushSeconds)
        .SetEase(rt::Ease::OutBounce)
        .SetId(kTweenId);
    rt::tween::Fade(*bg, 1.0f, kFadeInSeconds)->SetId(kTweenId);
    furnitureScroll->StopMovement();

    const int price = ChangeProcress();
    obtainMoneyVideoText->text = "+" + std::to_string(kVideoCoins);
    // Cleared on each opening, because the polling loop ends at once if the flag is still set.
    videoLoadRewardReady = false;
    // Both buttons are brought back to rest before one is chosen, so no pulse from an earlier
    // state continues beside the new one.
    KillButtonTweens(*obtainFurnitureBtn);
    KillButtonTweens(*obtainMoneyVideoBtn);
    if (!AllUnlocked()) {
        const bool short_ = Money() < price;
        // Only one button pulses, the one the user can go on with: the video when coins are short,
        // otherwise the purchase.
        Pulse(short_ ? *obtainMoneyVideoBtn : *obtainFurnitureBtn);
        obtainFurnitureCover->SetActive(short_);
        if (Pages().Ads().IsRewardReady(kVideoPlacement, kGameType)) {
            videoLoadRewardReady = true;
            obtainMoneyVideoBtnLoadReward->SetActive(false);
        } else {
            obtainMoneyVideoBtnLoadReward->SetActive(true);
            StartPolling();
        }
        SetButtonsInteractable(true);
    } else {
        // With every piece owned there is nothing to buy or earn for, so neither button pulses or
        // reacts and no video is polled for.
        obtainFurnitureCover->SetActive(true);
        obtainMoneyVideoBtnLoadReward->SetActive(false);
        SetButtonsInteractable(false);
    }
    LogEvent("game_book_page_show");
}

void FurniturePage::Close() {
    enableDrag = false;
    StopRoutine(poll_);
    BasePage::Close();
}

void FurniturePage::StartPolling() {
    // Stops any earlier poll, so there is never more than one.
    StopRoutine(poll_);
    poll_ = StartRoutine(CheckRewardIsReady());
}

rt::Routine FurniturePage::CheckRewardIsReady() {
    co_await rt::WaitSeconds{kPollSeconds};
    // The flag can also be set by the unlock handler, which asks about the video itself; the loop
    // then ends at its next turn.
    while (!videoLoadRewardReady && IsOpen()) {
        videoLoadRewardReady = Pages().Ads().IsRewardReady(kMute, kGameType);
        if (videoLoadRewardReady) {
            obtainMoneyVideoBtnLoadReward->SetActive(false);
            break;
        }
        co_await rt::WaitSeconds{kPollSeconds};
    }
}

// ---- buttons ----

void FurniturePage::OnObtainBtnClick() {
    Pages().Audio().PlayButton();
    // Checked again here, since the button still reacts under its cover. Nothing is charged in
    // this method: the gift page does that once it opens.
    if (AllUnlocked() || Money() < Price()) return;
    Pages().furnitureGiftPage->Open();
    LogEvent("game_random_furniture_click");
}

void FurniturePage::OnVideoBtnClick() {
    Pages().Audio().PlayButton();
    if (!Pages().Ads().IsRewardReady(kMute, kGameType)) return;
    // Off before the video is requested, so a second press cannot request another. The callback
    // turns them on again, earned or not, unless every piece is owned by then.
    SetButtonsInteractable(false);
    Pages().Ads().ShowReward(
        kVideoPlacement,
        [this](bool earned) {
            if (earned) FlyVideoCoins();
            SetButtonsInteractable(!AllUnlocked());
        },
        kGameType);
    LogEvent("game_video_button_click", EventAttributes{{"name", kVideoPlacement}});
}

void FurniturePage::FlyVideoCoins() {
    Pages().flyCoin->FlyCoin(kVideoCoins, OriginCoinModel(obtainVideoMoneyImage, nullptr),
                             AimCoinModel(titleMoney, titleMoneyText, nullptr), [this] {
                                 // Runs when the last coin has landed. The balance is read at that
                                 // moment and not at the start, so coins spent during the flight
                                 // are not given back.
                                 UserDataModel* user = UserDataModel::Instance();
                                 user->SetMoneyCount(user->MoneyCount() + kVideoCoins);
                                 ApplicationModel::LogObtainCoin(kVideoCoins, kVideoPlacement);
                                 // Replaces the number the flight counted up to with the true
                                 // balance.
                                 titleMoneyText->text = std::to_string(Money());
                                 if (!AllUnlocked() && Money() >= Price()) ShowCanBuy();
                             });
}

// Enough coins again: the buy button is uncovered and takes over the pulse.
void FurniturePage::ShowCanBuy() {
    obtainFurnitureCover->SetActive(false);
    // The cover comes off even on a closed page, but a pulse is started only on an open one; Open
    // chooses it afresh.
    if (!IsOpen()) return;
    KillButtonTweens(*obtainMoneyVideoBtn);
    KillButtonTweens(*obtainFurnitureBtn);
    Pulse(*obtainFurnitureBtn);
}

void FurniturePage::OnCloseBtnClick() {
    Pages().Audio().PlayButton();
    // Slides out instead of closing directly, so the board leaves the screen before the page is
    // closed.
    if (IsOpen()) SlideOut();
}

// ---- the unlock event ----

void FurniturePage::OnFurnitureUnLockEvent(int furnitureIndex) {
    // An unlock may arrive before the pictures exist. It can be skipped then, because
    // InitFunitureImage reads the owned pieces itself.
    if (initFurnitureComplete && furnitureIndex >= 0 &&
        furnitureIndex < static_cast<int>(furnitureImgList.size()))
        furnitureImgList[static_cast<std::size_t>(furnitureIndex)]->Reflash(true);
    // The cell is updated even while the book is closed; the counters and buttons can wait, since
    // Open sets them again.
    if (!IsOpen()) return;
    const int price = ChangeProcress();
    if (AllUnlocked()) {
        KillButtonTweens(*obtainFurnitureBtn);
        KillButtonTweens(*obtainMoneyVideoBtn);
        obtainFurnitureCover->SetActive(true);
        obtainMoneyVideoBtnLoadReward->SetActive(false);
        SetButtonsInteractable(false);
        return;
    }
    // Enough is left for another piece, so the buy button stays uncovered and goes on pulsing.
    if (Money() - price >= 0) return;
    KillButtonTweens(*obtainFurnitureBtn);
    obtainFurnitureCover->SetActive(true);
    videoLoadRewardReady = Pages().Ads().IsRewardReady(kMute, kGameType);
    if (videoLoadRewardReady) {
        KillButtonTweens(*obtainMoneyVideoBtn);
        // The video button was brought to rest just before, so a pulse already running is replaced
        // and not doubled.
        Pulse(*obtainMoneyVideoBtn);
        obtainMoneyVideoBtnLoadReward->SetActive(false);
    } else {
        // Short of coins with no video: the badge says one is on its way, and the page waits.
        obtainMoneyVideoBtnLoadReward->SetActive(true);
        if (!poll_.IsRunning()) StartPolling();
    }
}

// ---- sliding the board ----

bool FurniturePage::HeldPointer(Vec2& canvasPoint) const {
    return PageCanvas::HeldPointer(*content, canvasPoint);
}

// The slide is measured from where the finger went down (a drag begins only once the finger
// has travelled the event system's threshold), so the board stays under the finger.
void FurniturePage::OnCloseBeginSlide() {
    Vec2 point;
    if (!enableDrag || !HeldPointer(point)) return;
    touchDownPosition = Vec3(slidePressPosition, 0.0f);
}

void FurniturePage::OnCloseSlide() {
    Vec2 point;
    // Without a held pointer there is no position to follow, and the board stays where it is.
    if (!enableDrag || !HeldPointer(point)) return;
    const float dx = point.x - touchDownPosition.x;
    if (dx < kDragDeadZone) return;
    // The board rests at x 0, so the finger's travel is directly its new position: 120 to the
    // right puts it at 120.
    SetBoardX(dx);
    // Far enough to close without waiting for the release. SlideOut clears enableDrag, so the rest
    // of this drag is ignored.
    if (dx > kDragCloses) SlideOut();
}

void FurniturePage::OnCloseEndSlide() {
    // Also true at the end of a drag that has already started SlideOut; without this test the
    // board would be pulled back while leaving.
    if (!enableDrag) return;
    enableDrag = false;
    // Removes an entry tween that may still be moving the board, so that only the bounce back
    // drives it.
    GetScene()->Tweens().KillTarget(*boardRoot);
    rt::tween::LocalMoveX(*boardRoot, 0.0f, kBounceBackSeconds)
        ->SetEase(rt::Ease::OutBounce)
        .SetId(kTweenId)
        .OnComplete([this] { enableDrag = true; });
}

void FurniturePage::OnPanelCloseEndSlide() {
    // Ignored while the board is rushing in, bouncing back or already on its way out.
    if (enableDrag) SlideOut();
}

void FurniturePage::SlideOut() {
    enableDrag = false;
    rt::TweenManager& tweens = GetScene()->Tweens();
    // The entry and its fade may still be running when the close button is pressed; left alive,
    // they would pull the board and the shade back.
    tweens.KillTarget(*boardRoot);
    tweens.KillTarget(*bg);
    // Ends at the place where Open starts the board, in the same time as the fade, so the page
    // closes once the board is out of sight.
    rt::tween::LocalMoveX(*boardRoot, CanvasWidth() + kOffscreenMargin, kCloseSeconds)->SetId(kTweenId);
    // Not under the page's id: Close kills those, and this one ends in Close.
    rt::tween::Fade(*bg, 0.0f, kCloseSeconds)->OnComplete([this] { Close(); });
}
