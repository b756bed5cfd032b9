/*
 * Puts a prefab into a scene for viewing and adds a camera to see it with. PlaceOnStage loads the
 * prefab, registers inert factories for its unknown component types and then instantiates it. The
 * registration goes first so that the factories exist when the nodes are built.
 */
#include "runtime/gl/Stage.h"

#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace rt {

namespace {

class InertComponent : public Component {};

}  // namespace

// Recurses through arrays and through each object's children; values of other kinds end the walk.
void RegisterInertComponents(const nlohmann::json& prefab) {
    if (prefab.is_array()) {
        for (const auto& item : prefab) RegisterInertComponents(item);
        return;
    }
    if (!prefab.is_object()) return;
    if (auto components = prefab.find("components"); components != prefab.end() && components->is_array())
        for (const auto& component : *components) {
            auto type = component.find("type");
            if (type == component.end() || !type->is_string()) continue;
            const std::string name = type->get<std::string>();
            // A type that has a factory keeps it, and a name met twice is registered once.
            if (!ComponentRegistry::Has(name))
                ComponentRegistry::Register(name, [](Node& node, const nlohmann::json&) {
                    return node.AddComponent<InertComponent>();
                });
        }
    if (auto children = prefab.find("children"); children != prefab.end()) RegisterInertComponents(*children);
}

Node* PlaceOnStage(Scene& scene, const std::string& assetPath) {
    const Prefab& prefab = Assets::LoadPrefab(assetPath);
    RegisterInertComponents(prefab.Json());
    Node* node = prefab.Instantiate(scene.Root());
    node->SetActive(true);
    return node;
}

Camera* AddStageCamera(Scene& scene) {
    return scene.CreateNode("StageCamera")->AddComponent<Camera>();
}

}  // namespace rt
