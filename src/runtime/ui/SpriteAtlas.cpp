/*
 * Turns atlas JSON into sprites and finds them by name. Find splits a reference and asks Load for
 * the atlas; Load parses it through FromText on first use and keeps it in a cache shared by the
 * whole process, and ReadSprite builds one Sprite per entry. Format checks throw AssetError with
 * the asset path in the message, which Find catches, logs and turns into null. Pointers into
 * cached atlases hold until ClearCache, which also raises the generation.
 */
#include "runtime/ui/SpriteAtlas.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/Assets.h"
#include "runtime/Log.h"

namespace rt::ui {

namespace {

using nlohmann::json;

// Sprite pointers from Find point into these atlases. The reported set holds references that
// already failed, and the generation survives a clear, so holders of old pointers can notice it.
struct AtlasCache {
    std::map<std::string, std::unique_ptr<SpriteAtlas>> atlases;
    std::set<std::string> reported;
    std::uint64_t generation = 0;
};

AtlasCache& Cache() {
    static AtlasCache cache;
    return cache;
}

[[noreturn]] void Fail(const std::string& assetPath, const std::string& what) {
    throw AssetError("sprite atlas \"" + assetPath + "\": " + what);
}

float Number(const json& value, const std::string& assetPath, const std::string& field) {
    if (!value.is_number()) Fail(assetPath, field + " must be a number");
    return value.get<float>();
}

// The length must match exactly: a colour of three numbers is an error here, not an opaque colour.
template <int N>
glm::vec<N, float> Numbers(const json& value, const std::string& assetPath, const std::string& field) {
    if (!value.is_array() || value.size() != N)
        Fail(assetPath, field + " must be an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) out[i] = Number(value[i], assetPath, field);
    return out;
}

ShapeStyle ReadStyle(const json& s, const std::string& assetPath, const std::string& where) {
    ShapeStyle style;
    if (s.contains("radius")) style.cornerRadius = Number(s["radius"], assetPath, where + ".radius");
    if (s.contains("outline")) {
        const json& o = s["outline"];
        style.outlineWidth = Number(o.value("width", json(0)), assetPath, where + ".outline.width");
        if (o.contains("color"))
            style.outlineColor = Numbers<4>(o["color"], assetPath, where + ".outline.color");
    }
    if (s.contains("shadow")) {
        const json& sh = s["shadow"];
        // A shadow without a colour gets black at alpha 0.35. The style's own default has alpha 0,
        // which would leave the shadow undrawn.
        style.shadowColor =
            Numbers<4>(sh.value("color", json::array({0, 0, 0, 0.35})), assetPath, where + ".shadow.color");
        if (sh.contains("offset"))
            style.shadowOffset = Numbers<2>(sh["offset"], assetPath, where + ".shadow.offset");
        if (sh.contains("blur")) style.shadowBlur = Number(sh["blur"], assetPath, where + ".shadow.blur");
    }
    return style;
}

Sprite ReadSprite(const std::string& name, const json& s, const std::string& page, const Vec2& pageSize,
                  const std::string& assetPath) {
    const std::string where = "sprite \"" + name + "\"";
    if (!s.is_object()) Fail(assetPath, where + " must be an object");
    Sprite sprite;
    sprite.name = name;
    sprite.atlas = assetPath;
    sprite.style = ReadStyle(s, assetPath, where);
    if (s.contains("pivot")) sprite.pivot = Numbers<2>(s["pivot"], assetPath, where + ".pivot");
    if (s.contains("border")) sprite.border = Numbers<4>(s["border"], assetPath, where + ".border");
    // Without a rect the sprite returns early with its page empty, which is what makes it
    // procedural; its UVs keep the full 0 to 1 range.
    if (!s.contains("rect")) {
        if (!s.contains("size")) Fail(assetPath, where + " needs a \"rect\" on the page or a \"size\"");
        sprite.nativeSize = Numbers<2>(s["size"], assetPath, where + ".size");
        return sprite;
    }
    if (page.empty()) Fail(assetPath, where + " has a \"rect\" but the atlas has no \"page\"");
    const Vec4 r = Numbers<4>(s["rect"], assetPath, where + ".rect");
    // The rect may touch the page's edge but not cross it. On a page 256 wide, x 192 with width 64
    // ends at 256 and passes, while x 200 ends at 264 and fails.
    if (r.z <= 0.0f || r.w <= 0.0f || r.x < 0.0f || r.y < 0.0f || r.x + r.z > pageSize.x ||
        r.y + r.w > pageSize.y)
        Fail(assetPath, where + ".rect lies outside the page");
    sprite.page = page;
    sprite.pageSize = pageSize;
    sprite.pixelRect = {{r.x, r.y}, {r.z, r.w}};
    // Pixels become fractions of the page: rect [64, 0, 64, 64] on a 256 by 256 page gives uvMin
    // (0.25, 0) and uvMax (0.5, 0.25).
    sprite.uvMin = Vec2(r.x, r.y) / pageSize;
    sprite.uvMax = Vec2(r.x + r.z, r.y + r.w) / pageSize;
    sprite.nativeSize = {r.z, r.w};
    return sprite;
}

}  // namespace

SpriteAtlas SpriteAtlas::FromText(const std::string& text, const std::string& assetPath) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        Fail(assetPath, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object())
        Fail(assetPath, "expected an object with a \"sprites\" object");
    std::string page;
    Vec2 pageSize{0.0f};
    if (doc.contains("page")) {
        if (!doc["page"].is_string()) Fail(assetPath, "\"page\" must be an asset path");
        page = doc["page"].get<std::string>();
        if (!doc.contains("pageSize")) Fail(assetPath, "a \"page\" needs its \"pageSize\"");
        pageSize = Numbers<2>(doc["pageSize"], assetPath, "pageSize");
        // ReadSprite divides by this size, so zero must be refused before any sprite is read.
        if (pageSize.x <= 0.0f || pageSize.y <= 0.0f) Fail(assetPath, "pageSize must be positive");
        // Looking the page up now makes a missing picture fail with the atlas, and not later when
        // a sprite is drawn.
        if (Assets::ResolveText(page).empty()) Fail(assetPath, "page \"" + page + "\" not found");
    }
    SpriteAtlas atlas;
    atlas.assetPath_ = assetPath;
    for (const auto& [name, s] : doc["sprites"].items())
        atlas.sprites_.emplace(name, ReadSprite(name, s, page, pageSize, assetPath));
    return atlas;
}

const SpriteAtlas& SpriteAtlas::Load(const std::string& assetPath) {
    auto& atlases = Cache().atlases;
    if (auto it = atlases.find(assetPath); it != atlases.end()) return *it->second;
    // Parsing finishes before the cache is touched, so a load that throws leaves no entry and the
    // next call tries again.
    auto atlas = std::make_unique<SpriteAtlas>(FromText(Assets::LoadText(assetPath), assetPath));
    return *atlases.emplace(assetPath, std::move(atlas)).first->second;
}

const Sprite* SpriteAtlas::Find(const std::string& reference) {
    // A reference that failed once gives null at once, with no new load and no second log line,
    // until ClearCache empties the set.
    if (reference.empty() || Cache().reported.count(reference)) return nullptr;
    // The last slash divides the two parts, since atlas paths hold slashes themselves:
    // "UI/Common/Coin" is sprite "Coin" in atlas "UI/Common". A sprite name with a slash in it can
    // be reached through GetSprite but not from here.
    const std::size_t slash = reference.rfind('/');
    std::string problem;
    if (slash == std::string::npos || slash == 0 || slash + 1 == reference.size()) {
        problem = "expected ATLAS/SPRITE";
    } else {
        try {
            const SpriteAtlas& atlas = Load(reference.substr(0, slash));
            if (const Sprite* sprite = atlas.GetSprite(reference.substr(slash + 1))) return sprite;
            problem = "the atlas has no such sprite";
        } catch (const AssetError& e) {
            problem = e.what();
        }
    }
    Cache().reported.insert(reference);
    Log::Error("sprite \"" + reference + "\" not found (" + problem + "); drawn as a plain rectangle");
    return nullptr;
}

// Forgetting the reported references too lets a repaired atlas be found again, and lets one that
// is still broken be logged again.
void SpriteAtlas::ClearCache() {
    Cache().atlases.clear();
    Cache().reported.clear();
    ++Cache().generation;
}

std::uint64_t SpriteAtlas::Generation() {
    return Cache().generation;
}

const Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace rt::ui
