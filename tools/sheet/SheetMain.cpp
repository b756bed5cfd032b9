// truckload-sheet: contact sheets of prefabs as the game shows them, from a JSON description:
// several prefabs per picture (a board, a stack, a truck with its load), a pose of a clip,
// particle bursts at an age, and a camera placed as the game places it or framing the cell.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/Animator.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"
#include "runtime/gl/Stage.h"

namespace {

// Printed to stdout for --help and to stderr for bad arguments. It lists the JSON keys read by
// PlaceItem, PlaceCamera and Run, so a key added or renamed there has to change here too.
constexpr const char* kUsage =
    "usage: truckload-sheet SHEET.json --out FILE.png [--assets DIR]\n"
    "SHEET.json:\n"
    "  {\"cell\": [W, H], \"columns\": N, \"cells\": [{\n"
    "     \"label\": \"text\",\n"
    "     \"camera\": {\"position\": [x,y,z], \"rotation\": [pitch,yaw,roll], \"fov\": 60},\n"
    "     \"view\": {\"yaw\": -35, \"pitch\": 28, \"fov\": 30, \"margin\": 1.12},   (framing, without "
    "camera)\n"
    "     \"items\": [{\"prefab\": \"Prefabs/Cubes/Sofa\", \"position\": [x,y,z], \"rotation\": [x,y,z],\n"
    "                \"scale\": [x,y,z], \"clip\": \"Take 004\", \"at\": 1.0, \"particles\": 0.3,\n"
    "                \"burst\": \"Body/EffectSkid\"}]}]}\n"
    "  \"at\" samples the clip at that time; \"particles\" plays every burst (or only the one at\n"
    "  \"burst\") and ages it.\n";

// Cells stand this far apart, so each camera sees only its own.
constexpr float kCellSpacing = 200.0f;

// std::exit does not unwind the stack, so the window and renderer in Run are not destroyed on this
// path. Being noreturn, it lets callers use a pointer right after checking it. Code 1 means a bad
// sheet or a failed run, while main returns 2 for bad arguments.
[[noreturn]] void Fail(const std::string& problem) {
    std::cerr << "truckload-sheet: " << problem << "\n";
    std::exit(1);
}

// Only a missing key gives the fallback; a key set to null or to a list of another length ends the
// program. An entry that is not a number throws from get, which main reports.
rt::Vec3 VectorOr(const nlohmann::json& object, const char* key, const rt::Vec3& fallback) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_array() || it->size() != 3) Fail(std::string("\"") + key + "\" must be [x, y, z]");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Puts one item into the cell; returns its root.
rt::Node* PlaceItem(rt::Scene& scene, const nlohmann::json& item, const rt::Vec3& cellOrigin) {
    rt::Node* node = rt::PlaceOnStage(scene, item.at("prefab").get<std::string>());
    // "position" is relative to the cell: in the cell at index 2, [1, 0, 0] puts the item at x =
    // 401. Without the key, the prefab's own position is shifted into the cell the same way.
    node->SetPosition(cellOrigin + VectorOr(item, "position", node->LocalPosition()));
    node->SetLocalEulerAngles(VectorOr(item, "rotation", node->LocalEulerAngles()));
    node->SetLocalScale(VectorOr(item, "scale", node->LocalScale()));
    if (item.contains("clip")) {
        auto* animator = node->GetComponent<rt::Animator>();
        const std::string clip = item["clip"].get<std::string>();
        // The animator is tested first, so a prefab without one gives the same message as a wrong
        // clip name.
        if (!animator || !animator->HasClip(clip)) Fail(node->Name() + " has no clip \"" + clip + "\"");
        animator->Sample(clip, item.value("at", 0.0f));
    }
    // Without "particles" nothing is played, even if "burst" is given. Without "burst" every
    // effect found is played, and a prefab that has none is accepted.
    if (item.contains("particles")) {
        const float age = item["particles"].get<float>();
        std::vector<rt::ParticleEffect*> effects = node->GetComponentsInChildren<rt::ParticleEffect>();
        if (item.contains("burst")) {
            const rt::Node* only = node->Find(item["burst"].get<std::string>());
            auto* effect = only ? only->GetComponent<rt::ParticleEffect>() : nullptr;
            if (!effect) Fail(node->Name() + " has no burst at \"" + item["burst"].get<std::string>() + "\"");
            effects = {effect};
        }
        for (rt::ParticleEffect* effect : effects) {
            effect->Play();
            // Small steps, as frames would.
            for (float t = 0.0f; t < age; t += 1.0f / 30.0f) effect->Update(std::min(1.0f / 30.0f, age - t));
        }
    }
    return node;
}

void PlaceCamera(rt::Camera& camera, const nlohmann::json& cell, const std::vector<rt::Node*>& items,
                 const rt::Vec3& cellOrigin) {
    // A "camera" block wins, and "view" is then ignored. Its position is relative to the cell, and
    // keys left out take the values given here.
    if (cell.contains("camera")) {
        const nlohmann::json& c = cell["camera"];
        camera.fieldOfView = c.value("fov", 60.0f);
        camera.nearClip = 0.3f;
        // Equal to kCellSpacing. With a larger value, a camera at its cell's origin looking along
        // x would reach past the origin of the next cell.
        camera.farClip = 200.0f;
        camera.GetNode().SetPosition(cellOrigin + VectorOr(c, "position", rt::Vec3(0.0f, 8.2f, -4.2f)));
        camera.GetNode().SetEulerAngles(VectorOr(c, "rotation", rt::Vec3(58.0f, 0.0f, 0.0f)));
        return;
    }
    rt::StageView view;
    if (cell.contains("view")) {
        const nlohmann::json& v = cell["view"];
        // Each key falls back to the value StageView already holds, so a partial "view" changes
        // only what it names.
        view.yaw = v.value("yaw", view.yaw);
        view.pitch = v.value("pitch", view.pitch);
        view.fieldOfView = v.value("fov", view.fieldOfView);
        view.margin = v.value("margin", view.margin);
    }
    // The box starts inside out, so the bounds of the first node with meshes replace both corners.
    // `any` tells that starting state from a real box, which FrameBounds needs.
    rt::Vec3 min(1e30f), max(-1e30f);
    bool any = false;
    for (const rt::Node* node : items) {
        rt::Vec3 lo, hi;
        if (!rt::MeshBounds(*node, lo, hi)) continue;
        min = glm::min(min, lo);
        max = glm::max(max, hi);
        any = true;
    }
    if (!any)
        Fail("cell \"" + cell.value("label", std::string()) + "\" has no meshes to frame; give it a camera");
    rt::FrameBounds(camera, min, max, view);
}

int Run(const nlohmann::json& sheet, const std::string& out) {
    const auto& cells = sheet.at("cells");
    if (!cells.is_array() || cells.empty()) Fail("\"cells\" must be a non-empty array");
    const int cellWidth = sheet.at("cell").at(0).get<int>(), cellHeight = sheet.at("cell").at(1).get<int>();
    const int count = static_cast<int>(cells.size());
    // More columns than cells would leave empty space at the right. Without the key all cells
    // stand in one row.
    const int columns = std::min(sheet.value("columns", count), count);
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, the last holding one cell.
    const int rows = (count + columns - 1) / columns;

    rt::WindowOptions windowOptions;
    windowOptions.width = cellWidth * columns;
    windowOptions.height = cellHeight * rows;
    windowOptions.resizable = false;
    // Locals are destroyed in reverse order, so the scene goes first, then the renderer, and the
    // window last.
    rt::SdlWindow window(windowOptions);
    rt::GlRenderer renderer;
    rt::Scene scene("Sheet");

    // All cells share one scene and are drawn by a single RenderScene call. Within a cell the
    // items come before the camera, because PlaceCamera may have to frame them.
    for (int i = 0; i < count; ++i) {
        const nlohmann::json& cell = cells[i];
        const rt::Vec3 origin(kCellSpacing * static_cast<float>(i), 0.0f, 0.0f);
        std::vector<rt::Node*> items;
        for (const auto& item : cell.value("items", nlohmann::json::array()))
            items.push_back(PlaceItem(scene, item, origin));
        rt::Camera* camera = rt::AddStageCamera(scene);
        const int column = i % columns, row = i / columns;
        // Fractions of the window. The subtraction gives the first row the highest y: with two
        // rows, row 0 starts at 0.5 and row 1 at 0.
        camera->viewport = {static_cast<float>(column) / columns, 1.0f - static_cast<float>(row + 1) / rows,
                            1.0f / columns, 1.0f / rows};
        PlaceCamera(*camera, cell, items, origin);
        const std::string label = cell.value("label", std::string());
        if (!label.empty()) {
            const rt::Vec4 rect = camera->PixelRect();
            rt::TextStyle style;
            // A cell 240 pixels wide gives size 20; below 120 the size stays at 10 and above 264
            // at 22.
            style.size = std::clamp(static_cast<float>(cellWidth) / 12.0f, 10.0f, 22.0f);
            style.color = rt::Vec4(0.2f, 0.16f, 0.12f, 1.0f);
            style.anchor = rt::TextAnchor::Bottom;
            renderer.GetOverlay().DrawText(label, {rect.x + 0.5f * rect.z, rect.y + 3.0f}, style);
        }
    }
    window.PollEvents();
    renderer.RenderScene(scene);
    renderer.FinishFrame();
    std::string error;
    if (!renderer.ReadScreen().WritePng(out, &error)) Fail(error);
    const rt::RenderStats& stats = renderer.LastStats();
    std::cout << out << ": " << count << " cells, " << window.DrawableWidth() << "x"
              << window.DrawableHeight() << ", " << stats.instances << " meshes, " << stats.drawCalls
              << " draw calls, " << stats.particles << " particles\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sheetPath, out = "sheet.png", assets = TRUCKLOAD_DEFAULT_ASSETS;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // A flag with no value after it fails this test and ends in the "unexpected" message, as
        // it starts with "--". A repeated flag overrides the earlier one.
        if ((arg == "--out" || arg == "--assets") && i + 1 < argc) {
            (arg == "--out" ? out : assets) = argv[++i];
        } else if (arg.rfind("--", 0) == 0 || !sheetPath.empty()) {
            std::cerr << "truckload-sheet: unexpected \"" << arg << "\"\n" << kUsage;
            return 2;
        } else {
            sheetPath = arg;
        }
    }
    if (sheetPath.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // The 0 keeps a driver already chosen in the environment. This has to come before Run creates
    // the window, since SDL picks its video driver when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Syntax errors, missing keys and wrong value types from the JSON library arrive as
    // std::exception, so they end with a message and exit code 1.
    try {
        std::ifstream file(sheetPath);
        if (!file) Fail("cannot read " + sheetPath);
        const nlohmann::json sheet = nlohmann::json::parse(file);
        rt::Assets::SetRoot(assets);
        return Run(sheet, out);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}
