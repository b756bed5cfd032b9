/*
 * Checks a template's JSON tree for exactly one collision box on the piece layer, and that this
 * box is also the first one found. CollectBoxes flattens the tree into a list of boxes with layer,
 * scaled height and path; Validate then counts and measures from that list, so the order in which
 * boxes are collected decides which one is measured.
 */
#include "progress/PieceTemplateCheck.h"

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Assets.h"

namespace {

using nlohmann::json;

struct FoundBox {
    int layer = 0;
    float height = 0.0f;  // in the piece's own units: the scales of the nodes below the piece count
    std::string where;
};

// The fallback covers a missing key, a value that is no array and an array too short for the axis.
float Axis(const json& node, const char* key, std::size_t axis, float otherwise) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_array() || it->size() <= axis) return otherwise;
    return (*it)[axis].get<float>();
}

int Layer(const json& node, int otherwise) {
    auto it = node.find("layer");
    return it == node.end() ? otherwise : it->get<int>();
}

// Collects the boxes of the tree in the order the piece looks for its own: the root first, then
// depth first through the children.
void CollectBoxes(const json& node, float scaleBelowPiece, const std::string& where,
                  std::vector<FoundBox>& out) {
    // A collider without its own layer takes that of its node. A node without one counts as layer
    // 0, not as its parent's layer.
    const int nodeLayer = Layer(node, 0);
    if (auto collider = node.find("collider"); collider != node.end())
        out.push_back(
            {Layer(*collider, nodeLayer), Axis(*collider, "size", 1, 1.0f) * scaleBelowPiece, where});
    auto children = node.find("children");
    if (children == node.end()) return;
    for (std::size_t i = 0; i < children->size(); ++i) {
        const json& child = (*children)[i];
        // Scales multiply on the way down: a box of height 2 in a child scaled 0.5 measures 1. The
        // root's own scale is left out, since Validate starts with 1.
        CollectBoxes(child, scaleBelowPiece * Axis(child, "scale", 1, 1.0f),
                     where + ".children[" + std::to_string(i) + "]", out);
    }
}

}  // namespace

void PieceTemplateCheck::Validate(const rt::Prefab& prefab) {
    std::vector<FoundBox> boxes;
    CollectBoxes(prefab.Json(), 1.0f, "collider", boxes);
    const std::string name = prefab.SourceName();
    const std::string need = "a piece template needs one collision box on layer " +
                             std::to_string(kPieceLayer) + " with a positive height";
    std::size_t onPieceLayer = 0;
    for (const FoundBox& box : boxes) onPieceLayer += box.layer == kPieceLayer ? 1 : 0;
    if (onPieceLayer == 0) throw rt::AssetError(name + ": " + need + "; it has none");
    if (onPieceLayer > 1)
        throw rt::AssetError(name + ": " + need + "; it has " + std::to_string(onPieceLayer));
    // The counts above guarantee at least one box here. Boxes on other layers are allowed, but
    // only after the piece's own in the collecting order.
    const FoundBox& measured = boxes.front();
    if (measured.layer != kPieceLayer)
        throw rt::AssetError(name + ": " + need + "; the box the piece is measured by (" + measured.where +
                             ") is on layer " + std::to_string(measured.layer));
    // Written as a negated comparison so that NaN fails too; isfinite then catches infinity.
    if (!(measured.height > 0.0f) || !std::isfinite(measured.height))
        throw rt::AssetError(name + ": " + need + "; its box is " + std::to_string(measured.height) +
                             " high");
}
