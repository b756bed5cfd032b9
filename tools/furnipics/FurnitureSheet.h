#pragma once
// The furniture picture atlas: every piece of the catalogue drawn from its prefab, offscreen, as
// the game lights it, and its silhouette beside it, on one page with the atlas that names them.
#include <string>
#include <vector>

#include "runtime/gl/Picture.h"

namespace furnipics {

inline constexpr const char* kAtlasName = "Furniture";
// Pictures are drawn this many times larger and shrunk, for smooth edges.
inline constexpr int kSupersample = 2;
inline constexpr int kColumns = 8;
inline constexpr int kGap = 2;  // transparent pixels around each picture, so neighbours never bleed in

struct Sheet {
    rt::Picture page;
    std::string atlasJson;
    std::vector<std::string> names;  // the catalogue, in its order
};

// Reads the catalogue "GameData/Furniture" of the asset root and draws every piece. Needs a
// current GL context (an rt::SdlWindow); throws rt::AssetError for a piece that cannot be drawn.
Sheet DrawFurnitureSheet();

// The piece's picture, kPictureSize square, straight alpha: the drawn piece shrunk by
// kSupersample from `drawn` (premultiplied, as a render texture holds it).
rt::Picture Shrink(const rt::Picture& drawn, int factor);
// The silhouette of a picture: one warm colour wherever the picture is, its alpha kept.
rt::Picture Silhouette(const rt::Picture& picture);

}  // namespace furnipics
