/*
 * Gives the core tests a complete game without a window: an application that records sounds and
 * haptics, fresh global state, the packaged furniture list and a scripted ad service. SetUp
 * prepares everything but the scene, so a test can choose boards, progress and ad options before
 * LoadGame builds it. The helpers then advance frames, find pieces by their starting cell, turn
 * them into screen points for touches, and gather analytics events and sounds for counting.
 */
#include "CoreFixture.h"

#include <nlohmann/json.hpp>

#include "app/GameScene.h"
#include "core/HoldModel.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/Random.h"
#include "runtime/Scene.h"

namespace {

// Ids follow the list position from 0, whereas the level number the game reports starts at 1.
std::vector<LevelDataModel> ToLevels(const std::vector<Board>& boards) {
    std::vector<LevelDataModel> levels;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        LevelDataModel level;
        level.lvId = static_cast<int>(i);
        level.arrange2DList = boards[i];
        levels.push_back(level);
    }
    return levels;
}

}  // namespace

void CoreFixture::SetUp() {
    // audio and haptics point into this application's platform, so they are valid only until
    // TearDown resets app.
    app = std::make_unique<rt::Application>();
    audio = &app->GetPlatform().RecordAudio();
    haptics = &app->GetPlatform().RecordHaptics();
    // Progress and settings live in statics that outlast a test; they are cleared before the user
    // data is fetched again below.
    ApplicationModel::ResetForTests();
    UserDataModel::ResetInstance();
    rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
    // A fixed seed makes random choices repeat from run to run.
    rt::Random::Seed(7);
    HoldModel::Instance().isHold = false;

    ApplicationModel::furnitureList =
        nlohmann::json::parse(rt::Assets::LoadText("GameData/Furniture")).get<std::vector<std::string>>();
    ApplicationModel::userData = UserDataModel::Instance();
    ApplicationModel::showSurpriseGiftPassLevelCnt = 6;
    ApplicationModel::showSurpriseGiftLastPassLevelCnt = 4;
    ApplicationModel::isOpenSound = true;
    ApplicationModel::isOpenVibrations = true;
    stats = std::make_unique<StatisticsController>();
    adOptions.fill = AdFill::None;
}

void CoreFixture::TearDown() {
    // The application goes first, so its scene is gone before the ad and statistics objects it
    // works with.
    app.reset();
    ads.reset();
    stats.reset();
    ApplicationModel::ResetForTests();
}

void CoreFixture::UseNormalLevels(const std::vector<Board>& boards) {
    ApplicationModel::levelDataList = ToLevels(boards);
}

void CoreFixture::UseBonusLevels(const std::vector<Board>& boards) {
    ApplicationModel::bonusLevelDataList = ToLevels(boards);
}

void CoreFixture::SetNormalPassed(int passed) {
    UserDataModel::Instance()->SetNormalPassLevel(passed);
}

void CoreFixture::LoadGame() {
    // adOptions is read here, so tests set it before calling LoadGame.
    adService = std::make_shared<TestAdService>(adOptions);
    ads = std::make_unique<AdManager>(adService);
    app->RegisterScene("GAME", BuildGameScene);
    app->LoadScene("GAME");
    // This step is frame 1, from which the tests count their timings.
    Step();
    ASSERT_NE(GameManager::Instance, nullptr);
    ASSERT_TRUE(Game().level);
}

// Seven boards with five passed open level 6 and leave one more to move on to.
void CoreFixture::PlayPastTheTutorial(const Board& board) {
    constexpr int kTutorialLevels = 5;
    constexpr int kLevelsAfter = 2;
    UseNormalLevels(std::vector<Board>(kTutorialLevels + kLevelsAfter, board));
    SetNormalPassed(kTutorialLevels);
    LoadGame();
    Settle();
}

void CoreFixture::Settle(double maxSeconds) {
    // Both conditions are needed: the lock can be free while something still moves, and the limit
    // turns an endless animation into a failure.
    const bool settled =
        app->RunUntil([this] { return Game().LockCnt() <= 0 && !Game().IsAnimating(); }, maxSeconds);
    ASSERT_TRUE(settled) << "lock " << Game().LockCnt() << ", animating " << Game().IsAnimating();
}

FurnitureController* CoreFixture::PieceAt(int row, int col) {
    // Matches the starting cell, so a piece is found under the same row and column after it has
    // been flipped elsewhere.
    for (FurnitureController* piece : Level().FurnitureList())
        if (piece->initRowCol.Equals(RowColModel(row, col))) return piece;
    ADD_FAILURE() << "no piece starts at " << RowColModel(row, col).ToString();
    return nullptr;
}

rt::Vec3 CoreFixture::ScreenOf(const FurnitureController* piece) const {
    const rt::Node& node = piece->GetNode();
    // Aims at the middle of the collider, or at the node's origin when it has none. Touches are
    // flat, so the depth is cleared.
    const auto* box = node.GetComponent<rt::BoxCollider>();
    const rt::Vec3 centre = node.TransformPoint(box != nullptr ? box->center : rt::Vec3(0.0f));
    rt::Vec3 screen = app->ActiveScene()->MainCamera()->WorldToScreenPoint(centre);
    screen.z = 0.0f;
    return screen;
}

// Hands the touch to the game directly, with no frame between press and move and no release.
void CoreFixture::Slide(const FurnitureController* piece, const rt::Vec2& delta) {
    const rt::Vec3 start = ScreenOf(piece);
    Game().TouchBegin(start);
    Game().TouchMove(start + rt::Vec3(delta, 0.0f));
}

void CoreFixture::SlideToward(const FurnitureController* piece, GAMEDIRECT direction) {
    constexpr float kDistance = 80.0f;
    Slide(piece, ScreenVector(direction) * kDistance);
}

void CoreFixture::FlipAndSettle(int row, int col, GAMEDIRECT direction) {
    SlideToward(PieceAt(row, col), direction);
    Settle();
}

// Newly taken events are added to those already gathered, so repeated counts within a test cover
// everything since its start.
const std::vector<AnalyticsEvent>& CoreFixture::Events() {
    for (AnalyticsEvent& e : stats->TakeRecent()) events_.push_back(std::move(e));
    return events_;
}

int CoreFixture::CountEvents(const std::string& name) {
    int count = 0;
    for (const AnalyticsEvent& e : Events())
        if (e.name == name) ++count;
    return count;
}

int CoreFixture::CountSounds(const std::string& clip) const {
    int count = 0;
    for (const std::string& played : audio->played)
        if (played == clip) ++count;
    return count;
}

// Gives an empty string alike for an event without attributes, an absent key and a value that is
// not text.
std::string TextAttribute(const AnalyticsEvent& event, const std::string& key) {
    if (!event.attrs) return "";
    for (const auto& [name, value] : *event.attrs)
        if (name == key)
            if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return "";
}
