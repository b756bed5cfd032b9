// The game as a player sees it, frame for frame through the real scene, compared with goldens;
// and every piece drawn where the game camera puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "PlayFixture.h"
#include "app/ScenarioSolver.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/LevelModel.h"
#include "runtime/Camera.h"
#include "runtime/Environment.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/gl/Stage.h"

namespace playtest {
namespace {

// A level late enough for a full board: 4 x 6 with sofas, bookcases, tables and chairs.
constexpr const char* kLateLevel = "set userNormalPassLevel 39\nstart\n";

TEST_F(PlayTest, LevelOneGolden) {
    Open(360, 640);
    Play("start\nframes 30");
    rendertest::ExpectMatchesGolden(Shot("level1"), "level1");
}

TEST_F(PlayTest, LateLevelWithStacksGolden) {
    Open(360, 640);
    Play(kLateLevel);
    PlaySolution(5);
    rendertest::ExpectMatchesGolden(Shot("late-level"), "late-level");
}

// Half a second into the pile's drop into the truck.
TEST_F(PlayTest, TruckLoadingGolden) {
    Open(360, 640);
    Play("start\nslide 0 0 right\nframes 45");
    rendertest::ExpectMatchesGolden(Shot("truck-loading"), "truck-loading");
}

struct TruckScreen {
    int width;
    int height;
    const char* golden;
};

class TruckViewTest : public PlayTest, public ::testing::WithParamInterface<TruckScreen> {};

// A full pile loaded, doors open, on a tall phone and on a tablet.
TEST_P(TruckViewTest, FullPileInTheTruckGolden) {
    Open(GetParam().width, GetParam().height);
    Play(std::string(kLateLevel) + "solve\nsettle");
    rendertest::ExpectMatchesGolden(Shot(GetParam().golden), GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(Screens, TruckViewTest,
                         ::testing::Values(TruckScreen{1080, 2340, "truck-view-1080x2340"},
                                           TruckScreen{1536, 2048, "truck-view-1536x2048"}));

// The opaque colours shown on a piece: its own meshes, its key and its label.
void CollectColours(const rt::Node& node, std::vector<rt::Vec3>& out) {
    for (const auto* mesh : node.GetComponentsInChildren<rt::MeshRenderer>())
        if (mesh->color.a >= 1.0f) out.emplace_back(mesh->color);
}

constexpr float kSameColour = 0.04f;

// How near the pixel comes to a colour lit brighter or darker, with some white highlight, and
// clipped as the screen clips it: light and shadow scale a colour, a shine adds white to it.
float LitDistance(const glm::u8vec4& pixel, const rt::Vec3& colour) {
    const rt::Vec3 p = rt::Vec3(pixel) / 255.0f;
    float best = 1e9f;
    for (float light = 0.3f; light <= 1.8f; light += 0.02f) {
        for (float highlight = 0.0f; highlight <= 0.2f; highlight += 0.02f) {
            const rt::Vec3 d = glm::min(colour * light + highlight, rt::Vec3(1.0f)) - p;
            best = std::min(best, glm::dot(d, d));
        }
    }
    return best;
}

glm::u8vec4 PixelAt(const rt::Picture& picture, const rt::Camera& camera, const rt::Vec3& world) {
    const rt::Vec3 screen = camera.WorldToScreenPoint(world);
    return picture.At(static_cast<int>(screen.x), picture.height - 1 - static_cast<int>(screen.y));
}

// Each piece's middle, projected with the game camera, shows one of that piece's own colours:
// nearer to one of them, lit, than to any colour of another piece, the pad or the ground.
TEST_F(PlayTest, EveryPieceShowsItsOwnColourWhereTheGameCameraProjectsIt) {
    for (const char* level : {"set userNormalPassLevel 39", "set userNormalPassLevel 59", ""}) {
        SCOPED_TRACE(level);
        TearDown();
        Open(720, 1280);
        Play(std::string(level) + "\nstart\nsettle");
        const rt::Picture picture = Shot("piece-colours");
        const GameManager& game = *GameManager::Instance;
        const rt::Camera& camera = *game.gameUI.gameCamera;

        std::vector<rt::Vec3> palette;
        std::vector<std::set<int>> own;
        for (const FurnitureController* piece : game.level->FurnitureList()) {
            std::vector<rt::Vec3> colours;
            CollectColours(piece->GetNode(), colours);
            own.emplace_back();
            for (const rt::Vec3& c : colours) {
                own.back().insert(static_cast<int>(palette.size()));
                palette.push_back(c);
            }
        }
        const rt::Scene& scene = *runner->App().ActiveScene();
        for (const rt::Node* node : {scene.Find("Ground/BoardMat"), scene.Find("Ground/BoardMat/Inner")})
            palette.emplace_back(node->GetComponent<rt::MeshRenderer>()->color);
        palette.push_back(scene.Find("Ground")->GetComponent<rt::Environment>()->groundColor);

        const auto& pieces = game.level->FurnitureList();
        ASSERT_FALSE(pieces.empty());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            rt::Vec3 min, max;
            ASSERT_TRUE(rt::MeshBounds(pieces[i]->GetNode(), min, max));
            const rt::Vec3 centre = 0.5f * (min + max);
            const glm::u8vec4 pixel = PixelAt(picture, camera, centre);
            // A colour another piece shares, or one the eye cannot tell from one of its own (a
            // cream plate beside cream tape), counts as the piece's own.
            auto ownColour = [&](const rt::Vec3& colour) {
                return std::any_of(own[i].begin(), own[i].end(),
                                   [&](int c) { return glm::length(palette[c] - colour) < kSameColour; });
            };
            float nearestOwn = 1e9f, nearestOther = 1e9f;
            for (const rt::Vec3& colour : palette) {
                float& nearest = ownColour(colour) ? nearestOwn : nearestOther;
                nearest = std::min(nearest, LitDistance(pixel, colour));
            }
            EXPECT_LE(nearestOwn, nearestOther)
                << pieces[i]->GetNode().Name() << " at " << centre.x << ", " << centre.y << ", " << centre.z
                << " shows " << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
        }
    }
}

}  // namespace
}  // namespace playtest
