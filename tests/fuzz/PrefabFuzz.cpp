// The prefab loader: any text is refused with an AssetError or loads into a tree that copies
// into a scene; the piece check decides on any loaded prefab.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzQuiet.h"
#include "progress/PieceTemplateCheck.h"
#include "runtime/Assets.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace {

std::size_t NodeCount(const nlohmann::json& node) {
    std::size_t count = 1;
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (const auto& child : *children) count += NodeCount(child);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const rt::Prefab prefab = rt::Prefab::FromText(text, "Prefabs/Fuzz");
        try {
            PieceTemplateCheck::Validate(prefab);
        } catch (const rt::AssetError&) {
        }
        if (NodeCount(prefab.Json()) <= 256) {
            rt::Scene scene("Fuzz");
            prefab.Instantiate(scene.Root());
        }
    } catch (const rt::AssetError&) {
    }
    return 0;
}
