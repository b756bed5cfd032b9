/*
 * Fills one cell of the furniture book. Init sets both pictures, scales each to the cell and
 * places the cell, while Reflash later changes only the lock state. Both call Resolve first, which
 * finds the child parts once through the prefab's paths or their defaults.
 */
#include "pages/FurnitureImg.h"

#include <algorithm>
#include <stdexcept>

#include "pages/FurniturePictures.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/RectTransform.h"

namespace {

std::string Param(const nlohmann::json& params, const char* key, const char* fallback) {
    const auto it = params.find(key);
    // A key that is missing or not a string falls back to the default path.
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

}  // namespace

void FurnitureImg::RegisterComponent() {
    if (rt::ComponentRegistry::Has("FurnitureImg")) return;
    rt::ComponentRegistry::Register("FurnitureImg", [](rt::Node& node, const nlohmann::json& params) {
        // Anything but an object becomes an empty one, so that Param can search it and every path
        // takes its default.
        return node.AddComponent<FurnitureImg>(params.is_object() ? params : nlohmann::json::object());
    });
}

void FurnitureImg::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    const rt::Node& node = GetNode();
    auto part = [&node, this](const char* key, const char* fallback) {
        const std::string path = Param(params_, key, fallback);
        rt::Node* found = node.Find(path);
        if (!found) throw std::logic_error(node.Path() + " has no \"" + path + "\" for its " + key);
        return found;
    };
    // A part assigned beforehand is kept; only the empty ones are searched for.
    if (!whiteBg) whiteBg = part("whiteBg", "whiteBg");
    if (!furnitureImg) furnitureImg = part("furnitureImg", "furnitureImg")->GetComponent<rt::Image>();
    if (!cover) cover = part("cover", "cover");
    if (!silhouette) silhouette = part("silhouette", "cover/silhouette")->GetComponent<rt::Image>();
    if (!furnitureImg || !silhouette)
        throw std::logic_error(node.Path() + ": the picture and silhouette need images");
}

void FurnitureImg::Init(const std::string& sprite, bool unlock, const std::string& name,
                        const rt::Vec2& whiteBgSize, const rt::Vec3& localPosition) {
    Resolve();
    isUnlock = unlock;
    furnitureName = name;
    furnitureImg->sprite = sprite;
    furnitureImg->SetNativeSize();
    FitPicture(*furnitureImg, whiteBgSize);
    silhouette->sprite = FurniturePictures::Sprite(name, false);
    silhouette->SetNativeSize();
    // Fitted separately, since the silhouette's sprite may differ in size from the picture's.
    FitPicture(*silhouette, whiteBgSize);
    if (auto* rect = whiteBg->GetComponent<rt::RectTransform>()) rect->SetSize(whiteBgSize);
    // Hung from the content's top-left corner, so a change of the content's height moves nothing.
    if (auto* rect = GetNode().GetComponent<rt::RectTransform>()) {
        rect->SetSize(whiteBgSize);
        rect->SetAnchoredPosition({localPosition.x, localPosition.y});
    } else {
        GetNode().SetLocalPosition({localPosition.x, localPosition.y, 0.0f});
    }
    cover->SetActive(!isUnlock);
}

void FurnitureImg::FitPicture(rt::Image& picture, const rt::Vec2& cell) {
    const rt::Vec2 native = picture.NativeSize();
    const float longest = std::max(native.x, native.y);
    // The longer side fills the share of the cell's shorter side. A 400 by 100 picture in a 300 by
    // 200 cell gets 200 * 0.86 / 400 = 0.43 and shows as 172 by 43. A picture without a size keeps
    // scale 1, which avoids a division by zero.
    const float scale = longest > 0.0f ? std::min(cell.x, cell.y) * kPictureShare / longest : 1.0f;
    picture.GetNode().SetLocalScale(rt::Vec3(scale, scale, 1.0f));
}

void FurnitureImg::Reflash(bool unlock) {
    Resolve();
    isUnlock = unlock;
    cover->SetActive(!isUnlock);
}
