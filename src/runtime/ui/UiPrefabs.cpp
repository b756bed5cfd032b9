/*
 * Turns the JSON params of prefab components into live UI components. RegisterPrefabComponents
 * gives ComponentRegistry a lambda per type name; when called, it wraps the params in a Params
 * reader and passes that to a maker, which adds the component to the node and then overwrites just
 * the fields present in the JSON. Absent fields keep the component's own defaults. A bad value
 * throws from Params::Fail after the component has already been added, so a failed maker leaves it
 * on the node.
 */
#include "runtime/ui/UiPrefabs.h"

#include <map>
#include <nlohmann/json.hpp>

#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIParticles.h"

namespace rt::ui {

namespace {

using nlohmann::json;

// Reads the params of one component, naming the component and field in every error.
class Params {
public:
    // Anything but an object, null included, becomes an empty object, so every field then reads as
    // absent.
    Params(const std::string& type, const json& params)
        : type_(type), params_(params.is_object() ? params : json::object()) {}

    // Returns false and leaves `out` untouched when the field is absent, so a maker can pass a
    // member that already holds its default. Number kinds convert into each other: 12.7 read into
    // an int gives 12 and no error.
    template <class T>
    bool Read(const char* field, T& out) const {
        const json* v = Find(field);
        if (!v) return false;
        try {
            out = v->get<T>();
        } catch (const json::exception&) {
            Fail(field, "has the wrong kind of value");
        }
        return true;
    }
    // Overload resolution prefers this non-template to the one above for a Vec2, so callers write
    // Read for both.
    bool Read(const char* field, Vec2& out) const {
        const json* v = Find(field);
        if (!v) return false;
        if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
            Fail(field, "must be two numbers");
        out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
        return true;
    }
    bool ReadColor(const char* field, Vec4& out) const {
        const json* v = Find(field);
        if (!v) return false;
        if (v->is_string()) {
            const std::string s = v->get<std::string>();
            // With the digits checked here, std::stoi below cannot throw an exception of its own
            // that would lack the component and field names.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
                s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                Fail(field, "must be \"#rrggbb\", \"#rrggbbaa\" or four numbers");
            // Alpha starts at 1 for the short form. "#ff8000" runs the loop for i = 0, 1, 2,
            // reading the pairs at 1, 3 and 5, and gives (1, 0.502, 0, 1); nine characters add a
            // fourth pass that sets alpha.
            out = Vec4(1.0f);
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
                out[static_cast<int>(i)] =
                    static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
            return true;
        }
        if (!v->is_array() || v->size() != 4)
            Fail(field, "must be \"#rrggbb\", \"#rrggbbaa\" or four numbers");
        // Numbers are taken as they are, on a 0 to 1 scale like the hex form but without clamping.
        for (int i = 0; i < 4; ++i) {
            if (!(*v)[static_cast<std::size_t>(i)].is_number()) Fail(field, "must be four numbers");
            out[i] = (*v)[static_cast<std::size_t>(i)].get<float>();
        }
        return true;
    }
    // Being noreturn matters to the callers: they go on to use the value or iterator they have
    // just rejected, with no return of their own.
    [[noreturn]] void Fail(const char* field, const std::string& what) const {
        throw AssetError("component \"" + type_ + "\": \"" + field + "\" " + what);
    }

private:
    // The pointer leads into params_, so it is valid only as long as this reader.
    const json* Find(const char* field) const {
        auto it = params_.find(field);
        return it == params_.end() ? nullptr : &*it;
    }
    std::string type_;
    json params_;
};

// Names must match exactly, including case.
TextAnchor AnchorNamed(const Params& p, const std::string& name) {
    static const std::map<std::string, TextAnchor> names = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    auto it = names.find(name);
    if (it == names.end()) p.Fail("alignment", "is not one of UpperLeft … LowerRight");
    return it->second;
}

// SetEnabled is called only when the param is given; otherwise the graphic keeps the state it was
// added with.
void ReadGraphic(const Params& p, Graphic& g) {
    p.ReadColor("color", g.color);
    p.Read("raycastTarget", g.raycastTarget);
    bool enabled = true;
    if (p.Read("enabled", enabled)) g.SetEnabled(enabled);
}

Component* MakeRect(Node& node, const Params& p) {
    auto* rect = node.AddComponent<RectTransform>();
    Vec2 v;
    // SetAnchors takes both corners at once, so they start from the current ones and a prefab may
    // give just one of them.
    Vec2 min = rect->AnchorMin(), max = rect->AnchorMax();
    p.Read("anchorMin", min);
    p.Read("anchorMax", max);
    rect->SetAnchors(min, max);
    if (p.Read("pivot", v)) rect->SetPivot(v);
    if (p.Read("size", v)) rect->SetSize(v);
    // Applied after "size", so if a prefab gives both, this call comes last.
    if (p.Read("sizeDelta", v)) rect->SetSizeDelta(v);
    if (p.Read("position", v)) rect->SetAnchoredPosition(v);
    return rect;
}

Component* MakeImage(Node& node, const Params& p) {
    auto* image = node.AddComponent<Image>();
    ReadGraphic(p, *image);
    p.Read("sprite", image->sprite);
    float fill = 1.0f;
    if (p.Read("fill", fill)) image->SetFillAmount(fill);
    p.Read("preserveAspect", image->preserveAspect);
    bool native = false;
    // Comes after the sprite is assigned, since the call takes no argument and the image must
    // already know its sprite. An explicit false acts like an absent param.
    if (p.Read("nativeSize", native) && native) image->SetNativeSize();
    return image;
}

Component* MakeText(Node& node, const Params& p) {
    auto* text = node.AddComponent<Text>();
    ReadGraphic(p, *text);
    p.Read("text", text->text);
    p.Read("font", text->font);
    // Here "size" is a single number for the font, unlike the pair that RectTransform reads under
    // the same name.
    p.Read("size", text->fontSize);
    p.Read("wrap", text->wrap);
    p.Read("lineSpacing", text->lineSpacing);
    std::string alignment;
    if (p.Read("alignment", alignment)) text->alignment = AnchorNamed(p, alignment);
    return text;
}

Component* MakeButton(Node& node, const Params& p) {
    auto* button = node.AddComponent<Button>();
    p.Read("interactable", button->interactable);
    return button;
}

Component* MakeRawImage(Node& node, const Params& p) {
    auto* raw = node.AddComponent<RawImage>();
    ReadGraphic(p, *raw);
    return raw;
}

Component* MakeSpriteMask(Node& node, const Params& p) {
    auto* mask = node.AddComponent<SpriteMask>();
    p.Read("showMaskGraphic", mask->showMaskGraphic);
    return mask;
}

Component* MakeCanvasGroup(Node& node, const Params& p) {
    auto* group = node.AddComponent<CanvasGroup>();
    p.Read("alpha", group->alpha);
    p.Read("interactable", group->interactable);
    p.Read("blocksRaycasts", group->blocksRaycasts);
    p.Read("ignoreParentGroups", group->ignoreParentGroups);
    return group;
}

// Direction, spread, spinMax and seed are not read from the params. Instances therefore share the
// default seed and draw the same random sequence unless code changes it before the first burst.
Component* MakeParticles(Node& node, const Params& p) {
    auto* particles = node.AddComponent<UIParticles>();
    p.Read("sprite", particles->sprite);
    p.Read("count", particles->burstCount);
    p.Read("lifetime", particles->lifetime);
    p.Read("speedMin", particles->speedMin);
    p.Read("speedMax", particles->speedMax);
    p.Read("gravity", particles->gravity);
    p.Read("startSize", particles->startSize);
    p.Read("endSize", particles->endSize);
    p.ReadColor("startColor", particles->startColor);
    p.ReadColor("endColor", particles->endColor);
    p.Read("playOnEnable", particles->playOnEnable);
    return particles;
}

Component* MakeCanvas(Node& node, const Params& p) {
    auto* canvas = node.AddComponent<Canvas>();
    p.Read("sortOrder", canvas->sortOrder);
    p.Read("overrideSorting", canvas->overrideSorting);
    return canvas;
}

}  // namespace

void RegisterPrefabComponents() {
    using Maker = Component* (*)(Node&, const Params&);
    // Makers are plain function pointers, so the RectMask lambda must capture nothing, and it
    // spells out its return type because a function returning RectMask* would not convert to
    // Maker.
    const std::pair<const char*, Maker> makers[] = {
        {"RectTransform", MakeRect},
        {"Image", MakeImage},
        {"Text", MakeText},
        {"Button", MakeButton},
        {"RawImage", MakeRawImage},
        {"RectMask", [](Node& node, const Params&) -> Component* { return node.AddComponent<RectMask>(); }},
        {"SpriteMask", MakeSpriteMask},
        {"CanvasGroup", MakeCanvasGroup},
        {"UIParticles", MakeParticles},
        {"Canvas", MakeCanvas}};
    for (const auto& [type, make] : makers) {
        // Skipping known types makes a second call harmless and lets a maker registered earlier
        // keep its name.
        if (ComponentRegistry::Has(type)) continue;
        // The lambda outlives this function's array, so it holds its own copies of the name, used
        // in error messages, and of the function pointer.
        ComponentRegistry::Register(type,
                                    [name = std::string(type), make = make](Node& node, const json& params) {
                                        return make(node, Params(name, params));
                                    });
    }
}

}  // namespace rt::ui
