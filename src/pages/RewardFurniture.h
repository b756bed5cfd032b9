#pragma once
// The furniture piece a reward page offers and the model it shows of it.
//
// Draw: the locked pieces of the catalogue in ascending order, one drawn uniformly among all but
// the last (the last one is never offered while another is left), the only one when one is left;
// nothing when every piece is owned. ShowModel copies the piece's template ("Prefabs/Cubes/" +
// its name) under a parent on a render layer of the page's 3D view, its collision boxes off, so
// the game's touch never finds it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class Node;
}

namespace RewardFurniture {

std::vector<std::int32_t> Locked();
std::optional<std::int32_t> Draw();
// The catalogue name of a piece ("" for an index outside it).
std::string Name(std::int32_t furnitureIdx);
// Throws rt::AssetError when the template cannot be loaded.
rt::Node* ShowModel(rt::Node& parent, std::int32_t furnitureIdx, int layer);
// Destroys every child of `root` (the models shown before).
void ClearModels(rt::Node& root);

}  // namespace RewardFurniture
