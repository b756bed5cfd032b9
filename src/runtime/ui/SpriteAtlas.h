#pragma once
// Sprites by name, from sprite atlases: small JSON files over PNG pages, or procedural
// sprites whose look (rounded corners, outline, soft shadow) the renderer draws itself.
//
//   const rt::ui::SpriteAtlas& hud = rt::ui::SpriteAtlas::Load("UI/Common");
//   const rt::ui::Sprite* coin = hud.GetSprite("Coin");
//   image->sprite = "UI/Common/Coin";    // an Image names "ATLAS/SPRITE"
//
// Atlas file (a text asset, e.g. assets/UI/Common.json; the full format is in
// assets/UI/README.md):
//   { "page": "UI/Common.png", "pageSize": [256, 256],
//     "sprites": {
//       "Coin":  { "rect": [0, 0, 64, 64], "border": [0, 0, 0, 0], "pivot": [0.5, 0.5] },
//       "Panel": { "size": [400, 300], "radius": 40,
//                  "outline": { "width": 6, "color": [1, 1, 1, 1] },
//                  "shadow": { "color": [0, 0, 0, 0.3], "offset": [0, -8], "blur": 16 } } } }
// A sprite with "rect" is a picture cut from the page ("rect" in page pixels from the page's
// top-left corner); one without is procedural ("size" is its native size). Any sprite may
// carry a look ("radius", "outline", "shadow").
//
// Load throws AssetError naming the atlas (and the fault) when the file is missing or broken.
// Find resolves "ATLAS/SPRITE"; an unknown one is reported once (an error naming it) and gives
// nullptr, so the image draws as a plain rectangle.
#include <cstdint>
#include <map>
#include <string>

#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"

namespace rt::ui {

// The look of a procedural shape, in the element's own units (the renderer scales it).
struct ShapeStyle {
    float cornerRadius = 0.0f;
    float outlineWidth = 0.0f;
    Vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4 shadowColor{0.0f};  // alpha 0: no shadow
    Vec2 shadowOffset{0.0f};
    float shadowBlur = 0.0f;
    bool operator==(const ShapeStyle&) const = default;
};

struct Sprite {
    std::string name;
    std::string atlas;  // asset path of the atlas that holds it
    // Picture sprites: the PNG page (asset path), its size and the sprite's place on it.
    std::string page;
    Vec2 pageSize{0.0f};
    Rect pixelRect;  // page pixels, y down from the page's top row
    // u to the right, v down from the page's top row (the order PNG rows are stored in).
    Vec2 uvMin{0.0f};
    Vec2 uvMax{1.0f};
    Vec2 nativeSize{0.0f};
    Vec4 border{0.0f};  // 9-slice borders in pixels: left, bottom, right, top
    Vec2 pivot{0.5f};
    ShapeStyle style;
    bool Procedural() const { return page.empty(); }
};

class SpriteAtlas {
public:
    // Parsed once and cached (Assets::SetRoot drops nothing here: call ClearCache).
    static const SpriteAtlas& Load(const std::string& assetPath);
    static SpriteAtlas FromText(const std::string& text, const std::string& assetPath);
    static const Sprite* Find(const std::string& reference);
    static void ClearCache();
    // Counts ClearCache calls: a sprite pointer kept from an older generation is gone.
    static std::uint64_t Generation();

    const std::string& AssetPath() const { return assetPath_; }
    const Sprite* GetSprite(const std::string& name) const;
    std::size_t SpriteCount() const { return sprites_.size(); }

private:
    std::string assetPath_;
    std::map<std::string, Sprite> sprites_;
};

}  // namespace rt::ui
