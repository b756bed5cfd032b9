#pragma once
// One piece of the furniture book: its cell (the white background, sized to the cell), its
// picture, and the cover over it while the piece is locked (the piece's silhouette with a lock).
// Copied from the template kTemplate, a UI prefab whose root carries this component:
//
//   {"type": "FurnitureImg", "params": {"whiteBg": "whiteBg", "furnitureImg": "furnitureImg",
//                                       "cover": "cover", "silhouette": "cover/silhouette"}}
//
// (the child paths shown are the defaults). The picture keeps its proportions and fills its cell
// but for a margin, whether the cell is small or big.
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {
class Image;
class Node;
}  // namespace rt

class FurnitureImg : public rt::Component {
public:
    static constexpr const char* kTemplate = "UI/FurnitureImg";
    // Of the cell's smaller side, what the picture fills.
    static constexpr float kPictureShare = 0.86f;

    FurnitureImg() = default;
    explicit FurnitureImg(nlohmann::json prefabParams) : params_(std::move(prefabParams)) {}
    // Registers "FurnitureImg" for prefabs (once).
    static void RegisterComponent();

    // `sprite` is the picture's sprite reference; the cover's silhouette is that of the piece
    // named `furnitureName`. `localPosition` is the cell's middle in the book's content.
    void Init(const std::string& sprite, bool isUnlock, const std::string& furnitureName,
              const rt::Vec2& whiteBgSize, const rt::Vec3& localPosition);
    // Stores the flag and shows the cover exactly when it is false.
    void Reflash(bool isUnlock);
    void UnLockOption() { Reflash(true); }

    rt::Node* whiteBg = nullptr;
    rt::Image* furnitureImg = nullptr;
    rt::Node* cover = nullptr;
    std::string furnitureName;
    bool isUnlock = false;
    // The silhouette inside the cover.
    rt::Image* silhouette = nullptr;

private:
    // Finds the parts below the node by the template's paths (once).
    void Resolve();
    void FitPicture(rt::Image& picture, const rt::Vec2& cell);

    nlohmann::json params_ = nlohmann::json::object();
    bool resolved_ = false;
};
