#pragma once
// The real game scene in a headless application at 30 fps, with small level fixtures and a
// player that touches pieces through the camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/StatisticsController.h"
#include "ads/TestAdService.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/vocab/RowColModel.h"
#include "runtime/Application.h"
#include "runtime/Audio.h"
#include "runtime/Haptics.h"

using Board = std::vector<std::vector<int>>;

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Normal levels 1, 2, ... play these boards in order.
    void UseNormalLevels(const std::vector<Board>& boards);
    void UseBonusLevels(const std::vector<Board>& boards);
    // The player has passed `passed` normal levels, so the next one is level passed + 1.
    void SetNormalPassed(int passed);
    // Builds the game scene and runs its first frame, which starts the first level.
    void LoadGame();
    // Loads the game at normal level 6, the first past the tutorial, and every level after it
    // playing `board`, and settles.
    void PlayPastTheTutorial(const Board& board);
    // Frames until the input lock is 0 and nothing animates; fails the test on a time-out.
    void Settle(double maxSeconds = 10.0);
    void Step(int frames = 1) { app->Step(frames); }

    GameManager& Game() { return *GameManager::Instance; }
    LevelModel& Level() { return *Game().level; }
    // The piece whose start cell is (row, col).
    FurnitureController* PieceAt(int row, int col);
    // Screen point of the middle of the piece's collision box.
    rt::Vec3 ScreenOf(const FurnitureController* piece) const;
    // Touches the piece and slides the finger by `delta` pixels in one move.
    void Slide(const FurnitureController* piece, const rt::Vec2& delta);
    // A slide of 80 pixels in the direction, through the game's own touch handling.
    void SlideToward(const FurnitureController* piece, GAMEDIRECT direction);
    // Slides and waits until the board is settled again.
    void FlipAndSettle(int row, int col, GAMEDIRECT direction);
    // Every analytics event since the scene was loaded, in order.
    const std::vector<AnalyticsEvent>& Events();
    int CountEvents(const std::string& name);
    int CountSounds(const std::string& clip) const;

    std::unique_ptr<StatisticsController> stats;
    std::unique_ptr<AdManager> ads;
    std::shared_ptr<TestAdService> adService;
    // The game's own application, made fresh for every test; its sound and haptic devices are
    // recorded.
    std::unique_ptr<rt::Application> app;
    rt::AudioRecorder* audio = nullptr;
    rt::HapticRecorder* haptics = nullptr;
    TestAdService::Options adOptions;

private:
    std::vector<AnalyticsEvent> events_;
};

// The attribute of an event as text ("" when it is missing or not text).
std::string TextAttribute(const AnalyticsEvent& event, const std::string& key);
