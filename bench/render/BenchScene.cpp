/*
 * Builds one fixed scene for timing the renderer and moves it as a function of time, so runs draw
 * comparable frames. Build instantiates prefabs for the board, the truck with its pile, the dust
 * and the camera, counting furniture and covers in the result. Animate keeps no pointers from
 * Build; it finds the nodes again by the names given there, so those names have to match in both
 * functions.
 */
#include "BenchScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Assets.h"
#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "runtime/gl/Stage.h"

namespace benchscene {

namespace {

// The pickers below wrap their index with a literal 18, the length of this list, so the two change
// together.
const char* const kFurniture[] = {
    "Sofa",     "Armchair", "Bookshelf",  "Dining Table",    "Chair",   "Bed",
    "Wardrobe", "Desk",     "Floor Lamp", "Nightstand",      "Dresser", "Coffee Table",
    "TV Stand", "Fridge",   "Stove",      "Washing Machine", "Bathtub", "Piano"};
constexpr int kColumns = 4;
constexpr int kRows = 6;
constexpr int kPileHeight = 12;

// Gives the step by which the pile grows. A piece without a box collider counts as 0.5 high, so
// the next one still lands above it.
float Height(rt::Node& piece) {
    auto* box = piece.GetComponent<rt::BoxCollider>();
    return box ? box->size.y : 0.5f;
}

// The new node is switched on whatever active state the prefab was saved with.
rt::Node* Place(rt::Scene& scene, rt::Node& parent, const std::string& path) {
    const rt::Prefab& prefab = rt::Assets::LoadPrefab(path);
    rt::RegisterInertComponents(prefab.Json());
    rt::Node* node = prefab.Instantiate(parent);
    node->SetActive(true);
    (void)scene;
    return node;
}

// Turns the node's +z axis towards the target. Looking down gives a positive pitch: from (2.6,
// 11.5, -6.5) to (0, 1, 4) the pitch is about 44 degrees and the yaw about -14. The two points
// must differ, since a zero vector has no direction to normalise.
void LookAt(rt::Node& node, const rt::Vec3& from, const rt::Vec3& at) {
    const rt::Vec3 d = glm::normalize(at - from);
    const float yaw = std::atan2(d.x, d.z) * rt::kRad2Deg;
    const float pitch = -std::asin(d.y) * rt::kRad2Deg;
    node.SetPosition(from);
    node.SetRotation(rt::EulerToQuat({pitch, yaw, 0.0f}));
}

}  // namespace

BenchScene Build(rt::Scene& scene) {
    BenchScene built;
    rt::Node* board = scene.CreateNode("Board");
    int next = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Covers fall on diagonals: 8 of the 24 cells, such as (0,0), (0,3) and (1,2). The
            // other 16 take furniture in list order, because next advances only for them.
            const bool cover = (r + c) % 3 == 0;
            rt::Node* piece =
                Place(scene, *board,
                      cover ? "Prefabs/Game/Cover" : std::string("Prefabs/Cubes/") + kFurniture[next++ % 18]);
            // Centres the columns on x = 0, from -1.5 to 1.5, and runs the rows from z = 3.3 down
            // to -1.7.
            piece->SetLocalPosition({c + 0.5f - kColumns / 2.0f, 0.0f, 0.8f + kRows / 2.0f - r - 0.5f});
            ++built.pieces;
        }

    rt::Node* truck = Place(scene, scene.Root(), "Prefabs/Cars/Peterbilt");
    truck->SetName("Truck");
    rt::Node* pile = scene.CreateNode("Pile", truck);
    pile->SetLocalPosition({0.0f, 0.6f, 0.0f});
    float y = 0.0f;
    for (int i = 0; i < kPileHeight; ++i) {
        rt::Node* piece =
            Place(scene, *pile,
                  i % 4 == 0 ? "Prefabs/Game/Cover" : std::string("Prefabs/Cubes/") + kFurniture[i % 18]);
        // Each piece starts where the heights of those below it end, so y is raised only after
        // placing.
        piece->SetLocalPosition({0.0f, y, 0.0f});
        y += Height(*piece);
        ++built.pieces;
    }

    rt::Node* dust = Place(scene, scene.Root(), "Prefabs/Game/EffectCoverLandingOne");
    dust->SetName("Dust");
    dust->SetPosition({0.5f, 0.1f, 0.3f});

    rt::Node* eye = scene.CreateNode("Camera");
    built.camera = eye->AddComponent<rt::Camera>();
    built.camera->fieldOfView = 60.0f;
    LookAt(*eye, {2.6f, 11.5f, -6.5f}, {0.0f, 1.0f, 4.0f});
    scene.SetMainCamera(built.camera);
    return built;
}

void Animate(rt::Scene& scene, double time) {
    if (rt::Node* pile = scene.Find("Truck/Pile"))
        pile->SetLocalPosition({0.0f, 0.6f + 0.25f * static_cast<float>(std::sin(time * 3.0)), 0.0f});
    if (rt::Node* truck = scene.Find("Truck"))
        truck->SetPosition({0.0f, 0.0f, 9.0f + 0.3f * static_cast<float>(std::sin(time))});
    // A burst restarts only once the last one has ended, so dust keeps coming without being cut
    // short.
    if (rt::Node* dust = scene.Find("Dust"))
        if (auto* effect = dust->GetComponent<rt::ParticleEffect>(); effect && !effect->IsPlaying())
            effect->Play();
}

}  // namespace benchscene
