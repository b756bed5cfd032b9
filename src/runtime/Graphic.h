#pragma once
// What a UI node draws: an image (a sprite or a procedural shape, with a horizontal fill), a
// raw image (a texture the renderer fills, such as a 3D view), or a text. Positions and sizes
// are canvas units (see runtime/ui/Canvas.h); the node's RectTransform gives the rectangle.
//
//   auto* bg = node->AddComponent<rt::Image>();
//   bg->sprite = "UI/Common/Panel";                  // "ATLAS/SPRITE", see ui/SpriteAtlas.h
//   bg->color = {1.0f, 0.8f, 0.2f, 1.0f};
//   bg->style = rt::ui::ShapeStyle{.cornerRadius = 36.0f};   // overrides the sprite's look
//   auto* label = labelNode->AddComponent<rt::Text>();
//   label->text = "STAGE\n12";
//   label->fontSize = 64.0f;
//
// A graphic draws while it is enabled and its node is active; `raycastTarget` graphics also
// stop the pointer (images do by default, texts do not). Buttons and the other controls are
// in runtime/ui/ (Button.h is included here).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/ui/FontLibrary.h"
#include "runtime/ui/SpriteAtlas.h"
#include "runtime/ui/UIBehaviour.h"

namespace rt {

struct RenderTexture;

namespace ui {
// A texture the renderer owns and fills (a render target of a 3D camera, say); 0 is none.
using TextureHandle = std::uint32_t;
}  // namespace ui

class Graphic : public UIBehaviour {
public:
    UiKind Kind() const override { return UiKind::Graphic; }
    Vec4 color{1.0f};
    bool raycastTarget = true;
    // Its alpha also applies to everything below it, as a CanvasGroup's does: a caption's word
    // fades with the burst behind it.
    bool alphaToChildren = false;
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

class Image : public Graphic {
public:
    enum class FillOrigin { Left, Right };

    std::string sprite;
    std::optional<ui::ShapeStyle> style;
    FillOrigin fillOrigin = FillOrigin::Left;
    // Fit the sprite inside the rectangle without stretching it.
    bool preserveAspect = false;

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float v);  // kept within 0..1
    // The named sprite (nullptr for none, or an unknown one, which is reported once).
    const ui::Sprite* ResolveSprite() const;
    ui::ShapeStyle Style() const;
    // The sprite's size in pixels, (0, 0) without a sprite.
    Vec2 NativeSize() const;
    // Gives the node's rectangle the sprite's native size.
    void SetNativeSize();

private:
    float fillAmount_ = 1.0f;
    mutable std::string resolvedName_;
    mutable const ui::Sprite* resolved_ = nullptr;
    mutable std::uint64_t resolvedGeneration_ = 0;
    mutable bool resolvedValid_ = false;
};

class RawImage : public Graphic {
public:
    // What it shows: a camera's render texture (a page's 3D view), or else a texture by handle.
    std::shared_ptr<RenderTexture> renderTexture;
    ui::TextureHandle texture = 0;
    // The part of the texture shown, in texture coordinates (0..1).
    ui::Rect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 32.0f;
    std::string font = ui::FontLibrary::kDefaultFont;
    ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;

    // The text laid out in the node's rectangle; recomputed only when something changed.
    const ui::TextLayout& Layout() const;
    // Width of the longest line without wrapping, and the height of all lines.
    Vec2 PreferredSize() const;

private:
    mutable ui::TextLayout layout_;
    mutable std::string layoutText_;
    mutable ui::TextSettings layoutSettings_;
    mutable bool layoutValid_ = false;
};

}  // namespace rt

#include "runtime/ui/Button.h"
