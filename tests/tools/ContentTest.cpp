/*
 * Checks the game's level and furniture data against the rules and the runtime. Level files are
 * parsed, compacted and, where asked, solved; the tests then compare levels by their place in the
 * list, so the order in the file matters. Furniture names come from one JSON list, and each must
 * lead to a prefab that is placed in a scene, measured and hit with a ray. Both loaders set the
 * asset root before they read, and the prefab loads rely on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/rules/BoardRules.h"
#include "progress/LevelDataModel.h"
#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace {

struct ShippedLevel {
    std::string name;
    rules::CompactBoard board;
    // Filled in only when LoadLevels is asked to solve; otherwise it keeps its default values and
    // says nothing about the level.
    rules::SolveResult solve;
};

std::vector<ShippedLevel> LoadLevels(const std::string& file, bool solve) {
    rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
    std::vector<ShippedLevel> levels;
    auto list = LevelDataModel::ParseList(rt::Assets::LoadText(file), file);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The number in the name counts from 1, so levels[0] appears as "level 1" in failure
        // messages.
        ShippedLevel level{
            file + " level " + std::to_string(i + 1), rules::Compact(list[i].arrange2DList), {}};
        if (solve) level.solve = rules::Solve(rules::Board::FromCompact(level.board));
        levels.push_back(std::move(level));
    }
    return levels;
}

int Pieces(const rules::CompactBoard& board) {
    return rules::Board::FromCompact(board).TotalPieces();
}

// Needs levels loaded with `solve` set, a count above zero and first + count within the list; none
// of this is checked here. A single unsolvable level makes the mean infinite.
double MeanDifficulty(const std::vector<ShippedLevel>& levels, std::size_t first, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = first; i < first + count; ++i) sum += levels[i].solve.difficulty;
    return sum / static_cast<double>(count);
}

std::vector<std::string> FurnitureNames() {
    rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
    return nlohmann::json::parse(rt::Assets::LoadText("GameData/Furniture")).get<std::vector<std::string>>();
}

}  // namespace

TEST(ContentLevels, EveryLevelCanBeSolvedAndTheyGrowHarder) {
    const auto normal = LoadLevels("GameData/Level", true);
    const auto bonus = LoadLevels("GameData/BonusLevel", true);
    // This stops the test if it fails, because the loop over the blocks reads up to index 59.
    ASSERT_GE(normal.size(), 60u);
    EXPECT_GE(bonus.size(), 10u);
    for (const auto* levels : {&normal, &bonus}) {
        for (const ShippedLevel& level : *levels) {
            rules::Board board = rules::Board::FromCompact(level.board);
            // The solution is replayed so that the verdict also comes from the board and not just
            // from the solver's flag.
            for (const rules::Move& move : level.solve.solution) board.Apply(move);
            EXPECT_TRUE(level.solve.solvable && board.IsSolved()) << level.name;
        }
    }
    // Compares neighbouring blocks of ten: block = 10 sets levels 11 to 20 against 1 to 10, and
    // the last round sets 51 to 60 against 41 to 50. Means leave room for single levels that are
    // easier than the one before.
    for (std::size_t block = 10; block + 10 <= 60; block += 10) {
        EXPECT_GT(MeanDifficulty(normal, block, 10), MeanDifficulty(normal, block - 10, 10))
            << "levels " << block + 1 << " to " << block + 10;
    }
}

TEST(ContentLevels, FirstLevelsTeachTheRuleAndLateOnesFillTheBoard) {
    const auto levels = LoadLevels("GameData/Level", false);
    ASSERT_GE(levels.size(), 60u);
    EXPECT_EQ(levels[0].board.rows, (std::vector<std::vector<int>>{{0, 0}})) << "two covers side by side";
    EXPECT_EQ(levels[1].board.rows, (std::vector<std::vector<int>>{{0, 0, 1}})) << "cover, cover, furniture";
    EXPECT_EQ(levels[2].board.columns, 2);
    EXPECT_EQ(levels[2].board.rows.size(), 2u);
    for (std::size_t i = 1; i < 5; ++i) {
        // Level 2 has 3 pieces, and level 3 needs more than that in two columns and two rows, so
        // it fills all 4 cells. Levels 4 and 5 must then keep growing without passing 7.
        EXPECT_GT(Pieces(levels[i].board), Pieces(levels[i - 1].board)) << levels[i].name;
        EXPECT_LE(Pieces(levels[i].board), 7) << levels[i].name;
    }
    for (const ShippedLevel& level : levels) {
        // An empty column between used ones would vanish in the layout and join its neighbours.
        const auto& kept = level.board.keptColumns;
        // Kept columns {1, 2} span 2 - 1 + 1 = 2, equal to the column count; {0, 2, 3} span 4 with
        // only 3 columns, which reveals a gap. The empty test comes first because front() and
        // back() need an element.
        EXPECT_TRUE(!kept.empty() && kept.back() - kept.front() + 1 == level.board.columns) << level.name;
    }
    std::size_t fullBoards = 0;
    // The subtraction is unsigned and would wrap below ten levels; the assertion of 60 above rules
    // that out.
    for (std::size_t i = levels.size() - 10; i < levels.size(); ++i) {
        // Adds 1 for a board that still has 4 columns and 6 rows after compaction. That takes a
        // piece in each row and column, not in each cell.
        fullBoards += levels[i].board.columns == 4 && levels[i].board.rows.size() == 6;
    }
    EXPECT_GE(fullBoards, 5u) << "of the last ten levels";
}

// Words of letters and digits separated by single spaces: safe as a file name on every platform.
static bool IsSafeName(const std::string& name) {
    // Besides refusing such names, this guards the loop: the first character is no space, so
    // name[i - 1] is never read at i = 0.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ' ' ? name[i - 1] == ' ' : !std::isalnum(c)) return false;
    }
    return true;
}

TEST(ContentFurniture, CatalogueNamesAreSafeAndDistinct) {
    auto names = FurnitureNames();
    EXPECT_GE(names.size(), 24u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) EXPECT_TRUE(IsSafeName(name)) << '"' << name << '"';
}

TEST(ContentFurniture, EveryPieceHasAPrefabThatStacksAndIsTouched) {
    std::set<float> heights;
    rt::Scene scene("ContentTest");
    for (const std::string& name : FurnitureNames()) {
        SCOPED_TRACE(name);
        const rt::Prefab* prefab = nullptr;
        // The pointer carries the prefab out of the macro's statement. A failure here ends the
        // whole test, so the names after it are not looked at.
        ASSERT_NO_THROW(prefab = &rt::Assets::LoadPrefab("Prefabs/Cubes/" + name));
        rt::Node* piece = prefab->Instantiate(scene.Root());
        EXPECT_EQ(piece->LocalEulerAngles(), rt::Vec3(0.0f)) << "flips set the rotation outright";

        auto* box = piece->GetComponent<rt::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->layer, 11);
        EXPECT_LE(std::max(box->size.x, box->size.z), 0.9f);
        EXPECT_GE(box->size.y, 0.3f);
        EXPECT_LE(box->size.y, 1.0f);
        EXPECT_NEAR(box->center.x, 0.0f, 1e-6);
        EXPECT_NEAR(box->center.y, box->size.y / 2, 1e-6) << "the piece stands on y = 0";
        EXPECT_NEAR(box->center.z, 0.0f, 1e-6);
        heights.insert(box->size.y);

        auto meshes = piece->GetComponentsInChildren<rt::MeshRenderer>();
        EXPECT_GE(meshes.size(), 2u);
        // The box is widened by 1e-4 so that rounding doesn't fail a mesh that ends flush with it.
        // Its local numbers are compared with transformed points, which relies on the piece
        // standing unmoved under the scene root.
        const rt::Vec3 lo = box->center - box->size * 0.5f - rt::Vec3(1e-4f);
        const rt::Vec3 hi = box->center + box->size * 0.5f + rt::Vec3(1e-4f);
        for (const rt::MeshRenderer* mesh : meshes) {
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of `corner` choose the side on x, y and z: corner 5 gives (0.5,
                // -0.5, 0.5), which times the size leads from the mesh's centre to that corner.
                rt::Vec3 sign(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                              corner & 4 ? 0.5f : -0.5f);
                rt::Vec3 p = mesh->GetNode().TransformPoint(mesh->offset + sign * mesh->size);
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi)))
                    << mesh->GetNode().Name() << " reaches out of the piece's box";
            }
        }

        // The mask selects layer 11, the one the collider was checked for. From y = 5 straight
        // down, a piece 0.3 high must be hit at distance 4.7.
        auto hit = scene.Raycast({{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, 1000.0f, 1u << 11);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->node, piece);
        EXPECT_NEAR(hit->distance, 5.0f - box->size.y, 1e-4);
        // Each piece is placed at the same spot, so this one has to be gone before the next round
        // or the next ray could hit it instead.
        piece->Destroy();
        scene.Update(0.0f);
    }
    EXPECT_GE(heights.size(), 5u) << "pieces of one height make dull stacks";
}
