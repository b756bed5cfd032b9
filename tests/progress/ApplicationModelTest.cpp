/*
 * Checks how the game's data is loaded at start-up, how a broken packaged file stops that, and
 * which level the player gets next. Start-up runs as a routine stepped frame by frame: the levels
 * come first, then the catalogue, progress and settings, and the callback last. The failure tests
 * run the same routine on a private copy of the assets with one file damaged at a time. The
 * sequence tests skip it and fill the level lists with marked definitions, so a result can be
 * traced to its place in the list. The model's state is static, so cases that load again within
 * one test reset it in between.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "ProgressFixture.h"

namespace {

namespace fs = std::filesystem;
using ApplicationModelTest = ProgressTest;

TEST_F(ApplicationModelTest, LoadOrInitFillsEverythingAndCallsBackOnTheThirdFrame) {
    // Piece 10 lies past the end of a ten-piece catalogue, whose indices run from 0 to 9, so it
    // must be gone once progress is read.
    store->SetString("userUnlockFurnitureList", "[0,1,2,3,9,10]");
    int calls = 0;
    FrameDriver driver;
    driver.Start(ApplicationModel::LoadOrInit([&] { ++calls; }));

    driver.Frame();  // the level file arrives
    EXPECT_EQ(ApplicationModel::levelDataList.size(), 3u);
    EXPECT_EQ(ApplicationModel::bonusLevelDataList.size(), 2u);
    EXPECT_FALSE(rt::Log::Enabled());
    EXPECT_EQ(ApplicationModel::showSurpriseGiftPassLevelCnt, 6);
    EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, 4);
    // Progress must not be there yet: checking it needs the catalogue, which arrives on the next
    // frame.
    EXPECT_EQ(ApplicationModel::userData, nullptr);
    driver.Frame();  // catalogue, progress, settings
    EXPECT_EQ(ApplicationModel::furnitureList.size(), 10u);
    EXPECT_EQ(ApplicationModel::furnitureList[9], "Vase");
    EXPECT_EQ(ApplicationModel::userData, UserDataModel::Instance());
    EXPECT_TRUE(ApplicationModel::IsOpenSound());
    EXPECT_TRUE(ApplicationModel::IsOpenVibrations());
    EXPECT_EQ(calls, 0);
    // The callback has a frame of its own, after all the data is in place, and the routine ends
    // with it.
    driver.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(driver.Running(), 0u);
    EXPECT_TRUE(ApplicationModel::LoadError().empty());
    // The progress was read after the catalogue, so its check knew there are ten pieces.
    EXPECT_EQ(ApplicationModel::userData->UnlockFurnitureList(), (std::vector<std::int32_t>{0, 1, 2, 3, 9}));
    EXPECT_EQ(ApplicationModel::levelDataList[1].arrange2DList.size(), 2u);
}

TEST_F(ApplicationModelTest, SettingsReadOnExactlyTrueAndWriteThrough) {
    // The spelling counts: lower-case "true" is a string but not "True", so sound reads as off.
    store->SetString("isOpenSound", "true");
    store->SetInt("isOpenVibrations", 1);
    FrameDriver driver;
    // A null callback is accepted, and the load runs through all the same.
    driver.Start(ApplicationModel::LoadOrInit(nullptr));
    for (int i = 0; i < 3; ++i) driver.Frame();
    EXPECT_FALSE(ApplicationModel::IsOpenSound());
    EXPECT_TRUE(ApplicationModel::IsOpenVibrations());  // not a string: the default "True"

    // Each setter changes the value in memory and writes the capitalised word that the reader
    // expects, without a separate save.
    ApplicationModel::SetIsOpenSound(true);
    ApplicationModel::SetIsOpenVibrations(false);
    EXPECT_TRUE(ApplicationModel::isOpenSound);
    EXPECT_EQ(store->GetString("isOpenSound"), "True");
    EXPECT_EQ(store->GetString("isOpenVibrations"), "False");
}

// A broken packaged file ends start-up with an error naming it, never calling back.
class StartUpFailureTest : public ApplicationModelTest {
protected:
    // The base set-up runs first, and the asset root is then pointed at this test's own folder, so
    // files can be broken without touching the shared assets.
    void SetUp() override {
        ApplicationModelTest::SetUp();
        // The process id and the test's name keep tests running side by side out of each other's
        // folder.
        root = fs::temp_directory_path() / ("truckload-startup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "GameData");
        // These three files alone are copied; a test that needs the furniture templates has to add
        // them itself.
        for (const char* name : {"Level.json", "BonusLevel.json", "Furniture.json"})
            fs::copy_file(fs::path(kProgressAssets) / "GameData" / name, root / "GameData" / name);
        rt::Assets::SetRoot(root.string());
    }
    void TearDown() override {
        fs::remove_all(root);
        ApplicationModelTest::TearDown();
    }
    void Write(const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // start-up reads it.
        std::ofstream(root / "GameData" / file) << text;
    }

    // Runs start-up on the damaged files and returns its error. It also checks what every failure
    // has in common: no callback, a routine that has ended instead of waiting on, and the same
    // error in the log.
    std::string RunStartUp() {
        bool called = false;
        FrameDriver driver;
        driver.Start(ApplicationModel::LoadOrInit([&] { called = true; }));
        // Ten frames are well past the three a good start needs, so a late callback would be
        // noticed.
        for (int i = 0; i < 10; ++i) driver.Frame();
        EXPECT_FALSE(called);
        EXPECT_EQ(driver.Running(), 0u);
        EXPECT_TRUE(Logged(rt::LogLevel::Error, ApplicationModel::LoadError()));
        return ApplicationModel::LoadError();
    }

    fs::path root;
};

TEST_F(StartUpFailureTest, EachBrokenFileIsNamedWithThePosition) {
    struct Case {
        const char* file;
        const char* text;  // nullptr: the file is missing
        const char* expected;
    };
    // Positions count from zero: the number 3 in the furniture list is entry 2, and the two-cell
    // row is level 0, row 0. An empty level list and a catalogue with too few names are valid JSON
    // but are refused as well.
    const Case cases[] = {
        {"Level.json", nullptr, "GameData/Level"},
        {"Level.json", "[{\"arrange2DList\":[[1,1]]}]", "GameData/Level: level 0, row 0"},
        {"Level.json", "[]", "GameData/Level: the file holds no levels"},
        {"BonusLevel.json", "[{\"arrange2DList\":[[1,1,1,1]]}", "GameData/BonusLevel: invalid JSON at byte"},
        {"BonusLevel.json", nullptr, "GameData/BonusLevel"},
        {"Furniture.json", "[\"Sofa\",\"Chair\",3,\"Lamp\"]", "GameData/Furniture: entry 2"},
        {"Furniture.json", "[\"Sofa\"]", "GameData/Furniture: the catalogue needs at least four names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.text ? c.text : "(missing)"));
        // Read from the packaged assets rather than the working folder, so it is intact whatever
        // the case does to the copy.
        const std::string saved = [&] {
            std::ifstream in(fs::path(kProgressAssets) / "GameData" / c.file);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        if (c.text)
            Write(c.file, c.text);
        else
            fs::remove(root / "GameData" / c.file);
        const std::string error = RunStartUp();
        // Looks for the expected text anywhere in the error, so details after it, such as the byte
        // number, are left open.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Puts the good file back and clears the failed load, so the next case meets a single
        // broken file.
        Write(c.file, saved);
        ApplicationModel::ResetForTests();
    }
}

// A level file the JSON reader cannot hold, and packaged furniture templates that are missing or
// no piece: start-up stops naming the file.
TEST_F(StartUpFailureTest, ANumberTooLargeOrABrokenFurnitureTemplateIsNamed) {
    fs::copy(fs::path(kProgressAssets) / "Prefabs", root / "Prefabs", fs::copy_options::recursive);
    // 1e400 is beyond the range of a double, whose largest value is about 1.8e308, so the file is
    // refused as invalid JSON although its syntax is correct.
    Write("Level.json", "[{\"lvId\":0,\"arrange2DList\":[[0,0,1e400,-1]]}]");
    EXPECT_NE(RunStartUp().find("GameData/Level: invalid JSON"), std::string::npos);
    ApplicationModel::ResetForTests();
    // The level file has to be good again, or start-up would stop there and not reach the
    // templates.
    fs::copy_file(fs::path(kProgressAssets) / "GameData/Level.json", root / "GameData/Level.json",
                  fs::copy_options::overwrite_existing);

    const fs::path sofa = root / "Prefabs/Cubes/Sofa.json";
    // Read before the loop, whose first case deletes the file.
    const std::string good = [&] {
        std::ifstream in(sofa);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* text;  // nullptr: the file is missing
        const char* expected;
    };
    // Besides a missing file, cut-off text and an oversized number, these are well-formed
    // templates that are no piece: no collision box, a box with a zero side, and boxes that are
    // not on layer 11.
    for (const Case& c :
         {Case{nullptr, "Prefabs/Cubes/Sofa"},
          Case{"{\"name\": \"Sofa\", \"coll", "Prefabs/Cubes/Sofa: JSON"},
          Case{"{}", "Prefabs/Cubes/Sofa: a piece template needs one collision box on layer 11"},
                          Case{"{\"collider\": {\"size\": [1, 1e400, 1], \"layer\": 11}}", "Prefabs/Cubes/Sofa: invalid JSON"},
          Case{"{\"collider\": {\"size\": [1, 0, 1], \"layer\": 11}}", "Prefabs/Cubes/Sofa: a piece"},
          Case{"{\"collider\": {\"size\": [1, 1, 1]}}", "; it has none"},
          Case{"{\"collider\": {}, \"children\": [{\"collider\": {\"layer\": 11}}]}", "is on layer 0"}}) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        if (c.text)
            std::ofstream(sofa, std::ios::trunc) << c.text;
        else
            fs::remove(sofa);
        // Forgets templates cached by an earlier load, so the file just written is the one that
        // gets read.
        rt::Assets::ClearCache();
        EXPECT_NE(RunStartUp().find(c.expected), std::string::npos) << ApplicationModel::LoadError();
        ApplicationModel::ResetForTests();
    }
    std::ofstream(sofa, std::ios::trunc) << good;
}

// Holds 20 normal levels marked 100 to 119 and 4 bonus levels marked 200 to 203, so a marker less
// its base is the index in the list.
class LevelSequenceTest : public ApplicationModelTest {
protected:
    void SetUp() override {
        ApplicationModelTest::SetUp();
        for (int i = 0; i < 20; ++i) ApplicationModel::levelDataList.push_back(Level(100 + i));
        for (int i = 0; i < 4; ++i) ApplicationModel::bonusLevelDataList.push_back(Level(200 + i));
        data = &LoadCatalogueAndProgress();
    }
    // The marker in the first cell tells which definition was handed out.
    static LevelDataModel Level(std::int32_t marker) {
        LevelDataModel level;
        // A number that no level should carry, so a correct lvId in a test shows that the model
        // set it when handing the level out.
        level.lvId = -5;
        level.arrange2DList = {{marker, 0, 0, 1}};
        return level;
    }
    // Needs a first row with a cell in it, so a test that empties a level must read the marker
    // beforehand.
    static std::int32_t Marker(const LevelDataModel* level) { return level->arrange2DList[0][0]; }

    UserDataModel* data = nullptr;
};

TEST_F(LevelSequenceTest, NewPlayerGetsTheFirstNormalLevel) {
    LevelDataModel* level = ApplicationModel::GetNextLevel();
    // A level within the list is handed out as the stored definition itself, not a copy, so
    // changes made to it stay in the list.
    EXPECT_EQ(level, &ApplicationModel::levelDataList[0]);
    EXPECT_EQ(level->lvId, 1);
    EXPECT_EQ(level->type, LEVELTYPE::NORMAL);
}

// Bonus levels are due at 6, 14, 22 normal passes, but not when the last pass was itself a bonus:
// with 6 passed, a last NORMAL gives bonus 1 and a last BONUS gives normal 7. Counts of -1 and 0
// both lead to level 1.
TEST_F(LevelSequenceTest, BonusLevelsFollowNormalLevelSixAndEveryEighthAfter) {
    struct Case {
        std::int32_t normalPassed;
        std::int32_t bonusPassed;
        LEVELTYPE lastPassed;
        LEVELTYPE expectedType;
        std::int32_t expectedLvId;
    };
    const Case cases[] = {
        {6, -1, LEVELTYPE::NORMAL, LEVELTYPE::BONUS, 1},   {6, 0, LEVELTYPE::NORMAL, LEVELTYPE::BONUS, 1},
        {6, -1, LEVELTYPE::BONUS, LEVELTYPE::NORMAL, 7},   {14, 1, LEVELTYPE::NORMAL, LEVELTYPE::BONUS, 2},
        {13, 1, LEVELTYPE::NORMAL, LEVELTYPE::NORMAL, 14}, {15, 2, LEVELTYPE::NORMAL, LEVELTYPE::NORMAL, 16},
        {-1, -1, LEVELTYPE::NORMAL, LEVELTYPE::NORMAL, 1}, {0, -1, LEVELTYPE::NORMAL, LEVELTYPE::NORMAL, 1},
    };
    for (const Case& c : cases) {
        data->SetNormalPassLevel(c.normalPassed);
        data->SetBonusPassLevel(c.bonusPassed);
        data->SetLastPassLevelType(c.lastPassed);
        const LevelDataModel* level = ApplicationModel::GetNextLevel();
        SCOPED_TRACE("normal passed " + std::to_string(c.normalPassed));
        EXPECT_EQ(level->type, c.expectedType);
        EXPECT_EQ(level->lvId, c.expectedLvId);
        const auto& list = c.expectedType == LEVELTYPE::BONUS ? ApplicationModel::bonusLevelDataList
                                                              : ApplicationModel::levelDataList;
        // Level numbers start at 1 and list indices at 0. This holds because each case stays
        // within its list; later levels come from the cycle.
        EXPECT_EQ(level, &list[static_cast<std::size_t>(c.expectedLvId - 1)]);
    }
}

TEST_F(LevelSequenceTest, PlayingThroughGivesTheDocumentedOrder) {
    std::vector<std::string> order;
    for (int i = 0; i < 25; ++i) {
        const LevelDataModel* level = ApplicationModel::GetNextLevel();
        order.push_back((level->type == LEVELTYPE::BONUS ? "B" : "N") + std::to_string(level->lvId));
        // Plays the part of a finished level: the count for its type goes up and the type is
        // remembered. A bonus leaves the normal count at 6, so without the remembered type the
        // same count would call for a bonus again.
        if (level->type == LEVELTYPE::BONUS)
            ApplicationModel::IncreaseStopOneBounsPassLevel();
        else
            ApplicationModel::IncreaseStepNormalPassLevel();
        data->SetLastPassLevelType(level->type);
    }
    // 22 normal and 3 bonus levels make the 25 steps. N21 and N22 are past the 20 stored levels,
    // yet their numbers go on counting.
    const std::vector<std::string> expected = {"N1",  "N2",  "N3",  "N4",  "N5",  "N6",  "B1", "N7",  "N8",
                                               "N9",  "N10", "N11", "N12", "N13", "N14", "B2", "N15", "N16",
                                               "N17", "N18", "N19", "N20", "N21", "N22", "B3"};
    EXPECT_EQ(order, expected);
}

TEST_F(LevelSequenceTest, PassCountersTreatMinusOneAndZeroAlike) {
    // -1 and 0 both mean that nothing has been passed, so the first pass gives 1 from either; from
    // there each pass adds one, 5 to 6.
    for (auto [before, after] : {std::pair{-1, 1}, std::pair{0, 1}, std::pair{5, 6}}) {
        data->SetNormalPassLevel(before);
        ApplicationModel::IncreaseStepNormalPassLevel();
        EXPECT_EQ(data->NormalPassLevel(), after);
        EXPECT_EQ(store->GetInt("userNormalPassLevel"), after);
        data->SetBonusPassLevel(before);
        ApplicationModel::IncreaseStopOneBounsPassLevel();
        EXPECT_EQ(data->BonusPassLevel(), after);
    }
}

// At the top of the integer range the counts stay put: no level number turns negative and no
// pass sends the player back to level 1.
TEST_F(LevelSequenceTest, PassCountsSaturateAtTheTopOfTheRange) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    data->SetNormalPassLevel(kTop - 1);
    ApplicationModel::IncreaseStepNormalPassLevel();
    EXPECT_EQ(data->NormalPassLevel(), kTop);
    // Repeats the pass at the limit. The level number would be the count plus one, which no longer
    // fits, so it stays at the top value.
    for (int pass = 0; pass < 2; ++pass) {
        const LevelDataModel* level = ApplicationModel::GetNormalNextLevel();
        EXPECT_EQ(level->lvId, kTop);
        EXPECT_NE(Marker(level), 100) << "back to the first level";
        ApplicationModel::IncreaseStepNormalPassLevel();
        EXPECT_EQ(store->GetInt("userNormalPassLevel"), kTop);
    }
    data->SetBonusPassLevel(kTop);
    ApplicationModel::IncreaseStopOneBounsPassLevel();
    EXPECT_EQ(data->BonusPassLevel(), kTop);
    EXPECT_EQ(ApplicationModel::GetBonus()->lvId, kTop);
}

TEST_F(LevelSequenceTest, PastTheEndCyclesTheSecondHalfWithFreshCopies) {
    std::vector<LevelDataModel*> handedOut;
    std::vector<std::int32_t> markers;
    // The passed count is also the index of the next level: 19 is the last of the 20, and 20 is
    // the first past the end, which goes back to 10, the start of the second half.
    for (std::int32_t passed = 19; passed < 32; ++passed) {
        data->SetNormalPassLevel(passed);
        LevelDataModel* level = ApplicationModel::GetNormalNextLevel();
        EXPECT_EQ(level->lvId, passed + 1);
        EXPECT_EQ(level->type, LEVELTYPE::NORMAL);
        handedOut.push_back(level);
        // The marker has to be noted before the level is emptied below.
        markers.push_back(Marker(level));
        level->arrange2DList.clear();  // the board setup compacts in place
    }
    // Index 19 is the last stored level; then 10..19, 10, 11.
    EXPECT_EQ(markers,
              (std::vector<std::int32_t>{119, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 110, 111}));
    // The stored definition went out first; its repeat was copied from the file's version, not
    // from the board it had become, and the previous level's copy stays valid and untouched.
    EXPECT_EQ(handedOut[0], &ApplicationModel::levelDataList[19]);
    // This is the last but one level handed out (30 passed, so number 31). It is still empty as
    // the loop left it, so the call after it neither reused nor refilled it.
    EXPECT_EQ(handedOut[11]->lvId, 31);
    EXPECT_TRUE(handedOut[11]->arrange2DList.empty());

    data->SetBonusPassLevel(5);
    const LevelDataModel* bonus = ApplicationModel::GetBonus();
    EXPECT_EQ(Marker(bonus), 203);  // 4 bonus levels: index 5 -> 2 + (5 - 4) % 2
    EXPECT_EQ(bonus->lvId, 6);
    EXPECT_EQ(bonus->type, LEVELTYPE::BONUS);
}

TEST_F(LevelSequenceTest, ASingleLevelListRepeatsThatLevel) {
    // Half of one level rounds down to none, so the cycle must fall back on the single level there
    // is.
    ApplicationModel::levelDataList.resize(1);
    data->SetNormalPassLevel(3);
    const LevelDataModel* first = ApplicationModel::GetNormalNextLevel();
    // Asking twice without a pass in between still gives two separate copies, and the first can be
    // read after the second was made.
    const LevelDataModel* second = ApplicationModel::GetNormalNextLevel();
    EXPECT_NE(first, second);
    EXPECT_EQ(Marker(first), 100);
    EXPECT_EQ(second->lvId, 4);
}

}  // namespace
