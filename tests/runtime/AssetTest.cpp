/*
 * Checks how asset paths become files, which paths are refused, and how background loads and the
 * prefab cache behave. The fixture points rt::Assets at a folder of test data after its
 * Application exists, because the assets belong to that application. LoadTextAsync only starts a
 * load; the tests call UpdateAsync themselves to finish it. Failures are compared as text through
 * ErrorOf, where an empty string means that nothing was thrown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssetErrorOf.h"
#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Prefab.h"

namespace {

// The expected strings below are the contents of files in this folder, so the two have to change
// together.
const std::string kRoot = std::string(TRUCKLOAD_TEST_DATA) + "/runtime";

// Each test's assets belong to an application of its own.
class AssetTest : public ::testing::Test {
protected:
    void SetUp() override { rt::Assets::SetRoot(kRoot); }

    rt::Application app;
};

// Runs without the fixture, whose SetUp would replace the root being checked.
TEST(AssetRootTest, DefaultRootIsTheShippedAssetFolder) {
    rt::Application app;
    EXPECT_EQ(rt::Assets::Root(), TRUCKLOAD_DEFAULT_ASSETS);
}

TEST_F(AssetTest, TextLookupTriesExactThenJsonThenTxt) {
    EXPECT_EQ(rt::Assets::LoadText("GameData/Level"), "plain level text");
    EXPECT_EQ(rt::Assets::LoadText("GameData/Furniture"), "{\"from\":\"json\"}");
    EXPECT_EQ(rt::Assets::LoadText("GameData/Notes"), "only txt");
    EXPECT_EQ(rt::Assets::LoadText("GameData/Folder/Inner"), "inside folder");
    // A folder of that name is not a text asset.
    EXPECT_EQ(rt::Assets::LoadText("GameData/Folder"), "\"folder json\"");
    // ResolveText returns the full path with the extension it found. For a missing asset it
    // returns "", where LoadText throws.
    EXPECT_EQ(rt::Assets::ResolveText("GameData/Notes"), kRoot + "/GameData/Notes.txt");
    EXPECT_TRUE(rt::Assets::Exists("GameData/Level"));
    EXPECT_FALSE(rt::Assets::Exists("GameData/Missing"));
    EXPECT_EQ(rt::Assets::ResolveText("GameData/Missing"), "");
}

TEST_F(AssetTest, MissingAssetErrorNamesThePath) {
    // The quotes are part of the text searched for, so the message has to show the whole path
    // between them.
    EXPECT_NE(ErrorOf([] { rt::Assets::LoadText("GameData/BonusLevel"); }).find("\"GameData/BonusLevel\""),
              std::string::npos);
    EXPECT_NE(ErrorOf([] { rt::Assets::LoadPrefab("Prefabs/Cubes/Nope"); }).find("\"Prefabs/Cubes/Nope\""),
              std::string::npos);
}

TEST_F(AssetTest, PathsOutsideThePlainFormAreRefused) {
    // Each pair is a path and the way the error must show it. The form alone decides:
    // "GameData/../GameData/Level" would lead to a real file and is still refused. The last path
    // needs its length of 19 (14 + 1 + 4), or the string would end at the zero byte and become a
    // valid path.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "\"\""},
        {"/etc/passwd", "\"/etc/passwd\""},
        {"../runtime/GameData/Level", "\"../runtime/GameData/Level\""},
        {"GameData/../GameData/Level", "\"GameData/../GameData/Level\""},
        {"GameData/./Level", "\"GameData/./Level\""},
        {"./GameData/Level", "\"./GameData/Level\""},
        {"GameData//Level", "\"GameData//Level\""},
        {"GameData/", "\"GameData/\""},
        {"GameData\\Level", "\"GameData\\Level\""},
        {std::string("GameData/Level\0.txt", 19), "\"GameData/Level\\x00.txt\""},
    };
    for (const auto& entry : refused) {
        const std::string& path = entry.first;
        const std::string& shown = entry.second;
        SCOPED_TRACE(shown);
        const std::string error = ErrorOf([&] { rt::Assets::LoadText(path); });
        // rfind with start 0 matches only at the beginning, so this tests that the message starts
        // with these words.
        EXPECT_EQ(error.rfind("invalid asset path " + shown, 0), 0u) << error;
        EXPECT_FALSE(rt::Assets::Exists(path));
        EXPECT_NE(ErrorOf([&] { rt::Assets::LoadPrefab(path); }), "");
        // The background load does not throw for a bad path; it ends as failed, with the same
        // message LoadText gave.
        auto load = rt::Assets::LoadTextAsync(path);
        rt::Assets::UpdateAsync();
        EXPECT_TRUE(load->isDone);
        EXPECT_TRUE(load->failed);
        EXPECT_EQ(load->error, error);
    }
}

TEST_F(AssetTest, AsyncLoadCompletesOnTheNextFrame) {
    auto level = rt::Assets::LoadTextAsync("GameData/Level");
    auto missing = rt::Assets::LoadTextAsync("GameData/Missing");
    // Even the missing file is not reported yet; a single update then finishes both loads, each
    // with its own result.
    EXPECT_FALSE(level->isDone);
    EXPECT_FALSE(missing->isDone);

    rt::Assets::UpdateAsync();
    EXPECT_TRUE(level->isDone);
    EXPECT_FALSE(level->failed);
    EXPECT_EQ(level->text, "plain level text");
    EXPECT_TRUE(missing->isDone);
    EXPECT_TRUE(missing->failed);
    EXPECT_NE(missing->error.find("GameData/Missing"), std::string::npos);

    // A load asked for after an update waits for the next one.
    auto later = rt::Assets::LoadTextAsync("GameData/Notes");
    EXPECT_FALSE(later->isDone);
    rt::Assets::UpdateAsync();
    EXPECT_EQ(later->text, "only txt");
}

TEST_F(AssetTest, PrefabsAreParsedOnceAndCachedUntilCleared) {
    const rt::Prefab& first = rt::Assets::LoadPrefab("Prefabs/Truck");
    // Comparing addresses shows that the second call returned the same object and did not parse
    // the file again.
    EXPECT_EQ(&rt::Assets::LoadPrefab("Prefabs/Truck"), &first);
    EXPECT_EQ(first.SourceName(), "Prefabs/Truck");
    // The name inside the JSON is separate from SourceName, which is the path it was loaded by.
    EXPECT_EQ(first.Json().at("name"), "TestTruck");
    // The reference taken earlier is not used past this point; the prefab is loaded again by its
    // path.
    rt::Assets::ClearCache();
    EXPECT_EQ(rt::Assets::LoadPrefab("Prefabs/Truck").SourceName(), "Prefabs/Truck");
    // Text lookup alone does not make a prefab: it needs its .json file.
    EXPECT_NE(ErrorOf([] { rt::Assets::LoadPrefab("GameData/Level.json"); }), "");
}

}  // namespace
