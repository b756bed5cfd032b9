#pragma once
// The furniture pictures: every piece of the catalogue as the book, the banners and the gift
// pages show it, in the atlas "UI/Furniture" (assets/UI/Furniture.png and .json, rendered from
// the pieces' prefabs by truckload-furnipics). Each piece has two sprites: its picture, named as
// the piece, and its silhouette for a piece not owned yet.
//
//   image->sprite = FurniturePictures::Sprite("Sofa");                    // "UI/Furniture/Sofa"
//   image->sprite = FurniturePictures::Sprite("Sofa", /*owned=*/false);   // its silhouette
//   image->SetNativeSize();                                               // kPictureSize square
#include <string>
#include <string_view>

namespace FurniturePictures {

inline constexpr const char* kAtlas = "UI/Furniture";
// The side of every picture, in pixels (and canvas units at its native size).
inline constexpr int kPictureSize = 256;
inline constexpr const char* kLockedSuffix = "#locked";

// The name of a piece's sprite inside the atlas.
inline std::string SpriteName(std::string_view furnitureName, bool owned = true) {
    std::string name(furnitureName);
    if (!owned) name += kLockedSuffix;
    return name;
}

// The sprite reference an image shows ("UI/Furniture/NAME").
inline std::string Sprite(std::string_view furnitureName, bool owned = true) {
    return std::string(kAtlas) + "/" + SpriteName(furnitureName, owned);
}

}  // namespace FurniturePictures
